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

constexpr Definition definitions[] = {
    {"console-init", "str [string!]", console_init, "system/console/init"},
    {"_input-ended?", "{Internal Use Only} return: [logic!]", input_ended, nullptr},
};

} // namespace

std::span<const Definition> console_routines() {
    return definitions;
}

} // namespace zep::boot::routines
