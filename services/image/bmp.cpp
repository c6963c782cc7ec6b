// BMP, read and written here: the Windows bitmap with a 12-byte core header
// or a 40-byte or longer info header; 1, 4, 8, 16, 24 and 32 bits a pixel,
// uncompressed or with bit-field masks, rows bottom-up or top-down. Written
// as 24-bit rows, or, when a pixel is not opaque, as 32-bit rows with an
// alpha mask in a 108-byte header.
#include <cstring>

#include "services/image/codec_internal.h"

namespace zep::image_codec {

namespace {

// Little-endian reads with no bounds check; every caller must first make sure the bytes lie inside
// the data.
uint32_t u16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}
uint32_t u32(const uint8_t* p) {
    return u16(p) | u16(p + 2) << 16;
}

// A channel under a bit-field mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // shift becomes the position of the mask's lowest set bit, and max is the mask shifted down by
    // it. For mask 0x7C00, shift is 10 and max 31, so a field of 16 gives 16*255/31 = 131 and a
    // full field gives 255. A zero mask returns before the loop, which would otherwise never end,
    // and leaves max at 0.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        max = m >> shift;
    }
    uint32_t of(uint32_t value) const {
        // A channel with no mask reads as 0.
        if (!max) return 0;
        return ((value & mask) >> shift) * 255 / max;
    }
};

// BMP compression codes; only these three are accepted by the decoder.
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_bitfields = 3;
constexpr uint32_t bi_alphabitfields = 6;

} // namespace

