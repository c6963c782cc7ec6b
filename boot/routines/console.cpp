#include "boot/routines/console.h"

#include <cerrno>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "boot/routines/codes.h"
#include "datatypes/pair.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/platform.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

// Used when the terminal does not tell its size.
constexpr int32_t default_columns = 80;
constexpr int32_t default_rows = 50;

// Writes the whole text to standard output; failures are ignored.
void write_out(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// system/console/init: the terminal's title (when standard output is a
// terminal) and the window size in system/console/size, 80x50 when unknown.
const Cell* console_init(Cell* const* arguments, int32_t) {
    if (::isatty(STDOUT_FILENO)) {
        std::string title = "\x1b]0;";
        const Cell* text = arguments[0];
        uint32_t total = string::total_length(text);
        for (uint32_t i = static_cast<uint32_t>(value::series_head(text)); i < total; ++i) {
            uint32_t cp = string::char_at(text, i);
            // Control characters would end the title sequence early.
            if (cp >= 0x20 && cp < 0x7F) title.push_back(static_cast<char>(cp));
        }
        title += "\x07";
        write_out(title);
    }
    int32_t columns = 0;
    int32_t rows = 0;
    winsize size{};
    if (::isatty(STDIN_FILENO) && ::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    if (columns == 0 || rows == 0) {
        columns = default_columns;
        rows = default_rows;
    }
    Cell* made = pair::push(columns, rows);
    if (Cell* field = field_cell("system/console/size")) *field = *made;
    static Cell unset{};
    value::set_unset(&unset);
    return &unset;
}

// _input-ended?: whether a read of standard input has met its end.
const Cell* input_ended(Cell* const*, int32_t) {
    return answer(platform::input_ended);
}

// _input-terminal?: whether standard input is a terminal.
const Cell* input_terminal(Cell* const*, int32_t) {
    return answer(::isatty(STDIN_FILENO));
}

// Reads one byte of standard input; -1 at its end or on a read error (which
// count as the end).
int read_byte() {
    for (;;) {
        unsigned char byte;
        ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        platform::input_ended = true;
        return -1;
    }
}

// input-stdin: one line of standard input as a new string, without its line
// feed; a carriage return stays. Read a byte at a time, so that nothing
// after the line is taken from a process that shares the input. At the end
// of the input the line is empty.
const Cell* input_stdin(Cell* const*, int32_t) {
    std::string bytes;
    if (!platform::input_ended) {
        for (int byte = read_byte(); byte >= 0 && byte != '\n'; byte = read_byte()) {
            bytes.push_back(static_cast<char>(byte));
        }
    }
    return string::load(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()), string::encoding::utf8);
}

constexpr Definition definitions[] = {
    {"console-init", "str [string!]", console_init, "system/console/init"},
    {"_input-ended?", "{Internal Use Only} return: [logic!]", input_ended, nullptr},
    {"_input-terminal?", "{Internal Use Only} return: [logic!]", input_terminal, nullptr},
    {"input-stdin", "{Temporary function, internal use only}", input_stdin, nullptr},
};

} // namespace

std::span<const Definition> console_routines() {
    return definitions;
}

} // namespace zep::boot::routines
