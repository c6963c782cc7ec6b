/*
 * Calls the language's completion function with the line and true through pushed argument slots,
 * then drops those slots and pushes back a copy of the answer only when it is a block.
 */
#include "console/completion_call.h"

#include "boot/routines/registry.h"
#include "datatypes/evaluation.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::terminal {

Cell* complete_input(const Cell* line) {
    Cell* function = boot::routines::field_cell("zep-complete-ctx/complete-input");
    if (!function || cell_type(function) != type_id::function) return nullptr;
    Cell* saved_top = stack::arguments.top;
    Cell* held_function = stack::push(function);
    Cell* held_line = stack::push(line);
    Cell* yes = stack::push_slot();
    value::set_logic(yes, true);
    Cell* result = stack::push_slot();
    evaluation::hooks.call_two(held_function, held_line, yes, result);
    // Copied before the top is reset, because the push below may reuse the result's slot.
    Cell answer = *result;
    stack::arguments.top = saved_top;
    if (cell_type(&answer) != type_id::block) return nullptr;
    return stack::push(&answer);
}

} // namespace zep::terminal
