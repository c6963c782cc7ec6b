// The cell buffer: one grid of character cells that every window is drawn
// into before the renderer turns it into output. Cells live on the tracked
// heap; the grid is reallocated only when a dimension grows.
#pragma once
#include <cstdint>

namespace zep::tui {

struct TuiCell {
    uint32_t code_point; // 0: blank, written as a space
    uint32_t background; // colour word (colors.h)
    uint32_t foreground;
    uint32_t attributes; // attr:: bits
};
static_assert(sizeof(TuiCell) == 16, "a terminal cell is four 32-bit words");

namespace attr {
constexpr uint32_t blink = 0x1; // kept, never written
constexpr uint32_t bold = 0x2;
constexpr uint32_t dim = 0x4;
constexpr uint32_t reverse = 0x8;
constexpr uint32_t underline = 0x10;
constexpr uint32_t strike = 0x40;
constexpr uint32_t italic = 0x100;
constexpr uint32_t hidden = 0x200;   // kept, never written
constexpr uint32_t covered = 0x400;  // right half of the wide glyph before it
constexpr uint32_t masked = 0x800;   // written as "*"
constexpr uint32_t escapes = 0x1000; // text-style flag: interpret escape sequences
constexpr uint32_t no_text = 0x2000; // renderer flag: leave the face text out
} // namespace attr

inline bool same_cell(const TuiCell& a, const TuiCell& b) {
    return a.code_point == b.code_point && a.background == b.background &&
           a.foreground == b.foreground && a.attributes == b.attributes;
}

// A styled-run array: a count, then that many cell-shaped entries.
struct StyledRuns {
    uint32_t count;
    TuiCell entries[1];
};
// A run array of n entries, zero-filled, on the tracked heap (out of memory
// ends the process with the runtime's error); free_runs accepts null.
StyledRuns* alloc_runs(uint32_t n);
void free_runs(StyledRuns* runs);

struct CellBuffer {
    TuiCell* cells = nullptr;
    int width = 0;
    int height = 0;
    int capacity = 0; // cells allocated
};
extern CellBuffer cell_buffer;

// The console size the buffer never exceeds (columns, rows); the event loop
// keeps it current.
extern int console_columns;
extern int console_rows;

// Fits the buffer to a window box (x1 - x0 by y1 - y0 cells, truncated,
// limited to the console size). Grows the array only when a dimension
// grows; a size below one cell leaves a 0 x 0 buffer. Answers whether the
// size changed.
bool fit_cell_buffer(double x0, double y0, double x1, double y1);
void clear_cell_buffer();
void free_cell_buffer();

inline TuiCell* cell_at(int x, int y) {
    return cell_buffer.cells + static_cast<long>(y) * cell_buffer.width + x;
}

} // namespace zep::tui
