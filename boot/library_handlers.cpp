#include "boot/library_handlers.h"

#include <cstring>
#include <string>

#include "datatypes/context.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/record.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/unicode/utf8.h"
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
    // Arguments are bytes: a sequence that is no UTF-8 becomes U+FFFD.
    std::string text;
    const auto* p = reinterpret_cast<const unsigned char*>(line);
    const unsigned char* end = p + std::strlen(line);
    while (p < end) {
        int32_t cp = 0;
        const unsigned char* next = unicode::decode_utf8_step(p, end, cp);
        if (cp < 0) {
            text += "\xEF\xBF\xBD";
        } else {
            text.append(reinterpret_cast<const char*>(p), static_cast<size_t>(next - p));
        }
        p = next;
    }
    Cell* saved_top = stack::arguments.top;
    Cell* value = string::load(reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<uint32_t>(text.size()), string::encoding::utf8);
    Cell copy = *value;
    context::set_global(symbol::make("boot-command-line"), &copy);
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
