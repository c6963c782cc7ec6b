// block!/make, block!/to, block!/copy and path access into blocks.
#include "datatypes/block.h"
#include "datatypes/block_internal.h"
#include "datatypes/cycles.h"
#include "datatypes/float.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::block {

namespace {

using detail::cells_of;

// The body of an object! or map!: its reflect action with the word `body`.
bool body_of(const Cell* spec, Cell* result) {
    // Uses the spec type's reflect action; a type without one answers false, so make falls through
    // to its make error and to fires not-done.
    auto reflect = actions::slot_as<ReflectFn>(cell_type(spec), action_slot::reflect);
    if (!reflect) return false;
    Cell value = *spec;
    Cell* slot = stack::push(&value);
    Cell field;
    value::set_word(&field, type_id::word, 0, words::symbol_of(words::symbol::body));
    // The spec rides on the stack as the action's argument slot; the answer is copied out before
    // the pop releases that slot.
    Cell made = *reflect(slot, &field);
    stack::pop(1);
    *result = made;
    return true;
}

// Shallow copy of any block type from its head, retyped.
Cell* shallow_copy(Cell* result, const Cell* spec, uint8_t type) {
    // copy_to_stack pushes the copy, which is taken and popped to keep the stack balanced; only
    // the new node is kept, under the requested block type.
    Cell made = *copy_to_stack(spec, false, false);
    stack::pop(1);
    value::set_series(result, type, made.data2);
    return result;
}

// Builds a block holding a datatype! for each type the typeset names, in type-number order.
Cell* typeset_block(Cell* result, const Cell* typeset, uint8_t type) {
    Cell set = *typeset;
    Cell made;
    make_at_with(&made, 8, type);
    // Held while it grows: nothing else refers to it yet.
    gc::Root keep(&made);
    // Type numbers 1 through event are tested, one bit each.
    for (int t = 1; t <= type_id::event; ++t) {
        if (!detail::names_type(&set, static_cast<uint8_t>(t))) continue;
        Cell datatype;
        value::set_datatype(&datatype, static_cast<uint8_t>(t));
        append_value(&made, &datatype);
    }
    *result = made;
    return result;
}

void fire_not_done() {
    error::fire(error::Category::internal, "not-done");
}

} // namespace

// While either hook is null, make gives a make error for a vector! spec and to fires not-done for
// a vector! or string! spec.
void (*vector_to_block)(const Cell* vector, Cell* destination) = nullptr;
bool (*load_text)(const Cell* text, Cell* destination) = nullptr;

// A number spec is a capacity, not content: make block! 2.5 converts through to_integer_checked,
// and make_at_with allocates at least one cell even for 0 or a negative count.
Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    if (spec_type == type_id::integer || spec_type == type_id::float_) {
        int32_t n = spec_type == type_id::integer ? value::integer_of(spec)
                                                  : float_::to_integer_checked(spec);
        return make_at_with(result, n, type);
    }
    if (series::is_block_type(spec_type)) return shallow_copy(result, spec, type);
    if (spec_type == type_id::object || spec_type == type_id::map) {
        if (body_of(spec, result)) {
            value::set_type(result, type);
            return result;
        }
    } else if (spec_type == type_id::vector && vector_to_block) {
        Cell vector = *spec;
        vector_to_block(&vector, result);
        value::set_type(result, type);
        return result;
    }
    // Reached by any other spec, and by an object! or map! whose type has no reflect action.
    Cell named;
    value::set_datatype(&named, type);
    error::fire_make_error(&named, spec);
}

// Unlike make, a number is wrapped rather than taken as a capacity: to block! 5 falls to the
// default and gives [5].
Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    if (series::is_block_type(spec_type)) return shallow_copy(result, spec, type);
    switch (spec_type) {
    case type_id::object:
    case type_id::map:
        if (!body_of(spec, result)) fire_not_done();
        break;
    case type_id::vector: {
        if (!vector_to_block) fire_not_done();
        Cell vector = *spec;
        vector_to_block(&vector, result);
        break;
    }
    case type_id::string: {
        if (!load_text) fire_not_done();
        Cell text = *spec;
        load_text(&text, result);
        break;
    }
    case type_id::typeset:
        return typeset_block(result, spec, type);
    default: {
        // Making the block may collect and renumber the value's node.
        Cell value = *spec;
        gc::Root keep(&value);
        make_at_with(result, 1, type);
        append_value(result, &value);
        return result;
    }
    }
    // The object!, map!, vector! and string! conversions answer a block that is retyped here to
    // the requested type.
    value::set_type(result, type);
    return result;
}

Cell* copy(Cell* series, Cell* destination, const Cell* part, bool deep, const Cell* types) {
    Cell source = *series;
    bool typed = series::is_given(types);
    // A deep copy of a block already on the cycle stack means the block contains itself; the stack
    // is reset before the error, so it is not left marked.
    if (deep && cycles::find(source.data2)) {
        cycles::reset();
        error::fire(error::Category::internal, "no-cycle");
    }
    Cell wanted;
    if (typed) wanted = *types;
    // series::copy makes the shallow copy; only /deep or /types need the passes below.
    series::copy(series, destination, part, false, nullptr);
    if (!deep && !typed) return destination;
    // A hash! source's copy becomes a plain block! with its index dropped before any of its cells
    // are replaced.
    if (cell_type(&source) == type_id::hash) {
        value::set_type(destination, type_id::block);
        destination->data3 = 0;
    }
    // Pushed so that a nested reference back to this block meets the no-cycle check.
    if (deep) cycles::push(source.data2);
    // A plain copy: copy_in_place roots it while copying, keeping it current.
    Cell made = *destination;
    if (typed) {
        find_typed(&made, &wanted, 1, deep);
    } else {
        for (int32_t i = 0; i < series::total_length(&made); ++i)
            if (detail::is_series_type(cell_type(cells_of(&made) + i)))
                detail::copy_in_place(&made, i, true);
    }
    if (deep) cycles::pop();
    return destination;
}

// An integer selector picks or pokes by position; any other key selects, or sets, the value that
// follows the key.
Cell* eval_path(Cell* parent, const Cell* selector, const Cell* value, const Cell* path,
                bool case_) {
    Cell key = *selector;
    if (cell_type(&key) == type_id::integer) {
        int32_t n = value::integer_of(&key);
        if (!value) return series::pick(parent, n, &key);
        Cell stored = *value;
        Cell target = *parent;
        series::poke(&target, n, &stored, &key);
        return parent;
    }
    if (!value) {
        // find_word matches word, set-word, lit-word and get-word cells by symbol and answers the
        // next cell, or none at the tail.
        if (cell_type(&key) == type_id::word && cell_type(parent) != type_id::hash)
            return find_word(parent, value::word_symbol(&key), false);
        return select(parent, &key, nullptr, true, case_, false, false, nullptr, nullptr, false,
                      false);
    }
    Cell stored = *value;
    // find pushes its answer; restoring the saved top drops that slot once it is copied.
    Cell* top = stack::arguments.top;
    Cell found = *find(parent, &key, nullptr, true, case_, false, false, nullptr, nullptr, false,
                       false, false, false);
    stack::arguments.top = top;
    if (cell_type(&found) == type_id::none) {
        // eval-path called from a script has no path: the error names none.
        Cell where = path ? *path : Cell{type_id::none, 0, 0, 0};
        error::fire(error::Category::script, "bad-path-set", &where, &key);
    }
    // Position 2 from the found key is the cell after it: in [a 1], setting a writes over the 1.
    series::poke(&found, 2, &stored, nullptr);
    return parent;
}

} // namespace zep::block
