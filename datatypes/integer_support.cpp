/*
 * Raises the math and script errors that integer!, char! and time! share, and hands an arithmetic
 * op to another datatype's worker. Each raise builds its error arguments as local cells on its own
 * frame: datatype cells from datatype_cell, copies of the offending value, or the caller fetched
 * from the stack. It then calls error::fire. slot_of_op maps an integer::op code to an action
 * slot, and run_type_op calls that type's worker on the current call's operands. exchange_operands
 * can swap those operands first.
 */
#include "datatypes/integer_support.h"

#include <utility>

#include "datatypes/integer.h"
#include "datatypes/registry.h"
#include "datatypes/stack_trace.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::scalar {

namespace {
// Returned by value, so each raise keeps its own datatype argument cell.
Cell datatype_cell(uint8_t type) {
    Cell c;
    value::set_datatype(&c, type);
    return c;
}
} // namespace

void raise_overflow() {
    error::fire(error::Category::math, "overflow");
}

void raise_zero_divide() {
    error::fire(error::Category::math, "zero-divide");
}

void raise_invalid_type(const Cell* value) {
    Cell type = datatype_cell(cell_type(value));
    error::fire(error::Category::script, "invalid-type", &type);
}

void raise_not_related(words::global::Id operation, uint8_t type) {
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "not-related", words::global_word(operation), &datatype);
}

void raise_money_scale() {
    Cell caller;
    stack::get_caller(&caller);
    Cell datatype = datatype_cell(type_id::money);
    error::fire(error::Category::script, "not-related", &caller, &datatype);
}

void raise_bad_to_arg(uint8_t type, const Cell* value) {
    Cell datatype = datatype_cell(type);
    Cell copy = *value;
    error::fire(error::Category::script, "bad-to-arg", &datatype, &copy);
}

void raise_type_limit(uint8_t type) {
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "type-limit", &datatype);
}

void raise_out_of_range(const Cell* value) {
    Cell copy = *value;
    error::fire(error::Category::script, "out-of-range", &copy);
}

void raise_expect_arg(const Cell* value, const char* argument) {
    Cell caller;
    stack::get_caller(&caller);
    Cell datatype = datatype_cell(cell_type(value));
    Cell word;
    // The argument name becomes a word of context 0 made from its text, naming the parameter in
    // the error.
    value::set_word(&word, type_id::word, 0, symbol::make(argument));
    error::fire(error::Category::script, "expect-arg", &caller, &datatype, &word);
}

void raise_cannot_use(uint8_t type) {
    Cell caller;
    stack::get_caller(&caller);
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "cannot-use", &caller, &datatype);
}

uint32_t slot_of_op(int op) {
    // Indexed by the integer::op codes, so the order here must follow that enum, where or_ is 5
    // before and_ at 6.
    static constexpr uint8_t slots[integer::op::count] = {
        action_slot::add,       action_slot::subtract, action_slot::multiply, action_slot::divide,
        action_slot::remainder, action_slot::or_,      action_slot::and_,     action_slot::xor_};
    // Codes outside 0..7, such as -1 or 8, give slot 0 instead of reading past the table; op 2
    // gives action_slot::multiply.
    return op >= 0 && op < integer::op::count ? slots[op] : 0;
}

void run_type_op(uint8_t type, int op) {
    auto worker = actions::slot_as<FrameFn>(type, slot_of_op(op));
    // The error names the type asked for, not an operand, for example when the type's slot for the
    // op is left empty.
    if (!worker) {
        Cell datatype = datatype_cell(type);
        error::fire(error::Category::script, "invalid-type", &datatype);
    }
    worker();
}

void exchange_operands() {
    Cell* first = stack::base();
    // Whole cells, headers included, trade places, so the second operand's type and payload sit at
    // the base, where a worker reads its first operand and writes its result.
    std::swap(first[0], first[1]);
}

} // namespace zep::scalar
