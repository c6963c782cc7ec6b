#include "view/terminal/renderer.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "runtime/unicode/width.h"
#include "view/terminal/colors.h"

namespace zep::tui {

RenderState render_state;

namespace {

const FrameSource* frame_source = nullptr;

// The frame being built; it keeps its capacity from frame to frame.
std::string output;

// The previous frame as written, to write only what changed.
struct PreviousFrame {
    std::vector<TuiCell> cells;
    int width = 0;
    int height = 0;
    bool known = false;
    bool alternate = false;
    int cursor_row = 0;
    int cursor_column = 0; // -1: wherever the last row's text left it
};
PreviousFrame previous;

// The terminal cursor: -1 unknown, 0 hidden, 1 shown.
int cursor_visible = -1;

constexpr TuiCell blank_style{0, 0, 0, 0};

// Runs of unchanged cells at most this long between changed ones are
// written over rather than jumped: a cursor move costs about as much.
constexpr int gap_to_rewrite = 4;

void append_number(std::string& out, int n) {
    char text[16];
    int length = 0;
    unsigned v = static_cast<unsigned>(n);
    do {
        text[length++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (length > 0) out.push_back(text[--length]);
}

void append_csi(std::string& out, int n, char final) {
    out += "\x1b[";
    append_number(out, n);
    out.push_back(final);
}

void attribute_change(std::string& out, uint32_t before, uint32_t after, uint32_t bit,
                      const char* on, const char* off) {
    if ((after & bit) && !(before & bit)) out += on;
    if (!(after & bit) && (before & bit)) out += off;
}

// Control characters would act on the terminal (an ESC in face text could
// move the cursor or change modes), and surrogates and values past U+10FFFF
// have no UTF-8 form: they are all written as U+FFFD, one cell wide like the
// width they were laid out with.
void append_glyph(std::string& out, const TuiCell& cell) {
    uint32_t cp = cell.attributes & attr::masked ? '*'
                  : cell.code_point == 0         ? ' '
                                                 : cell.code_point;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A cell whose glyph takes two columns on the terminal: a wide character
// with its right half (a covered cell) after it.
bool is_wide_lead(const TuiCell* row, int x, int width) {
    const TuiCell& cell = row[x];
    return cell.code_point >= 0x1100 && !(cell.attributes & (attr::covered | attr::masked)) &&
           x + 1 < width && (row[x + 1].attributes & attr::covered) &&
           unicode::char_width(cell.code_point) == 2;
}

// Writes cells [from, to) of a row of `width` cells, styles included;
// answers the style left. Every cell moves the terminal's cursor by exactly
// one column, so that the screen keeps the grid even where painters left it
// inconsistent: a wide character without its right half, or a right half
// whose wide character was painted over, is written as a space; a
// zero-width character is written on a space.
TuiCell write_cells(std::string& out, const TuiCell* row, int from, int to, int width,
                    TuiCell style) {
    for (int x = from; x < to; ++x) {
        const TuiCell& cell = row[x];
        if (cell.attributes & attr::covered) {
            if (x > 0 && is_wide_lead(row, x - 1, width)) continue;
            style = sgr_diff(out, style, cell);
            out.push_back(' ');
            continue;
        }
        style = sgr_diff(out, style, cell);
        uint32_t cp = cell.code_point;
        if (cp >= 0x300 && !(cell.attributes & attr::masked)) {
            int columns = unicode::char_width(cp);
            if (columns == 0) {
                out.push_back(' ');
            } else if (columns == 2 && !is_wide_lead(row, x, width)) {
                out.push_back(' ');
                continue;
            }
        }
        append_glyph(out, cell);
    }
    return style;
}

// Moves the cursor to column x of row y of the UI, from row `from_row`.
void move_to(std::string& out, int x, int y, int from_row) {
    if (render_state.alternate_screen) {
        out += "\x1b[";
        append_number(out, y + 1);
        out.push_back(';');
        append_number(out, x + 1);
        out.push_back('H');
        return;
    }
    out.push_back('\r');
    if (y < from_row) append_csi(out, from_row - y, 'A');
    if (y > from_row) append_csi(out, y - from_row, 'B');
    if (x > 0) append_csi(out, x, 'C');
}

bool has_caret(bool caret) {
    return caret && (render_state.caret_column >= 0 || render_state.caret_row >= 0);
}

void remember_frame(int cursor_row, int cursor_column, bool cells_changed = true) {
    const CellBuffer& b = cell_buffer;
    if (cells_changed)
        previous.cells.assign(b.cells, b.cells + static_cast<long>(b.width) * b.height);
    previous.width = b.width;
    previous.height = b.height;
    previous.alternate = render_state.alternate_screen;
    previous.known = true;
    previous.cursor_row = cursor_row;
    previous.cursor_column = cursor_column;
}

void compose_whole(bool caret) {
    const CellBuffer& b = cell_buffer;
    if (cursor_visible != 0) output += "\x1b[?25l";
    if (render_state.alternate_screen) {
        output += "\x1b[H";
    } else {
        output.push_back('\r');
        if (render_state.rows_up > 0) append_csi(output, render_state.rows_up, 'A');
        output += "\x1b[0J";
    }
    TuiCell style = blank_style;
    for (int y = 0; y < b.height; ++y) {
        style = write_cells(output, b.cells + static_cast<long>(y) * b.width, 0, b.width, b.width,
                            style);
        if (y + 1 < b.height) {
            style.background = 0;
            output += "\x1b[49m\r\n";
        }
    }
    sgr_diff(output, style, blank_style);
    int cursor_row = b.height - 1, cursor_column = -1;
    if (has_caret(caret)) {
        output.push_back('\r');
        if (b.height - (render_state.caret_row + 1) > 0)
            append_csi(output, b.height - (render_state.caret_row + 1), 'A');
        if (render_state.caret_column > 0) append_csi(output, render_state.caret_column, 'C');
        cursor_row = render_state.caret_row;
        cursor_column = render_state.caret_column;
        output += "\x1b[?25h";
        cursor_visible = 1;
    } else {
        cursor_visible = 0;
    }
    render_state.rows_up = cursor_row;
    remember_frame(cursor_row, cursor_column);
}

bool changed_at(const TuiCell* now, const TuiCell* before, int x) {
    return !same_cell(now[x], before[x]);
}

void compose_changes(bool caret) {
    const CellBuffer& b = cell_buffer;
    int cursor_row = previous.cursor_row;
    TuiCell style = blank_style;
    bool wrote = false;
    for (int y = 0; y < b.height; ++y) {
        const TuiCell* now = b.cells + static_cast<long>(y) * b.width;
        const TuiCell* before = previous.cells.data() + static_cast<long>(y) * b.width;
        int x = 0;
        while (x < b.width) {
            if (!changed_at(now, before, x)) {
                ++x;
                continue;
            }
            int start = x;
            // A run starts on a glyph's left half: the one on screen now
            // (a wide glyph is rewritten whole) and the one the previous
            // frame left there (writing into its right half clears both).
            while (start > 0 && ((now[start].attributes & attr::covered) ||
                                 is_wide_lead(before, start - 1, b.width)))
                --start;
            int end = x + 1;
            for (;;) {
                int next = end;
                while (next < b.width && next - end < gap_to_rewrite &&
                       !changed_at(now, before, next))
                    ++next;
                if (next < b.width && next - end < gap_to_rewrite) {
                    end = next + 1;
                } else {
                    break;
                }
            }
            if (!wrote && cursor_visible != 0) output += "\x1b[?25l";
            if (!wrote) cursor_visible = 0;
            wrote = true;
            move_to(output, start, y, cursor_row);
            cursor_row = y;
            style = write_cells(output, now, start, end, b.width, style);
            x = end;
        }
    }
    sgr_diff(output, style, blank_style);
    int target_row = b.height - 1, target_column = -1;
    bool shown = has_caret(caret);
    if (shown) {
        target_row = render_state.caret_row;
        target_column = render_state.caret_column;
    }
    bool cursor_moved =
        wrote || target_row != previous.cursor_row || target_column != previous.cursor_column;
    if (cursor_moved)
        move_to(output, target_column < 0 ? 0 : target_column, target_row, cursor_row);
    if (shown && cursor_visible != 1) {
        output += "\x1b[?25h";
        cursor_visible = 1;
    }
    if (!shown && cursor_visible != 0) {
        output += "\x1b[?25l";
        cursor_visible = 0;
    }
    render_state.rows_up = target_row;
    remember_frame(target_row, target_column, wrote);
}

} // namespace

void set_frame_source(const FrameSource* source) {
    frame_source = source;
}

void forget_previous_frame() {
    previous.known = false;
    cursor_visible = -1;
}

const TuiCell& sgr_diff(std::string& out, const TuiCell& previous_cell, const TuiCell& next) {
    uint32_t a = previous_cell.attributes, b = next.attributes;
    constexpr uint32_t written =
        attr::dim | attr::reverse | attr::bold | attr::italic | attr::strike | attr::underline;
    if (((a ^ b) & written) != 0) {
        // "\e[22m" ends bold and dim alike: written once when either goes
        // off, after which the one that stays on is switched on again.
        if ((a & ~b & (attr::bold | attr::dim)) != 0) {
            out += "\x1b[22m";
            a &= ~(attr::bold | attr::dim);
        }
        attribute_change(out, a, b, attr::dim, "\x1b[2m", "\x1b[22m");
        attribute_change(out, a, b, attr::reverse, "\x1b[7m", "\x1b[27m");
        attribute_change(out, a, b, attr::bold, "\x1b[1m", "\x1b[22m");
        attribute_change(out, a, b, attr::italic, "\x1b[3m", "\x1b[23m");
        attribute_change(out, a, b, attr::strike, "\x1b[9m", "\x1b[29m");
        attribute_change(out, a, b, attr::underline, "\x1b[4m", "\x1b[24m");
    }
    if (previous_cell.foreground != next.foreground) sgr_color(out, next.foreground, true);
    if (previous_cell.background != next.background) sgr_color(out, next.background, false);
    return next;
}

void compose_screen(bool caret) {
    output.clear();
    const CellBuffer& b = cell_buffer;
    if (b.width < 1 || b.height < 1) return;
    render_state.redraw = true;
    if (previous.known && previous.width == b.width && previous.height == b.height &&
        previous.alternate == render_state.alternate_screen) {
        compose_changes(caret);
    } else {
        compose_whole(caret);
    }
    render_state.drawn = true;
    render_state.redraw = false;
}

const std::string& frame_output() {
    return output;
}

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return; // a closed or broken terminal: the frame is dropped
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

size_t render(int fd) {
    if (!frame_source) return 0;
    if (frame_source->hold_inline) frame_source->hold_inline();
    if (!render_state.redraw) return 0;
    double box[4];
    if (!frame_source->window_box(box)) return 0;
    if (fit_cell_buffer(box[0], box[1], box[2], box[3])) previous.known = false;
    clear_cell_buffer();
    frame_source->draw();
    compose_screen(frame_source->caret_focused());
    write_all(fd, output.data(), output.size());
    return output.size();
}

void erase_inline_ui(int fd) {
    if (!render_state.drawn) return;
    // The erase runs also when the cursor is on the UI's top row already: a
    // one-row UI would otherwise stay under shorter output.
    std::string erase = "\r";
    if (render_state.rows_up > 0) append_csi(erase, render_state.rows_up, 'A');
    erase += "\x1b[0J";
    render_state.rows_up = 0;
    write_all(fd, erase.data(), erase.size());
    previous.known = false;
}

void redraw_inline_ui(int fd) {
    previous.known = false;
    mark_redraw();
    render(fd);
}

bool cursor_shown() {
    return cursor_visible != 0;
}

void reset_renderer() {
    free_cell_buffer();
    previous = PreviousFrame{};
    cursor_visible = -1;
    output.clear();
    output.shrink_to_fit();
    render_state = RenderState{};
}

} // namespace zep::tui
