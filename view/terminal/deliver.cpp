/*
 * Turns the loop's key, mouse and resize input into event values and calls the script's
 * system/view/awake with each. The call runs under guarded's barrier frame, which catches errors
 * and throws and then restores the argument and frame stacks. Fields are reached by find_field,
 * which walks object contexts from the global context and answers null instead of raising. An
 * event counts as taken only when the call ends with no caught code and answers the word done.
 */
#include "view/terminal/deliver.h"

#include <initializer_list>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/pair.h"
#include "datatypes/word.h"
#include "evaluator/call.h"
#include "evaluator/interp.h"
#include "runtime/base/catch.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::gui::deliver {

namespace {

bool is_callable(const Cell* c) {
    uint8_t t = cell_type(c);
    return t == type_id::function || t == type_id::native || t == type_id::action ||
           t == type_id::routine;
}

// The value at a path of object fields from a global word, or null when a
// step is missing or names no object (nothing is raised).
Cell* find_field(std::initializer_list<const char*> names) {
    Cell* value = nullptr;
    Ref context = context::global;
    for (const char* name : names) {
        // Every step after the first must land on an object, and the next name is looked up in
        // that object's context (data1).
        if (value) {
            if (cell_type(value) != type_id::object) return nullptr;
            context = value->data1;
        }
        int32_t index = context::find_symbol(context, symbol::make(name), true);
        Cell* values = index < 0 ? nullptr : context::values(context);
        // A negative index, or one past the context's words, means the field is absent.
        if (!values || static_cast<uint32_t>(index) >= context::word_count(context)) return nullptr;
        value = values + index;
    }
    return value;
}

// Prints an error as the console prints one (the language's `print`);
// an error raised by the printing itself is dropped.
void print_error(const Cell* error) {
    Cell* print = find_field({"print"});
    if (!print || !is_callable(print)) return;
    Cell* function = stack::push(print);
    Cell* argument = stack::push(error);
    Cell* saved_base = stack::arguments.base;
    stack::Frame* saved_frames = stack::frames.top;
    Cell* name = stack::push_slot();
    word::make_at_result(symbol::make("print"), name);
    // A named barrier slot, as in guarded, so that throws from the print call stop here.
    stack::mark_barrier(name);
    uint32_t code = catch_::receive(catch_::threshold_call, [&] {
        const Cell* arguments[1] = {argument};
        interp::call_with(function, arguments, 1, nullptr);
    });
    // The quiet exit is thrown on past the barrier; any other caught code is discarded along with
    // its exception.
    if (code == catch_::code_quiet_exit) catch_::throw_code(code);
    if (code) catch_::exception_slot = 0;
    interp::clear_pending_exit();
    stack::frames.top = saved_frames;
    stack::arguments.base = saved_base;
    // Setting top back to the pushed function pops the function, the error copy and the barrier
    // slot together.
    stack::arguments.top = function;
}

} // namespace

uint32_t guarded(const std::function<void()>& body, bool report) {
    Cell* saved_top = stack::arguments.top;
    Cell* saved_base = stack::arguments.base;
    stack::Frame* saved_frames = stack::frames.top;
    Cell* name = stack::push_slot();
    word::make_at_result(symbol::make("awake"), name);
    stack::mark_barrier(name);
    uint32_t code = catch_::receive(catch_::threshold_call, body);
    if (code == catch_::code_quiet_exit) catch_::throw_code(code);
    if (code) catch_::exception_slot = 0;
    interp::clear_pending_exit();
    // The error's thrower left it on top of the argument stack.
    if (report && code == catch_::code_error && stack::arguments.top > saved_top &&
        cell_type(stack::arguments.top - 1) == type_id::error)
        print_error(stack::arguments.top - 1);
    // Restored only after the error has been printed, since the printed error lives above
    // saved_top.
    stack::frames.top = saved_frames;
    stack::arguments.base = saved_base;
    stack::arguments.top = saved_top;
    return code;
}

bool to_face(const event::Record& record) {
    Cell* found = find_field({"system", "view", "awake"});
    if (!found || !is_callable(found)) return false;
    Cell* saved_top = stack::arguments.top;
    Cell* function = stack::push(found);
    Cell* event_cell = stack::push_slot();
    event::make_from_record(event_cell, record);
    bool tracing = interp::tracing;
    // Tracing is off for the handler call and is put back afterwards, even when the call was
    // stopped.
    interp::tracing = false;
    bool done = false;
    uint32_t code = guarded([&] {
        const Cell* arguments[1] = {event_cell};
        interp::call_with(function, arguments, 1, nullptr);
        const Cell* result = stack::top();
        // Only the word done counts, and the symbols are compared after resolve.
        done = cell_type(result) == type_id::word &&
               symbol::resolve(value::word_symbol(result)) == symbol::resolve(symbol::make("done"));
    });
    interp::tracing = tracing;
    stack::arguments.top = saved_top;
    // A caught error or throw makes the event not taken, whatever the handler answered.
    return code == 0 && done;
}

bool key(int32_t code, bool special) {
    uint32_t flags = 0;
    // Back-tab arrives as a special code and is sent as Tab (9) with shift; other special keys
    // carry the special-key flag.
    if (special && code == input::back_tab_code) {
        code = 9;
        flags = event::flag::shift;
    } else if (special) {
        flags = event::flag::special_key;
    }
    // Code 0 is never delivered.
    if (code == 0) return false;
    event::Record r{event::type::key_down, nullptr, 0, 0, code, 0, flags};
    if (to_face(r)) return true;
    // The same record is sent again as a key event only when the key-down was not taken.
    r.type = event::type::key;
    return to_face(r);
}

void mouse(const input::MouseEvent& e) {
    to_face({e.type, nullptr, e.x, e.y, 0, e.wheel, e.flags});
}

void resize(int32_t columns, int32_t rows) {
    // The size travels in the event's x and y fields.
    to_face({event::type::resize, nullptr, static_cast<float>(columns), static_cast<float>(rows), 0,
             0, 0});
}

void set_screen_size(int32_t columns, int32_t rows) {
    uint32_t size_symbol = symbol::make("size");
    Cell* screens = find_field({"system", "view", "screens"});
    if (!screens || cell_type(screens) != type_id::block) return;
    Cell list = *screens;
    if (block::length(&list) < 1) return;
    Cell screen = *block::cell_at(&list, 0);
    if (cell_type(&screen) != type_id::object) return;
    // Only the first screen's size field is set, and only when that field exists.
    int32_t index = context::find_symbol(screen.data1, size_symbol, true);
    Cell* values = index < 0 ? nullptr : context::values(screen.data1);
    if (!values || static_cast<uint32_t>(index) >= context::word_count(screen.data1)) return;
    pair::make_in(values + index, columns, rows);
}

bool mouse_wanted() {
    Cell* flag = find_field({"system", "view", "platform", "mouse-event?"});
    return flag && cell_type(flag) == type_id::logic && flag->data1 != 0;
}

} // namespace zep::gui::deliver
