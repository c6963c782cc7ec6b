/*
 * Keeps the one shared grid of terminal cells and the console size, and sizes that grid to a
 * window box clamped to the console. The array is reused while it is big enough and replaced only
 * when more cells are needed; styled-run arrays are allocated zero-filled on the tracked heap.
 */
#include "view/terminal/cells.h"

#include <cmath>
#include <cstring>

#include "runtime/base/heap.h"

namespace zep::tui {

CellBuffer cell_buffer;
int console_columns = 80;
int console_rows = 24;

namespace {

// 0.5 to 3.9 gives trunc(3.4) = 3; NaN and extents under one give 0, and the cap keeps the int
// cast in range.
int truncated_extent(double from, double to) {
    double extent = std::trunc(to - from);
    if (!(extent >= 1)) return 0; // NaN and sizes below a cell
    if (extent > 1e6) return 1000000;
    return static_cast<int>(extent);
}

// free_all releases the array with every other block: forget it then.
void forget_cell_buffer() {
    cell_buffer = CellBuffer{};
}

void watch_heap() {
    static bool watching = false;
    // Registered once, before the first allocation, so a heap-wide free_all never leaves cells
    // pointing at released memory.
    if (!watching) heap::on_free_all(forget_cell_buffer);
    watching = true;
}

} // namespace

StyledRuns* alloc_runs(uint32_t n) {
    // The struct already holds one entry, so only n - 1 more are added; n = 0 still gets room for
    // that one.
    size_t bytes = sizeof(StyledRuns) + sizeof(TuiCell) * (n == 0 ? 0 : n - 1);
    auto* runs = static_cast<StyledRuns*>(heap::alloc_zeroed(bytes));
    runs->count = n;
    return runs;
}

void free_runs(StyledRuns* runs) {
    if (runs) heap::free(runs);
}

bool fit_cell_buffer(double x0, double y0, double x1, double y1) {
    int w = truncated_extent(x0, x1);
    int h = truncated_extent(y0, y1);
    if (w > console_columns) w = console_columns;
    if (h > console_rows) h = console_rows;
    if (w < 1 || h < 1) w = h = 0;
    if (w == cell_buffer.width && h == cell_buffer.height) return false;
    long needed = static_cast<long>(w) * h;
    if (needed > cell_buffer.capacity) {
        watch_heap();
        heap::free(cell_buffer.cells);
        cell_buffer.cells = static_cast<TuiCell*>(heap::alloc(sizeof(TuiCell) * needed));
        cell_buffer.capacity = static_cast<int>(needed);
    }
    cell_buffer.width = w;
    cell_buffer.height = h;
    return true;
}

void clear_cell_buffer() {
    if (cell_buffer.cells)
        std::memset(cell_buffer.cells, 0, sizeof(TuiCell) * cell_buffer.width * cell_buffer.height);
}

void free_cell_buffer() {
    heap::free(cell_buffer.cells);
    cell_buffer = CellBuffer{};
}

} // namespace zep::tui
