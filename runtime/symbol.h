// Symbols: interned spellings with 1-based ids. Case variants of one
// spelling (ASCII letters only) are distinct symbols linked to the
// first-interned variant, their alias. The symbol block holds one symbol!
// cell per id; a kind-2 hash table indexes it by name.
//
// A symbol cell: data1 = alias id (or -1: none), data2 = node of the name as
// a string! (0 until first asked for), data3 = node of a byte series holding
// the UTF-8 name and a NUL.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/hashtable.h"
#include "runtime/murmur3_internal.h"

namespace zep::symbol {

// The symbol table's hash node (its data is the symbol block); 0 before init.
extern Ref table;
// The symbol block's node.
Ref block();
// Number of symbols interned.
uint32_t count();

// Makes the symbol table with room for `capacity` names over the given empty
// symbol block (start-up keeps it in the root block), or over a new one. Allocates.
void init_table(uint32_t capacity = 1000, const Cell* symbol_block = nullptr);

// Interns a name: an exact spelling gives its id; otherwise an ASCII case
// variant found makes a new symbol aliased to it, and no variant makes a new
// symbol of its own. With any_variant, the first case variant met is answered
// and a miss interns a new symbol without alias. Allocates.
uint32_t intern(Ref table, const unsigned char* name, uint32_t length, bool any_variant);

// A name to intern in bulk: UTF-8 bytes that lie outside any series buffer.
struct Spelling {
    const unsigned char* bytes;
    uint32_t length;
};
// Interns every name of a ready-made table at once, as intern(table, name,
// length, false) would one after the other: room for all of them is made
// first, then each is probed once and added without further growth. ids[i]
// receives the id of names[i]. hashes, when given, holds hash::name_hash of
// each name, computed ahead (the executable's own payload). Allocates.
void intern_all(const Spelling* names, uint32_t count, uint32_t* ids,
                const uint32_t* hashes = nullptr);
// hash::name_hash of a name known when compiling (MurmurHash3 of the name
// with A-Z lowered, under the process-wide seed), for tables of constant
// names to hand to intern_all.
constexpr uint32_t constant_name_hash(const char* text, uint32_t length) {
    auto byte = [text](uint32_t i) {
        auto c = static_cast<uint32_t>(static_cast<unsigned char>(text[i]));
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    };
    uint32_t h = hash::seed;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4)
        h = hash::detail::mix_block(h, byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 |
                                           byte(i + 3) << 24);
    uint32_t k = 0;
    for (uint32_t j = length; j > i; --j) k = k << 8 | byte(j - 1);
    if (length > i) h = hash::detail::mix_tail(h, k);
    return hash::detail::finish(h, length);
}
// Makes room for `count` more symbols, so that interning that many (at
// once or in parts) grows neither the table nor its symbol block. Allocates.
void reserve(uint32_t count);

// Allocates.
uint32_t make(const char* text);
uint32_t make_from_text(const unsigned char* text, uint32_t length);
// Interns a string! value from its head (encoded to UTF-8 first). Allocates.
uint32_t make_from_string(const Cell* string);
// The first-interned symbol equal to the text ignoring ASCII case, or a new one. Allocates.
uint32_t find_any_case(const char* text);

// The symbol cells, found once, for resolving many ids (valid until the
// next allocation): a word-list probe resolves every word it compares.
struct Aliases {
    const Cell* cells = nullptr;
    uint32_t count = 0;

    Aliases() {
        if (table == 0) return;
        SeriesBuffer* b = node_buffer(hash::table_at(table)->data);
        cells = reinterpret_cast<const Cell*>(buffer_head(b));
        count = (b->tail - b->head) / sizeof(Cell);
    }
    // The canonical id: the alias when positive, else the id itself (any id
    // that names no symbol answers itself).
    uint32_t resolve(uint32_t id) const {
        if (id == 0 || id > count) return id;
        int32_t a = static_cast<int32_t>(cells[id - 1].data1);
        return a > 0 ? static_cast<uint32_t>(a) : id;
    }
};
// Aliases::resolve for one id. Inline: lookups ask it often.
inline uint32_t resolve(uint32_t id) {
    return Aliases().resolve(id);
}
// The raw alias word.
int32_t alias(uint32_t id);
// The entry cell, its name string made first. Valid until the next allocation. Allocates.
Cell* get_cell(uint32_t id);
// Makes the name string once. Allocates.
void ensure_string(uint32_t id);
// The NUL-terminated UTF-8 name. Valid until the next allocation.
// Allocates.
const char* utf8_text(uint32_t id);
uint32_t utf8_length(uint32_t id);
// The name string of a symbol cell: the one it carries, or a fresh one. Allocates.
Ref name_string(const Cell* entry);
// True when the word's canonical symbol is that of any-type!. Allocates.
bool is_any_type_word(const Cell* word);

} // namespace zep::symbol
