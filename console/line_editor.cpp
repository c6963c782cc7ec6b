#include "console/line_editor.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "boot/routines/registry.h"
#include "console/completion_call.h"
#include "datatypes/block.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/console_output.h"
#include "runtime/base/platform.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/unicode/utf8.h"
#include "runtime/unicode/width.h"
#include "runtime/value_make.h"
#include "services/terminal/key_decoder.h"
#include "services/terminal/key_reader.h"
#include "services/terminal/tty.h"

namespace zep::terminal {

namespace {

// ---- Module state -----------------------------------------------------------

bool stdin_is_console = true;
int display_fd = STDOUT_FILENO;

// The line and the history of the current edit; marked by the collector.
Cell edit_cells[2];
Cell& line_cell = edit_cells[0];
Cell& history_cell = edit_cells[1];

// The text being edited and the cursor (in characters); written back into
// the line when the edit ends.
std::u32string text;
size_t cursor = 0;
std::u32string prompt_text;

// The line as completion made it, with its cursor, while the candidates
// are shown in its place.
std::u32string kept;
size_t kept_cursor = 0;

int columns = -1;
int rows = -1;
bool repaint = true;
bool hide = false;
bool origin_not_taken = true;
int origin_column = 0;
// Where the terminal's cursor is, as a row counted from the origin's row
// and a column; the editor moves it relatively from there.
int cursor_row = 0;
int cursor_col = 0;
// Cells from the start of the origin row to the end of the text drawn.
int64_t text_end = 0;
// Whether the text measured last ended a row by filling it (the terminal
// then waits in its pending-wrap state) rather than by a line feed.
bool ended_by_fill = false;
// Whether text_end and tail_ended_by_fill describe the layout of the whole
// text with the cursor at its tail, so that a character typed there is laid
// out alone instead of measuring everything again.
bool tail_layout_valid = false;
bool tail_ended_by_fill = false;

// Set when the window changed size since the last drawing: the terminal
// may have rewrapped or clipped the rows drawn, so the old layout no longer
// tells how far up the origin is.
bool resized = false;

int history_position = -1;
int history_count = 0;

// Bytes of the drawing being assembled, written with one call.
std::string output;

// Redirected standard input is read a byte at a time, so that nothing
// after the line is taken from a process that shares the input. A byte that
// broke a UTF-8 sequence is kept for the next read.
// The end of the input is the platform's flag, which the console's loop reads.
int pushed_back = -1;

void mark_edit_cells() {
    gc::mark_cells(edit_cells, edit_cells + 2);
}

void install_roots() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    value::set_none(&line_cell);
    value::set_none(&history_cell);
    gc::add_mark_callback(mark_edit_cells);
}

// ---- Strings ---------------------------------------------------------------

std::u32string text_of(const Cell* value, uint32_t from, uint32_t to) {
    std::u32string s;
    for (uint32_t i = from; i < to; ++i) s.push_back(string::char_at(value, i));
    return s;
}

// The text from the value's head to its tail, and the head's offset.
uint32_t head_of(const Cell* value) {
    int32_t head = static_cast<int32_t>(value->data1);
    uint32_t total = string::total_length(value);
    if (head < 0) return 0;
    return static_cast<uint32_t>(head) > total ? total : static_cast<uint32_t>(head);
}

void set_text(Cell* value, const std::u32string& s, uint32_t index) {
    string::clear_buffer(value);
    SeriesBuffer* b = node_buffer(value->data2);
    for (char32_t c : s) b = string::append_char(b, c);
    value->data1 = index;
}

// Whether the last edit ended with a key that asks to quit.
bool quit_key = false;

// The line that makes the console quit. (Not inlined: GCC 12 warns falsely
// about the assignment of a literal inlined at -O3.)
[[gnu::noinline]] void set_quit_line() {
    text.assign(1, U'q');
    cursor = 1;
    quit_key = true;
}

bool is_text(const Cell* value) {
    return string::is_any_string(cell_type(value));
}

// ---- Terminal output --------------------------------------------------------

void write_out(const std::string& bytes) {
    platform::write_all(display_fd, bytes.data(), bytes.size());
}

void append_utf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x110000) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        append_utf8(out, 0xFFFD);
    }
}

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// A cursor move of n cells or rows: CSI n and the final letter (A up, B
// down, C right).
void append_move(std::string& out, int n, char final) {
    out += "\x1b[";
    append_number(out, n);
    out += final;
}

