// Loading and writing the marked text types (tag!, email!, ref!).
#include "datatypes/text_literal.h"

#include <cstring>
#include <string>

#include "datatypes/string_buffer.h"
#include "datatypes/url.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/text_load.h"
#include "runtime/unicode/utf8.h"

namespace zep::text_literal {

Cell* load_as(uint8_t type, const unsigned char* text, size_t length, Cell* cell) {
    // Each decoded code point takes four bytes, so input over a quarter of the data limit is
    // refused before decoding.
    if (length > memory::max_data_size / 4)
        error::fire_named(error::Category::internal, "no-memory");
    std::u32string cps;
    const unsigned char* p = text;
    const unsigned char* end = text + length;
    while (p < end) {
        // Decodes one checked character at a time; any invalid sequence fires with the bytes left
        // from that point.
        unicode::Utf8Char c = unicode::decode_utf8_checked(p, static_cast<uint32_t>(end - p));
        if (c.status != unicode::Utf8Char::ok)
            unicode::fire_invalid_utf8(p, static_cast<uint32_t>(end - p));
        cps.push_back(static_cast<uint32_t>(c.cp));
        p += c.length;
    }
    // The cell is made a string sized for the code points and filled. Its header is then
    // overwritten with the requested type, which also clears any header flags.
    string::make_at(cell, static_cast<uint32_t>(cps.size()));
    url::append_code_points(cell, cps);
    cell->header = type;
    return cell;
}

int32_t write_marked(const Cell* value, Cell* out_string, const char* prefix, const char* suffix,
                     int32_t part_limit) {
    std::u32string text;
    for (const char* c = prefix; *c; ++c) text.push_back(static_cast<unsigned char>(*c));
    text += url::code_points_of(value);
    for (const char* c = suffix; *c; ++c) text.push_back(static_cast<unsigned char>(*c));
    // A negative limit counts as zero. For example, "<", "ab" and ">" with limit 3 write "<ab" and
    // answer 0, while limit 10 writes all 4 and answers 6.
    int64_t limit = part_limit < 0 ? 0 : part_limit;
    if (static_cast<int64_t>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
    url::append_code_points(out_string, text);
    return static_cast<int32_t>(limit - static_cast<int64_t>(text.size()));
}

} // namespace zep::text_literal
