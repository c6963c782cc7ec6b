/*
 * Resolves a standard-library function by a global word or a field of a global object, then calls
 * it from native code inside a native frame and a function frame.
 */
#include "evaluator/library_calls.h"

#include "datatypes/context.h"
#include "datatypes/function.h"
#include "evaluator/interp.h"
#include "evaluator/natives_control_support.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::natives {

using control::global_word;

Cell library_function(const char* object_name, const char* name) {
    Cell word = global_word(object_name ? object_name : name);
    Cell field = global_word(name);
    gc::Root roots(&word);
    const Cell* found = context::value_of_symbol(context::global, value::word_symbol(&word));
    // With an object name, the global word must name an object! whose field holds the function;
    // when the field lookup runs, the error names the field instead of the object.
    if (found && object_name) {
        if (cell_type(found) == type_id::object) {
            found = context::value_of_symbol(found->data1, value::word_symbol(&field));
            word = field;
        } else {
            found = nullptr;
        }
    }
    if (!found || cell_type(found) != type_id::function)
        error::fire(error::Category::script, "no-value", &word);
    return *found;
}

void call_library(const Cell* function, const char* name, const Cell* const* arguments,
                  int32_t count) {
    Cell* held = stack::push(function);
    Cell* word = stack::push_slot();
    *word = global_word(name);
    stack::mark_native(word);
    stack::mark_func(word, function::context_of(held));
    for (int32_t i = 0; i < count; ++i) stack::push(arguments[i]);
    // Locals are set up after the positional arguments are pushed, so they follow them on the
    // stack.
    function::init_locals(function::count_locals(function::spec_of(held), 0, false));
    interp::call_function(held, word, 0);
    // The frames are dropped in reverse of the order they were marked.
    stack::unwind_func_last();
    stack::unwind_last();
}

} // namespace zep::natives
