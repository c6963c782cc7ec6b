// libFuzzer target for image decoding: any bytes decode to a bitmap or fail
// with a reason, without a crash, a leak or an allocation past the limit. A
// small decoded bitmap must also survive the lossless encoders unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/image/codec.h"

using namespace zep::image_codec;

static bool same_pixels(const Bitmap* a, const Bitmap* b) {
    return a->width == b->width && a->height == b->height &&
           std::memcmp(a->pixels, b->pixels, pixel_count(a) * 4) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Failure why;
    Bitmap* bitmap = decode(data, size, &why);
    if (!bitmap) {
        if (why.reason[0] == 0) __builtin_trap(); // every failure has a reason
        return 0;
    }
    if (bitmap->width > 0 && bitmap->height > 0 && pixel_count(bitmap) <= 4096) {
        for (Format format : {Format::png, Format::bmp, Format::tiff}) {
            std::vector<uint8_t> encoded;
            Failure encode_why;
            if (!encode(bitmap, format, encoded, &encode_why)) __builtin_trap();
            Failure again_why;
            Bitmap* again = decode(encoded.data(), encoded.size(), &again_why);
            if (!again || !same_pixels(bitmap, again)) __builtin_trap();
            bitmap_release(again);
        }
        for (Format format : {Format::gif, Format::jpeg}) {
            std::vector<uint8_t> encoded;
            Failure encode_why;
            if (!encode(bitmap, format, encoded, &encode_why)) __builtin_trap();
        }
    }
    bitmap_release(bitmap);
    return 0;
}