// Moves the terminal's cursor to a row (from the origin's row, never
// below the rows drawn) and a column.
void move_cursor(std::string& out, int row, int column) {
    if (row < cursor_row) {
        append_move(out, cursor_row - row, 'A');
    } else if (row > cursor_row) {
        append_move(out, row - cursor_row, 'B');
    }
    out += '\r';
    if (column > 0) {
        append_move(out, column, 'C');
    }
    cursor_row = row;
    cursor_col = column;
}

// ---- Measuring and emitting ------------------------------------------------

int char_cells(char32_t c) {
    if (c >= 0x1F300 && c <= 0x1F5FF) return 2;
    return unicode::char_width(c);
}

// Lays text out in rows: counts the cells of [from, to) when the first row
// has `available` cells left, appending what the terminal is to show to
// `out` (when not null). Hidden text shows one "*" per character. A wide
// character that finds one cell left takes three (the blank and its two,
// which the terminal moves to the next row), and the next row is two cells
// narrower. An escape sequence takes no cell. A line feed (a prompt of two
// lines) ends the row: the rest of it counts as used, unless the row has
// just been filled and the terminal waits to wrap anyway.
// Rows end with a line end of their own rather than the terminal's wrap: a
// terminal that rewraps wrapped rows when its width changes then keeps the
// rows as drawn, so that the editor still finds the origin after a resize.
int64_t measure(const std::u32string& s, size_t from, size_t to, int available, bool hidden,
                std::string* out) {
    int64_t total = 0;
    int width = available > 0 ? available : 1;
    int used = 0;
    int pad = 0;
    auto next_row = [&] {
        total += used;
        used = 0;
        width = columns - pad > 0 ? columns - pad : 1;
        pad = 0;
    };
    // Before a character of `cells` cells: the line end of a row that the
    // text filled, or of a row with one cell left for a wide character.
    auto end_row_before = [&](int cells) {
        if (!out || cells <= 0) return;
        if ((used == 0 && ended_by_fill) || (cells == 2 && used == width - 1)) *out += "\r\n";
    };
    auto add = [&](int cells) {
        if (cells == 2 && used == width - 1) {
            cells = 3;
            pad = 2;
        }
        used += cells;
        ended_by_fill = false;
        if (used >= width) {
            // Filled exactly: the terminal waits to wrap. (A wide character
            // moved to the next row stands there already.)
            bool filled = used == width;
            next_row();
            ended_by_fill = filled;
        }
    };
    for (size_t i = from; i < to; ++i) {
        char32_t c = s[i];
        if (hidden) {
            end_row_before(1);
            if (out) *out += '*';
            add(1);
            continue;
        }
        if (c == U'\n') {
            if (out) *out += "\r\n";
            if (!(used == 0 && ended_by_fill)) {
                used = width;
                next_row();
            }
            ended_by_fill = false;
            continue;
        }
        if (c == U'\t') {
            for (int k = 0; k < 4; ++k) {
                end_row_before(1);
                if (out) *out += ' ';
                add(1);
            }
            continue;
        }
        if (c == 27) {
            // The escape, "[" or "(", parameters and the final character.
            if (out) *out += '\x1b';
            if (i + 1 < to && (s[i + 1] == U'[' || s[i + 1] == U'(')) {
                ++i;
                if (out) append_utf8(*out, s[i]);
                while (i + 1 < to && ((s[i + 1] >= U'0' && s[i + 1] <= U'9') || s[i + 1] == U';')) {
                    ++i;
                    if (out) append_utf8(*out, s[i]);
                }
                if (i + 1 < to) {
                    ++i;
                    if (out) append_utf8(*out, s[i]);
                }
            }
            continue;
        }
        int cells = char_cells(c);
        end_row_before(cells);
        if (out) append_utf8(*out, c);
        if (cells > 0) add(cells);
    }
    return total + used;
}

