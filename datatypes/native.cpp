/*
 * Makes and describes native! and action! values: cells holding a table index, the spec block's
 * node and the node of a two-cell holder block. make accepts only a [spec-block index] block whose
 * index lies in the type's table. make_indexed then builds the value with make_value and reports
 * it to the note_native_made hook. make_unread instead makes one with an empty spec and stores its
 * place in the holder, unless its index was made before. reflect, form, mold and compare fill the
 * action slots that init registers, and init also calls the forget_native_specs hook when it is
 * set.
 */
#include "datatypes/native.h"

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/evaluation.h"
#include "datatypes/function.h"
#include "datatypes/function_internal.h"
#include "datatypes/registry.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"

namespace zep::native {

using namespace function::detail;

namespace {

// True for any of the word types whose symbol is the given one.
bool is_field(const Cell* field, words::symbol::Id id) {
    return word::is_any_word_type(cell_type(field)) && is_symbol(field, id);
}

// The index a make native!/action! block gives, or 0 when the block is not
// [spec-block index] with an index in 1..slots.
int32_t index_from(const Cell* spec, int32_t slots) {
    if (cell_type(spec) != type_id::block) return 0;
    Ref node = value::series_node(spec);
    int32_t head = head_of(spec);
    if (tail_of(node) - head != 2) return 0;
    if (cell_type(cell_at(node, head)) != type_id::block) return 0;
    const Cell* index = cell_at(node, head + 1);
    if (cell_type(index) != type_id::integer) return 0;
    int32_t n = value::integer_of(index);
    // With slots 120, [[x] 3] gives 3, while [[x] 0], [[x] 121] and [[x] 3 4] all give 0.
    return n >= 1 && n <= slots ? n : 0;
}

} // namespace

Cell* make_value(Cell* out, const Cell* spec, int32_t index, uint8_t type) {
    // The spec is copied from its head and rooted, and the holder too, because block::make_at
    // allocates and may collect.
    Cell spec_copy = copy_from_head(spec);
    gc::Root spec_root(&spec_copy);
    Cell holder;
    block::make_at(&holder, 2);
    gc::Root holder_root(&holder);
    // The block has room for both: written in place, nothing grows.
    SeriesBuffer* b = node_buffer(value::series_node(&holder));
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    value::set_none(&cells[0]);
    value::set_none(&cells[1]);
    b->tail = b->head + 2 * static_cast<uint32_t>(sizeof(Cell));
    // data1 takes the index, data2 the spec copy's node and data3 the holder's node.
    value::set_cell(out, type, static_cast<uint32_t>(index), value::series_node(&spec_copy),
                    value::series_node(&holder));
    return out;
}

bool make_unread(Cell* out, int32_t index, uint8_t type, int32_t place) {
    Cell probe;
    // A probe with only type and index set is enough for the hook to ask whether this index was
    // made before; when it was, nothing is made and out is untouched.
    value::set_cell(&probe, type, static_cast<uint32_t>(index), 0, 0);
    if (evaluation::hooks.is_native_index_made && evaluation::hooks.is_native_index_made(&probe))
        return false;
    Cell spec;
    value::set_none(&spec);
    block::make_at(&spec, 1);
    gc::Root spec_root(&spec);
    Cell made;
    make_value(&made, &spec, index, type);
    // The place overwrites the none in the holder's first cell.
    value::set_integer(node_cells(made.data3), place);
    gc::Root made_root(&made);
    if (evaluation::hooks.note_native_made) evaluation::hooks.note_native_made(&made);
    *out = made;
    return true;
}

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    Cell argument = *spec;
    gc::Root root(&argument);
    // action! indexes are checked against the action table's 62 slots, native! indexes against
    // 120.
    int32_t slots = type == type_id::action ? action_table_slots : table_slots;
    int32_t index = index_from(&argument, slots);
    if (index == 0) {
        Cell named;
        value::set_datatype(&named, type);
        error::fire_make_error(&named, &argument);
    }
    // The spec passed on is the first cell of the [spec-block index] block.
    Cell fn_spec = *cell_at(value::series_node(&argument), head_of(&argument));
    return make_indexed(result, &fn_spec, index, type);
}

Cell* make_indexed(Cell* result, const Cell* spec, int32_t index, uint8_t type) {
    Cell fn_spec = *spec;
    gc::Root spec_root(&fn_spec);
    Cell made;
    make_value(&made, &fn_spec, index, type);
    gc::Root made_root(&made);
    if (evaluation::hooks.note_native_made) evaluation::hooks.note_native_made(&made);
    *result = made;
    return result;
}

// Overwrites value with the answer. spec gives the spec block. body gives, for a function! or
// routine!, its body, with a block body copied; an op! is looked through via header bits 16 to 23.
// Any other value answers its table index. Other fields end in fire_not_done.
Cell* reflect(Cell* value, const Cell* field) {
    if (is_field(field, words::symbol::spec)) {
        value::set_series(value, type_id::block, function::spec_of(value));
        return value;
    }
    if (is_field(field, words::symbol::body)) {
        uint8_t wrapped = cell_type(value) == type_id::op
                              ? static_cast<uint8_t>(value->header >> 16)
                              : cell_type(value);
        if (wrapped == type_id::function || wrapped == type_id::routine) {
            Cell body = *function::body_cell(value);
            if (cell_type(&body) == type_id::block)
                copy_block(&body, false, value);
            else
                *value = body;
            return value;
        }
        value::set_integer(value, index_of(value));
        return value;
    }
    fire_not_done();
}

// Every native prints as ?native?, whatever its index or spec.
int32_t form(const Cell*, Cell* out_string, int32_t part_limit) {
    return write(out_string, "?native?", part_limit);
}

// "make native! [" + spec molded + "]" (and the same for action!).
int32_t mold_made(const Cell* value, const char* prefix, Cell* out_string, int32_t part_limit,
                  bool flat) {
    Cell spec;
    value::set_series(&spec, type_id::block, function::spec_of(value));
    gc::Root root(&spec);
    part_limit = write(out_string, prefix, part_limit);
    part_limit = mold_block(&spec, out_string, part_limit, flat);
    return write(out_string, "]", part_limit);
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool flat, int32_t part_limit,
             int32_t) {
    return mold_made(value, "make native! [", out_string, part_limit, flat);
}

int compare(const Cell* a, const Cell* b, int code) {
    return compare_words(a, b, code, false);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::reflect>(&reflect);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::compare>(&compare);
    datatype::register_type(type_id::native, 0, "native!", slots);
    // A new start: the first values made for each index come again.
    if (evaluation::hooks.forget_native_specs) evaluation::hooks.forget_native_specs();
}

} // namespace zep::native
