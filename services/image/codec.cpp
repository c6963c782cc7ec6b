/*
 * Routes data between callers and the per-format workers. sniff picks a format from the leading
 * magic bytes. decode records whether a format was recognised, and which, in the Failure, then
 * hands the data to the matching decoder. encode rejects an empty bitmap before handing it to the
 * matching encoder. set_reason formats every failure message into the caller's fixed buffer, and
 * is_opaque is the shared pixel scan that the BMP encoder uses to decide whether to keep alpha.
 */
#include "services/image/codec.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

// vsnprintf writes at most reason_size bytes including the terminating zero, so longer messages
// are cut short.
void set_reason(char* reason, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, reason_size, format, args);
    va_end(args);
}

// Scans every pixel's alpha byte and stops at the first that is not 0xFF; a bitmap with no pixels
// counts as opaque.
bool is_opaque(const Bitmap* b) {
    uint64_t n = pixel_count(b);
    for (uint64_t i = 0; i < n; ++i)
        if ((b->pixels[i] >> 24) != 0xFF) return false;
    return true;
}

const char* format_name(Format format) {
    static const char* const names[format_count] = {"bmp", "png", "gif", "jpeg", "tiff"};
    int i = static_cast<int>(format);
    // Any value outside the five ids yields the generic name "image".
    return i >= 0 && i < format_count ? names[i] : "image";
}

bool sniff(const uint8_t* d, size_t n, Format* format) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Checks go from the longest signature to the shorter ones, and each needs enough bytes. TIFF
    // is accepted in both byte orders: "II" followed by 42 little-endian, or "MM" followed by 42
    // big-endian.
    if (n >= 8 && std::memcmp(d, png, 8) == 0) {
        *format = Format::png;
    } else if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
        *format = Format::jpeg;
    } else if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
        *format = Format::gif;
    } else if (n >= 2 && d[0] == 'B' && d[1] == 'M') {
        *format = Format::bmp;
    } else if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                          (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42))) {
        *format = Format::tiff;
    } else {
        return false;
    }
    return true;
}

Bitmap* decode(const uint8_t* data, size_t size, Failure* why) {
    Format format;
    if (!sniff(data, size, &format)) {
        // known is false only when no signature matched; otherwise the Failure names the format
        // even when its decoder fails.
        why->known = false;
        set_reason(why->reason, "unknown image format");
        return nullptr;
    }
    why->known = true;
    why->format = format;
    switch (format) {
    case Format::bmp:
        return decode_bmp(data, size, why->reason);
    case Format::png:
        return decode_png(data, size, why->reason);
    case Format::gif:
        return decode_gif(data, size, why->reason);
    case Format::jpeg:
        return decode_jpeg(data, size, why->reason);
    case Format::tiff:
        return decode_tiff(data, size, why->reason);
    }
    return nullptr;
}

bool encode(const Bitmap* bitmap, Format format, std::vector<uint8_t>& out, Failure* why) {
    why->known = true;
    why->format = format;
    // Zero-sized bitmaps are refused here, so no encoder ever sees one.
    if (bitmap->width == 0 || bitmap->height == 0) {
        set_reason(why->reason, "an empty image cannot be encoded");
        return false;
    }
    switch (format) {
    case Format::bmp:
        return encode_bmp(bitmap, out, why->reason);
    case Format::png:
        return encode_png(bitmap, out, why->reason);
    case Format::gif:
        return encode_gif(bitmap, out, why->reason);
    case Format::jpeg:
        return encode_jpeg(bitmap, out, why->reason);
    case Format::tiff:
        return encode_tiff(bitmap, out, why->reason);
    }
    // Reached only for a value outside the enumerators.
    why->known = false;
    set_reason(why->reason, "unknown image format");
    return false;
}

} // namespace zep::image_codec
