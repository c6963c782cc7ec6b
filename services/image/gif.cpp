// GIF through giflib, which reports errors by return codes. Only the first
// frame is read, record by record, so that a declared size is checked
// against the bitmap limit before anything of that size is allocated.
#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

namespace {

// A read cursor over the caller's buffer. giflib holds it as UserData and read_input advances
// position.
struct GifInput {
    const uint8_t* data;
    size_t size;
    size_t position;
};

int read_input(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    // The request is clamped to the bytes left, and a negative length reads nothing. The return
    // value tells giflib how many bytes it actually got.
    size_t left = in->size - in->position;
    size_t n = length < 0                           ? 0
               : static_cast<size_t>(length) < left ? static_cast<size_t>(length)
                                                    : left;
    std::memcpy(out, in->data + in->position, n);
    in->position += n;
    return static_cast<int>(n);
}

int write_output(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), bytes, bytes + length);
    } catch (...) {
        // Returning 0 instead of length reports the allocation failure to giflib as a short write.
        return 0;
    }
    return length;
}

const char* gif_reason(int code) {
    const char* text = GifErrorString(code);
    // Falls back to "corrupt data" when giflib has no text for the code.
    return text ? text : "corrupt data";
}

// Reads the first frame into a new bitmap; null with the reason.
Bitmap* read_first_frame(GifFileType* gif, char* reason) {
    // Set by a graphics control extension met before the image descriptor. It stays -1 when there
    // is none, which matches no palette index.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            set_reason(reason, "%s", gif_reason(gif->Error));
            return nullptr;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            set_reason(reason, "no image in the data");
            return nullptr;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                set_reason(reason, "%s", gif_reason(gif->Error));
                return nullptr;
            }
            while (block) {
                if (code == GRAPHICS_EXT_FUNC_CODE) {
                    GraphicsControlBlock control;
                    // Only the first sub-block of a graphics control extension holds the control
                    // data. Setting code to 0 stops later sub-blocks from being parsed as one.
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                        transparent = control.TransparentColor;
                    code = 0;
                }
                // Every remaining sub-block must be consumed, until block comes back null, before
                // the next record can be read.
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    set_reason(reason, "%s", gif_reason(gif->Error));
                    return nullptr;
                }
            }
            continue;
        }
        // Records other than extensions and image descriptors are skipped.
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            set_reason(reason, "%s", gif_reason(gif->Error));
            return nullptr;
        }
        const GifImageDesc& frame = gif->Image;
        uint64_t right = uint64_t(frame.Left) + frame.Width;
        uint64_t bottom = uint64_t(frame.Top) + frame.Height;
        // The canvas is the logical screen. When a screen side is 0, the frame's far edge is used
        // instead: a frame at left 10, 20 pixels wide, gives a canvas 30 pixels wide.
        uint64_t width = gif->SWidth > 0 ? gif->SWidth : right;
        uint64_t height = gif->SHeight > 0 ? gif->SHeight : bottom;
        // Both the canvas and the frame are checked against the limit, before the bitmap and the
        // line buffer are allocated.
        if (frame.Width <= 0 || frame.Height <= 0 || !is_size_allowed(width, height) ||
            !is_size_allowed(frame.Width, frame.Height)) {
            set_reason(reason, "image of %llux%llu pixels is beyond the limit",
                       static_cast<unsigned long long>(width),
                       static_cast<unsigned long long>(height));
            return nullptr;
        }
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0) {
            set_reason(reason, "no colour table");
            return nullptr;
        }
        uint32_t palette[256];
        // The palette has 256 entries, so every byte index from DGifGetLine is in range. Indexes
        // past the colour table, and the transparent one, map to 0.
        for (int i = 0; i < 256; ++i) {
            if (i < map->ColorCount && i != transparent) {
                const GifColorType& c = map->Colors[i];
                palette[i] =
                    0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
            } else {
                palette[i] = 0; // transparent, or an index past the table
            }
        }
        // The canvas starts fully transparent, so any area outside the frame stays transparent.
        Bitmap* b = bitmap_new(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        auto* line = static_cast<GifPixelType*>(std::malloc(static_cast<size_t>(frame.Width)));
        if (!b || !line) {
            bitmap_release(b);
            std::free(line);
            set_reason(reason, "not enough memory");
            return nullptr;
        }
        // Interlaced frames store rows in four passes.
        static const int starts[4] = {0, 4, 2, 1};
        static const int steps[4] = {8, 8, 4, 2};
        // In an interlaced frame, the passes store rows 0, 8, 16…, then 4, 12…, then 2, 6…, then
        // 1, 3, 5…. DGifGetLine returns rows in stored order, so the loops must follow it.
        int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            int start = frame.Interlace ? starts[pass] : 0;
            int step = frame.Interlace ? steps[pass] : 1;
            for (int y = start; y < frame.Height; y += step) {
                if (DGifGetLine(gif, line, frame.Width) == GIF_ERROR) {
                    set_reason(reason, "%s", gif_reason(gif->Error));
                    bitmap_release(b);
                    std::free(line);
                    return nullptr;
                }
                uint64_t row = uint64_t(frame.Top) + y;
                // A row or column outside the canvas is dropped only after its line has been read,
                // which keeps the decoder in step with the data.
                if (row >= height) continue;
                uint32_t* out = b->pixels + row * width;
                for (int x = 0; x < frame.Width; ++x) {
                    uint64_t column = uint64_t(frame.Left) + x;
                    if (column < width) out[column] = palette[line[x]];
                }
            }
        }
        std::free(line);
        return b;
    }
}

} // namespace

