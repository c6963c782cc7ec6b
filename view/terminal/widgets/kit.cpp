/*
 * Reads face fields by position, tests cell types and words by their canonical symbol, and calls
 * functions from the TUI-helpers context with a widget's face. call_helper works on the argument
 * stack: it saves the stack top, pushes the function and the face, calls, restores the top and
 * then pushes a copy of the result, so each call leaves exactly one value that the caller pops.
 */
#include "view/terminal/widgets/kit.h"

#include <initializer_list>

#include "datatypes/context.h"
#include "datatypes/object.h"
#include "evaluator/call.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"

namespace zep::tui::kit {

// A face with fewer words than index + 1 answers null, so index 7 needs at least eight fields.
Cell* face_field(const Cell* face, int index) {
    if (cell_type(face) != type_id::object) return nullptr;
    if (static_cast<int>(object::count_words(face)) <= index) return nullptr;
    Cell* values = object::get_values(face);
    return values ? values + index : nullptr;
}

bool is_type(const Cell* value, uint8_t type) {
    return value && cell_type(value) == type;
}

uint32_t canonical(const char* name) {
    return symbol::resolve(symbol::find_any_case(name));
}

// Accepts all four word kinds, so `round`, `'round`, `round:` and `:round` all match the same
// symbol.
bool is_word(const Cell* value, uint32_t symbol) {
    if (!value) return false;
    uint8_t t = cell_type(value);
    if (t != type_id::word && t != type_id::lit_word && t != type_id::set_word &&
        t != type_id::get_word)
        return false;
    return symbol::resolve(value::word_symbol(value)) == symbol;
}

Cell* call_helper(const Widget* widget, const char* name) {
    const Cell* helper = context::global_path({"TUI-helpers", name});
    uint8_t t = helper ? cell_type(helper) : static_cast<uint8_t>(type_id::none);
    // A missing or non-callable helper still pushes one value (none), so callers can pop
    // unconditionally.
    if (t != type_id::function && t != type_id::routine && t != type_id::native) {
        Cell* result = stack::push_slot();
        value::set_none(result);
        return result;
    }
    Cell* saved_top = stack::arguments.top;
    Cell* function = stack::push(helper);
    Cell* face = stack::push(&widget->face);
    const Cell* arguments[1] = {face};
    interp::call_with(function, arguments, 1, nullptr);
    // The result is copied before the top is reset, because the push below reuses the slots the
    // call wrote into.
    Cell result = *stack::top();
    stack::arguments.top = saved_top;
    return stack::push(&result);
}

} // namespace zep::tui::kit
