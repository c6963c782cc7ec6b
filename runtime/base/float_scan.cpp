/*
 * Turns short runs of fixed-width characters into doubles. load_float narrows each unit to ASCII
 * in a stack buffer, then tries read_float_text and falls back to read_float_special.
 * read_float_text rewrites separators and commas into a plain copy, checks the grammar with
 * is_float_syntax, and only then hands the text to float_::from_text. The read fails if from_text
 * leaves any character unread.
 */
#include "runtime/base/float_scan.h"

#include <cstring>
#include <limits>
#include <string>

#include "runtime/base/float_text.h"
#include "runtime/unicode/units.h"

namespace zep::number_scan {

namespace {

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// Compares case-insensitively, and the whole of [p, end) must match, so a longer or shorter tail
// fails.
bool is_text(const uint8_t* p, const uint8_t* end, const char* text) {
    size_t n = std::strlen(text);
    if (static_cast<size_t>(end - p) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(p[i]) != upper(static_cast<uint8_t>(text[i]))) return false;
    return true;
}

} // namespace

// A lone "." with no digits on either side fails. So does an "e" with nothing after it or only a
// sign. An "e" followed by a non-digit stops p short of end and fails as well.
bool is_float_syntax(const uint8_t* p, const uint8_t* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int digits = 0;
    while (p < end && is_digit(*p)) ++p, ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && is_digit(*p)) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p == end) return false;
        while (p < end && is_digit(*p)) ++p;
    }
    return p == end;
}

bool read_float_text(const uint8_t* p, const uint8_t* end, int exponent_adjustment, double* value) {
    // Text with separators or a comma is rewritten into a plain copy first.
    std::string plain;
    if (std::memchr(p, '\'', static_cast<size_t>(end - p)) ||
        std::memchr(p, ',', static_cast<size_t>(end - p))) {
        plain.reserve(static_cast<size_t>(end - p));
        for (const uint8_t* q = p; q < end; ++q) {
            if (*q == '\'') continue;
            plain.push_back(*q == ',' ? '.' : static_cast<char>(*q));
        }
        // p and end now point into plain, so plain must live until from_text below has returned.
        p = reinterpret_cast<const uint8_t*>(plain.data());
        end = p + plain.size();
    }
    if (!is_float_syntax(p, end)) return false;
    ptrdiff_t unread = 0;
    *value = float_::from_text(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end),
                               exponent_adjustment, &unread);
    // Any character from_text leaves unread means the text is not a float.
    return unread == 0;
}

bool read_float_special(const uint8_t* p, const uint8_t* end, double* value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // After the sign the text must be exactly six characters: "1.#" and a three-letter word, as in
    // "-1.#inf".
    if (end - p != 6 || p[0] != '1' || p[1] != '.' || p[2] != '#') return false;
    if (is_text(p + 3, end, "NaN")) {
        // The quiet NaN bit pattern is written directly, so the sign read above never reaches a
        // NaN.
        uint64_t bits = 0x7FF8000000000000ull;
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
    if (!is_text(p + 3, end, "INF")) return false;
    *value = negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    return true;
}

double load_float(const unsigned char* characters, uint32_t count, uint32_t unit, bool* error) {
    *error = true;
    if (count == 0 || count > float_text_limit) return 0.0;
    // count was checked against float_text_limit above, so the loop below stays inside this
    // buffer.
    uint8_t text[float_text_limit];
    for (uint32_t i = 0; i < count; ++i) {
        // The uint64_t keeps i * unit from wrapping in 32-bit arithmetic.
        uint32_t c = unicode::read_unit(characters + uint64_t{i} * unit, unit);
        // Any non-ASCII unit fails at once, with *error still set.
        if (c > 0x7F) return 0.0;
        text[i] = static_cast<uint8_t>(c);
    }
    double x = 0.0;
    if (!read_float_text(text, text + count, 0, &x) && !read_float_special(text, text + count, &x))
        return 0.0;
    *error = false;
    return x;
}

} // namespace zep::number_scan
