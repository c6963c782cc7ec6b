// A bitmap: the pixels of an image outside managed memory, so that their
// address never moves and decoders write into them directly. Pixels are
// 32-bit ARGB words (alpha in bits 24-31, 0 = fully transparent; R in 16-23,
// G in 8-15, B in 0-7), row by row from the top, `width` pixels a row.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zep::image_codec {

// The largest bitmap made: 65,535 pixels a side and 2^27 pixels (512 MiB)
// in all. Decoders refuse a declared size beyond it before allocating.
constexpr uint32_t max_side = 65535;
constexpr uint64_t max_pixels = uint64_t{1} << 27;

struct Bitmap {
    uint32_t width;
    uint32_t height;
    uint32_t locks; // holders of a raw pixel address (lock_bitmap)
    bool orphaned;  // released while locked: freed by the last unlock
    uint32_t* pixels;
    size_t mapped; // bytes mapped for the pixels, or 0 when they are on the heap
};

inline uint64_t pixel_count(const Bitmap* b) {
    return uint64_t{b->width} * b->height;
}
// True when a bitmap of that size may be made.
bool is_size_allowed(uint64_t width, uint64_t height);
// A new bitmap, every pixel 0 (transparent black); null when the size is
// beyond the limit or memory is refused.
Bitmap* bitmap_new(uint32_t width, uint32_t height);
// Frees the bitmap, or, while it is locked, marks it to be freed by the last
// unlock.
void bitmap_release(Bitmap* b);
void bitmap_lock(Bitmap* b);
void bitmap_unlock(Bitmap* b);

} // namespace zep::image_codec
