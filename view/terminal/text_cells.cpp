/*
 * Turns code point text into terminal cells: it measures widths and line counts, places text
 * inside a box, fills backgrounds, and writes either a unit-encoded text or an array of styled run
 * entries into the cell buffer, clipped to a rectangle. The writing goes through text_to_cells. It
 * first walks past the lines above the clip and then writes cells. For plain text it can read ESC
 * [ ... m sequences through parse_text_escape and apply_sgr_code, which change the foreground and
 * attributes as it goes. With runs, each entry carries its own colours and attributes, which the
 * set_run_* setters edit over clamped index ranges.
 */
#include "view/terminal/text_cells.h"

#include <algorithm>

#include "runtime/unicode/units.h"
#include "runtime/unicode/width.h"
#include "view/terminal/colors.h"

namespace zep::tui {

namespace {

constexpr uint32_t escape = 27;
constexpr uint32_t line_feed = 10;
// Parameters of an escape sequence are kept below this while they are read.
constexpr uint32_t parameter_modulus = 65535;

// Cuts a rectangle to the buffer bounds. A rectangle wholly outside comes out with x0 >= x1 or y0
// >= y1, which callers treat as empty. For example, {-3, 2, 5, 4} on an 80 by 24 buffer gives {0,
// 2, 5, 4}.
Rect clip_to_buffer(Rect clip) {
    clip.x0 = std::max(clip.x0, 0);
    clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, cell_buffer.width);
    clip.y1 = std::min(clip.y1, cell_buffer.height);
    return clip;
}

// Half-open test, matching Rect's exclusive x1 and y1.
bool inside(const Rect& r, int x, int y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// The characters of a text or of a run array, one by one.
struct Source {
    const TextSource* text;
    const StyledRuns* runs;
    // Runs win over text when both are set; when runs is null, text must not be null.
    uint32_t length() const { return runs ? runs->count : text->length; }
    uint32_t at(uint32_t i) const { return runs ? runs->entries[i].code_point : text->at(i); }
};

// 38;5;n and 48;5;n choose palette colour n (low 8 bits) for the foreground or the background. Any
// other group is applied as three separate SGR codes, so 1;4;31 sets bold, underline and then
// colour code 31.
void apply_group(EscapeStyle& style, const uint32_t p[3]) {
    if (p[0] == 38 && p[1] == 5) {
        style.foreground = make_color(color_kind::palette, p[2] & 0xFF);
    } else if (p[0] == 48 && p[1] == 5) {
        style.background = make_color(color_kind::palette, p[2] & 0xFF);
    } else {
        for (int i = 0; i < 3; ++i) apply_sgr_code(style, p[i]);
    }
}

// The cells a character takes when drawn: a zero-width character (a
// combining mark, NUL) gets a cell of its own, and is counted in the line's
// width like any other, so that the line wraps and clips where it is drawn.
int cells_taken(uint32_t c) {
    return std::max(unicode::char_width(c), 1);
}

bool is_digit(uint32_t c) {
    return c >= '0' && c <= '9';
}

// Entries [start, start + length) cut to the array.
void clamp_range(const StyledRuns* runs, int& start, int& end, int length) {
    long last = static_cast<long>(start) + (length < 0 ? 0 : length);
    end = static_cast<int>(std::min<long>(last, runs ? runs->count : 0));
    if (start < 0) start = 0;
}

// With null runs the clamped range is empty, so nothing is written.
void or_attribute(StyledRuns* runs, int start, int length, uint32_t bit) {
    int end;
    clamp_range(runs, start, end, length);
    for (int i = start; i < end; ++i) runs->entries[i].attributes |= bit;
}

} // namespace

// The index is turned into a byte offset by shifting it by unit_shift(unit), in 64 bits so that a
// large index does not wrap.
uint32_t TextSource::at(uint32_t i) const {
    return unicode::read_unit(units + (static_cast<uint64_t>(i) << unicode::unit_shift(unit)),
                              unit);
}

int char_width(uint32_t cp) {
    return unicode::char_width(cp);
}

// The loop stops as soon as the current line reaches limit, even if a newline follows; line feeds
// are counted in count. If the last character pushed past limit, it is taken back out of the width
// and the count. For example, with limit 5 and "abcd" followed by a 2-cell character, the line
// reaches 6 and the result is {4, 4, 1}. A limit of 0 or less reads nothing and gives {0, 0, 1}.
Extent text_extent(const TextSource& text, int limit) {
    int widest = 0, line = 0, count = 0, lines = 1, last_width = 0;
    for (uint32_t i = 0; i < text.length && line < limit; ++i) {
        uint32_t c = text.at(i);
        ++count;
        if (c == line_feed) {
            ++lines;
            widest = std::max(widest, line);
            line = 0;
            last_width = 0;
        } else {
            last_width = char_width(c);
            line += last_width;
        }
    }
    widest = std::max(widest, line);
    if (widest > limit) {
        widest -= last_width;
        --count;
    }
    return {widest, count, lines};
}

// Runs in long with no limit for 0 or less. It uses char_width, so zero-width characters add no
// width here. A character that pushes the line past the limit closes the line without it and is
// read again on the next line. For example, limit 3 with "abcd" gives {3, 2}. A character wider
// than the whole limit at a line start ends the measurement, with its line already counted.
Measure measure_text(const TextSource& text, int max_width) {
    long limit = max_width <= 0 ? 2147483647L : max_width;
    long widest = 0, line = 0;
    int lines = 1;
    uint32_t i = 0;
    while (i < text.length) {
        uint32_t c = text.at(i);
        if (c == line_feed) {
            ++lines;
            widest = std::max(widest, line);
            line = 0;
            ++i;
            continue;
        }
        int w = char_width(c);
        line += w;
        if (line > limit) {
            ++lines;
            line -= w;
            widest = std::max(widest, line);
            if (line <= 0) {
                line = 0;
                break; // one character wider than the whole line
            }
            line = 0;
            continue; // the same character again, on the new line
        }
        ++i;
    }
    widest = std::max(widest, line);
    return {static_cast<int>(std::min(widest, 2147483647L)), lines};
}

// Only code_point and background change; foreground and attributes stay. Each row is walked by
// pointer from cell_at(r.x0, row), so the cells of a row lie next to each other.
void fill_background(int x, int y, int width, int height, uint32_t color) {
    Rect r = clip_to_buffer({x, y, x + width, y + height});
    for (int row = r.y0; row < r.y1; ++row) {
        TuiCell* cell = cell_at(r.x0, row);
        for (int col = r.x0; col < r.x1; ++col, ++cell) {
            cell->code_point = ' ';
            cell->background = color;
        }
    }
}

// The text is measured only when a flag needs its size; otherwise it is taken to fill the box and
// the offsets stay 0. With wrap, the text is measured at the box width. Center wins over right and
// middle wins over bottom. For example, width 10, text width 4 and center give dx 3 and {3, dy, 7,
// dy + th}. Text wider than the box keeps dx 0.
Rect align_box(const TextSource* text, int width, int height, uint32_t para_flags) {
    int tw = width, th = height;
    if ((para_flags & (para::right | para::center | para::middle | para::bottom | para::wrap)) !=
            0 &&
        text) {
        Measure m = measure_text(*text, width);
        tw = m.width;
        th = m.lines;
    }
    int dx = 0, dy = 0;
    if (tw < width) {
        if (para_flags & para::center) {
            dx = (width - tw) / 2;
        } else if (para_flags & para::right) {
            dx = width - tw;
        }
    }
    if (th < height) {
        if (para_flags & para::middle) {
            dy = (height - th) / 2;
        } else if (para_flags & para::bottom) {
            dy = height - th;
        }
    }
    return {dx, dy, dx + tw, dy + th};
}

// Both passes share index i. The first pass only advances the virtual position through the rows
// above the clip. The second writes cells: col is the virtual column counted from x, and write_x
// is the buffer column, which starts at the clip's left edge.
void text_to_cells(const TextSource* text, int x, int y, Rect clip, const TextStyle& style) {
    if (!style.runs && !text) return;
    Source source{text, style.runs};
    clip = clip_to_buffer(clip);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    bool wrap = (style.para_flags & para::wrap) != 0;
    uint32_t n = source.length();
    uint32_t i = 0;
    // Kept in long, so adding widths and rows cannot overflow int.
    long col = x, row = y;
    // A line that wrapped at the right edge has ended: a newline right
    // after it ends no further line (else every line as wide as the box,
    // which right alignment makes of the widest, left an empty one).
    bool wrapped = false;
    // Lines above the clip only move the position.
    while (i < n && row < clip.y0) {
        uint32_t c = source.at(i++);
        if (c == line_feed) {
            if (!wrapped) ++row;
            col = x;
            wrapped = false;
            continue;
        }
        col += cells_taken(c);
        wrapped = false;
        // Wraps under the same condition as the writing pass, so that skipped rows line up with
        // drawn ones.
        if (wrap && col >= clip.x1) {
            col = x;
            ++row;
            wrapped = true;
        }
    }
    col = x;
    // The first column written: the clip's left edge or x, whichever is further right.
    int left = std::max(clip.x0, x);
    row = std::max<long>(clip.y0, row);
    long write_x = left;
    // Escapes are read only from a text without runs, because parse_text_escape reads *text.
    bool escapes = !style.runs && (style.attributes & attr::escapes) != 0;
    // The mask of password text holds whatever codes the text carries.
    uint32_t kept = style.attributes & attr::masked;
    // Only the foreground and attributes of the parsed style are carried into cells; a background
    // set by an escape is not written.
    EscapeStyle current{0, style.foreground, style.attributes};
    while (i < n && row < clip.y1) {
        uint32_t c = source.at(i);
        if (escapes && c == escape) {
            // Parsing goes into a copy. When no "[" follows, used is 0, the style is left
            // unchanged, and the ESC is drawn as an ordinary character.
            EscapeStyle working = current;
            uint32_t used = parse_text_escape(*text, i, working);
            if (used > 0) {
                current.foreground = working.foreground;
                current.attributes = working.attributes;
                i += used;
                continue;
            }
        }
        if (c == line_feed) {
            if (!wrapped) ++row;
            wrapped = false;
            col = x;
            write_x = left;
            ++i;
            continue;
        }
        wrapped = false;
        int w = cells_taken(c);
        // Characters starting left of the clip are skipped. A wide character that straddles the
        // edge moves write_x past its visible half. For example, with left 5, a 2-cell character
        // at col 4 ends at 6, and writing resumes at buffer column 6.
        if (col < left) {
            col += w;
            if (col >= left) write_x += col - left;
            ++i;
            continue;
        }
        col += w;
        // Only a character ending at or before the right edge is written. One that would cross the
        // edge leaves i unchanged, so with wrap it is drawn again at the start of the next row.
        // For example, x1 = 10 and a 2-cell character at col 9 gives col 11.
        if (col <= clip.x1) {
            if (inside(clip, static_cast<int>(write_x), static_cast<int>(row))) {
                TuiCell* cell = cell_at(static_cast<int>(write_x), static_cast<int>(row));
                cell->code_point = c;
                // A run entry gives the cell's colours, with the style's attributes added to its
                // own.
                if (style.runs) {
                    const TuiCell& entry = style.runs->entries[i];
                    cell->foreground = entry.foreground;
                    // Background 0 is no colour of its own (a transparent
                    // pixel, a run without backdrop): what is under it stays.
                    if (entry.background != 0) cell->background = entry.background;
                    cell->attributes = entry.attributes | style.attributes;
                } else {
                    cell->foreground = current.foreground;
                    cell->attributes = current.attributes | kept;
                }
                // The further cells of a wide character get only the covered attribute.
                for (int k = 1; k < w; ++k)
                    if (inside(clip, static_cast<int>(write_x) + k, static_cast<int>(row)))
                        cell_at(static_cast<int>(write_x) + k, static_cast<int>(row))->attributes =
                            attr::covered;
            }
            write_x += w;
            ++i;
        }
        // Handles both a character that ends exactly at the edge and one that crosses it. Without
        // wrap, the rest of the line up to its line feed is skipped.
        if (col >= clip.x1) {
            if (wrap) {
                ++row;
                col = x;
                write_x = left;
                wrapped = true;
            } else {
                while (i < n && source.at(i) != line_feed) ++i;
            }
        }
    }
}

// A state machine over at most three parameters. Empty parameters (repeated ';') are skipped,
// digits accumulate modulo parameter_modulus, and any other character ends the sequence. Codes are
// applied only if that character is 'm'. At the end of the text the count so far is returned and
// nothing is applied. For example, ESC[1;31m applies 1 and then 31 and returns 7. After a third
// parameter, ';' applies the group and starts over, so 38;5;196;1m sets palette 196 and then bold.
uint32_t parse_text_escape(const TextSource& text, uint32_t at, EscapeStyle& style) {
    if (at + 1 >= text.length || text.at(at + 1) != '[') return 0;
    enum State { first, in_p1, before_p2, in_p2, before_p3, in_p3 } state = first;
    uint32_t p[3] = {0, 0, 0};
    uint32_t i = at + 2;
    while (i < text.length) {
        uint32_t c = text.at(i++);
        bool digit = is_digit(c);
        // d wraps around for a non-digit but is used only when digit is true.
        uint32_t d = c - '0';
        switch (state) {
        case first:
            if (digit) {
                p[0] = d;
                state = in_p1;
                continue;
            }
            if (c == ';') continue;
            return i - at;
        case in_p1:
            if (digit) {
                p[0] = (p[0] * 10 + d) % parameter_modulus;
                continue;
            }
            if (c == ';') {
                state = before_p2;
                continue;
            }
            if (c == 'm') apply_sgr_code(style, p[0]);
            return i - at;
        case before_p2:
            if (digit) {
                p[1] = d;
                state = in_p2;
                continue;
            }
            if (c == ';') continue;
            return i - at;
        case in_p2:
            if (digit) {
                p[1] = (p[1] * 10 + d) % parameter_modulus;
                continue;
            }
            if (c == ';') {
                state = before_p3;
                continue;
            }
            if (c == 'm') {
                apply_sgr_code(style, p[0]);
                apply_sgr_code(style, p[1]);
            }
            return i - at;
        case before_p3:
            if (digit) {
                p[2] = d;
                state = in_p3;
                continue;
            }
            if (c == ';') continue;
            return i - at;
        case in_p3:
            if (digit) {
                p[2] = (p[2] * 10 + d) % parameter_modulus;
                continue;
            }
            if (c == ';') {
                // Each group of three parameters is applied on its own.
                apply_group(style, p);
                p[0] = p[1] = p[2] = 0;
                state = first;
                continue;
            }
            if (c == 'm') apply_group(style, p);
            return i - at;
        }
    }
    return i - at;
}

// Codes 1 to 9 set the table's bit, and 21 to 29 clear the bit of code - 20 (22 clears dim).
// Entries 0 and 6 have no bit, so 6 and 26 answer false. 0 zeroes both colours and all attributes.
// Foreground 30 to 37 and 39 give basic colours 0 to 7 and 9, and 90 to 97 give 10 to 17.
// Backgrounds 40 to 47, 49 and 100 to 107 map the same way, so 91 gives basic 11.
bool apply_sgr_code(EscapeStyle& style, uint32_t code) {
    static constexpr uint32_t attribute_of[10] = {
        0,           attr::bold, attr::dim,     attr::italic, attr::underline,
        attr::blink, 0,          attr::reverse, attr::hidden, attr::strike};
    if (code == 0) {
        style = EscapeStyle{0, 0, 0};
        return true;
    }
    if (code >= 1 && code <= 9) {
        if (attribute_of[code] == 0) return false;
        style.attributes |= attribute_of[code];
        return true;
    }
    if (code >= 21 && code <= 29) {
        uint32_t bit = attribute_of[code - 20];
        if (bit == 0) return false;
        style.attributes &= ~bit;
        return true;
    }
    if ((code >= 30 && code <= 37) || code == 39) {
        style.foreground = make_color(color_kind::basic, code - 30);
        return true;
    }
    if ((code >= 40 && code <= 47) || code == 49) {
        style.background = make_color(color_kind::basic, code - 40);
        return true;
    }
    if (code >= 90 && code <= 97) {
        style.foreground = make_color(color_kind::basic, code - 80);
        return true;
    }
    if (code >= 100 && code <= 107) {
        style.background = make_color(color_kind::basic, code - 90);
        return true;
    }
    return false;
}

// The face colour is converted to the palette once and then stored in every entry of the clamped
// range.
void set_run_foreground(StyledRuns* runs, int start, int length, uint32_t face_color) {
    uint32_t color = color_to_palette(face_color);
    int end;
    clamp_range(runs, start, end, length);
    for (int i = start; i < end; ++i) runs->entries[i].foreground = color;
}

void set_run_background(StyledRuns* runs, int start, int length, uint32_t face_color) {
    uint32_t color = color_to_palette(face_color);
    int end;
    clamp_range(runs, start, end, length);
    for (int i = start; i < end; ++i) runs->entries[i].background = color;
}

void set_run_bold(StyledRuns* runs, int start, int length) {
    or_attribute(runs, start, length, attr::bold);
}
void set_run_italic(StyledRuns* runs, int start, int length) {
    or_attribute(runs, start, length, attr::italic);
}
void set_run_underline(StyledRuns* runs, int start, int length) {
    or_attribute(runs, start, length, attr::underline);
}
void set_run_strike(StyledRuns* runs, int start, int length) {
    or_attribute(runs, start, length, attr::strike);
}

} // namespace zep::tui
