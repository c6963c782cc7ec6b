// The symbol table: interning, aliases and names; the symbol! datatype.
#include "runtime/symbol.h"

#include <cstring>
#include <string>
#include <vector>

#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/memory.h"
#include "runtime/same_bytes.h"
#include "runtime/text_cell.h"
#include "runtime/text_conversion.h"
#include "runtime/text_load.h"
#include "runtime/unicode/utf8.h"

namespace zep::symbol {

Ref table = 0;

namespace {

using namespace hash::detail;

constexpr uint32_t no_alias = 0xFFFFFFFFu;

// Names are copied here before interning: the caller's bytes may lie in a
// series buffer that the allocations of interning could move.
std::string scratch;

bool is_ascii_letter_equal(unsigned char a, unsigned char b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return lower(a) == lower(b);
}

struct Name {
    const unsigned char* bytes;
    uint32_t length;
};

// Copies a name of any length; most are short, and two overlapping loads
// and stores of a word do them without a call. Reads and writes only the
// name's own bytes.
inline void copy_name(unsigned char* to, const unsigned char* from, uint32_t length) {
    if (length >= 8 && length <= 16) {
        uint64_t first, last;
        std::memcpy(&first, from, 8);
        std::memcpy(&last, from + length - 8, 8);
        std::memcpy(to, &first, 8);
        std::memcpy(to + length - 8, &last, 8);
    } else if (length >= 4 && length < 8) {
        uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + length - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + length - 4, &last, 4);
    } else if (length < 4) {
        for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, length);
    }
}

Name name_of(const Cell* entry) {
    SeriesBuffer* b = node_buffer(entry->data3);
    return {buffer_head(b), b->tail - b->head};
}

// True when the entry's name is exactly the given one: the test of every
// lookup, kept inline.
[[gnu::always_inline]] inline bool same_spelling(const Cell* entry, const unsigned char* name,
                                                 uint32_t length) {
    Name stored = name_of(entry);
    return stored.length == length && bytes::same_bytes(stored.bytes, name, length);
}

bool same_name(const Cell* entry, const unsigned char* name, uint32_t length, bool ignore_case) {
    Name stored = name_of(entry);
    if (stored.length != length) return false;
    if (!ignore_case) return bytes::same_bytes(stored.bytes, name, length);
    for (uint32_t i = 0; i < length; ++i)
        if (!is_ascii_letter_equal(stored.bytes[i], name[i])) return false;
    return true;
}

Cell* entry_at(uint32_t id) {
    return node_cells(block()) + (id - 1);
}

bool is_valid(uint32_t id) {
    return table != 0 && id >= 1 && id <= count();
}

// Appends a symbol cell for the scratch name; answers its id.
uint32_t append_symbol(Ref symbols, uint32_t alias_id) {
    uint32_t length = static_cast<uint32_t>(scratch.size());
    Ref name = series::alloc_bytes(length + 1);
    gc::RootRef keep(name); // the symbol block may grow below
    SeriesBuffer* b = node_buffer(name);
    std::memcpy(buffer_head(b), scratch.data(), length);
    buffer_head(b)[length] = 0;
    b->tail = b->head + length;
    Ref data = hash::table_at(symbols)->data;
    Cell* entry = series::alloc_tail_cell(node_buffer(data));
    *entry = Cell{type_id::symbol, alias_id, 0, name};
    return hash::detail::item_count(hash::table_at(symbols));
}

} // namespace

// The name string of a symbol cell: the one it carries, or a fresh one.
Ref name_string(const Cell* entry) {
    if (entry->data2) return entry->data2;
    Name name = name_of(entry);
    std::string copy(reinterpret_cast<const char*>(name.bytes), name.length);
    return unicode::load_utf8_exact(reinterpret_cast<const unsigned char*>(copy.data()),
                                    name.length);
}

Ref block() {
    return hash::table_at(table)->data;
}

uint32_t count() {
    return table ? item_count(hash::table_at(table)) : 0;
}

namespace {
void mark_table() {
    gc::mark_table(&table);
}
} // namespace

