/*
 * Supplies two start-up helpers: one makes the global routine float-switch, whose C++ body turns
 * the float pretty-print or full-support flag on or off, and the other sets global words to the
 * process's command line as one string and its arguments as a block of strings. Both push scratch
 * cells on the argument stack and restore its top before they return.
 */
#include "boot/library_handlers.h"

#include <cstring>
#include <string>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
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
    // Only a word! field is examined; both names pass through symbol::resolve before they are
    // compared.
    if (cell_type(field) == type_id::word) {
        uint32_t name = symbol::resolve(value::word_symbol(field));
        if (name == symbol::resolve(symbol::make("pretty?"))) float_::is_pretty_print = on;
        if (name == symbol::resolve(symbol::make("full?"))) float_::has_full_support = on;
    }
    // The on? argument itself is returned, whether or not a flag was set.
    return arguments[1];
}

// Pushes the bytes of a command-line argument as a string!. Arguments are
// bytes: a sequence that is no UTF-8 becomes U+FFFD.
Cell* push_argument_text(const char* bytes) {
    std::string text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + std::strlen(bytes);
    while (p < end) {
        int32_t cp = 0;
        const unsigned char* next = unicode::decode_utf8_step(p, end, cp);
        // A negative code point marks a sequence that is not UTF-8; it becomes the three UTF-8
        // bytes of U+FFFD, and p moves to next, so the bytes the step consumed are dropped.
        if (cp < 0) {
            text += "\xEF\xBF\xBD";
        } else {
            // A valid sequence is copied as its original bytes, not re-encoded.
            text.append(reinterpret_cast<const char*>(p), static_cast<size_t>(next - p));
        }
        p = next;
    }
    return string::load(reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<uint32_t>(text.size()), string::encoding::utf8);
}

} // namespace

void make_handler_routines() {
    const char* name = "float-switch";
    const char* spec_text = "field [word!] on? [any-type!]";
    Cell* saved_top = stack::arguments.top;
    // An already registered code is reused, so a second call does not register float_switch again.
    int32_t code = routine::find_code(name);
    if (code == 0) code = routine::register_cell_code(name, float_switch);
    Cell* spec = stack::push_slot();
    value::set_none(spec);
    lexer::transcode(spec, reinterpret_cast<const uint8_t*>(spec_text),
                     static_cast<uint32_t>(std::strlen(spec_text)), lexer::Options{});
    Cell* body = stack::push_slot();
    value::set_none(body);
    // The routine is copied out before the stack top is restored, because restoring the top
    // releases its slot.
    Cell made = *routine::push(spec, body, code, -1, true);
    context::set_global(symbol::make(name), &made);
    stack::arguments.top = saved_top;
}

void store_command_line() {
    const runtime::Record& r = runtime::record;
    // A null command line is read as an empty one.
    const char* line = r.command_line ? r.command_line : "";
    Cell* saved_top = stack::arguments.top;
    Cell* text = push_argument_text(line);
    // The line is the program's name (quoted when it holds blanks), a blank
    // and the other arguments: the text is set at the first of them.
    if (r.arg_count > 1) {
        char* name = platform::build_command_line(1, r.args);
        const auto* start = reinterpret_cast<const unsigned char*>(line);
        size_t name_length = std::strlen(name);
        heap::free(name);
        // build_command_line(1, args) rebuilds only the program's name, quoted as in the line, so
        // its length plus one blank reaches the first argument; e.g. a 9-byte quoted name gives 10
        // bytes, converted to a character index.
        text->data1 = unicode::count_utf8_chars(start, start + name_length + 1);
    } else {
        // With no argument after the name, the index is the string's total length, so the text
        // stands at its end.
        text->data1 = string::total_length(text);
    }
    Cell* arguments = stack::push_slot();
    // The block gets room for at least one value even when there are no arguments.
    block::make_at(arguments, r.arg_count > 0 ? r.arg_count : 1);
    for (int i = 0; i < r.arg_count; ++i) {
        block::append_value(arguments, push_argument_text(r.args[i]));
    }
    context::set_global(symbol::make("boot-command-line"), text);
    context::set_global(symbol::make("boot-arguments"), arguments);
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