Bitmap* decode_gif(const uint8_t* data, size_t size, char* reason) {
    GifInput input{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read_input, &error);
    if (!gif) {
        set_reason(reason, "%s", gif_reason(error));
        return nullptr;
    }
    Bitmap* b = read_first_frame(gif, reason);
    // The handle is closed whether or not a frame was read. The bitmap's pixels are separate
    // memory that the caller receives.
    DGifCloseFile(gif, &error);
    return b;
}

namespace {

// Indexes the pixels into at most 256 colours; index `transparent` (when
// not -1) stands for pixels with alpha below 128.
bool index_pixels(const Bitmap* b, GifByteType* indexes, ColorMapObject* map, int* transparent,
                  char* reason) {
    uint64_t n = pixel_count(b);
    bool any_transparent = false;
    for (uint64_t i = 0; i < n; ++i)
        if ((b->pixels[i] >> 24) < 128) {
            any_transparent = true;
            break;
        }
    // When any pixel is transparent, one index is kept back for it, so at most 255 colours are
    // left.
    int limit = any_transparent ? 255 : 256;
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (uint64_t i = 0; i < n && fits; ++i) {
        uint32_t p = b->pixels[i];
        // Pixels with alpha below 128 take no colour slot; for the others, only the RGB part
        // counts, so alpha is dropped.
        if ((p >> 24) < 128) continue;
        uint32_t rgb = p & 0xFFFFFF;
        if (exact.find(rgb) != exact.end()) continue;
        if (static_cast<int>(exact.size()) == limit) {
            fits = false;
            break;
        }
        auto index = static_cast<uint8_t>(exact.size());
        exact.emplace(rgb, index);
        map->Colors[index] = {static_cast<GifByteType>(rgb >> 16),
                              static_cast<GifByteType>(rgb >> 8), static_cast<GifByteType>(rgb)};
    }
    *transparent = any_transparent ? (fits ? static_cast<int>(exact.size()) : 255) : -1;
    if (fits) {
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t p = b->pixels[i];
            indexes[i] =
                (p >> 24) < 128 ? static_cast<GifByteType>(*transparent) : exact[p & 0xFFFFFF];
        }
        if (*transparent >= 0) map->Colors[*transparent] = {0, 0, 0};
        return true;
    }
    // Too many colours: a quantised palette (median cut), one entry kept
    // free for transparency when needed.
    auto* planes = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(n) * 3));
    if (!planes) {
        set_reason(reason, "not enough memory");
        return false;
    }
    GifByteType* red = planes;
    GifByteType* green = planes + n;
    GifByteType* blue = planes + 2 * n;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t p = b->pixels[i];
        red[i] = static_cast<GifByteType>(p >> 16);
        green[i] = static_cast<GifByteType>(p >> 8);
        blue[i] = static_cast<GifByteType>(p);
    }
    // size asks the quantiser for at most `limit` colours, so index 255 can be left for
    // transparent pixels.
    int size = limit;
    GifColorType colors[256] = {};
    int status = GifQuantizeBuffer(b->width, b->height, &size, red, green, blue, indexes, colors);
    std::free(planes);
    if (status == GIF_ERROR) {
        set_reason(reason, "colour quantisation failed");
        return false;
    }
    for (int i = 0; i < 256; ++i) map->Colors[i] = colors[i];
    if (any_transparent) {
        for (uint64_t i = 0; i < n; ++i)
            if ((b->pixels[i] >> 24) < 128) indexes[i] = 255;
        map->Colors[255] = {0, 0, 0};
    }
    return true;
}

