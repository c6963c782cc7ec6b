// find and select on text, binary! and vector! series: a single unit, a
// bitset's members or a text pattern, searched forward, backward (/reverse)
// or from the end (/last), in steps of /skip units, within /part.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "datatypes/series.h"
#include "datatypes/string_action_support.h"
#include "datatypes/string_actions.h"
#include "datatypes/string_buffer.h"
#include "datatypes/vector.h"
#include "runtime/case_fold.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/unicode/units.h"
#include "runtime/value_make.h"

namespace zep::string {

namespace {

// Complement flag of a bitset's buffer.
constexpr uint32_t bitset_complement = 0x80000;

enum class Kind { unit, number, bitset, text };

// What is searched for. A text pattern is a text value read from its head;
// `prefix` and `suffix` wrap it (a tag! searches as "<" text ">").
struct Pattern {
    Kind kind = Kind::unit;
    uint32_t cp = 0;          // Kind::unit
    Cell source{};            // the number, the bitset or the text
    support::UnitView text{}; // the text's units, valid until the next allocation
    uint32_t head = 0;
    uint32_t count = 0; // units of the text between prefix and suffix
    uint32_t prefix = 0, suffix = 0;
    uint32_t length() const {
        return kind == Kind::text ? count + (prefix != 0) + (suffix != 0) : 1;
    }
};

struct Search {
    bool fold = false;
    bool tail = false;
    bool match = false;
    bool backward = false;
    bool ends_at_position = false; // backward searches: the pattern ends at the position
    int64_t first = 0;             // first position examined
    int64_t low = 0, high = 0;     // the range [low, high)
    int64_t anchor = 0;            // the head: /skip records line up with it
    uint32_t step = 1;
};

// A bitset's bits read in place: a code point at or above the bit count
// takes the complement flag.
struct Bits {
    const unsigned char* bytes;
    uint64_t count;
    bool complement;
    explicit Bits(const Cell* bitset) {
        SeriesBuffer* b = node_buffer(bitset->data2);
        bytes = buffer_head(b);
        count = uint64_t{b->tail - b->head} * 8;
        complement = (b->flags & bitset_complement) != 0;
    }
    bool has(uint32_t cp) const {
        if (cp >= count) return complement;
        return (bytes[cp >> 3] & (0x80u >> (cp & 7))) != 0;
    }
};

// An element of a vector! equal to a number.
bool element_equals(const Cell* series, const unsigned char* p, uint32_t unit, double wanted) {
    Cell element;
    vector::read_element(p, unit, series->data3, &element);
    double d = cell_type(&element) == type_id::integer || cell_type(&element) == type_id::char_
                   ? static_cast<double>(value::integer_of(&element))
                   : value::double_of(&element);
    return d == wanted;
}

// Builds the pattern; formed values are made into a new string on the
// argument stack (the caller pops it).
Pattern pattern_of(const Cell* series, const Cell* value, bool* pushed) {
    Pattern pattern;
    uint8_t type = cell_type(value);
    uint8_t series_type = cell_type(series);
    if (type == type_id::char_) {
        pattern.cp = value->data2;
        return pattern;
    }
    if (type == type_id::bitset) {
        pattern.kind = Kind::bitset;
        pattern.source = *value;
        return pattern;
    }
    if (support::is_number_series(series_type) &&
        (type == type_id::integer || type == type_id::float_)) {
        pattern.kind = Kind::number;
        pattern.source = *value;
        return pattern;
    }
    pattern.kind = Kind::text;
    if (type == type_id::word) {
        Cell* symbol = symbol::get_cell(value::word_symbol(value));
        value::set_series(&pattern.source, type_id::string, symbol->data2);
    } else if (is_any_string(type) || type == type_id::binary) {
        if (type == type_id::binary && series_type != type_id::binary)
            support::fire_invalid_arg(value);
        pattern.source = *value;
        if (type == type_id::tag) {
            pattern.prefix = '<';
            pattern.suffix = '>';
        }
    } else {
        Cell* text = stack::push_slot();
        value::set_none(text);
        make_at(text, 16);
        Cell copy = *value;
        auto form_slot = actions::slot_as<FormFn>(type, action_slot::form);
        if (form_slot) form_slot(&copy, text, INT32_MAX);
        pattern.source = *text;
        *pushed = true;
    }
    pattern.text = support::view_of(&pattern.source);
    int32_t head = value::series_head(&pattern.source);
    pattern.head = head < 0 ? 0 : std::min(static_cast<uint32_t>(head), pattern.text.total);
    pattern.count = pattern.text.total - pattern.head;
    return pattern;
}

// Walks the positions of the search and answers the start of the first match
// (or -1), where `test` tells whether the n units from a start match. Only
// positions whose match lies wholly within the range are visited: they form
// one run from the first position, so the others need no look.
template <class Test> inline int64_t walk(const Search& search, int64_t n, Test test) {
    int64_t offset = search.ends_at_position ? n - 1 : 0; // position - start
    int64_t lowest = search.low + offset, highest = search.high - n + offset;
    int64_t step = search.backward ? -int64_t{search.step} : int64_t{search.step};
    int64_t first = search.first;
    if (search.backward && search.step > 1) {
        // Going back in records, the starts stay whole records from the head.
        int64_t apart = (first - offset - search.anchor) % search.step;
        first -= apart < 0 ? apart + search.step : apart;
    }
    for (int64_t position = first; position >= lowest && position <= highest; position += step) {
        if (test(position - offset)) return position - offset;
        if (search.match) break;
    }
    return -1;
}

// Pattern code points are folded to upper case on both sides when folding.
template <uint32_t Unit, bool Fold> inline uint32_t key_of(uint32_t cp) {
    if constexpr (!Fold) {
        return cp;
    } else if constexpr (Unit == 1) {
        return case_::upper_bytes.map[cp];
    } else if constexpr (Unit == 2) {
        uint32_t mapped = case_::tables::to_upper_table.map[cp];
        return mapped ? mapped : cp;
    } else {
        return case_::fold_char(cp, case_::to_upper);
    }
}

template <uint32_t Unit> inline uint32_t unit_at(const unsigned char* start, int64_t i) {
    return unicode::read_unit(start + i * Unit, Unit);
}

// The whole 8-byte element of a vector!: a code point matches only an
// element equal to it in all 64 bits.
inline uint64_t wide_unit_at(const unsigned char* start, int64_t i) {
    uint64_t element;
    std::memcpy(&element, start + i * 8, 8);
    return element;
}

// The first start in [lowest, highest] of a text of Unit-byte units (1 or
// 2) whose unit is wanted and where `rest` holds, or -1; forward scans from
// lowest, backward from highest. `equal` marks the wanted units of 16 bytes
// at once (every byte of a unit alike), `wanted` tells one unit.
template <uint32_t Unit, class Equal, class Wanted, class Rest>
int64_t scan_blocks(const unsigned char* start, int64_t lowest, int64_t highest, bool backward,
                    Equal equal, Wanted wanted, Rest rest) {
    constexpr int64_t half = 16 / Unit, block = 32 / Unit;    // units in 16 and 32 bytes
    constexpr uint32_t lanes = Unit == 1 ? 0xFFFFu : 0x5555u; // one mask bit per unit
    // Bit i of a mask stands for the unit at base + i / Unit.
    auto mask16 = [&](int64_t base) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + base * Unit));
        return static_cast<uint32_t>(_mm_movemask_epi8(equal(v))) & lanes;
    };
    auto mask32 = [&](int64_t base) { return mask16(base) | mask16(base + half) << 16; };
    auto first_of = [](int64_t base, uint32_t m) { return base + std::countr_zero(m) / Unit; };
    auto last_bit = [](uint32_t m) { return 31u - std::countl_zero(m); };
    if (!backward) {
        int64_t at = lowest;
        for (; at + block - 1 <= highest; at += block) {
            for (uint32_t m = mask32(at); m; m &= m - 1)
                if (rest(first_of(at, m))) return first_of(at, m);
        }
        if (at + half - 1 <= highest) {
            for (uint32_t m = mask16(at); m; m &= m - 1)
                if (rest(first_of(at, m))) return first_of(at, m);
            at += half;
        }
        for (; at <= highest; ++at)
            if (wanted(unit_at<Unit>(start, at)) && rest(at)) return at;
    } else {
        int64_t at = highest;
        for (; at - block + 1 >= lowest; at -= block) {
            int64_t base = at - block + 1;
            for (uint32_t m = mask32(base); m; m &= ~(1u << last_bit(m)))
                if (rest(base + last_bit(m) / Unit)) return base + last_bit(m) / Unit;
        }
        if (at - half + 1 >= lowest) {
            int64_t base = at - half + 1;
            for (uint32_t m = mask16(base); m; m &= ~(1u << last_bit(m)))
                if (rest(base + last_bit(m) / Unit)) return base + last_bit(m) / Unit;
            at -= half;
        }
        for (; at >= lowest; --at)
            if (wanted(unit_at<Unit>(start, at)) && rest(at)) return at;
    }
    return -1;
}

