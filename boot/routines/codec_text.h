// Text helpers shared by the JSON and CSV routines: a text value's code
// points copied out of managed memory (so the routines may allocate while
// they read), and new string! values made from code points.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/cell.h"

namespace zep::boot::routines {

// A buffer of code points kept from call to call, so that large texts do
// not fault in fresh pages at every call; emptied on entry, and its memory
// given back on exit once it has grown past 16 M code points. One per
// routine (none of them runs inside another).
class PointBuffer {
  public:
    explicit PointBuffer(std::vector<uint32_t>& kept) : points(kept) { points.clear(); }
    ~PointBuffer() {
        if (points.capacity() > (16u << 20)) std::vector<uint32_t>().swap(points);
    }
    PointBuffer(const PointBuffer&) = delete;
    PointBuffer& operator=(const PointBuffer&) = delete;
    std::vector<uint32_t>& points;
};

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
