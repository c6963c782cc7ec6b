// The image codecs: BMP, PNG, GIF, JPEG and TIFF data to and from bitmaps.
// PNG, JPEG, GIF and TIFF go through libpng, libjpeg-turbo, giflib and
// libtiff; BMP is read and written here. Every failure, including the
// libraries' own error exits (libpng's and libjpeg's long jumps end inside
// this module), comes back as a null or false result with the reason; no
// declared size beyond the bitmap limit (bitmap.h) is ever allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/image/bitmap.h"

namespace zep::image_codec {

// The format ids of the encoders.
enum class Format : int { bmp = 0, png = 1, gif = 2, jpeg = 3, tiff = 4 };
constexpr int format_count = 5;

// "bmp", "png", "gif", "jpeg", "tiff".
const char* format_name(Format format);

struct Failure {
    bool known = false; // the data's format was recognised
    Format format = Format::png;
    char reason[160] = {};
};

// The format the data's first bytes announce; false when none does.
bool sniff(const uint8_t* data, size_t size, Format* format);
// A new bitmap of the decoded data (its first frame or page), or null with
// the reason.
Bitmap* decode(const uint8_t* data, size_t size, Failure* why);
// Appends the encoded image to `out`; false with the reason. JPEG drops the
// alpha channel; GIF keeps 256 colours at most (an exact palette when the
// image has no more, else a quantised one) and pixels with alpha below 128
// as transparent.
bool encode(const Bitmap* bitmap, Format format, std::vector<uint8_t>& out, Failure* why);

} // namespace zep::image_codec