// The first start in [lowest, highest] of a one-byte text whose byte is one
// of the wanted bytes (three, repeated when fewer are wanted) and where
// `rest` holds, or -1. One wanted byte goes to memchr or memrchr. Two that
// differ in one bit (the two cases of a letter) take one comparison after
// setting that bit.
template <class Rest>
int64_t scan_bytes(const unsigned char* start, int64_t lowest, int64_t highest,
                   const uint8_t* wanted, uint32_t count, bool backward, Rest rest) {
    if (count == 1) {
        if (!backward) {
            for (int64_t at = lowest; at <= highest; ++at) {
                auto hit = static_cast<const unsigned char*>(
                    std::memchr(start + at, wanted[0], static_cast<size_t>(highest - at + 1)));
                if (!hit) return -1;
                at = hit - start;
                if (rest(at)) return at;
            }
        } else {
            for (int64_t at = highest; at >= lowest; --at) {
                auto hit = static_cast<const unsigned char*>(
                    memrchr(start + lowest, wanted[0], static_cast<size_t>(at - lowest + 1)));
                if (!hit) return -1;
                at = hit - start;
                if (rest(at)) return at;
            }
        }
        return -1;
    }
    uint8_t w0 = wanted[0], w1 = wanted[1], w2 = wanted[2];
    auto is_wanted = [=](unsigned char u) { return u == w0 || u == w1 || u == w2; };
    auto splat = [](uint32_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); };
    uint8_t bit = w0 ^ w1;
    if (std::has_single_bit(bit)) {
        __m128i set = splat(bit), both = splat(w0 | bit);
        if (count == 2)
            return scan_blocks<1>(
                start, lowest, highest, backward,
                [=](__m128i v) { return _mm_cmpeq_epi8(_mm_or_si128(v, set), both); }, is_wanted,
                rest);
        __m128i third = splat(w2);
        return scan_blocks<1>(
            start, lowest, highest, backward,
            [=](__m128i v) {
                return _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, set), both),
                                    _mm_cmpeq_epi8(v, third));
            },
            is_wanted, rest);
    }
    __m128i a = splat(w0), b = splat(w1), c = splat(w2);
    return scan_blocks<1>(
        start, lowest, highest, backward,
        [=](__m128i v) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                _mm_cmpeq_epi8(v, c));
        },
        is_wanted, rest);
}

