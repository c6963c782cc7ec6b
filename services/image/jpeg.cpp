// JPEG through libjpeg-turbo. Its error_exit is replaced by a long jump back
// to the setjmp of the call that started the work; those calls keep only
// trivially destructible locals, and the jump never leaves this file.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char* reason;
};

void on_error_exit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    set_reason(error->reason, "%s", text);
    longjmp(error->jump, 1);
}

void on_message(j_common_ptr, int) {}

void install_errors(JpegError* error, char* reason) {
    jpeg_std_error(&error->manager);
    error->manager.error_exit = on_error_exit;
    error->manager.emit_message = on_message;
    error->reason = reason;
}

// CMYK (as Adobe writes it, inverted) or YCCK scan lines to ARGB.
void cmyk_row(const uint8_t* in, uint32_t* out, uint32_t width, bool inverted) {
    for (uint32_t x = 0; x < width; ++x, in += 4) {
        uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        uint32_t r = c * k / 255, g = m * k / 255, b = y * k / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

} // namespace

Bitmap* decode_jpeg(const uint8_t* data, size_t size, char* reason) {
    jpeg_decompress_struct info;
    JpegError error;
    install_errors(&error, reason);
    info.err = &error.manager;
    Bitmap* volatile made = nullptr;
    uint8_t* volatile scratch = nullptr;
    volatile bool created = false;
    if (setjmp(error.jump)) {
        if (created) jpeg_destroy_decompress(&info);
        bitmap_release(made);
        std::free(scratch);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    created = true;
    // A hostile file's markers and tables may not make the library allocate
    // more than this beside the pixels themselves.
    info.mem->max_memory_to_use = 64L * 1024 * 1024;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!is_size_allowed(info.image_width, info.image_height)) {
        set_reason(reason, "image of %ux%u pixels is beyond the limit", info.image_width,
                   info.image_height);
        longjmp(error.jump, 1);
    }
    // Progressive files keep every coefficient until the end: two bytes for
    // each of at most four components a pixel, beside the fixed allowance.
    info.mem->max_memory_to_use +=
        static_cast<long>(uint64_t{info.image_width} * info.image_height * 8);
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    uint32_t width = info.output_width, height = info.output_height;
    made = bitmap_new(width, height);
    if (!made) {
        set_reason(reason, "not enough memory for %ux%u pixels", width, height);
        longjmp(error.jump, 1);
    }
    // Adobe's files store CMYK inverted; so do nearly all CMYK files seen.
    bool inverted = info.saw_Adobe_marker;
    if (cmyk) {
        scratch = static_cast<uint8_t*>(std::malloc(size_t{width} * 4));
        if (!scratch) {
            set_reason(reason, "not enough memory");
            longjmp(error.jump, 1);
        }
    }
    while (info.output_scanline < height) {
        uint32_t y = info.output_scanline;
        uint32_t* row = made->pixels + size_t{y} * width;
        JSAMPROW rows[1] = {cmyk ? scratch : reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            set_reason(reason, "truncated data");
            longjmp(error.jump, 1);
        }
        if (cmyk) cmyk_row(scratch, row, width, inverted);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(scratch);
    return made;
}

bool encode_jpeg(const Bitmap* b, std::vector<uint8_t>& out, char* reason) {
    jpeg_compress_struct info;
    JpegError error;
    install_errors(&error, reason);
    info.err = &error.manager;
    // The library grows the output buffer through these two; they live in
    // memory (their addresses are taken), so the error path sees them.
    unsigned char* buffer = nullptr;
    unsigned long buffer_size = 0;
    volatile bool created = false;
    if (setjmp(error.jump)) {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    created = true;
    jpeg_mem_dest(&info, &buffer, &buffer_size);
    info.image_width = b->width;
    info.image_height = b->height;
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < b->height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(
            const_cast<uint32_t*>(b->pixels + size_t{info.next_scanline} * b->width))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    created = false;
    bool stored = true;
    try {
        out.insert(out.end(), buffer, buffer + buffer_size);
    } catch (...) {
        stored = false;
        set_reason(reason, "not enough memory");
    }
    std::free(buffer);
    return stored;
}

} // namespace zep::image_codec
