#include "services/image/bitmap.h"

#include <cstdlib>

namespace zep::image_codec {

bool is_size_allowed(uint64_t width, uint64_t height) {
    return width <= max_side && height <= max_side && width * height <= max_pixels;
}

Bitmap* bitmap_new(uint32_t width, uint32_t height) {
    if (!is_size_allowed(width, height)) return nullptr;
    auto* b = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
    if (!b) return nullptr;
    size_t count = size_t{width} * height;
    // calloc of a large block maps fresh zero pages: a decoder that fails
    // early touches only the rows it wrote.
    b->pixels = static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)));
    if (!b->pixels) {
        std::free(b);
        return nullptr;
    }
    b->width = width;
    b->height = height;
    return b;
}

static void free_now(Bitmap* b) {
    std::free(b->pixels);
    std::free(b);
}

void bitmap_release(Bitmap* b) {
    if (!b) return;
    if (b->locks > 0) {
        b->orphaned = true;
        return;
    }
    free_now(b);
}

void bitmap_lock(Bitmap* b) {
    ++b->locks;
}

void bitmap_unlock(Bitmap* b) {
    if (b->locks == 0) return;
    if (--b->locks == 0 && b->orphaned) free_now(b);
}

} // namespace zep::image_codec
