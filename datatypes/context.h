// Contexts: a node of two cells. Cell 0 is the context! header: its header
// word carries the context flags, data1 the node of the word list's hash
// table (kind 2; its data is the block of word! cells, entry i bound to this
// context with index i), data2 the node of the values series, or for a
// context whose values live on the argument stack, the stack cell index + 1
// of the first value while its function runs and 0 otherwise. Cell 1 is the
// owner (object!, function!, ...; unset! until its constructor sets it).
// Contexts only grow, by appending a word and a value together.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runtime/cell.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/stack.h"

namespace zep::context {

// Header flags of a context! cell.
namespace flag {
constexpr uint32_t kind_shift = 11; // bits 11-12: 0 global, 1 function, 2 object
constexpr uint32_t kind_mask = 3u << kind_shift;
constexpr uint32_t values_on_stack = cell_flag_values_on_stack;
constexpr uint32_t object = 1u << 24;
// The values follow the owner cell in the context's own buffer (data2 is
// 0): an object copied from a prototype, whose word list it shares, is one
// buffer instead of two. Its first added word moves them to a values
// series of their own.
constexpr uint32_t values_inline = 1u << 23;
} // namespace flag
namespace kind {
constexpr uint32_t global = 0;
constexpr uint32_t function = 1;
constexpr uint32_t object = 2;
} // namespace kind
// Which fields of an object context were set: the first assigned_in_header
// fields as bits of the header's data3 (free once the words are made), so
// that copies of a prototype can share its word list; later fields as
// field_assigned in the header of their word cell (a word list that long is
// never shared).
constexpr uint32_t assigned_in_header = 32;
constexpr uint32_t field_assigned = 1u << 13;

// The global context (every word made from text by the runtime is bound there).
extern Ref global;
// Room for more words than the library makes. Below 4,000, at which a word
// table is made twice as large, its table gets 8,192 buckets (6,307 words
// before it grows) rather than 16,384, cleared at every start.
constexpr uint32_t global_slots = 3500;
// Allocates.
void init_global();

inline Cell* header(Ref context) {
    return node_cells(context);
}
Cell* owner(Ref context);
uint32_t kind_of(Ref context);
// A context may be made with its words unmade (data1 0, data3 a token of
// its maker): the first reader of its word list has them made, with the
// collector off, so cells and buffers held by the caller stay where they
// are. Token 0: from the words of its owner's spec (a routine!'s), as
// make_from_words would; any other through make_unmade_words, set by
// whoever makes such contexts. Allocates (only while the words are unmade).
extern void (*make_unmade_words)(Ref context);
Ref load_word_table(Ref context);
inline Ref word_table(Ref context) {
    Ref table = header(context)->data1;
    if (table != 0) [[likely]]
        return table;
    return load_word_table(context);
}
inline bool are_words_unmade(Ref context) {
    return header(context)->data1 == 0;
}
inline uint32_t unmade_token(Ref context) {
    return header(context)->data3;
}
// Inline: object making and field access read these many times.
inline Ref word_block(Ref context) {
    return hash::table_at(word_table(context))->data;
}
inline uint32_t word_count(Ref context) {
    SeriesBuffer* b = node_buffer(word_block(context));
    return (b->tail - b->head) / sizeof(Cell);
}
// The word cell at a 0-based index. Valid until the next allocation.
inline Cell* word_at(Ref context, int32_t index) {
    return node_cells(word_block(context)) + index;
}
// The word at a 0-based index as a value: bound to this context (a word
// list shared with copies of a prototype holds the words of the context
// that made it).
inline Cell word_of(Ref context, int32_t index) {
    Cell word = *word_at(context, index);
    word.data1 = context;
    return word;
}
inline bool is_assigned(Ref context, uint32_t index) {
    if (index < assigned_in_header) return (header(context)->data3 >> index) & 1;
    return (word_at(context, static_cast<int32_t>(index))->header & field_assigned) != 0;
}
inline void mark_assigned(Ref context, uint32_t index) {
    if (index < assigned_in_header)
        header(context)->data3 |= 1u << index;
    else
        word_at(context, static_cast<int32_t>(index))->header |= field_assigned;
}
// Every field counts as not set. Allocates nothing.
void clear_assigned(Ref context);
// The first value cell, or nullptr when the values are absent.
inline Cell* values(Ref context) {
    Cell* h = header(context);
    if (h->header & (flag::values_on_stack | flag::values_inline)) {
        if (!(h->header & flag::values_on_stack)) return h + 2;
        return h->data2 ? stack::cell_at(h->data2 - 1) : nullptr;
    }
    return node_cells(h->data2);
}
// Values on the argument stack: set while the function runs, cleared after.
// The header form serves a caller that has the header already.
inline void set_stack_values(Cell* context_header, uint32_t first_stack_index) {
    context_header->data2 = first_stack_index + 1;
}
inline void set_stack_values(Ref context, uint32_t first_stack_index) {
    set_stack_values(header(context), first_stack_index);
}
inline void clear_stack_values(Ref context) {
    header(context)->data2 = 0;
}

// Allocates.
Ref make_node(uint32_t slots, bool values_on_stack, bool object, Ref prototype, uint32_t kind);
// A function's context (values on the stack) whose words are made at first
// read, from the token (0: from the owner's spec). Allocates.
Ref make_unmade(uint32_t token);
// Makes the word list of a context made by make_unmade: a word for each
// symbol, in order; answers how many were added (a repeated symbol adds
// none). Allocates.
uint32_t make_words(Ref context, const uint32_t* symbols, uint32_t count);
// Index of the symbol's word or -1; any_case matches the canonical id.
int32_t find_symbol(Ref context, uint32_t symbol, bool any_case);
// As find_symbol, but a missing symbol is appended as a word! bound to the
// context (no value is added), -1 is answered and the new index written out.
// Allocates.
int32_t find_symbol_ext(Ref context, uint32_t symbol, bool any_case, int32_t* index_out);
// Allocates.
int32_t add_word(Ref context, const Cell* word);
// Adds a word for each symbol not in the context yet (any case), in order,
// each with an unset! value unless the values live on the stack: the words
// of a context made from a list of symbols, without a lookup's overhead per
// word. Answers how many were added. Allocates.
uint32_t add_symbols(Ref context, const uint32_t* symbols, uint32_t count);
// The index of the symbol's word in the global context (any case), the word
// added when absent: add_word on the global context, with the answers kept
// by canonical symbol (global words are never removed nor moved).
// Allocates.
int32_t global_index(uint32_t symbol);
// global_index for each symbol in turn, the words added in bulk (a decoder
// meeting a long run of global words). With indexes, each symbol's entry
// is the index of the word added for it, or -1 when it added none (found,
// or repeated: global_index answers those). Allocates.
void add_globals(const uint32_t* symbols, uint32_t count, int32_t* indexes = nullptr);
// Allocates.
Cell* put(Ref context, const Cell* word, const Cell* value);
// Allocates.
Cell* set_value(Cell* word, const Cell* value, Ref context, bool fire);
// Allocates.
Cell* get_word_value(Cell* word, Ref context);
// Allocates.
Cell* value_of_symbol(Ref context, uint32_t symbol);
// Allocates.
Cell* global_value(uint32_t symbol);
// The value at a path of words from a global word, each step a field of the
// object before it (null when a step is missing or not an object), for
// reading the system object. Valid until the next allocation. Allocates.
const Cell* global_path(std::initializer_list<const char*> steps);
// Allocates.
Cell* set_global(uint32_t symbol, const Cell* value);
// The context's word for the exact symbol, else a new word (in *out) bound
// in the global context; answers out.
// Allocates.
Cell* get_word_or_global(Ref context, uint32_t symbol, Cell* out);
Cell* value_at(Ref context, int32_t index);
// Pushes a copy of the value at the index (not-defined when values are absent).
// Allocates.
Cell* get_value_at(Ref context, int32_t index);
int32_t bind_word(Ref context, Cell* word);
// Allocates.
Cell* bind_deep(Cell* block, Ref context, bool self);
// Allocates.
bool add_set_words(Ref context, const Cell* block);
// bind_deep for a block whose top-level set-words the context already has
// (add_set_words would add nothing), with one index for the test and the
// binding. False when one is missing, the words the context has being bound
// all the same (add_set_words and bind_deep then finish the binding), or
// with nothing done when the context is too large for the index. Allocates
// (raises for a block nested too deep).
bool bind_known_set_words(Cell* block, Ref context, bool self);
// Allocates.
Ref make_from_words(const Cell* block, bool values_on_stack, bool object, uint32_t kind);
// A copy of the context of the object in value (which must be rooted), its
// words bound to the copy (word_of), its values and assigned marks those of
// the original (values unset for a context whose values live on the stack);
// value then names the copy. An object context of at most
// assigned_in_header words shares the original's word list until either
// adds a word. Allocates.
Ref clone(Cell* value, uint32_t kind);
// clone (kind object) for an object made from a prototype: the object
// cell (rooted) then names the copy, its data3 (on-set record) cleared,
// and the copy's owner cell holds it. Allocates.
Ref clone_object(Cell* object);

// The seam to objects: whether an owner object has an on-change handler and
// calling it with the word, the old and the new value. Installed by object!.
struct ObjectHooks {
    bool (*has_on_change)(const Cell* owner);
    void (*call_on_change)(const Cell* owner, const Cell* word, const Cell* old_value,
                           const Cell* new_value);
};
extern ObjectHooks object_hooks;

// context! datatype registration (it has no actions). Allocates.
void init();

} // namespace zep::context
