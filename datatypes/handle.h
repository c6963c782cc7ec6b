// handle!: an opaque value that stands for an object outside the
// interpreter (a window of the terminal backend, a platform resource). The
// cell holds the class in data1, the boxed value in data2 and, for values
// that own a platform object, the index of its handle-table entry in data3
// (-1 for none), which the collector marks.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::handle {

// The classes of handle values.
namespace class_id {
enum : uint32_t { null = 0, window = 3 };
} // namespace class_id

// The cell becomes a handle! of the class holding the value, with no
// handle-table entry. Answers the cell.
Cell* box(Cell* cell, uint32_t value, uint32_t class_);
inline uint32_t value_of(const Cell* handle) {
    return handle->data2;
}
inline uint32_t class_of(const Cell* handle) {
    return handle->data1;
}

// Registers handle! (no parent). Allocates.
void init();

} // namespace zep::handle