void init_table(uint32_t capacity, const Cell* symbol_block) {
    table = hash::make_table(capacity, symbol_block, hash::kind::symbols, 0);
    gc::add_mark_callback(mark_table);
}

uint32_t intern(Ref symbols, const unsigned char* name, uint32_t length, bool any_variant) {
    // The name is copied to scratch before the first allocation (growing
    // the table or adding the symbol); a name found allocates nothing.
    hash::Table* t = hash::table_at(symbols);
    if (t->occupied >= t->upper) {
        scratch.assign(reinterpret_cast<const char*>(name), length);
        name = reinterpret_cast<const unsigned char*>(scratch.data());
        rehash_keys(symbols, growth_request(t) * 16);
        t = hash::table_at(symbols);
    }
    const Cell* entries = data_cells(t);
    uint32_t h = hash::name_hash(name, length);
    Probe exact =
        any_variant
            ? probe(t, h,
                    [&](int32_t item) { return same_name(entries + item, name, length, true); })
            : probe(t, h,
                    [&](int32_t item) { return same_spelling(entries + item, name, length); });
    if (exact.found >= 0) return static_cast<uint32_t>(key_entries(t)[exact.found]) + 1;
    uint32_t alias_id = no_alias;
    if (!any_variant) {
        Probe variant = probe(
            t, h, [&](int32_t item) { return same_name(entries + item, name, length, true); });
        if (variant.found >= 0)
            alias_id = resolve(static_cast<uint32_t>(key_entries(t)[variant.found]) + 1);
    }
    if (name != reinterpret_cast<const unsigned char*>(scratch.data()))
        scratch.assign(reinterpret_cast<const char*>(name), length);
    uint32_t bucket = static_cast<uint32_t>(exact.free_slot);
    uint32_t id = append_symbol(symbols, alias_id);
    occupy(hash::table_at(symbols), bucket, static_cast<int32_t>(id - 1));
    return id;
}

void reserve(uint32_t count) {
    hash::Table* t = hash::table_at(table);
    if (uint64_t{t->occupied} + count > t->upper)
        rehash_keys(table, buckets_for(t->occupied + count));
    SeriesBuffer* b = node_buffer(hash::table_at(table)->data);
    uint64_t needed = uint64_t{b->tail - b->head} + uint64_t{count} * sizeof(Cell);
    if (needed > b->size) series::expand(b, needed);
}