// The BMP code points whose upper case does not lower back to them (long s,
// sharp s, dotless i, final sigma, title-case digraphs...), sorted by that
// upper case: with a code point's lower case they are all the code points
// that fold to it. Built on first use from the fold tables.
struct Irregulars {
    static constexpr uint32_t capacity = 512;
    uint32_t count = 0;
    bool complete = true;
    uint32_t upper[capacity];
    uint16_t unit[capacity];
};

const Irregulars& irregulars() {
    static const Irregulars table = [] {
        Irregulars t{};
        for (uint32_t u = 0; u <= 0xFFFF; ++u) {
            uint32_t upper = case_::tables::to_upper_table.map[u];
            if (!upper || case_::fold_char(upper, case_::to_lower) == u) continue;
            if (t.count == Irregulars::capacity) {
                t.complete = false;
                break;
            }
            // insertion keeps the list sorted by upper case
            uint32_t i = t.count++;
            for (; i > 0 && t.upper[i - 1] > upper; --i) {
                t.upper[i] = t.upper[i - 1];
                t.unit[i] = t.unit[i - 1];
            }
            t.upper[i] = upper;
            t.unit[i] = static_cast<uint16_t>(u);
        }
        return t;
    }();
    return table;
}

// The two-byte units that fold to `key` (up to four); false when there are
// more, or the list is incomplete.
bool wide_sources(uint32_t key, uint16_t (&units)[4], uint32_t* count) {
    const Irregulars& irregular = irregulars();
    if (!irregular.complete) return false;
    bool room = true;
    auto add = [&](uint32_t u) {
        if (u > 0xFFFF || key_of<2, true>(u) != key) return;
        for (uint32_t i = 0; i < *count; ++i)
            if (units[i] == u) return;
        if (*count == 4)
            room = false;
        else
            units[(*count)++] = static_cast<uint16_t>(u);
    };
    *count = 0;
    add(key);
    add(case_::fold_char(key, case_::to_lower));
    const uint32_t* from =
        std::lower_bound(irregular.upper, irregular.upper + irregular.count, key);
    for (const uint32_t* p = from; p < irregular.upper + irregular.count && *p == key; ++p)
        add(irregular.unit[p - irregular.upper]);
    return room;
}

