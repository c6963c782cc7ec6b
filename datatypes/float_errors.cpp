/*
 * Raises the catalogue errors of the number types. Each function builds its error arguments as
 * local cells: a datatype value from a type id, a copy of a given value, or none for a null
 * pointer. It then passes them to error::fire, which does not return.
 */
#include "datatypes/float_errors.h"

#include "datatypes/stack_trace.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::float_errors {

namespace {

// Builds the datatype! value on the caller's frame and returns it by value, so the error argument
// stays valid while the raise runs.
Cell datatype_cell(uint8_t type) {
    Cell c;
    value::set_datatype(&c, type);
    return c;
}

// Arguments are copied first: they may lie on the argument stack, which the
// raise writes to.
Cell copy_or_none(const Cell* value) {
    Cell c;
    if (value) {
        c = *value;
    } else {
        value::set_none(&c);
    }
    return c;
}

} // namespace

void invalid_type(uint8_t type) {
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "invalid-type", &datatype);
}

void bad_to_arg(uint8_t type, const Cell* spec) {
    Cell datatype = datatype_cell(type);
    Cell copy = copy_or_none(spec);
    error::fire(error::Category::script, "bad-to-arg", &datatype, &copy);
}

void not_related(const Cell* operation, uint8_t type) {
    Cell word;
    if (operation) {
        word = *operation;
    } else {
        // Without an operation, the word of the function being called names it in the error.
        stack::get_caller(&word);
    }
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "not-related", &word, &datatype);
}

void cannot_use(uint8_t type) {
    Cell caller;
    // The calling function goes first, then the datatype, matching the order of the arguments in
    // the cannot-use message.
    stack::get_caller(&caller);
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "cannot-use", &caller, &datatype);
}

void invalid_path(const Cell* path, const Cell* selector) {
    Cell first = copy_or_none(path);
    Cell second = copy_or_none(selector);
    error::fire(error::Category::script, "invalid-path", &first, &second);
}

void invalid_arg(const Cell* value) {
    Cell copy = copy_or_none(value);
    error::fire(error::Category::script, "invalid-arg", &copy);
}

void type_limit(uint8_t type) {
    Cell datatype = datatype_cell(type);
    error::fire(error::Category::script, "type-limit", &datatype);
}

void overflow() {
    error::fire(error::Category::math, "overflow");
}

void zero_divide() {
    error::fire(error::Category::math, "zero-divide");
}

} // namespace zep::float_errors
