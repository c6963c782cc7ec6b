// The quick lookups of a map!'s one-byte string! keys: the answers kept of
// earlier lookups, checked against the stored key's units, inline so that
// a map's select and put make no call when one holds. Pointers answered
// here are valid until the next allocation; nothing here allocates but
// the probe (probe_string_item).
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/cell.h"
#include "runtime/gc_state.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/memory.h"
#include "runtime/same_bytes.h"

namespace zep::hash {

namespace map_keys {

using bytes::same_bytes;

// The units of a one-byte text from its head (clamped to its tail), or
// false for a wider text.
inline bool byte_units(const Cell* text, const unsigned char** units, uint32_t* length) {
    SeriesBuffer* b = node_buffer(text->data2);
    if (buffer_unit(b) != 1) return false;
    uint32_t total = b->tail - b->head;
    int32_t index = static_cast<int32_t>(text->data1);
    uint32_t head = index < 0 ? 0 : static_cast<uint32_t>(index) > total ? total : index;
    *units = buffer_head(b) + head;
    *length = total - head;
    return true;
}

// The cells of a table's items from the node of its data series (a map
// cell names it too, which spares reading the table's record).
inline Cell* item_cells(Ref data, uint32_t* count) {
    SeriesBuffer* b = node_buffer(data);
    *count = (b->tail - b->head) / sizeof(Cell);
    return reinterpret_cast<Cell*>(buffer_head(b));
}

// Whether the key of an item in the data series (the key and the value
// after it both present) is a one-byte string! holding exactly these
// units; *cell gets the item's cell when it is.
inline bool item_holds(Ref data, uint32_t item, const unsigned char* units, uint32_t length,
                       Cell** cell = nullptr) {
    uint32_t count;
    Cell* stored = item_cells(data, &count) + item;
    if (item + 1 >= count) return false;
    const unsigned char* stored_units;
    uint32_t stored_length;
    bool holds = cell_type(stored) == type_id::string &&
                 byte_units(stored, &stored_units, &stored_length) && stored_length == length &&
                 same_bytes(stored_units, units, length);
    if (holds && cell) *cell = stored;
    return holds;
}

// The item of the last one-byte string! key a map lookup ignoring case
// found stored with the very units sought, and its table, kept while no
// collection has run (until one runs, the node names the same table and
// its stamp holds). Keys equal under strict comparison are never stored
// twice, so a strict lookup (the put of `n: select m k  put m k n + 1`)
// whose units are exactly those of the string! key stored at that item
// is answered by it without hashing or probing. The stored key's units are
// compared every time, so no edit of the map or of either text can make
// the answer wrong.
struct FoundKey {
    Ref table = 0;
    uint32_t cycle = 0;
    uint32_t item = UINT32_MAX;
};
extern FoundKey found_key;

inline void remember(Ref table, uint32_t item) {
    found_key.table = table;
    found_key.cycle = gc::cycle();
    found_key.item = item;
}

// The remembered item when the string! key stored there holds exactly the
// units sought, or -1. data is the node of the table's data series.
inline int32_t remembered_item(Ref table, Ref data, const unsigned char* units, uint32_t length,
                               Cell** stored = nullptr) {
    if (found_key.table != table || found_key.cycle != gc::cycle()) return -1;
    uint32_t item = found_key.item;
    return item_holds(data, item, units, length, stored) ? static_cast<int32_t>(item) : -1;
}

// A run of at most 16 bytes as two words which, with its length, tell it
// apart from every other run of that length: loads from each end (they
// overlap below 16 bytes; below 4 the first, middle and last byte).
struct UnitWords {
    uint64_t first = 0;
    uint64_t last = 0;
    bool operator==(const UnitWords& other) const {
        return ((first ^ other.first) | (last ^ other.last)) == 0;
    }
};
constexpr uint32_t unit_words_longest = 16;
inline UnitWords unit_words(const unsigned char* p, uint32_t length) {
    UnitWords w;
    if (length >= 8) {
        std::memcpy(&w.first, p, 8);
        std::memcpy(&w.last, p + length - 8, 8);
    } else if (length >= 4) {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        w.first = first;
        w.last = last;
    } else if (length > 0) {
        w.first = p[0] | uint32_t{p[length / 2]} << 8 | uint32_t{p[length - 1]} << 16;
    }
    return w;
}

// Answers of map lookups ignoring case, by the units sought (at most 16):
// the table, the item found and when. One is kept only when the item's key
// held exactly those units and its bucket was the first of the probe with
// the units' hash, and used only while no collection has run and no bucket
// of any table has changed (bucket_edits). The probe would then walk the
// same buckets, pass the earlier ones by their stored hashes whatever
// their keys now hold, and stop at that bucket if its key still holds the
// units, which is checked: the answer is the probe's under any edit of the
// map, of its keys or of the text sought.
struct Answer {
    Ref table = 0;
    uint32_t cycle = 0;
    uint64_t edits = 0;
    uint32_t length = UINT32_MAX;
    uint32_t item = 0;
    UnitWords words;
};
constexpr uint32_t answer_slot_bits = 6;
extern Answer answers[1u << answer_slot_bits];

inline Answer& answer_slot(const UnitWords& w, uint32_t length) {
    uint64_t mixed = (w.first ^ (w.last + length) * 0x9E3779B97F4A7C15u) * 0xC2B2AE3D27D4EB4Fu;
    return answers[mixed >> (64 - answer_slot_bits)];
}

// The answer kept for these units when it still holds, or -1. data is the
// node of the table's data series.
inline int32_t kept_answer(Ref table, Ref data, const Answer& a, const UnitWords& w,
                           const unsigned char* units, uint32_t length, Cell** stored = nullptr) {
    if (a.table != table || a.edits != detail::bucket_edits || a.cycle != gc::cycle() ||
        a.length != length || !(a.words == w))
        return -1;
    return item_holds(data, a.item, units, length, stored) ? static_cast<int32_t>(a.item) : -1;
}

// find_map_item past the kept answers for a one-byte string! key's units:
// the probe (or get, for a table due for its rehash), keeping its answer in
// the slot when one is given. Out of line, so that a kept answer costs
// none of the probe's registers.
[[gnu::noinline]] int32_t probe_map_item(Ref table, const Cell* key, const unsigned char* units,
                                         uint32_t length, int code, Answer* slot,
                                         const UnitWords& words);

} // namespace map_keys

// A string! key sought by its units (see find_map_item): the units from
// its head, their count and the comparison code. Two words: it is passed
// in registers to the lookups past the quick ones.
struct ByteKey {
    const unsigned char* units;
    uint32_t length;
    int code;
};

// Whether a string! key (its type tested by the caller) is sought by its
// units under this code (an equality code and one-byte units); fills k.
[[gnu::always_inline]] inline bool byte_key(const Cell* key, int code, ByteKey* k) {
    k->code = code;
    return (code == code_equal || code == code_strict_equal) &&
           map_keys::byte_units(key, &k->units, &k->length);
}

// The words of a key's units by which a lookup ignoring case keeps its
// answer (zero when it keeps none).
[[gnu::always_inline]] inline map_keys::UnitWords key_words(const ByteKey& k) {
    if (k.code != code_equal || k.length > map_keys::unit_words_longest) return {};
    return map_keys::unit_words(k.units, k.length);
}

// The item's cell of a key found without a call: a kept answer (ignoring
// case; the strict lookup that follows, put, then takes it as the probe's)
// or the remembered item (strict). Null when the probe must answer
// (probe_string_item). data is the node of the table's data series; the
// cell is valid until the next allocation.
[[gnu::always_inline]] inline Cell* quick_string_item(Ref table, Ref data, const ByteKey& k,
                                                      const map_keys::UnitWords& w) {
    using namespace map_keys;
    Cell* stored = nullptr;
    // Longer units are compared by a call, left to probe_string_item.
    if (k.length > unit_words_longest) return nullptr;
    if (k.code == code_strict_equal) {
        remembered_item(table, data, k.units, k.length, &stored);
    } else {
        // A kept answer was found in this table, as it is now, by a probe.
        int32_t kept =
            kept_answer(table, data, answer_slot(w, k.length), w, k.units, k.length, &stored);
        if (kept >= 0) remember(table, static_cast<uint32_t>(kept));
    }
    return stored;
}

// find_map_item's answer for a key whose quick lookup found nothing: the
// remembered item of units too long for it (strict), else the probe,
// keeping its answer for the units when it ignores case. data is the node
// of the table's data series. Allocates only where find_map_item does.
[[gnu::always_inline]] inline int32_t probe_string_item(Ref table, Ref data, const Cell* key,
                                                        const ByteKey& k,
                                                        const map_keys::UnitWords& w) {
    using namespace map_keys;
    if (k.code == code_strict_equal && k.length > unit_words_longest) {
        int32_t remembered = remembered_item(table, data, k.units, k.length);
        if (remembered >= 0) return remembered;
    }
    Answer* slot = k.code == code_equal && k.length <= unit_words_longest
                       ? &answer_slot(w, k.length)
                       : nullptr;
    return probe_map_item(table, key, k.units, k.length, k.code, slot, w);
}

} // namespace zep::hash
