// What the encoder and the decoder share: the collector switch held off
// while they run, the classification of record types and cell access by
// buffer index.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/memory.h"
#include "runtime/type_sets.h"

namespace zep::zepbin {

// Holds the collector off for the life of the guard (nodes stay where they
// are, so tables keyed by node stay valid); the previous state comes back
// also when an error unwinds.
class CollectorOff {
  public:
    CollectorOff() : was_(memory::collector_enabled) { memory::collector_enabled = false; }
    ~CollectorOff() { memory::collector_enabled = was_; }
    CollectorOff(const CollectorOff&) = delete;
    CollectorOff& operator=(const CollectorOff&) = delete;

  private:
    bool was_;
};

// Records whose payload is a block of values: block!, paren!, the paths, hash!.
inline bool is_block_record(uint8_t type) {
    return type == type_id::block || type == type_id::paren || type == type_id::hash ||
           type_set::is_any_path(type);
}
inline bool is_text_record(uint8_t type) {
    return type_set::is_any_string(type);
}
inline bool is_word_record(uint8_t type) {
    return type >= type_id::word && type <= type_id::refinement;
}
// Types that have no record form (access no-codec).
inline bool has_no_codec(uint8_t type) {
    switch (type) {
    case type_id::routine:
    case type_id::triple:
    case type_id::handle:
    case type_id::port:
    case type_id::event:
        return true;
    default:
        return false;
    }
}

// Cells of a series from the buffer's first used cell. Valid until the next
// allocation.
inline Cell* buffer_cells(Ref node) {
    return arena::at<Cell>(node_buffer(node)->head);
}
inline uint32_t buffer_cell_count(Ref node) {
    return node_cell_count(node);
}

} // namespace zep::zepbin
