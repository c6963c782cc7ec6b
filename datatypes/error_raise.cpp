// Raising catalogue errors as error values: the hooks installed into the
// runtime's raise build the error on the argument stack, report it to the
// tracer and throw it.
#include <cstring>

#include "datatypes/error_value.h"
#include "datatypes/stack_trace.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/catch.h"
#include "runtime/base/error_catalog.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::error {

TraceHook trace_hook = nullptr;

namespace {

// Builds the error on the argument stack (so that it stays reachable while
// the tracer runs) and answers its cell.
Cell* build(int32_t code, const Cell* arg1, const Cell* arg2, const Cell* arg3) {
    const Cell* args[3] = {arg1, arg2, arg3};
    Cell made;
    make_from_code(&made, code, args, 3);
    return stack::push(&made);
}

// Reports the error (on the argument stack) to the tracer and throws it.
[[noreturn]] void raise(Cell* error) {
    if (trace_hook) {
        uint32_t saved = catch_::exception_slot;
        catch_::exception_slot = 0;
        trace_hook(error);
        catch_::exception_slot = saved;
    }
    Cell copy = *error;
    stack::throw_error(&copy);
}

[[noreturn]] void invalid_id(const char* id) {
    Cell* text = stack::push_slot();
    value::set_none(text); // the slot is marked while the string is made
    string::make_at(text, static_cast<uint32_t>(std::strlen(id)));
    string::append_text(text, id);
    Cell copy = *text;
    fire_code(catalog::code_of(Category::internal, "invalid-error"), &copy);
}

void fire_hook(Category category, const char* id) {
    fire(category, id);
}

void raise_hook(int32_t code, const char* unknown_id, const Cell* const* args) {
    if (code < 0) invalid_id(unknown_id);
    raise(build(code, args[0], args[1], args[2]));
}

} // namespace

void install_raise() {
    set_fire_hook(fire_hook);
    set_raise_hook(raise_hook);
}

} // namespace zep::error