// scan_blocks in a two-byte text for up to four wanted units; two that
// differ in one bit take one comparison after setting that bit.
template <class Rest>
int64_t scan_wide(const unsigned char* start, int64_t lowest, int64_t highest,
                  const uint16_t (&wanted)[4], uint32_t count, bool backward, Rest rest) {
    uint16_t w0 = wanted[0], w1 = wanted[count > 1], w2 = wanted[count > 2 ? 2 : 0],
             w3 = wanted[count > 3 ? 3 : 0];
    auto is_wanted = [=](uint32_t u) { return u == w0 || u == w1 || u == w2 || u == w3; };
    auto splat = [](uint16_t u) { return _mm_set1_epi16(static_cast<short>(u)); };
    uint16_t bit = w0 ^ w1;
    if (count == 2 && std::has_single_bit(bit)) { // the two cases of a letter
        __m128i set = splat(bit), both = splat(w0 | bit);
        return scan_blocks<2>(
            start, lowest, highest, backward,
            [=](__m128i v) { return _mm_cmpeq_epi16(_mm_or_si128(v, set), both); }, is_wanted,
            rest);
    }
    __m128i a = splat(w0), b = splat(w1);
    if (count <= 2)
        return scan_blocks<2>(
            start, lowest, highest, backward,
            [=](__m128i v) { return _mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)); },
            is_wanted, rest);
    __m128i c = splat(w2), d = splat(w3);
    return scan_blocks<2>(
        start, lowest, highest, backward,
        [=](__m128i v) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)),
                                _mm_or_si128(_mm_cmpeq_epi16(v, c), _mm_cmpeq_epi16(v, d)));
        },
        is_wanted, rest);
}

// Text search in a series of Unit-byte units for the pattern's code points
// (already folded when Fold): each start is tested by its first unit before
// the rest are compared. A search in steps of one in a one-byte text looks
// only for the bytes that can match the first unit.
template <uint32_t Unit, bool Fold>
int64_t search_units(const unsigned char* start, const uint32_t* keys, int64_t n,
                     const Search& search) {
    uint32_t first = keys[0];
    auto rest_matches = [&](int64_t at) {
        for (int64_t i = 1; i < n; ++i)
            if (key_of<Unit, Fold>(unit_at<Unit>(start, at + i)) != keys[i]) return false;
        return true;
    };
    auto matches = [&](int64_t at) {
        return key_of<Unit, Fold>(unit_at<Unit>(start, at)) == first && rest_matches(at);
    };
    if (search.step != 1 || search.match) return walk(search, n, matches);
    // In steps of one every start of [low, high - n] is tried, forward from
    // the lowest or backward from the highest.
    int64_t lowest = search.low, highest = search.high - n;
    if constexpr (Unit == 1) {
        auto byte = static_cast<uint8_t>(first);
        const uint8_t bytes[3] = {byte, byte, byte};
        const uint8_t* wanted = bytes;
        uint32_t count = first < 256;
        if (Fold && count) {
            wanted = case_::upper_bytes.sources[first];
            count = case_::upper_bytes.source_count[first];
        }
        if (count || !Fold)
            return count ? scan_bytes(start, lowest, highest, wanted, count, search.backward,
                                      rest_matches)
                         : -1;
    }
    if constexpr (Unit == 2) {
        uint16_t wanted[4] = {static_cast<uint16_t>(first)};
        uint32_t count = first <= 0xFFFF;
        if (!Fold && !count) return -1;
        if (!Fold || wide_sources(first, wanted, &count)) {
            if (!count) return -1;
            return scan_wide(start, lowest, highest, wanted, count, search.backward, rest_matches);
        }
    }
    if (!search.backward) {
        for (int64_t at = lowest; at <= highest; ++at)
            if (matches(at)) return at;
    } else {
        for (int64_t at = highest; at >= lowest; --at)
            if (matches(at)) return at;
    }
    return -1;
}

