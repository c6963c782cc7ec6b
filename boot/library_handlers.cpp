#include "boot/library_handlers.h"

#include <cstring>

#include "datatypes/context.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/record.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

// float-switch field on?: pretty? switches pretty printing, full? full
// support; other words change nothing.
const Cell* float_switch(Cell* const* arguments, int32_t) {
    const Cell* field = arguments[0];
    bool on = logic::is_truthy(arguments[1]);
    if (cell_type(field) == type_id::word) {
        uint32_t name = symbol::resolve(value::word_symbol(field));
        if (name == symbol::resolve(symbol::make("pretty?"))) float_::is_pretty_print = on;
        if (name == symbol::resolve(symbol::make("full?"))) float_::has_full_support = on;
    }
    return arguments[1];
}

} // namespace

void make_handler_routines() {
    const char* name = "float-switch";
    const char* spec_text = "field [word!] on? [any-type!]";
    Cell* saved_top = stack::arguments.top;
    int32_t code = routine::find_code(name);
    if (code == 0) code = routine::register_cell_code(name, float_switch);
    Cell* spec = stack::push_slot();
    value::set_none(spec);
    lexer::transcode(spec, reinterpret_cast<const uint8_t*>(spec_text),
                     static_cast<uint32_t>(std::strlen(spec_text)), lexer::Options{});
    Cell* body = stack::push_slot();
    value::set_none(body);
    Cell made = *routine::push(spec, body, code, -1, true);
    context::set_global(symbol::make(name), &made);
    stack::arguments.top = saved_top;
}

void store_command_line() {
    const char* line = runtime::record.command_line ? runtime::record.command_line : "";
    Cell* saved_top = stack::arguments.top;
    Cell* text = string::load(reinterpret_cast<const unsigned char*>(line),
                              static_cast<uint32_t>(std::strlen(line)), string::encoding::utf8);
    Cell copy = *text;
    context::set_global(symbol::make("boot-command-line"), &copy);
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
