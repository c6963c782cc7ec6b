// Text helpers shared by the JSON and CSV routines: a text value's code
// points copied out of managed memory (so the routines may allocate while
// they read), and new string! values made from code points.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/cell.h"

namespace zep::boot::routines {

// The code points of a text value from its head to its tail.
void copy_code_points(const Cell* text, std::vector<uint32_t>& out);

// The cell becomes a new string! of the n code points, in the narrowest
// unit that holds them all. The code points must not lie in managed memory.
// Allocates.
void make_string(Cell* cell, const uint32_t* points, size_t n);
inline void make_string(Cell* cell, const char32_t* points, size_t n) {
    make_string(cell, reinterpret_cast<const uint32_t*>(points), n);
}

} // namespace zep::boot::routines
