// TIFF through libtiff over memory: the first page is read through the
// library's RGBA interface, which handles every photometric form it knows;
// written as 8-bit RGB or RGBA (unassociated alpha) strips, LZW-compressed.
// libtiff reports errors through handlers that only record the message.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

namespace {

// The handle libtiff passes to every procedure below. For reading, data holds the caller's bytes
// and out is null; for writing, data is null and bytes go into out. Every procedure shares the one
// cursor, position.
struct Memory {
    const uint8_t* data;       // reading
    std::vector<uint8_t>* out; // writing
    // The logical end, used by SEEK_END and size_proc. Writing raises it to the furthest byte
    // written.
    uint64_t size;
    uint64_t position;
};

// Filled by on_error. open_memory empties it at each open, so failed() sees the last message since
// the most recent open. It is shared by every TIFF opened in this file.
char last_error[reason_size];

// Formats libtiff's message into last_error, cut to reason_size. The return of 1 tells libtiff
// that the message was handled.
int on_error(TIFF*, void*, const char* module, const char* format, va_list args) {
    // The module's name is left out: the codec's own name stands in front.
    (void)module;
    std::vsnprintf(last_error, sizeof last_error, format, args);
    return 1;
}

// Warnings are dropped; they never reach the reason.
int on_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Copies up to length bytes from position and answers how many. That is fewer near the end and 0
// past it. Example: size 100, position 90, length 20 gives left 10, copies 10, and position
// becomes 100. With data null, a TIFF being written reads back from the output vector.
tmsize_t read_proc(thandle_t handle, void* out, tmsize_t length) {
    auto* m = static_cast<Memory*>(handle);
    if (length < 0) return -1;
    const uint8_t* data = m->data ? m->data : m->out->data();
    // After a seek past the end, position may exceed size. In that case left is 0, so the
    // subtraction cannot wrap.
    uint64_t left = m->position < m->size ? m->size - m->position : 0;
    uint64_t n = static_cast<uint64_t>(length) < left ? static_cast<uint64_t>(length) : left;
    if (n) std::memcpy(out, data + m->position, n);
    m->position += n;
    return static_cast<tmsize_t>(n);
}

// Writes at position, growing the vector when the write ends past its size. resize
// value-initialises, so a gap left by a seek reads as zeros. Example: size 4, position 10, length
// 8 resizes to 18, and bytes 4 to 9 are zero. Answers -1 on a reading handle or when growth
// throws.
tmsize_t write_proc(thandle_t handle, void* bytes, tmsize_t length) {
    auto* m = static_cast<Memory*>(handle);
    if (!m->out || length < 0) return -1;
    uint64_t end = m->position + static_cast<uint64_t>(length);
    try {
        if (end > m->out->size()) m->out->resize(end);
    } catch (...) {
        return -1;
    }
    std::memcpy(m->out->data() + m->position, bytes, static_cast<size_t>(length));
    m->position = end;
    if (end > m->size) m->size = end;
    return length;
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(handle);
    // The base is 0 for SEEK_SET. offset is unsigned, so a backward relative seek wraps back into
    // range. Example: position 100 plus the wrapped form of -10 gives 90.
    uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    uint64_t target = base + offset;
    // A target beyond 2^40 is refused, including one that wrapped below zero. Position may still
    // land past size: reads there answer 0, and writes fill the gap.
    if (target > (uint64_t{1} << 40)) return static_cast<toff_t>(-1);
    m->position = target;
    return target;
}

// Nothing to free; the bytes belong to the caller.
int close_proc(thandle_t) {
    return 0;
}

toff_t size_proc(thandle_t handle) {
    return static_cast<Memory*>(handle)->size;
}

// Answering 0 means no mapping is offered, so libtiff reads through read_proc.
int map_proc(thandle_t, void**, toff_t*) {
    return 0;
}

void unmap_proc(thandle_t, void*, toff_t) {}

TIFF* open_memory(Memory* memory, const char* mode) {
    // Cleared first, so a message from an earlier open cannot be blamed for this one.
    last_error[0] = 0;
    // Messages about no file in particular would go to standard error.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // On failure last_error is still empty, so failed() falls back to the caller's text.
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
    // What the library may allocate at once for tables and strips.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 * 1024 * 1024);
    // The mode is passed through: decode uses "rm", where 'm' turns memory mapping off, and encode
    // uses "w".
    TIFF* tiff = TIFFClientOpenExt("memory", mode, memory, read_proc, write_proc, seek_proc,
                                   close_proc, size_proc, map_proc, unmap_proc, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// Prefers libtiff's own message over the fallback.
void failed(char* reason, const char* fallback) {
    set_reason(reason, "%s", last_error[0] ? last_error : fallback);
}

// 8-bit RGB, RGBA with unassociated alpha, grey and grey with alpha, in
// strips: read line by line, exactly (the RGBA interface multiplies the
// colours by alpha). Answers false, having read nothing, for other forms.
bool read_plain(TIFF* tiff, Bitmap* b, bool* ok) {
    // planar starts at contiguous. photometric has no default, so a file without that tag leaves
    // this path at the next check.
    uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, photometric = 0;
    uint16_t extra_count = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    // The array belongs to libtiff; extra_count says how many entries it holds.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    // 3 or 4 samples for RGB, and 1 or 2 for grey; the extra sample must be alpha.
    bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
    bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
    if (bits != 8 || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff) || !(rgb || grey))
        return false;
    bool alpha = samples == 4 || samples == 2;
    // Only unassociated alpha is taken here. Associated alpha goes to the RGBA interface instead.
    if (alpha && !(extra_count == 1 && extra && extra[0] == EXTRASAMPLE_UNASSALPHA)) return false;
    // Each line must be exactly the expected size. For example, width 100 with RGBA samples needs
    // 400 bytes.
    if (TIFFScanlineSize64(tiff) != uint64_t{b->width} * samples) return false;
    std::vector<uint8_t> line;
    try {
        line.resize(size_t{b->width} * samples);
    } catch (...) {
        *ok = false;
        // From here on, answering true means the image was claimed; *ok then tells whether reading
        // it worked.
        return true;
    }
    for (uint32_t y = 0; y < b->height; ++y) {
        // Rows are read in order from 0, as libtiff's scanline reading of compressed strips needs.
        if (TIFFReadScanline(tiff, line.data(), y, 0) != 1) {
            *ok = false;
            return true;
        }
        const uint8_t* in = line.data();
        uint32_t* out = b->pixels + size_t{y} * b->width;
        for (uint32_t x = 0; x < b->width; ++x, in += samples) {
            // For grey, the single sample fills R, G and B alike.
            uint32_t r = in[0], g = rgb ? in[1] : in[0], bl = rgb ? in[2] : in[0];
            uint32_t a = alpha ? in[samples - 1] : 255;
            // The result is the ARGB word. For example, R 0x12, G 0x34, B 0x56 and A 0xFF give
            // 0xFF123456.
            out[x] = a << 24 | r << 16 | g << 8 | bl;
        }
    }
    *ok = true;
    return true;
}

} // namespace

Bitmap* decode_tiff(const uint8_t* data, size_t size, char* reason) {
    Memory memory{data, nullptr, size, 0};
    TIFF* tiff = open_memory(&memory, "rm");
    if (!tiff) {
        failed(reason, "corrupt data");
        return nullptr;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // A missing size tag leaves 0, which is refused here with the limit message.
    if (width == 0 || height == 0 || !is_size_allowed(width, height)) {
        set_reason(reason, "image of %ux%u pixels is beyond the limit", width, height);
        TIFFClose(tiff);
        return nullptr;
    }
    Bitmap* b = bitmap_new(width, height);
    if (!b) {
        set_reason(reason, "not enough memory");
        TIFFClose(tiff);
        return nullptr;
    }
    bool plain_ok = false;
    // The file is closed on both outcomes. The bitmap is kept only when read_plain succeeded.
    if (read_plain(tiff, b, &plain_ok)) {
        TIFFClose(tiff);
        if (plain_ok) return b;
        failed(reason, "corrupt data");
        bitmap_release(b);
        return nullptr;
    }
    // The RGBA interface answers A B G R bytes from the top: R in the low
    // byte, the colours multiplied by alpha; they are divided back.
    int ok = TIFFReadRGBAImageOriented(tiff, width, height, b->pixels, ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    if (!ok) {
        failed(reason, "corrupt data");
        bitmap_release(b);
        return nullptr;
    }
    uint64_t n = pixel_count(b);
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t p = b->pixels[i];
        // From libtiff's word: R is the low byte and B sits at bits 16 to 23.
        uint32_t a = p >> 24, r = p & 0xFF, g = p >> 8 & 0xFF, bl = p >> 16 & 0xFF;
        // Alpha 0 would divide by zero, and alpha 255 needs no change.
        if (a != 255 && a != 0) {
            // Rounded division. Example: r 64 with a 128 gives (16320 + 64) / 128 = 128. min caps
            // a colour above its alpha: r 200 with a 100 would give 510, which becomes 255.
            r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
            g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
            bl = std::min<uint32_t>(255, (bl * 255 + a / 2) / a);
        }
        // Repacked as ARGB, moving R to bits 16 to 23 and B to the low byte.
        b->pixels[i] = a << 24 | r << 16 | g << 8 | bl;
    }
    return b;
}

bool encode_tiff(const Bitmap* b, std::vector<uint8_t>& out, char* reason) {
    // Output goes to a local vector first, so out is extended only after a complete, successful
    // encode.
    std::vector<uint8_t> bytes;
    Memory memory{nullptr, &bytes, 0, 0};
    TIFF* tiff = open_memory(&memory, "w");
    if (!tiff) {
        failed(reason, "cannot start the encoder");
        return false;
    }
    // An opaque bitmap is written as 3 samples (RGB); any other as 4 (RGBA).
    bool alpha = !is_opaque(b);
    uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, b->width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, b->height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (alpha) {
        uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Rows per strip come from libtiff's own default.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> row;
    bool ok = true;
    try {
        row.resize(size_t{b->width} * samples);
    } catch (...) {
        ok = false;
    }
    // Stops at the first failed line. It never starts when the row buffer could not be allocated.
    for (uint32_t y = 0; ok && y < b->height; ++y) {
        const uint32_t* in = b->pixels + size_t{y} * b->width;
        uint8_t* o = row.data();
        for (uint32_t x = 0; x < b->width; ++x) {
            // The ARGB word becomes R, G, B bytes, then A when alpha is written. Example:
            // 0x80FF0000 gives FF 00 00 80.
            uint32_t p = in[x];
            *o++ = static_cast<uint8_t>(p >> 16);
            *o++ = static_cast<uint8_t>(p >> 8);
            *o++ = static_cast<uint8_t>(p);
            if (alpha) *o++ = static_cast<uint8_t>(p >> 24);
        }
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    TIFFClose(tiff); // writes the directory
    // An empty result is treated as failure even when every line was written.
    if (!ok || bytes.empty()) {
        failed(reason, "encoding failed");
        return false;
    }
    try {
        out.insert(out.end(), bytes.begin(), bytes.end());
    } catch (...) {
        set_reason(reason, "not enough memory");
        return false;
    }
    return true;
}

} // namespace zep::image_codec
