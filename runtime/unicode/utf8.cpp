/*
 * Decodes UTF-8 through one automaton built at compile time, whose byte classes pick the next
 * state and mask the lead byte's payload bits. decode_utf8_step runs it leniently, stopping before
 * a breaking byte, and the counting and skipping helpers loop over it. decode_utf8_checked runs it
 * strictly into ok, truncated or invalid, and decode_utf8_char raises on invalid. Encoding gets
 * lengths from code-point ranges and writes sequences, whole or cut to a bound.
 */
#include "runtime/unicode/utf8.h"

#include "runtime/base/raise.h"
#include "runtime/unicode/units.h"

namespace zep::unicode {

namespace {

// Bjoern Hoehrmann's DFA decoder table: 256 byte classes, then the 108-entry
// transition table indexed by state + class. States are multiples of 12; 0
// accepts, 12 rejects.
struct Utf8Table {
    unsigned char bytes[364];
};

constexpr Utf8Table make_utf8_table() {
    Utf8Table t{};
    struct Range {
        unsigned first, last, cls;
    };
    constexpr Range classes[] = {
        {0x00, 0x7F, 0},  {0x80, 0x8F, 1},  {0x90, 0x9F, 9}, {0xA0, 0xBF, 7}, {0xC0, 0xC1, 8},
        {0xC2, 0xDF, 2},  {0xE0, 0xE0, 10}, {0xE1, 0xEC, 3}, {0xED, 0xED, 4}, {0xEE, 0xEF, 3},
        {0xF0, 0xF0, 11}, {0xF1, 0xF3, 6},  {0xF4, 0xF4, 5}, {0xF5, 0xFF, 8}};
    for (const Range& r : classes) {
        // The ranges cover every byte from 0x00 to 0xFF, so each byte gets a class.
        for (unsigned b = r.first; b <= r.last; ++b) t.bytes[b] = static_cast<unsigned char>(r.cls);
    }
    constexpr unsigned char transitions[108] = {
        0,  12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
        12, 12, 12, 0,  12, 12, 12, 12, 12, 0,  12, 0,  12, 12, 12, 24, 12, 12, 12, 12, 12, 24,
        12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12,
        12, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12,
        12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
    // Transitions follow the 256 class entries, so next_state adds 256 to state + class.
    for (unsigned i = 0; i < 108; ++i) t.bytes[256 + i] = transitions[i];
    return t;
}

constexpr Utf8Table utf8_table = make_utf8_table();

constexpr uint32_t accept = 0;
constexpr uint32_t reject = 12;

inline uint32_t byte_class(unsigned char b) {
    return utf8_table.bytes[b];
}
inline uint32_t next_state(uint32_t state, uint32_t cls) {
    return utf8_table.bytes[256 + state + cls];
}

[[noreturn]] void invalid_char() {
    error::fire_named(error::Category::script, "invalid-char");
}

} // namespace

const unsigned char* decode_utf8_step(const unsigned char* p, const unsigned char* end,
                                      int32_t& cp) {
    uint32_t cls = byte_class(*p);
    // The class shifts off the lead byte's length bits: C3 is class 2, 0xFF >> 2 = 0x3F, giving
    // 0x03; with A9 next, 0x03 << 6 | 0x29 = 0xE9.
    uint32_t code = (0xFFu >> cls) & *p;
    uint32_t state = next_state(accept, cls);
    // Moving past the lead before the loop makes every step consume at least one byte, even a lead
    // rejected at once.
    ++p;
    while (state != accept && state != reject) {
        // A sequence cut short by end keeps its bytes consumed.
        if (p == end) break;
        uint32_t next = next_state(state, byte_class(*p));
        // The byte that breaks a sequence is left to start the next one.
        if (next == reject) break;
        code = code << 6 | (*p & 0x3Fu);
        state = next;
        ++p;
    }
    // Stopping at end or before a breaking byte leaves the state short of accept, so cp is -1.
    cp = state == accept ? static_cast<int32_t>(code) : -1;
    return p;
}

uint32_t count_utf8_chars(const unsigned char* start, const unsigned char* end) {
    uint32_t n = 0;
    int32_t cp;
    // Each step consumes at least one byte, so the loop ends within end - start steps.
    for (const unsigned char* p = start; p < end; ++n) p = decode_utf8_step(p, end, cp);
    return n;
}

const unsigned char* skip_utf8_chars(const unsigned char* start, const unsigned char* end,
                                     uint32_t n) {
    int32_t cp;
    const unsigned char* p = start;
    for (; n > 0 && p < end; --n) p = decode_utf8_step(p, end, cp);
    return p;
}

Utf8Char decode_utf8_checked(const unsigned char* p, uint32_t available) {
    uint32_t cls = byte_class(p[0]);
    uint32_t code = (0xFFu >> cls) & p[0];
    uint32_t state = next_state(accept, cls);
    uint32_t i = 1;
    while (state != accept && state != reject) {
        // Running out of bytes while the prefix is still valid is truncation, not an error.
        if (i == available) {
            return {Utf8Char::truncated, static_cast<uint8_t>(available), -1};
        }
        // Unlike decode_utf8_step, the breaking byte is consumed and drives the state to reject.
        state = next_state(state, byte_class(p[i]));
        code = code << 6 | (p[i] & 0x3Fu);
        ++i;
    }
    if (state == accept) return {Utf8Char::ok, static_cast<uint8_t>(i), static_cast<int32_t>(code)};
    // The invalid length comes from the lead byte, clamped: E2 41 with 2 available rejects at 41,
    // char_length(E2) is 3, clamped to 2.
    uint32_t asked = char_length(p[0]);
    if (asked == 0) asked = 1;
    if (asked > available) asked = available;
    return {Utf8Char::invalid, static_cast<uint8_t>(asked), -1};
}

int32_t decode_utf8_char(const unsigned char* p, uint32_t& count) {
    Utf8Char c = decode_utf8_checked(p, count);
    if (c.status == Utf8Char::invalid) {
        error::fire_named(error::Category::access, "invalid-utf8");
    }
    // On truncation count keeps the available bytes and -1 is answered.
    if (c.status == Utf8Char::ok) count = c.length;
    return c.cp;
}

uint32_t char_length(unsigned char lead) {
    // Only the top bits are tested, so every byte from F0 to FF answers 4.
    if ((lead & 0xF0) == 0xF0) return 4;
    if ((lead & 0xE0) == 0xE0) return 3;
    if ((lead & 0xC0) == 0xC0) return 2;
    return 0;
}

uint32_t utf8_length_of(uint32_t cp) {
    if (cp <= 0x7F) return 1;
    if (cp <= 0x7FF) return 2;
    // Surrogate values pass as 3 bytes.
    if (cp <= 0xFFFF) return 3;
    if (cp <= max_code_point) return 4;
    invalid_char();
}

uint64_t utf8_size_of_series(const unsigned char* start, const unsigned char* end, uint32_t unit) {
    uint64_t size = 0;
    switch (unit) {
    case 1:
        // A 1-byte unit holds code points up to 0xFF, so bytes above 0x7F need 2: 0xE9 counts 2.
        for (const unsigned char* p = start; p < end; ++p) size += *p <= 0x7F ? 1 : 2;
        return size;
    case 2:
    case 4:
        for (const unsigned char* p = start; p < end; p += unit) {
            size += utf8_length_of(read_unit(p, unit));
        }
        return size;
    default:
        unit_fault();
    }
}

uint32_t encode_utf8(uint32_t cp, unsigned char* dest) {
    if (cp <= 0x7F) {
        dest[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp <= 0x7FF) {
        dest[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        dest[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp <= 0xFFFF) {
        // Example: 0x20AC gives 0xE0 | 2 = E2, 0x80 | 0x02 = 82, 0x80 | 0x2C = AC.
        dest[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        dest[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        dest[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= max_code_point) {
        dest[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
        dest[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
        dest[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        dest[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 4;
    }
    invalid_char();
}

uint32_t encode_utf8_bounded(uint32_t cp, unsigned char* dest, int32_t room) {
    if (room <= 0) return 0;
    // Encoding into a local buffer first keeps dest from receiving more than room bytes.
    unsigned char bytes[4];
    uint32_t n = encode_utf8(cp, bytes);
    // A short room keeps a prefix: 0x20AC with room 2 writes E2 82 and answers 2.
    if (static_cast<uint32_t>(room) < n) n = static_cast<uint32_t>(room);
    for (uint32_t i = 0; i < n; ++i) dest[i] = bytes[i];
    return n;
}

} // namespace zep::unicode
