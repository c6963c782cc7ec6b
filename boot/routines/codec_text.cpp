/*
 * Moves code points between text values and plain arrays, reading and writing units of 1, 2 or 4
 * bytes; 2-byte units go through memcpy.
 */
#include "boot/routines/codec_text.h"

#include <cstring>

#include "datatypes/string_buffer.h"
#include "runtime/memory.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

void copy_code_points(const Cell* text, std::vector<uint32_t>& out) {
    unicode::TextRange range = unicode::text_range(text);
    out.resize(range.length);
    const unsigned char* p = range.start;
    switch (range.unit) {
    case 1:
        for (uint32_t i = 0; i < range.length; ++i) out[i] = p[i];
        break;
    case 2:
        for (uint32_t i = 0; i < range.length; ++i) {
            uint16_t u;
            std::memcpy(&u, p + 2 * i, 2);
            out[i] = u;
        }
        break;
    default:
        std::memcpy(out.data(), p, static_cast<size_t>(range.length) * 4);
        break;
    }
}

void make_string(Cell* cell, const uint32_t* points, size_t n) {
    uint32_t widest = 0;
    for (size_t i = 0; i < n; ++i) widest |= points[i];
    // OR-ing the points has the same highest bit as the largest point, so it picks the same width:
    // 0x41 and 0x3B1 give 0x3F1, and so unit 2.
    uint32_t unit = widest <= 0xFF ? 1 : widest <= 0xFFFF ? 2 : 4;
    string::make_at_unit(cell, static_cast<uint32_t>(n), unit);
    SeriesBuffer* b = node_buffer(value::series_node(cell));
    unsigned char* d = buffer_head(b);
    switch (unit) {
    case 1:
        for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(points[i]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) {
            uint16_t u = static_cast<uint16_t>(points[i]);
            std::memcpy(d + 2 * i, &u, 2);
        }
        break;
    default:
        std::memcpy(d, points, n * 4);
        break;
    }
    // The tail is a byte offset from head: n points times the unit size.
    b->tail = b->head + static_cast<Ref>(n * unit);
}

} // namespace zep::boot::routines
