// The other word types: the same helpers as word!, made by retyping, and
// their registrations (every slot inherited from word!).
#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/word.h"
#include "runtime/cell_ops.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep {

namespace {

// Each helper builds a word! through the word module and then retypes it with set_type, so the
// symbol and global binding come from word! and only the type differs.
Cell* make_in_from_text(Cell* block, const char* name, uint8_t type) {
    Cell* cell = word::make_in(block, symbol::make(name));
    value::set_type(cell, type);
    return cell;
}

// During start-up, the cell goes to the root block only after retyping, so the root keeps the
// final type.
Cell* push_from_text(const char* name, uint8_t type) {
    Cell* cell = word::push_global(symbol::make(name));
    value::set_type(cell, type);
    if (word::collecting) word::append_to_root(cell);
    return cell;
}

// Only the pushed copy is retyped; the source word and its binding stay as they were.
Cell* push_retyped(const Cell* word, uint8_t type) {
    Cell* cell = stack::push(word);
    value::set_type(cell, type);
    return cell;
}

void register_child(uint8_t type, const char* name) {
    // With inherit, the list takes every slot from the parent, word!, whose make, to, form, mold,
    // compare and index? then serve this type.
    datatype::SlotList slots(datatype::inherit);
    datatype::register_type(type, type_id::word, name, slots);
}

} // namespace

namespace lit_word {
Cell* make_in_from_text(Cell* block, const char* name) {
    return zep::make_in_from_text(block, name, type_id::lit_word);
}
Cell* push_from_text(const char* name) {
    return zep::push_from_text(name, type_id::lit_word);
}
Cell* push(const Cell* word) {
    return push_retyped(word, type_id::lit_word);
}
Cell* push_at(Ref context, int32_t index) {
    // The context's word is copied into a local, then pushed and retyped, keeping its header
    // flags.
    Cell word = context::word_of(context, index);
    return push_retyped(&word, type_id::lit_word);
}
void init() {
    register_child(type_id::lit_word, "lit-word!");
}
} // namespace lit_word

namespace set_word {
Cell* make_in_from_text(Cell* block, const char* name) {
    return zep::make_in_from_text(block, name, type_id::set_word);
}
Cell* push_from_text(const char* name) {
    return zep::push_from_text(name, type_id::set_word);
}
Cell* push(const Cell* word) {
    return push_retyped(word, type_id::set_word);
}
Cell* push_at(Ref context, int32_t index) {
    Cell word = context::word_of(context, index);
    return push_retyped(&word, type_id::set_word);
}
void init() {
    register_child(type_id::set_word, "set-word!");
}
} // namespace set_word

namespace get_word {
Cell* make_in_from_text(Cell* block, const char* name) {
    return zep::make_in_from_text(block, name, type_id::get_word);
}
Cell* push_from_text(const char* name) {
    return zep::push_from_text(name, type_id::get_word);
}
Cell* push(const Cell* word) {
    return push_retyped(word, type_id::get_word);
}
Cell* push_at(Ref context, int32_t index) {
    Cell word = context::word_of(context, index);
    return push_retyped(&word, type_id::get_word);
}
void init() {
    register_child(type_id::get_word, "get-word!");
}
} // namespace get_word

namespace refinement {
Cell* make_in_from_text(Cell* block, const char* name) {
    return zep::make_in_from_text(block, name, type_id::refinement);
}
Cell* push_from_text(const char* name) {
    return zep::push_from_text(name, type_id::refinement);
}
Cell* push(const Cell* word) {
    return push_retyped(word, type_id::refinement);
}
// The word at the index as a refinement!, its header replaced (flags cleared).
Cell* push_at(Ref context, int32_t index) {
    Cell* cell = stack::push_slot();
    *cell = context::word_of(context, index);
    cell->header = type_id::refinement;
    return cell;
}
Cell* make_from_text(const char* name) {
    Cell unbound;
    // Context 0 leaves the refinement unbound, and the answer is the cell roots::append gives
    // back, not a stack slot.
    value::set_word(&unbound, type_id::refinement, 0, symbol::make(name));
    return roots::append(&unbound);
}
void init() {
    register_child(type_id::refinement, "refinement!");
}
} // namespace refinement

} // namespace zep