// The searches of the 8-byte elements of a vector! are kept out of line and
// opaque to their caller (noipa): inlined, or with their register use known
// to it, they made the caller spill more on every text search.

// Bitset search in the 8-byte elements of a vector!: an element at or
// above the bit count takes the complement flag.
[[gnu::noipa]] int64_t search_element_bits(const unsigned char* start, const Bits& bits,
                                           const Search& search) {
    return walk(search, 1, [&](int64_t at) {
        uint64_t element = wide_unit_at(start, at);
        return element >= bits.count ? bits.complement : bits.has(static_cast<uint32_t>(element));
    });
}

// Text search in the 8-byte elements of a vector!, each compared whole.
[[gnu::noipa]] int64_t search_elements(const unsigned char* start, const uint32_t* keys, int64_t n,
                                       const Search& search) {
    return walk(search, n, [&](int64_t at) {
        for (int64_t i = 0; i < n; ++i)
            if (wide_unit_at(start, at + i) != keys[i]) return false;
        return true;
    });
}

template <bool Fold>
[[gnu::always_inline]] inline int64_t
search_text(const support::UnitView& units, const uint32_t* keys, int64_t n, const Search& search) {
    switch (units.unit) {
    case 1:
        return search_units<1, Fold>(units.start, keys, n, search);
    case 2:
        return search_units<2, Fold>(units.start, keys, n, search);
    case 4:
        return search_units<4, Fold>(units.start, keys, n, search);
    default:
        return search_elements(units.start, keys, n, search);
    }
}

// The start of the first match, or -1; *end receives the index past it.
// Nothing here allocates, so the series' units are read in place.
int64_t run_search(const Cell* series, const support::UnitView& units, const Pattern& pattern,
                   const Search& search, int64_t* end) {
    int64_t n = pattern.length();
    if (n == 0 || n > search.high - search.low) return -1;
    int64_t found = -1;
    if (pattern.kind == Kind::bitset) {
        Bits bits(&pattern.source);
        const unsigned char* start = units.start;
        switch (units.unit) {
        case 1:
            found = walk(search, 1, [&](int64_t at) { return bits.has(unit_at<1>(start, at)); });
            break;
        case 2:
            found = walk(search, 1, [&](int64_t at) { return bits.has(unit_at<2>(start, at)); });
            break;
        case 4:
            found = walk(search, 1, [&](int64_t at) { return bits.has(unit_at<4>(start, at)); });
            break;
        default:
            found = search_element_bits(start, bits, search);
        }
    } else if (pattern.kind == Kind::number) {
        const Cell* number = &pattern.source;
        double wanted = cell_type(number) == type_id::float_
                            ? value::double_of(number)
                            : static_cast<double>(value::integer_of(number));
        if (cell_type(series) == type_id::vector) {
            found = walk(search, 1, [&](int64_t at) {
                return element_equals(series, units.start + at * units.unit, units.unit, wanted);
            });
        } else if (wanted >= 0 && wanted <= 255 && wanted == static_cast<uint32_t>(wanted)) {
            // a binary!: a byte equal to the number
            uint32_t byte = static_cast<uint32_t>(wanted);
            found = search_text<false>(units, &byte, 1, search);
        }
    } else {
        // The pattern's code points, folded when folding applies: a short
        // pattern is kept on the native stack.
        uint32_t inline_keys[32];
        std::unique_ptr<uint32_t[]> heap_keys;
        uint32_t* keys = inline_keys;
        if (n > 32) {
            heap_keys.reset(new (std::nothrow) uint32_t[static_cast<size_t>(n)]);
            if (!heap_keys) support::fire_no_memory();
            keys = heap_keys.get();
        }
        if (pattern.kind == Kind::unit) {
            keys[0] = pattern.cp;
        } else {
            const support::UnitView& text = pattern.text;
            uint32_t* k = keys;
            if (pattern.prefix) *k++ = pattern.prefix;
            for (uint32_t i = 0; i < pattern.count; ++i)
                *k++ = unicode::read_unit(text.start + uint64_t{pattern.head + i} * text.unit,
                                          text.unit);
            if (pattern.suffix) *k++ = pattern.suffix;
        }
        if (search.fold) {
            for (int64_t i = 0; i < n; ++i) keys[i] = case_::fold_char(keys[i], case_::to_upper);
            found = search_text<true>(units, keys, n, search);
        } else {
            found = search_text<false>(units, keys, n, search);
        }
    }
    if (found >= 0) *end = found + n;
    return found;
}

