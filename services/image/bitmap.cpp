#include "services/image/bitmap.h"

#include <sys/mman.h>

#include <cstdlib>

namespace zep::image_codec {

namespace {
constexpr size_t large_bitmap = size_t{4} << 20;
constexpr size_t huge_page = size_t{2} << 20;
} // namespace

bool is_size_allowed(uint64_t width, uint64_t height) {
    return width <= max_side && height <= max_side && width * height <= max_pixels;
}

Bitmap* bitmap_new(uint32_t width, uint32_t height) {
    if (!is_size_allowed(width, height)) return nullptr;
    auto* b = static_cast<Bitmap*>(std::calloc(1, sizeof(Bitmap)));
    if (!b) return nullptr;
    size_t count = size_t{width} * height;
    size_t bytes = count * sizeof(uint32_t);
    if (bytes >= large_bitmap) {
        // Fresh zero pages of their own, touched only as rows are written
        // (a decoder that fails early costs little), asked for in huge pages:
        // first touches of a large picture's 4 KiB pages cost more than
        // decoding it.
        size_t mapped = (bytes + huge_page - 1) / huge_page * huge_page;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            madvise(p, mapped, MADV_HUGEPAGE);
            b->pixels = static_cast<uint32_t*>(p);
            b->mapped = mapped;
        }
    } else {
        b->pixels = static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)));
    }
    if (!b->pixels) {
        std::free(b);
        return nullptr;
    }
    b->width = width;
    b->height = height;
    return b;
}

static void free_now(Bitmap* b) {
    if (b->mapped)
        munmap(b->pixels, b->mapped);
    else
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