int positive_mod(int64_t a, int b) {
    int64_t m = a % b;
    return static_cast<int>(m < 0 ? m + b : m);
}

// ---- Window size ------------------------------------------------------------

Cell* console_size_field() {
    Cell* size = boot::routines::field_cell("system/console/size");
    if (size && cell_type(size) == type_id::pair) return size;
    return nullptr;
}

void get_window_size() {
    tail_layout_valid = false;
    if (Cell* size = console_size_field()) {
        columns = pair::x_of(size);
        rows = pair::y_of(size);
    }
    int c = 0, r = 0;
    if (window_size(display_fd, c, r) || window_size(STDIN_FILENO, c, r)) {
        columns = c;
        rows = r;
        if (Cell* size = console_size_field()) pair::make_in(size, c, r);
    }
    if (columns <= 0) {
        columns = 80;
        if (Cell* size = console_size_field()) pair::make_in(size, 80, pair::y_of(size));
    }
}

// ---- Drawing ----------------------------------------------------------------

// After drawing up to `end`, the terminal's cursor stands there; when the
// text exactly fills its last row, a line end starts the next row so that
// the cursor never waits in the pending-wrap state.
void note_drawn_to(int64_t end, std::string& out) {
    cursor_row = static_cast<int>(end / columns);
    cursor_col = positive_mod(end, columns);
    if (end > 0 && cursor_col == 0 && ended_by_fill) {
        cursor_row -= 1; // the terminal waits at the end of the previous row
        out += "\r\n";
        cursor_row += 1;
    }
}

void place_cursor(int64_t c, std::string& out) {
    int row = static_cast<int>(c / columns);
    int column = positive_mod(c, columns);
    // A wide character under the cursor that finds one cell left is drawn
    // at the start of the next row.
    if (cursor < text.size() && column == columns - 1 && !hide && char_cells(text[cursor]) == 2) {
        ++row;
        column = 0;
    }
    move_cursor(out, row, column);
}

// After a resize that left the cursor's column outside a narrower window:
// the rows by which a terminal that rewraps its lines has moved the cursor
// down within its own row, told by where the terminal says the cursor now
// is. 0 when the terminal clipped the row instead, and when that cannot be
// told apart, as going up too far would draw over earlier output.
int rows_rewrapped_above() {
    if (cursor_col < columns) return 0;
    int column = cursor_column(STDIN_FILENO, display_fd);
    int rewrapped = cursor_col % columns;
    if (column < 0 || column != rewrapped || rewrapped == columns - 1) return 0;
    return cursor_col / columns;
}

void refresh_line() {
    output.clear();
    ended_by_fill = false;
    if (origin_not_taken) {
        origin_not_taken = false;
        origin_column = 0;
        // What standard output last wrote tells where the cursor is only
        // when that output is the terminal the editor draws on.
        if (display_fd != STDOUT_FILENO || !output::is_last_lf()) {
            int column = cursor_column(STDIN_FILENO, display_fd);
            if (column > 0) origin_column = column;
        }
        if (columns > 0) origin_column = positive_mod(origin_column, columns);
        cursor_row = 0;
        cursor_col = origin_column;
    } else if (resized) {
        // The rows end with line ends of their own, so a resize never joins
        // them: the origin is at least the rows drawn above the cursor up,
        // never above. A terminal that cut rows which no longer fit may
        // have moved the cursor further down.
        resized = false;
        repaint = true;
        int up = cursor_row + rows_rewrapped_above();
        if (origin_column >= columns) origin_column = 0;
        cursor_row = 0;
        if (up > 0) {
            append_move(output, up, 'A');
        }
        output += '\r';
        if (origin_column > 0) {
            append_move(output, origin_column, 'C');
        }
        cursor_col = origin_column;
        output += "\x1b[J";
    } else if (repaint) {
        move_cursor(output, 0, origin_column);
        output += "\x1b[J";
    }
    std::string drawing;
    std::string* into = repaint ? &drawing : nullptr;
    int64_t p = origin_column +
                measure(prompt_text, 0, prompt_text.size(), columns - origin_column, false, into);
    int64_t c = p + measure(text, 0, cursor, columns - positive_mod(p, columns), hide, into);
    int64_t e =
        c + measure(text, cursor, text.size(), columns - positive_mod(c, columns), hide, into);
    text_end = e;
    if (repaint) {
        output += drawing;
        note_drawn_to(e, output);
    }
    tail_layout_valid = cursor == text.size();
    tail_ended_by_fill = ended_by_fill;
    place_cursor(c, output);
    write_out(output);
}