Bitmap* decode_bmp(const uint8_t* d, size_t n, char* reason) {
    // 26 bytes cover the 14-byte file header and the 12-byte core header, the shortest header
    // accepted.
    if (n < 26) {
        set_reason(reason, "truncated data");
        return nullptr;
    }
    // offset is where the pixel rows start, and header is the info header's length, which selects
    // the layout read below.
    uint32_t offset = u32(d + 10);
    uint32_t header = u32(d + 14);
    int64_t width, height;
    uint32_t bits, compression = bi_rgb, colors_used = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    // The colour table follows the info header. Core-header entries are 3 bytes (B, G, R);
    // info-header entries have a fourth, unused byte.
    size_t palette_at = 14 + size_t{header};
    uint32_t palette_entry = 4;
    // The core header has a 16-bit width and a signed 16-bit height, and no compression or
    // colour-count fields.
    if (header == 12) {
        width = u16(d + 18);
        height = static_cast<int16_t>(u16(d + 20));
        bits = u16(d + 24);
        palette_entry = 3;
    } else if (header >= 40 && header <= 1024 && n >= 14 + size_t{header}) {
        width = static_cast<int32_t>(u32(d + 18));
        height = static_cast<int32_t>(u32(d + 22));
        bits = u16(d + 28);
        compression = u32(d + 30);
        colors_used = u32(d + 46);
        if (compression == bi_bitfields || compression == bi_alphabitfields) {
            // Masks follow a 40-byte header, or sit inside a longer one.
            size_t at = 54;
            size_t count = compression == bi_alphabitfields ? 4 : 3;
            // Headers of 56 bytes or more hold an alpha mask as the fourth mask, even under plain
            // bit-field compression.
            if (header >= 56) count = 4;
            if (n < at + count * 4) {
                set_reason(reason, "truncated data");
                return nullptr;
            }
            for (size_t i = 0; i < count; ++i) masks[i] = u32(d + at + 4 * i);
            // Only after a 40-byte header do the masks sit between header and colour table, so the
            // table starts 12 or 16 bytes later.
            if (header == 40) palette_at += 4 * (compression == bi_alphabitfields ? 4 : 3);
        }
    } else {
        set_reason(reason, "unsupported header of %u bytes", header);
        return nullptr;
    }
    // A negative height marks rows stored top-down; its magnitude is the height.
    bool top_down = height < 0;
    if (top_down) height = -height;
    if (width <= 0 || height <= 0 || !is_size_allowed(width, height)) {
        set_reason(reason, "image of %lldx%lld pixels is beyond the limit",
                   static_cast<long long>(width), static_cast<long long>(height));
        return nullptr;
    }
    bool indexed = bits == 1 || bits == 4 || bits == 8;
    bool fields = compression == bi_bitfields || compression == bi_alphabitfields;
    // The accepted combinations: any of the listed depths uncompressed, or 16 and 32 bits with bit
    // fields.
    if (!(indexed || bits == 16 || bits == 24 || bits == 32) ||
        !(compression == bi_rgb || (fields && (bits == 16 || bits == 32)))) {
        set_reason(reason, "unsupported encoding (%u bits, compression %u)", bits, compression);
        return nullptr;
    }
    // Rows are padded to 4 bytes. For example, 3 pixels at 24 bits give (72+31)/32 = 3 words,
    // which is 12 bytes, and 10 pixels at 1 bit give 4 bytes.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // The check is done as a subtraction in 64 bits, so offset plus the row data cannot wrap.
    if (offset > n || stride * uint64_t(height) > n - offset) {
        set_reason(reason, "truncated data");
        return nullptr;
    }
    uint32_t palette[256] = {};
    if (indexed) {
        // A count of 0 means a full table of 2^bits entries, and larger counts are clamped to it.
        // Entries past the count stay 0, so an index beyond the table decodes as transparent
        // black.
        uint32_t count = colors_used ? colors_used : 1u << bits;
        if (count > (1u << bits)) count = 1u << bits;
        // The colour table must end before the pixel data begins.
        if (palette_at + size_t{count} * palette_entry > offset) {
            set_reason(reason, "truncated colour table");
            return nullptr;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = d + palette_at + size_t{i} * palette_entry;
            palette[i] = 0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
        }
    }
    if (!fields) {
        // 16-bit pixels without masks use the 5-5-5 layout; the top bit is ignored.
        if (bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
    }
    Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    Bitmap* b = bitmap_new(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (!b) {
        set_reason(reason, "not enough memory");
        return nullptr;
    }
    for (int64_t y = 0; y < height; ++y) {
        // A bottom-up file stores the last image row first, so output row y reads file row
        // height-1-y.
        const uint8_t* row = d + offset + stride * uint64_t(top_down ? y : height - 1 - y);
        uint32_t* out = b->pixels + uint64_t(y) * uint64_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t p;
            switch (bits) {
            case 1:
                // In 1-bit rows the most significant bit is the leftmost pixel; in 4-bit rows the
                // high nibble comes first.
                p = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                p = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                p = palette[row[x]];
                break;
            case 24: {
                const uint8_t* q = row + 3 * x;
                p = 0xFF000000u | uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
                break;
            }
            default: {
                uint32_t v = bits == 16 ? u16(row + 2 * x) : u32(row + 4 * x);
                // Uncompressed 32-bit pixels ignore the top byte and come out opaque.
                if (bits == 32 && !fields) {
                    p = 0xFF000000u | (v & 0xFFFFFF);
                } else {
                    // Without an alpha mask every pixel is opaque.
                    uint32_t a = masks[3] ? alpha.of(v) : 255;
                    p = a << 24 | red.of(v) << 16 | green.of(v) << 8 | blue.of(v);
                }
                break;
            }
            }
            out[x] = p;
        }
    }
    return b;
}

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

bool encode_bmp(const Bitmap* b, std::vector<uint8_t>& out, char* reason) {
    // Fully opaque images are written as 24-bit rows; any translucent pixel switches to 32 bits
    // with a 108-byte header that carries masks.
    bool alpha = !is_opaque(b);
    uint32_t bits = alpha ? 32 : 24;
    uint32_t header = alpha ? 108 : 40;
    uint64_t stride = ((uint64_t{b->width} * bits + 31) / 32) * 4;
    uint64_t data_size = stride * b->height;
    uint64_t file_size = 14 + header + data_size;
    // The file-size field is 32 bits, so a larger file cannot be described.
    if (file_size > 0xFFFFFFFFu) {
        set_reason(reason, "image too large for the format");
        return false;
    }
    try {
        out.reserve(out.size() + file_size);
        out.push_back('B');
        out.push_back('M');
        put32(out, static_cast<uint32_t>(file_size));
        put32(out, 0);
        // Pixel data starts right after the 14-byte file header and the info header, with no
        // colour table.
        put32(out, 14 + header);
        put32(out, header);
        put32(out, b->width);
        put32(out, b->height); // bottom-up rows
        put16(out, 1);
        put16(out, bits);
        put32(out, alpha ? bi_bitfields : bi_rgb);
        put32(out, static_cast<uint32_t>(data_size));
        // 2835 pixels a metre is the same resolution expressed in metric units.
        put32(out, 2835); // 72 dots an inch
        put32(out, 2835);
        put32(out, 0);
        put32(out, 0);
        if (alpha) {
            // The red, green, blue and alpha masks match the little-endian bytes B, G, R, A
            // written for each pixel.
            put32(out, 0x00FF0000);
            put32(out, 0x0000FF00);
            put32(out, 0x000000FF);
            put32(out, 0xFF000000);
            put32(out, 0x73524742);                     // LCS_sRGB
            // The LCS_sRGB tag plus these 12 zero words (9 endpoints and 3 gammas) bring the
            // header to 40+16+4+48 = 108 bytes.
            for (int i = 0; i < 12; ++i) put32(out, 0); // endpoints and gamma
        }
        // Rows go from the last to the first, because the positive height written above declares
        // bottom-up order.
        for (uint32_t y = b->height; y-- > 0;) {
            const uint32_t* row = b->pixels + size_t{y} * b->width;
            size_t start = out.size();
            for (uint32_t x = 0; x < b->width; ++x) {
                uint32_t p = row[x];
                out.push_back(static_cast<uint8_t>(p));
                out.push_back(static_cast<uint8_t>(p >> 8));
                out.push_back(static_cast<uint8_t>(p >> 16));
                if (alpha) out.push_back(static_cast<uint8_t>(p >> 24));
            }
            while (out.size() - start < stride) out.push_back(0);
        }
    } catch (...) {
        // The exception comes from reserve or push_back running out of memory.
        set_reason(reason, "not enough memory");
        return false;
    }
    return true;
}

} // namespace zep::image_codec
