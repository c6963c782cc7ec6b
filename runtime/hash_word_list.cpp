// Context word lists: kind-2 tables over a block of word cells, keyed by
// the words' canonical symbol ids and compared by symbol id alone.
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/murmur3_internal.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::hash {

using namespace detail;

namespace {

[[gnu::always_inline]] inline Probe find_word(const Table* t, uint32_t symbol, bool any_case) {
    const symbol::Aliases symbols;
    uint32_t canonical = symbols.resolve(symbol);
    const Cell* words = data_cells(t);
    uint32_t hash = fmix32(canonical);
    if (any_case) {
        // The exact symbol is tested first: its canonical id is the one sought.
        return probe(t, hash, [&](int32_t item) {
            uint32_t id = words[item].data2;
            return id == symbol || symbols.resolve(id) == canonical;
        });
    }
    return probe(t, hash, [&](int32_t item) { return words[item].data2 == symbol; });
}

} // namespace

int32_t put_by_pointer(Ref table, uint32_t symbol, Ref context, bool any_case, int32_t* index_out) {
    Table* t = table_at(table);
    Probe p = find_word(t, symbol, any_case);
    if (p.found >= 0) return key_entries(t)[p.found];
    if (!context) return -1;
    // Growing the table and the word block must not renumber either node:
    // callers keep both numbers.
    HoldCompaction hold;
    gc::RootTable keep_table(table);
    gc::RootRef keep_context(context);
    // The probe that missed ended at the bucket the word takes (a miss by
    // canonical symbol is a miss by symbol too), unless the table grew.
    if (t->occupied >= t->upper) {
        rehash_keys(table, growth_request(t) * 16);
        t = table_at(table);
        p = find_word(t, symbol, false);
    }
    // Arrays shared with a copy are copied as they are: the probe holds.
    own_index(table);
    t = table_at(table);
    t->item_buckets &= ~word_list_mark;
    int32_t index = static_cast<int32_t>(item_count(t));
    Cell* word = series::alloc_tail_cell(node_buffer(t->data));
    value::set_word(word, type_id::word, context, symbol, index);
    t = table_at(table);
    occupy(t, static_cast<uint32_t>(p.free_slot), index);
    if (index_out) *index_out = index;
    return -1;
}

Ref copy_word_list(Ref table) {
    gc::RootTable keep_table(table);
    Ref words = series::copy_buffer(node_buffer(table_at(table)->data));
    gc::RootRef keep_words(words);
    Ref record = series::copy_buffer(node_buffer(table));
    // Both now name the arrays; whichever adds a word first copies them.
    table_at(table)->item_buckets |= 1;
    Table* copy = table_at(record);
    copy->item_buckets = (copy->item_buckets | 1) & ~word_list_shared_bit;
    copy->data = words;
    return record;
}

uint32_t put_words(Ref table, const uint32_t* symbols, uint32_t count, Ref context) {
    HoldCompaction hold;
    gc::RootTable keep_table(table);
    gc::RootRef keep_context(context);
    // Room first, so that no word below grows the table or the word block
    // (one by one, a table grows when it is full before an insertion).
    Table* t = table_at(table);
    if (uint64_t{t->occupied} + count > t->upper)
        rehash_keys(table, buckets_for(t->occupied + count));
    own_index(table);
    table_at(table)->item_buckets &= ~word_list_mark;
    SeriesBuffer* b = node_buffer(table_at(table)->data);
    uint64_t needed = uint64_t{b->tail - b->head} + uint64_t{count} * sizeof(Cell);
    if (needed > b->size) series::expand(b, needed);
    // Nothing below allocates: the table, its arrays, the word block and the
    // alias table are read once (a word at a time they cost more than the
    // probe itself).
    t = table_at(table);
    b = node_buffer(t->data);
    uint32_t* flags = flag_words(t);
    int32_t* keys = key_entries(t);
    auto* words = reinterpret_cast<Cell*>(buffer_head(b));
    uint32_t items = item_count(t);
    const uint32_t first = items;
    const symbol::Aliases aliases;
    const uint32_t mask = t->buckets - 1;
    // The counts are kept here and written once: the stores below could
    // otherwise alias them.
    uint32_t newly_occupied = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t sought = symbols[i];
        uint32_t canonical = aliases.resolve(sought);
        // A miss by canonical symbol ends at the bucket the word takes.
        uint32_t bucket = fmix32(canonical) & mask;
        int64_t deleted = -1;
        bool found = false;
        bool at_empty = false;
        for (uint32_t step = 1; step <= mask + 1; ++step) {
            uint32_t f = flag_of(flags, bucket);
            if (f == flag_empty) {
                at_empty = true;
                break;
            }
            if (f == flag_live) {
                uint32_t id = words[keys[bucket]].data2;
                if (id == sought || aliases.resolve(id) == canonical) {
                    found = true;
                    break;
                }
            } else if (deleted < 0) {
                deleted = bucket;
            }
            bucket = (bucket + step) & mask;
        }
        if (found) continue;
        // The word takes the first deleted bucket met, else the empty one
        // that ended the probe; the probe knows which, so the flag is not
        // read again.
        if (deleted >= 0) {
            bucket = static_cast<uint32_t>(deleted);
        } else if (at_empty) {
            ++newly_occupied;
        }
        auto index = static_cast<int32_t>(items);
        value::set_word(&words[items], type_id::word, context, sought, index);
        ++items;
        flags[bucket >> 4] &= ~(3u << ((bucket & 15) * 2)); // flag_live is 0
        keys[bucket] = index;
    }
    t->occupied += newly_occupied;
    t->size += items - first;
    b->tail += (items - first) * static_cast<uint32_t>(sizeof(Cell));
    return items - first;
}

} // namespace zep::hash