// ---- History ----------------------------------------------------------------

void history_fetch(int position) {
    text.clear();
    if (cell_type(&history_cell) == type_id::block && position >= 0 &&
        position < block::length(&history_cell)) {
        const Cell* entry = block::cell_at(&history_cell, position);
        if (is_text(entry)) {
            Cell copy = *entry;
            text = text_of(&copy, head_of(&copy), string::total_length(&copy));
        }
    }
    cursor = text.size();
}

void history_add() {
    line_cell.data1 = 0;
    if (hide || text.empty() || cell_type(&history_cell) != type_id::block) return;
    if (block::length(&history_cell) > 0) {
        Cell first = *block::cell_at(&history_cell, 0);
        if (is_text(&first) && string::compare(&first, &line_cell, compare_code::equal, false) == 0)
            return;
    }
    block::insert_value(&history_cell, &line_cell, false);
}

// ---- Completion --------------------------------------------------------------

// Offers the candidates for the text before the cursor; answers their count.
int complete() {
    set_text(&line_cell, text, static_cast<uint32_t>(cursor));
    Cell* candidates = complete_input(&line_cell);
    if (!candidates) return 0;
    struct Drop {
        Cell* top;
        ~Drop() { stack::arguments.top = top; }
    } drop{candidates};
    int n = block::length(candidates);
    if (n <= 0) return 0;
    Cell first = *block::cell_at(candidates, static_cast<int32_t>(candidates->data1));
    if (!is_text(&first)) return 0;
    std::u32string whole = text_of(&first, 0, string::total_length(&first));
    size_t first_index = head_of(&first);
    if (n == 1) {
        text = whole;
        cursor = first_index;
    } else {
        kept = whole;
        kept_cursor = first_index;
        text.clear();
        for (int i = 1; i < n; ++i) {
            Cell candidate =
                *block::cell_at(candidates, static_cast<int32_t>(candidates->data1) + i);
            if (!is_text(&candidate)) continue;
            text += text_of(&candidate, head_of(&candidate), string::total_length(&candidate));
            text += U' ';
        }
        cursor = text.size();
    }
    repaint = true;
    refresh_line();
    return n;
}

// ---- Editing -----------------------------------------------------------------

void insert_character(char32_t c) {
    if (cursor == text.size() && tail_layout_valid) {
        // Only the new character is written and laid out, from where the
        // text ended: typing (or pasting) a long line stays linear. The line
        // end of a row the text filled is written already.
        text.push_back(c);
        ++cursor;
        output.clear();
        ended_by_fill = false;
        text_end += measure(text, cursor - 1, cursor, columns - positive_mod(text_end, columns),
                            hide, &output);
        tail_ended_by_fill = ended_by_fill;
        note_drawn_to(text_end, output);
        place_cursor(text_end, output);
        write_out(output);
        return;
    }
    text.insert(cursor, 1, c);
    ++cursor;
    refresh_line();
}

void erase_to_end_of_screen() {
    write_out("\x1b[J");
}

// A new window size is taken, and the line drawn again for it, before the
// key that follows is acted on.
void check_resize() {
    if (!take_resized()) return;
    get_window_size();
    resized = true;
    refresh_line();
}

// Whether the last edit ended with a carriage return (Enter).
bool ended_by_return = false;

// Whether the edit was left at the start of the row after text that filled
// its last row: the cursor is on a fresh row already, and no line end is
// written after the line.
bool left_on_fresh_row = false;

// Ends the edit on its last row, at column 0.
void leave_on_last_row() {
    output.clear();
    move_cursor(output, static_cast<int>(text_end / columns), 0);
    write_out(output);
    left_on_fresh_row = text_end > 0 && positive_mod(text_end, columns) == 0;
}

