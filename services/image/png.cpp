// PNG through libpng. libpng reports errors by a long jump back to the
// setjmp of the call that started it; those calls keep only trivially
// destructible locals, so the jump skips no destructor, and the jump never
// leaves this file.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

namespace {

struct PngInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

struct PngState {
    char* reason;
};

void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    set_reason(state->reason, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_data(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > in->size - in->position) png_error(png, "truncated data");
    std::memcpy(out, in->data + in->position, length);
    in->position += length;
}

void write_data(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool refused = false;
    try {
        out->insert(out->end(), bytes, bytes + length);
    } catch (...) {
        refused = true;
    }
    if (refused) png_error(png, "not enough memory");
}

void flush_data(png_structp) {}

// The decoding steps that may jump; answers the bitmap or null. `made`
// holds the bitmap while it is filled, so that the caller frees it after a
// jump.
bool read_into(png_structp png, png_infop info, Bitmap* volatile* made, char* reason) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!is_size_allowed(width, height)) {
        set_reason(reason, "image of %ux%u pixels is beyond the limit", width, height);
        return false;
    }
    int color = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Every form becomes 8-bit B, G, R, A bytes: the ARGB word in memory.
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) {
        set_reason(reason, "unsupported pixel layout");
        return false;
    }
    Bitmap* b = bitmap_new(width, height);
    if (!b) {
        set_reason(reason, "not enough memory for %ux%u pixels", width, height);
        return false;
    }
    *made = b;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(b->pixels + size_t{y} * width), nullptr);
    png_read_end(png, nullptr);
    return true;
}

bool write_from(png_structp png, png_infop info, const Bitmap* b) {
    if (setjmp(png_jmpbuf(png))) return false;
    bool opaque = is_opaque(b);
    png_set_IHDR(png, info, b->width, b->height, 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the 4th byte
    for (uint32_t y = 0; y < b->height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(b->pixels + size_t{y} * b->width));
    png_write_end(png, info);
    return true;
}

} // namespace

Bitmap* decode_png(const uint8_t* data, size_t size, char* reason) {
    PngState state{reason};
    PngInput input{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (!png) {
        set_reason(reason, "not enough memory");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        set_reason(reason, "not enough memory");
        return nullptr;
    }
    // The chunk size limits keep a hostile file from making libpng allocate
    // far beyond what an image within the bitmap limit needs.
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_set_read_fn(png, &input, read_data);
    Bitmap* volatile made = nullptr;
    bool ok = read_into(png, info, &made, reason);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        bitmap_release(made);
        return nullptr;
    }
    return made;
}

bool encode_png(const Bitmap* b, std::vector<uint8_t>& out, char* reason) {
    PngState state{reason};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    if (!png) {
        set_reason(reason, "not enough memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        set_reason(reason, "not enough memory");
        return false;
    }
    png_set_write_fn(png, &out, write_data, flush_data);
    bool ok = write_from(png, info, b);
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace zep::image_codec
