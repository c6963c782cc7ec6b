// The header map of an HTTP response.
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/map.h"
#include "datatypes/string_buffer.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/io/file_io.h"

namespace zep::simple_io {

namespace {

// Each distinct name becomes a word for good, so a response may not coin
// them without bound: longer names and names past this count are dropped.
constexpr size_t max_name_length = 256;
// Counts distinct names after case folding: once 256 are held, lines with a new name are skipped,
// while further values of names already held are still kept.
constexpr size_t max_names = 256;

// The characters of a header name (an HTTP token).
bool is_token_char(unsigned char c) {
    // Digits, ASCII letters and the listed punctuation; a space or a byte above 0x7F in the name
    // makes the whole line skipped.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Compares byte by byte with ASCII case folded, so Set-Cookie and set-cookie are one header; the
// spelling seen first is the one kept.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Header {
    std::string name;
    std::vector<std::string> values;
};

Cell* push_text(const std::string& text) {
    return string::load(reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<uint32_t>(text.size()), string::encoding::utf8);
}

// Header values are UTF-8 when they are text at all; other bytes (obsolete
// Latin-1 values) are kept as the characters of their values.
std::string as_utf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // Sequence length from the lead byte: below 0x80 one, 0xC0 to 0xDF two, 0xE0 to 0xEF
        // three, 0xF0 to 0xF7 four; a stray continuation byte or 0xF8 to 0xFF gives 0, which
        // counts as invalid.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = n > 0 && i + n <= bytes.size();
        for (size_t k = 1; valid && k < n; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && n > 1) {
            // Reject overlong forms and surrogates by decoding.
            uint32_t cp = c & (0x7F >> n);
            // The lead byte keeps its low 7-n bits (0x1F, 0x0F or 0x07) and each continuation byte
            // adds six; C0 80 decodes to 0, below the two-byte least of 0x80, so it is rejected.
            for (size_t k = 1; k < n; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
            static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (valid) {
            out.append(bytes, i, n);
            i += n;
        } else {
            // An invalid byte is taken as a Latin-1 code point and written in its two-byte UTF-8
            // form: a lone 0xE9 becomes C3 A9, that is U+00E9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}

} // namespace

Cell* parse_headers(const std::string& text) {
    std::vector<Header> headers;
    size_t at = 0;
    while (at < text.size()) {
        // Splits on line feeds and drops one carriage return before each; the last line needs no
        // terminator.
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > at && text[stop - 1] == '\r') --stop;
        std::string line = text.substr(at, stop - at);
        at = end + 1;
        size_t colon = line.find(':');
        // A line is kept only when a name of 1 to 256 bytes comes before its first colon; a status
        // line or the blank closing line has no colon and is skipped.
        if (colon == 0 || colon == std::string::npos || colon > max_name_length) continue;
        bool token = true;
        for (size_t i = 0; i < colon && token; ++i)
            token = is_token_char(static_cast<unsigned char>(line[i]));
        if (!token) continue;
        std::string name = line.substr(0, colon);
        // The value is the rest of the line with spaces and tabs trimmed at both ends; a value of
        // only blanks gives an empty string.
        size_t from = line.find_first_not_of(" \t", colon + 1);
        size_t to = line.find_last_not_of(" \t");
        std::string value = from == std::string::npos ? "" : line.substr(from, to + 1 - from);
        Header* found = nullptr;
        for (Header& h : headers)
            if (same_name(h.name, name)) found = &h;
        if (!found) {
            if (headers.size() == max_names) continue;
            headers.push_back({name, {}});
            found = &headers.back();
        }
        found->values.push_back(as_utf8(value));
    }
    Cell* block = block::push_new(static_cast<int32_t>(headers.size() * 2));
    for (const Header& h : headers) {
        Cell key;
        value::set_word(
            &key, type_id::word, 0,
            symbol::make_from_text(reinterpret_cast<const unsigned char*>(h.name.data()),
                                   static_cast<uint32_t>(h.name.size())));
        block::append_value(block, &key);
        // A name seen once gets a string; a repeated header gets a block of its strings in arrival
        // order.
        if (h.values.size() == 1) {
            block::append_value(block, push_text(h.values[0]));
            stack::pop(1);
            continue;
        }
        Cell* values = block::push_new(static_cast<int32_t>(h.values.size()));
        for (const std::string& v : h.values) {
            block::append_value(values, push_text(v));
            stack::pop(1);
        }
        block::append_value(block, values);
        stack::pop(1);
    }
    return map::make_at(block, static_cast<uint32_t>(headers.size()));
}

} // namespace zep::simple_io