Cell* become_none(Cell* series) {
    value::set_none(series);
    return series;
}

// The shared core of find and select: the index of the match (its start, or
// its end with /tail) or -1; *after receives the index past the match.
int64_t locate(Cell* series, Cell* value, Cell* part, bool case_, bool same, bool any, Cell* with,
               Cell* skip, bool last, bool reverse, bool tail, bool match, int64_t* after) {
    support::UnitView units = support::view_of(series);
    int64_t total = units.total;
    int64_t head = value::series_head(series);
    if (total == 0 || (!reverse && head >= total)) return -1;
    if (head < 0) head = 0;
    if (head > total) head = total;
    if (any || series::is_given(with)) support::fire_not_done();

    Search search;
    if (series::is_given(skip)) {
        int32_t size = value::integer_of(skip);
        if (cell_type(skip) != type_id::integer || size < 1) support::fire_out_of_range(skip);
        search.step = static_cast<uint32_t>(size);
    }
    int64_t limit = -1;
    if (series::is_given(part)) {
        int64_t count = support::part_length(series, part);
        // With /reverse a position names where the search ends, before the head.
        if (reverse && cell_type(part) != type_id::integer) count = -count;
        if (count < 1) return -1;
        // Backward, the part counts the units before the head.
        limit = std::min<int64_t>(count, reverse ? head : total - head);
    }
    search.anchor = head;
    search.fold = is_any_string(cell_type(series)) && !case_ && !same;
    search.tail = tail;
    search.match = match;
    if (reverse) {
        if (match) return -1;
        search.backward = search.ends_at_position = true;
        search.low = limit >= 0 ? head - limit : 0;
        search.high = head;
        search.first = head - 1;
    } else if (last) {
        search.backward = search.ends_at_position = true;
        search.low = head;
        search.high = limit >= 0 ? head + limit : total;
        search.first = search.high - 1;
    } else {
        search.low = head;
        search.high = limit >= 0 ? head + limit : total;
        search.first = head;
    }

    bool pushed = false;
    Pattern pattern = pattern_of(series, value, &pushed);
    int64_t end = 0;
    units = support::view_of(series); // making the pattern may have allocated
    int64_t found = run_search(series, units, pattern, search, &end);
    if (pushed) stack::pop(1);
    *after = end;
    if (found < 0) return -1;
    return tail ? end : found;
}

} // namespace

Cell* find(Cell* series, Cell* value, Cell* part, bool, bool case_, bool same, bool any, Cell* with,
           Cell* skip, bool last, bool reverse, bool tail, bool match) {
    int64_t after = 0;
    int64_t at = locate(series, value, part, case_, same, any, with, skip, last, reverse, tail,
                        match, &after);
    if (at < 0) return become_none(series);
    series->data1 = static_cast<uint32_t>(at);
    return series;
}

Cell* select(Cell* series, Cell* value, Cell* part, bool, bool case_, bool same, bool any,
             Cell* with, Cell* skip, bool last, bool reverse) {
    int64_t after = 0;
    int64_t at = locate(series, value, part, case_, same, any, with, skip, last, reverse, false,
                        false, &after);
    if (at < 0) return become_none(series);
    support::UnitView units = support::view_of(series);
    if (after >= units.total) return become_none(series);
    Cell source = *series;
    support::element_at(&source, static_cast<uint32_t>(after), series);
    return series;
}

} // namespace zep::string