void intern_all(const Spelling* names, uint32_t count, uint32_t* ids, const uint32_t* hashes) {
    // Room first: the hash table below its growth bound and the symbol
    // block's cells for every name, so that no add below grows either.
    reserve(count);
    // The table, its arrays and the symbol block, found once and again after
    // each allocation (a new name's bytes): only that may move them. The
    // arena's base is kept here too, as the byte stores below could
    // otherwise make the compiler read it again at every use.
    unsigned char* const base = arena::base;
    auto buffer = [base](Ref node) {
        return reinterpret_cast<SeriesBuffer*>(base + *reinterpret_cast<const Ref*>(base + node));
    };
    hash::Table* t;
    uint32_t* flags;
    int32_t* keys;
    Cell* entries;
    auto find_arrays = [&] {
        t = reinterpret_cast<hash::Table*>(base + buffer(table)->head);
        flags = reinterpret_cast<uint32_t*>(base + buffer(t->flags)->head);
        keys = reinterpret_cast<int32_t*>(base + buffer(t->keys)->head);
        entries = reinterpret_cast<Cell*>(base + buffer(t->data)->head);
    };
    find_arrays();
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* name = names[i].bytes;
        uint32_t length = names[i].length;
        uint32_t h = hashes ? hashes[i] : hash::name_hash(name, length);
        // One probe finds the exact spelling or, failing it, the first case
        // variant met (the alias of a new symbol) and the bucket a new name
        // takes.
        const uint32_t mask = t->buckets - 1;
        uint32_t bucket = h & mask;
        int64_t deleted = -1;
        int32_t variant = -1;
        int32_t found = -1;
        for (uint32_t step = 1; step <= mask + 1; ++step) {
            uint32_t f = flag_of(flags, bucket);
            if (f == flag_empty) break;
            if (f == flag_live) {
                int32_t item = keys[bucket];
                const SeriesBuffer* stored = buffer(entries[item].data3);
                if (stored->tail - stored->head == length) {
                    const unsigned char* bytes = base + stored->head;
                    if (bytes::same_bytes(bytes, name, length)) {
                        found = item;
                        break;
                    }
                    if (variant < 0) {
                        uint32_t k = 0;
                        while (k < length && is_ascii_letter_equal(bytes[k], name[k])) ++k;
                        if (k == length) variant = item;
                    }
                }
            } else if (deleted < 0) {
                deleted = bucket;
            }
            bucket = (bucket + step) & mask;
        }
        if (found >= 0) {
            ids[i] = static_cast<uint32_t>(found) + 1;
            continue;
        }
        if (deleted >= 0) bucket = static_cast<uint32_t>(deleted);
        uint32_t alias_id = variant >= 0 ? resolve(static_cast<uint32_t>(variant) + 1) : no_alias;
        Ref text = series::alloc_bytes(length + 1);
        SeriesBuffer* tb = buffer(text);
        unsigned char* head = base + tb->head;
        copy_name(head, name, length);
        head[length] = 0;
        tb->tail = tb->head + length;
        find_arrays();
        // The symbol block has room (reserved above): its next cell is taken.
        SeriesBuffer* symbols = buffer(t->data);
        Cell* entry;
        if (uint64_t{symbols->tail} + sizeof(Cell) <= arena::ref(buffer_end(symbols))) {
            entry = reinterpret_cast<Cell*>(base + symbols->tail);
            symbols->tail += sizeof(Cell);
        } else {
            entry = series::alloc_tail_cell(symbols);
            find_arrays();
            symbols = buffer(t->data);
        }
        *entry = Cell{type_id::symbol, alias_id, 0, text};
        uint32_t id = (symbols->tail - symbols->head) / sizeof(Cell);
        occupy(t, bucket, static_cast<int32_t>(id - 1));
        ids[i] = id;
    }
}

uint32_t make(const char* text) {
    return intern(table, reinterpret_cast<const unsigned char*>(text),
                  static_cast<uint32_t>(std::strlen(text)), false);
}

uint32_t make_from_text(const unsigned char* text, uint32_t length) {
    return intern(table, text, length, false);
}

uint32_t make_from_string(const Cell* string) {
    unicode::TextRange range = unicode::text_range(string);
    uint64_t size = unicode::utf8_size_of_series(range.start, range.end(), range.unit);
    if (size > memory::max_data_size) error::fire_named(error::Category::internal, "no-memory");
    std::vector<unsigned char> bytes(size + 1);
    uint32_t written = unicode::series_to_utf8(string, bytes.data(), -1, false);
    return intern(table, bytes.data(), written, false);
}

uint32_t find_any_case(const char* text) {
    return intern(table, reinterpret_cast<const unsigned char*>(text),
                  static_cast<uint32_t>(std::strlen(text)), true);
}

int32_t alias(uint32_t id) {
    return is_valid(id) ? static_cast<int32_t>(entry_at(id)->data1) : -1;
}

void ensure_string(uint32_t id) {
    if (!is_valid(id) || entry_at(id)->data2 != 0) return;
    Ref text = name_string(entry_at(id));
    entry_at(id)->data2 = text;
}

Cell* get_cell(uint32_t id) {
    if (!is_valid(id)) return nullptr;
    ensure_string(id);
    return entry_at(id);
}

const char* utf8_text(uint32_t id) {
    if (!is_valid(id)) return "";
    Ref name = entry_at(id)->data3;
    SeriesBuffer* b = node_buffer(name);
    if (b->tail >= arena::ref(buffer_end(b))) {
        series::alloc_tail_bytes(b, 1);
        b = node_buffer(name);
        b->tail -= 1;
    }
    *buffer_tail(b) = 0;
    return reinterpret_cast<const char*>(buffer_head(b));
}

uint32_t utf8_length(uint32_t id) {
    return is_valid(id) ? name_of(entry_at(id)).length : 0;
}

bool is_any_type_word(const Cell* word) {
    return resolve(word->data2) == resolve(make("any-type!"));
}

} // namespace zep::symbol
