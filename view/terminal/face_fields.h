// Reading a face's fields by their position in face! (no allocation). The
// pointers stay valid only until the next allocation.
#pragma once
#include <cstdint>

#include "datatypes/object.h"
#include "runtime/cell.h"
#include "runtime/memory.h"
#include "runtime/value_make.h"

namespace zep::tui {

namespace face_index {
constexpr int type = 0, offset = 1, size = 2, text = 3, image = 4, data = 7, enabled = 8,
              visible = 9, selected = 10, flags = 11, options = 12, parent = 13, pane = 14,
              state = 15, rate = 16, para = 18, font = 19;
} // namespace face_index

// The value of field `index` of an object, or null when it has fewer.
inline Cell* face_value(const Cell* face, int index) {
    if (cell_type(face) != type_id::object) return nullptr;
    if (static_cast<int>(object::count_words(face)) <= index) return nullptr;
    Cell* values = object::get_values(face);
    return values ? values + index : nullptr;
}

// The cells of a block-like series from its position to its tail (a
// position past the tail counts as the tail).
inline Cell* series_cells(const Cell* series, uint32_t& count) {
    Ref node = value::series_node(series);
    uint32_t total = node_cell_count(node);
    int32_t head = value::series_head(series);
    uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head) > total ? total : head;
    count = total - start;
    return node_cells(node) + start;
}

// The cells of a block from its position to its tail; count 0 for others.
inline Cell* block_items(const Cell* block, uint32_t& count) {
    count = 0;
    if (!block || (cell_type(block) != type_id::block)) return nullptr;
    return series_cells(block, count);
}

} // namespace zep::tui