bool write_gif(GifFileType* gif, const Bitmap* b, const GifByteType* indexes, ColorMapObject* map,
               int transparent) {
    // Selects GIF89a, the version that carries the graphics control extension.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0; the map given here becomes the global colour
    // table.
    if (EGifPutScreenDesc(gif, static_cast<int>(b->width), static_cast<int>(b->height), 8, 0,
                          map) == GIF_ERROR)
        return false;
    if (transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = 0;
        control.TransparentColor = transparent;
        GifByteType extension[4];
        // The control block must come before the image descriptor so that it applies to this
        // image.
        size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR)
            return false;
    }
    // The image covers the whole screen, is not interlaced and has no local colour map, so the
    // global one applies.
    if (EGifPutImageDesc(gif, 0, 0, static_cast<int>(b->width), static_cast<int>(b->height), false,
                         nullptr) == GIF_ERROR)
        return false;
    for (uint32_t y = 0; y < b->height; ++y)
        if (EGifPutLine(gif, const_cast<GifByteType*>(indexes + size_t{y} * b->width),
                        static_cast<int>(b->width)) == GIF_ERROR)
            return false;
    return true;
}

} // namespace

bool encode_gif(const Bitmap* b, std::vector<uint8_t>& out, char* reason) {
    // One index byte a pixel; the map always has 256 entries, whatever number of colours is used.
    auto* indexes = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(pixel_count(b))));
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!indexes || !map) {
        std::free(indexes);
        GifFreeMapObject(map);
        set_reason(reason, "not enough memory");
        return false;
    }
    int transparent = -1;
    bool ok = index_pixels(b, indexes, map, &transparent, reason);
    if (ok) {
        int error = 0;
        GifFileType* gif = EGifOpen(&out, write_output, &error);
        if (!gif) {
            set_reason(reason, "%s", gif_reason(error));
            ok = false;
        } else {
            ok = write_gif(gif, b, indexes, map, transparent);
            // A write failure is reported with giflib's own error on the open handle.
            if (!ok) set_reason(reason, "%s", gif_reason(gif->Error));
            // A close error is reported only when nothing failed before it, so the first reason is
            // kept.
            if (EGifCloseFile(gif, &error) == GIF_ERROR && ok) {
                set_reason(reason, "%s", gif_reason(error));
                ok = false;
            }
        }
    }
    // The map and the index buffer are freed on every path once the writing is done.
    GifFreeMapObject(map);
    std::free(indexes);
    return ok;
}

} // namespace zep::image_codec
