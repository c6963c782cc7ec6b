/*
 * Binds the line editor's words to C++ routines. Each routine takes its arguments from the
 * argument array, calls the terminal module and answers a value in a newly pushed stack slot.
 * _read-input reads into the line that _set-buffer-history installed, so _set-buffer-history must
 * run first.
 */
#include "console/line_editor_routines.h"

#include <vector>

#include "boot/routines/registry.h"
#include "console/line_editor.h"
#include "datatypes/binary.h"
#include "datatypes/context.h"
#include "datatypes/string_buffer.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::terminal {

namespace {

const Cell* unset_result() {
    Cell* result = stack::push_slot();
    value::set_unset(result);
    return result;
}

const Cell* set_buffer_history(Cell* const* arguments, int32_t) {
    setup(arguments[0], arguments[1]);
    return unset_result();
}

const Cell* read_input(Cell* const* arguments, int32_t) {
    // The hidden? flag counts as true whenever the logic cell's data1 is nonzero.
    edit(arguments[0], arguments[1]->data1 != 0);
    return unset_result();
}

const Cell* quit_key(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_logic(result, ended_by_quit_key());
    return result;
}

// Does nothing to the terminal; it only answers unset.
const Cell* terminate_console(Cell* const*, int32_t) {
    return unset_result();
}

const Cell* input_stdin(Cell* const*, int32_t) {
    Cell* line = stack::push_slot();
    // The string starts with room for 256 units and grows as stdin_readline appends the line.
    string::make_at(line, 256);
    stdin_readline(line);
    return line;
}

// Writes at the buffer's position the bytes that come (at most buflen) and
// moves its tail past them.
const Cell* read_stdin_code(Cell* const* arguments, int32_t) {
    Cell* buffer = arguments[0];
    int32_t wanted = value::integer_of(arguments[1]);
    // A zero or negative buflen reads nothing and leaves the buffer as it was, and so does a read
    // that answers 0 at the end of input or on an error.
    if (wanted > 0) {
        std::vector<unsigned char> bytes(static_cast<size_t>(wanted));
        int32_t n = read_stdin(bytes.data(), wanted);
        if (n > 0) {
            Cell* part = binary::load(bytes.data(), static_cast<uint32_t>(n));
            Cell* at = stack::push(buffer);
            // Overwrite from the position; beyond the tail the bytes are appended.
            binary::change(at, part, -1, false, 1, true);
        }
    }
    return unset_result();
}

constexpr boot::routines::Definition definitions[] = {
    {"_set-buffer-history", "{Internal Use Only} line [string!] hist [block!]", set_buffer_history,
     nullptr},
    {"_read-input", "{Internal Use Only} prompt [string!] hidden? [logic!]", read_input, nullptr},
    {"_terminate-console", "", terminate_console, nullptr},
    {"_quit-key?", "{Internal Use Only} return: [logic!]", quit_key, nullptr},
    {"input-stdin", "{Temporary function, internal use only}", input_stdin, nullptr},
    {"read-stdin", "{Temporary function, internal use only} buffer [binary!] buflen [integer!]",
     read_stdin_code, nullptr},
};

} // namespace

void install_routines() {
    for (const boot::routines::Definition& d : definitions) {
        // Each routine is built on the argument stack. Restoring the stack's top after binding
        // keeps it at the same height across iterations, whatever push_routine left there.
        Cell* saved_top = stack::arguments.top;
        Cell* made = boot::routines::push_routine(d);
        context::set_global(symbol::make(d.name), made);
        stack::arguments.top = saved_top;
    }
}

} // namespace zep::terminal