// The candidates stay on their row, and the edit goes on with the completed
// line under the prompt drawn again on the next row. (Ending the edit there
// would hand the caller an empty line it never entered, and a multi-line
// input of the console would gain an empty line.)
void edit_below_candidates() {
    leave_on_last_row();
    if (!left_on_fresh_row) write_out("\r\n");
    text = kept;
    cursor = kept_cursor <= text.size() ? kept_cursor : text.size();
    kept.clear();
    origin_column = 0;
    cursor_row = 0;
    cursor_col = 0;
    repaint = true;
    refresh_line();
}

void edit_line() {
    history_position = -1;
    history_count = cell_type(&history_cell) == type_id::block ? block::length(&history_cell) : 0;
    take_resized(); // the size is read now
    resized = false;
    get_window_size();
    text = text_of(&line_cell, 0, string::total_length(&line_cell));
    cursor = head_of(&line_cell);
    kept.clear();
    repaint = true;
    refresh_line();
    // A line feed right after the carriage return that ended the last line
    // ends nothing more: pasted text with CR LF line ends gives one line
    // per line.
    bool after_return = ended_by_return;
    ended_by_return = false;
    for (;;) {
        repaint = true;
        int32_t k = read_key(STDIN_FILENO);
        check_resize();
        if (after_return) {
            after_return = false;
            if (k == '\n') continue;
        }
        if (k == '\t' && !hide) {
            int n = complete();
            if (n > 1) {
                edit_below_candidates();
                continue;
            }
            if (n == 1) continue;
        }
        switch (k) {
        case key::enter:
        case '\n':
            leave_on_last_row();
            set_text(&line_cell, text, 0);
            history_add();
            ++history_count;
            ended_by_return = k == key::enter;
            return;
        case 8:
        case 127:
            if (cursor > 0) {
                text.erase(--cursor, 1);
                if (cursor == text.size()) repaint = false;
                refresh_line();
                if (!repaint) erase_to_end_of_screen();
            }
            continue;
        case key::left:
        case 2:
            if (cursor > 0) {
                --cursor;
                repaint = false;
                refresh_line();
            }
            continue;
        case key::right:
        case 6:
            if (cursor < text.size()) {
                ++cursor;
                repaint = false;
                refresh_line();
            }
            continue;
        case key::up:
        case 16:
            if (history_position >= history_count - 1) {
                text.clear();
                cursor = 0;
            } else {
                history_fetch(++history_position);
            }
            refresh_line();
            continue;
        case key::down:
        case 14:
            if (history_position < 0) {
                text.clear();
                cursor = 0;
            } else {
                history_fetch(history_position--);
            }
            refresh_line();
            continue;
        case key::home:
        case 1:
            cursor = 0;
            refresh_line();
            continue;
        case key::end:
        case 5:
            cursor = text.size();
            refresh_line();
            continue;
        case key::delete_:
            if (cursor < text.size()) {
                text.erase(cursor, 1);
                refresh_line();
            }
            continue;
        case 11:
            if (cursor < text.size()) {
                text.erase(cursor);
                refresh_line();
            }
            continue;
        case 4:
            if (text.empty()) {
                set_quit_line();
                leave_on_last_row();
                set_text(&line_cell, text, 0);
                return;
            }
            if (cursor < text.size()) {
                text.erase(cursor, 1);
                refresh_line();
            }
            continue;
        case 3:
            leave_on_last_row();
            set_quit_line();
            set_text(&line_cell, text, 0);
            return;
        case key::escape:
            leave_on_last_row();
            text.push_back(27);
            set_text(&line_cell, text, 0);
            return;
        case -1:
            // The terminal is gone: end as Ctrl-D on an empty line would.
            leave_on_last_row();
            if (text.empty()) set_quit_line();
            set_text(&line_cell, text, 0);
            return;
        default:
            if (k > 31 || k == '\t') insert_character(static_cast<char32_t>(k));
            continue;
        }
    }
}

// Puts the terminal back whatever way the edit ends.
struct RawModeGuard {
    ~RawModeGuard() { restore_mode(); }
};

// ---- Redirected input ---------------------------------------------------------

