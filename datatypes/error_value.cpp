/*
 * Implements the error-value interface: fields are read by index into the error's context, where
 * and stack are set only under conditions, errors are built from a catalogue code, and an error
 * can be printed. print forms the error into a scratch string held on the argument stack,
 * re-encodes its characters as UTF-8, adds a line feed and passes the bytes to the print layer.
 * report_uncaught releases the terminal, prints the error in the same way, releases the heap,
 * flushes every stdio stream and ends with status -2 through _Exit, which runs no exit-time
 * cleanup.
 */
#include "datatypes/error_value.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/heap.h"
#include "runtime/base/output_hooks.h"
#include "runtime/base/print.h"
#include "runtime/stack.h"
#include "runtime/text_cell.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/terminal/tty.h"

namespace zep::error {

namespace {

constexpr int32_t unlimited = 0x7FFFFFFF;

// The text value's characters as UTF-8.
std::string utf8_of(const Cell* text) {
    // Reads each code unit at the text's stored width (unit_shift) and re-encodes it, so a string
    // of any unit width comes out as UTF-8. The count returned by encode_utf8 is the number of
    // bytes appended.
    std::string out;
    unicode::TextRange r = unicode::text_range(text, string::length(text));
    for (uint32_t i = 0; i < r.length; ++i) {
        unsigned char bytes[4];
        uint32_t cp =
            unicode::read_unit(r.start + (uint64_t{i} << unicode::unit_shift(r.unit)), r.unit);
        out.append(reinterpret_cast<char*>(bytes), unicode::encode_utf8(cp, bytes));
    }
    return out;
}

} // namespace

void make_from_code(Cell* out, int32_t code, const Cell* const* args, uint32_t arg_count) {
    const Cell* given[3] = {nullptr, nullptr, nullptr};
    // Only the first three args are used; any beyond that are ignored, and missing ones pass on as
    // null.
    for (uint32_t i = 0; i < 3 && i < arg_count; ++i) given[i] = args[i];
    make_from_code_value(out, code, given[0], given[1], given[2]);
}

Cell* field_of(const Cell* error, uint32_t field) {
    return context::value_at(error->data1, static_cast<int32_t>(field));
}

int32_t code_of(const Cell* error) {
    return value::integer_of(field_of(error, field::code));
}

void set_where(Cell* error, const Cell* value) {
    Cell copy = *value;
    Cell* where = field_of(error, field::where);
    // Only the first value stored sticks: once where is no longer none!, later calls change
    // nothing.
    if (cell_type(where) == type_id::none) *where = copy;
}

void set_stack_frame(Cell* error, int32_t position) {
    Cell* stack = field_of(error, field::stack);
    // An integer already stored is replaced by the newer position; only a block already in place
    // is kept.
    if (cell_type(stack) != type_id::block) value::set_integer(stack, position);
}

void print(const Cell* error) {
    Cell* held = stack::push(error);
    Cell* text = stack::push_slot();
    value::set_none(text);
    // The scratch string starts with room for 256 units and is formed with no limit.
    string::make_at(text, 256);
    form(held, text, unlimited);
    std::string bytes = utf8_of(text);
    bytes += '\n';
    print::write_text(bytes.data(), bytes.size());
    stack::pop(2);
}

// The terminal is given back before the report is written: a GUI still
// holding it would erase the report or keep it on the alternate screen.
void report_uncaught(const Cell* error) {
    output::leave_terminal();
    terminal::restore_mode_from_signal();
    print(error);
    runtime::release_heap();
    // Every output stream is flushed here because _Exit does not flush them when the process ends.
    std::fflush(nullptr);
    std::_Exit(-2);
}

} // namespace zep::error
