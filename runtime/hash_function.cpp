// The hash of a value by its type; text hashed code point by code point.
#include <algorithm>
#include <cstring>

#include "runtime/case_fold.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/murmur3_internal.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/type_table.h"
#include "runtime/unicode/units.h"

namespace zep::hash {

void (*normalize_map_key)(Cell* key) = nullptr;
// When set, the hook rewrites a copy of a money! value before it is hashed (see value_hash); while
// null, the value's own bytes are hashed.
void (*canonical_money)(Cell* value) = nullptr;
void (*canonical_date)(Cell* value) = nullptr;

namespace {

// Word 1, 2 or 3 of a cell's payload (word 0 is the header).
uint32_t payload_word(const Cell* cell, int word) {
    uint32_t w;
    // memcpy reads the word without caring about the cell's alignment or type; word 1 is bytes 4
    // to 7.
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(cell) + 4 * word, 4);
    return w;
}

uint32_t hash_words(const Cell* cell, int first, int count) {
    // Hashes count consecutive 32-bit words from word first; first 1 and count 3 cover bytes 4 to
    // 15, the whole payload.
    return murmur3(reinterpret_cast<const unsigned char*>(cell) + 4 * first,
                   static_cast<uint32_t>(count) * 4);
}

uint32_t binary_hash(const Cell* value) {
    SeriesBuffer* b = node_buffer(value->data2);
    uint32_t used = b->tail - b->head;
    int32_t head = static_cast<int32_t>(value->data1);
    // A negative index starts at 0 and one past the tail clamps to it, so with 10 bytes used an
    // index of 12 hashes zero bytes.
    uint32_t start = head < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(head), used);
    return murmur3(buffer_head(b) + start, used - start);
}

} // namespace

uint32_t byte_text_hash(const unsigned char* units, uint32_t length, bool case_sensitive) {
    if (case_sensitive) return murmur3_seeded(units, length, seed);
    // Ignoring case, each byte goes through the lowercase table while hashing with the same seed.
    return detail::lowered_bytes_hash(units, length, case_::lower_bytes.map, seed);
}

uint32_t text_hash(const Cell* text, bool case_sensitive) {
    unicode::TextRange range = unicode::text_range(text);
    if (range.unit == 1) return byte_text_hash(range.start, range.length, case_sensitive);
    // A wider text whose folded code points all lie below 256 hashes as the
    // one-byte text of those code points, which it may equal.
    uint32_t shift = unicode::unit_shift(range.unit);
    auto folded = [&](uint32_t i) {
        // Unit i lies i << shift bytes from the start; it is lowered only when case is ignored.
        uint32_t cp = unicode::read_unit(range.start + (uint64_t{i} << shift), range.unit);
        return case_sensitive ? cp : case_::fold_char(cp, case_::to_lower);
    };
    bool narrow = true;
    // The scan stops at the first code point of 256 or more.
    for (uint32_t i = 0; i < range.length && narrow; ++i) narrow = folded(i) < 256;
    if (narrow) {
        uint32_t h = seed, k = 0;
        for (uint32_t i = 0; i < range.length; ++i) {
            // Four code points pack into one little-endian block; a text of 5 mixes code points 0
            // to 3 as one block, then code point 4 as the tail, and finishes with length 5.
            k |= folded(i) << (8 * (i & 3));
            if ((i & 3) == 3) {
                h = detail::mix_block(h, k);
                k = 0;
            }
        }
        if (range.length & 3) h = detail::mix_tail(h, k);
        return detail::finish(h, range.length);
    }
    // Otherwise each code point is one 32-bit block; the length mixed in is
    // 4 x the code points, kept to 32 bits as the algorithm's length word is.
    uint32_t h = seed;
    for (uint32_t i = 0; i < range.length; ++i) h = detail::mix_block(h, folded(i));
    // The multiplication wraps modulo 2^32.
    return detail::finish(h, range.length * 4u);
}

uint32_t value_hash(const Cell* value, bool case_sensitive) {
    const type_table::Facts& facts = type_table::of(cell_type(value));
    switch (facts.hash) {
    case type_table::Hash::zero:
        return 0;
    case type_table::Hash::unset:
        // Unset and none get the fixed values 0xFFFFFFFE and 0xFFFFFFFF.
        return static_cast<uint32_t>(-2);
    case type_table::Hash::none:
        return static_cast<uint32_t>(-1);
    case type_table::Hash::mix:
        // hash_first picks which payload word is mixed.
        return mix_pointer(payload_word(value, facts.hash_first));
    case type_table::Hash::words:
        return hash_words(value, facts.hash_first, facts.hash_count);
    case type_table::Hash::text:
        return text_hash(value, case_sensitive);
    case type_table::Hash::symbol_name: {
        SeriesBuffer* b = node_buffer(value->data3);
        return name_hash(buffer_head(b), b->tail - b->head); // the NUL lies past the tail
    }
    case type_table::Hash::word_symbol:
        return mix_pointer(symbol::resolve(value->data2));
    case type_table::Hash::tuple: {
        // Header bits 19 to 22 give the tuple's length (0 to 15), capped at the 12 bytes the three
        // payload words hold; a length of 3 hashes the first 3 bytes of data1.
        uint32_t n = std::min<uint32_t>((value->header >> 19) & 0xF, 12);
        unsigned char bytes[12];
        std::memcpy(bytes, &value->data1, 4);
        std::memcpy(bytes + 4, &value->data2, 4);
        std::memcpy(bytes + 8, &value->data3, 4);
        return murmur3(bytes, n);
    }
    case type_table::Hash::binary:
        return binary_hash(value);
    case type_table::Hash::money: {
        // The hook works on a copy, so the value passed in is not changed; the whole cell, header
        // included, is hashed.
        Cell canonical = *value;
        if (canonical_money) canonical_money(&canonical);
        return murmur3(&canonical, sizeof(Cell));
    }
    case type_table::Hash::date: {
        Cell canonical = *value;
        if (canonical_date) canonical_date(&canonical);
        // Only the copy's payload words 1 to 3 are hashed, so header bits play no part.
        return hash_words(&canonical, 1, 3);
    }
    }
    // Reached only by a hash kind that the switch does not list.
    return 0;
}

} // namespace zep::hash