// One byte of standard input, -1 at its end or on a read error.
int read_byte() {
    if (pushed_back >= 0) {
        int byte = pushed_back;
        pushed_back = -1;
        return byte;
    }
    if (platform::input_ended) return -1;
    for (;;) {
        unsigned char byte;
        ssize_t r = read(STDIN_FILENO, &byte, 1);
        if (r == 1) return byte;
        if (r < 0 && errno == EINTR) continue;
        platform::input_ended = true;
        return -1;
    }
}

// The next character of redirected input, -1 at its end. Bytes that cannot
// form a character are read as U+FFFD, one per malformed sequence.
int32_t read_utf8_char() {
    int lead = read_byte();
    if (lead < 0x80) return lead;
    unsigned char bytes[4] = {static_cast<unsigned char>(lead)};
    uint32_t count = 1;
    for (;;) {
        unicode::Utf8Char c = unicode::decode_utf8_checked(bytes, count);
        if (c.status == unicode::Utf8Char::ok) return c.cp;
        if (c.status == unicode::Utf8Char::invalid) {
            // The last byte read began no part of this sequence when more
            // than the lead came: it is read again.
            if (count > 1 && (bytes[count - 1] & 0xC0) != 0x80) pushed_back = bytes[count - 1];
            return 0xFFFD;
        }
        int next = read_byte();
        if (next < 0) return 0xFFFD;
        bytes[count++] = static_cast<unsigned char>(next);
    }
}

} // namespace

void init() {
    install_roots();
    stdin_is_console = is_terminal(STDIN_FILENO);
    display_fd =
        is_terminal(STDOUT_FILENO) || !is_terminal(STDERR_FILENO) ? STDOUT_FILENO : STDERR_FILENO;
    if (stdin_is_console) {
        watch_resize();
        get_window_size();
    }
}

void init_globals() {
    install_roots();
    kept.clear();
    kept_cursor = 0;
}

void setup(const Cell* line, const Cell* history) {
    install_roots();
    line_cell = *line;
    history_cell = *history;
    history_cell.data1 = 0;
    if (stdin_is_console) enter_raw_mode(STDIN_FILENO);
}

void edit(const Cell* prompt, bool hidden) {
    quit_key = false;
    if (cell_type(&line_cell) != type_id::string) return;
    if (!stdin_is_console) {
        hide = false;
        stdin_readline(&line_cell);
        line_cell.data1 = 0;
        return;
    }
    {
        RawModeGuard guard;
        if (!is_raw()) enter_raw_mode(STDIN_FILENO);
        hide = hidden;
        origin_not_taken = true;
        origin_column = 0;
        prompt_text = text_of(prompt, head_of(prompt), string::total_length(prompt));
        left_on_fresh_row = false;
        edit_line();
    }
    // The line end goes where the line was drawn.
    if (left_on_fresh_row) return;
    if (display_fd == STDOUT_FILENO)
        output::write_bytes("\n", 1);
    else
        write_out("\n");
}

void stdin_readline(Cell* line) {
    for (;;) {
        int32_t c = read_utf8_char();
        if (c < 0 || c == '\n') break;
        string::append_char(node_buffer(line->data2), static_cast<uint32_t>(c));
    }
}

bool ended_by_quit_key() {
    return quit_key;
}

bool is_input_at_end() {
    return platform::input_ended && pushed_back < 0;
}

int32_t read_stdin(unsigned char* destination, int32_t count) {
    if (count <= 0) return 0;
    int32_t n = 0;
    if (pushed_back >= 0) {
        destination[n++] = static_cast<unsigned char>(pushed_back);
        pushed_back = -1;
        if (n == count) return n;
    }
    for (;;) {
        ssize_t r = read(STDIN_FILENO, destination + n, static_cast<size_t>(count - n));
        if (r >= 0) return n + static_cast<int32_t>(r);
        if (errno != EINTR) return n;
    }
}

int32_t measure_width(const char32_t* s, int32_t length, int32_t window, bool hidden) {
    int saved = columns;
    columns = window;
    std::u32string t(s, static_cast<size_t>(length));
    int64_t n = measure(t, 0, t.size(), window, hidden, nullptr);
    columns = saved;
    return static_cast<int32_t>(n);
}

} // namespace zep::terminal
