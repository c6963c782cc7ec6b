// block!/form and block!/mold: text of a block's cells, with the new-line
// markers, the indent and the /part budget of mold.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/block_internal.h"
#include "datatypes/cycles.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/unicode/units.h"

namespace zep::block {

namespace {

using detail::cells_of;

// The last character of the output, or 0 when it is empty.
uint32_t last_char(const Cell* out) {
    SeriesBuffer* b = node_buffer(out->data2);
    uint32_t unit = buffer_unit(b);
    return b->tail - b->head >= unit ? unicode::read_unit(buffer_tail(b) - unit, unit) : 0;
}

int32_t write(Cell* out, const char* text, int32_t limit) {
    auto n = static_cast<uint32_t>(std::strlen(text));
    string::append_bytes(out, reinterpret_cast<const unsigned char*>(text), n);
    return limit - static_cast<int32_t>(n);
}

// The cell at the index. The cells are read again after each nested call
// through the rooted copy of the block: a nested form or mold allocates, and
// the collector may move the buffer or renumber the block's node.
Cell read_cell(const Cell* block, int32_t index) {
    return cells_of(block)[index];
}

// Molds the cells of the walk's block from its head.
int32_t mold_cells(gc::RootedWalk& walk, Cell* out_string, bool only, bool all, bool flat,
                   int32_t part_limit, int32_t indent) {
    int32_t limit = part_limit;
    Cell& block = walk.series();
    Cell& cell = walk.element();
    int32_t h = series::clamped_head(&block);
    bool opened_on_new_line = false;
    for (int32_t i = h; i < series::total_length(&block); ++i) {
        if (limit <= 0) break;
        cell = read_cell(&block, i);
        bool first = i == h;
        if (!flat && (cell.header & cell_flag_new_line)) {
            if (first && !only) {
                ++indent;
                opened_on_new_line = true;
            }
            if (!(first && only)) limit = write(out_string, "\n", limit);
            limit = mold::indent(out_string, indent, limit);
        } else if (!first) {
            limit = write(out_string, " ", limit);
        }
        if (auto mold_slot = actions::slot_as<MoldFn>(cell_type(&cell), action_slot::mold))
            limit = mold_slot(&cell, out_string, false, all, flat, limit, indent);
    }
    if (opened_on_new_line) {
        limit = write(out_string, "\n", limit);
        limit = mold::indent(out_string, indent - 1, limit);
    }
    return limit;
}

} // namespace

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    int32_t limit = part_limit;
    if (cycles::detect(value, out_string, &limit, false)) return limit;
    // Writing may collect and renumber the nodes of the block and of the
    // element being formed: both copies are rooted.
    gc::RootedWalk walk(*value);
    Cell& block = walk.series();
    Cell& cell = walk.element();
    int32_t h = series::clamped_head(&block);
    cycles::push(block.data2);
    for (int32_t i = h; i < series::total_length(&block); ++i) {
        if (limit <= 0) break;
        if (i > h) {
            uint32_t c = last_char(out_string);
            if (c != '\n' && c != '\r' && c != '\t') limit = write(out_string, " ", limit);
        }
        cell = read_cell(&block, i);
        if (auto form_slot = actions::slot_as<FormFn>(cell_type(&cell), action_slot::form))
            limit = form_slot(&cell, out_string, limit);
    }
    cycles::pop();
    return limit;
}

int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent) {
    int32_t limit = part_limit;
    if (cycles::detect(value, out_string, &limit, true)) return limit;
    bool paren = cell_type(value) == type_id::paren;
    // The bracket's write may already collect: the copy is rooted first.
    gc::RootedWalk walk(*value);
    cycles::push(walk.series().data2);
    if (!only) limit = write(out_string, paren ? "(" : "[", limit);
    limit = mold_cells(walk, out_string, only, all, flat, limit, indent);
    if (!only) limit = write(out_string, paren ? ")" : "]", limit);
    cycles::pop();
    return limit;
}

} // namespace zep::block
