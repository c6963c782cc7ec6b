// Text into cells: widths, measuring, alignment, background fills, and the
// writing of text (with the escape sequences face text may carry) and of
// styled runs into the cell buffer, always inside a clipping rectangle.
#pragma once
#include <cstdint>

#include "view/terminal/cells.h"

namespace zep::tui {

// Rectangles in cells, x1 and y1 exclusive.
struct Rect {
    int x0, y0, x1, y1;
};

// A text to lay out: units of 1, 2 or 4 bytes (unicode/units.h).
struct TextSource {
    const unsigned char* units;
    uint32_t unit;
    uint32_t length;
    uint32_t at(uint32_t i) const;
};

namespace para {
constexpr uint32_t right = 1;
constexpr uint32_t center = 2;
constexpr uint32_t middle = 4;
constexpr uint32_t bottom = 8;
constexpr uint32_t wrap = 32;
} // namespace para

struct TextStyle {
    uint32_t
        attributes; // cell attributes for every written cell (attr::escapes: interpret escapes)
    uint32_t para_flags;
    uint32_t foreground;
    uint32_t background;
    const StyledRuns* runs; // drawn instead of the text when set
};

// Display width in cells: 0, 1 or 2.
int char_width(uint32_t cp);

// The width of the text as far as it fits `limit` cells, the characters
// that fit and the lines read.
struct Extent {
    int width;
    int count;
    int lines;
};
Extent text_extent(const TextSource& text, int limit);

// Width of the widest line and the number of lines, wrapping by code point
// at `max_width` cells (0: no limit).
struct Measure {
    int width;
    int lines;
};
Measure measure_text(const TextSource& text, int max_width);

// Fills the rectangle (clipped to the buffer) with spaces on the colour.
void fill_background(int x, int y, int width, int height, uint32_t color);

// Where text lands inside a W x H box under the para flags, relative to it.
Rect align_box(const TextSource* text, int width, int height, uint32_t para_flags);

// Writes the text (or the style's runs) from (x, y) on a virtual page,
// showing only what falls inside the clip (itself cut to the buffer).
void text_to_cells(const TextSource* text, int x, int y, Rect clip, const TextStyle& style);

// The terminal style an escape sequence changes.
struct EscapeStyle {
    uint32_t background;
    uint32_t foreground;
    uint32_t attributes;
};
// At an ESC at index `at`: the characters of the sequence consumed (ESC and
// final included), 0 when no "[" follows. SGR codes change the style.
uint32_t parse_text_escape(const TextSource& text, uint32_t at, EscapeStyle& style);
// Applies one SGR code; answers whether it was one this terminal knows.
bool apply_sgr_code(EscapeStyle& style, uint32_t code);

// Rich-text style setters over entries [start, start + length) of the runs.
void set_run_foreground(StyledRuns* runs, int start, int length, uint32_t face_color);
void set_run_background(StyledRuns* runs, int start, int length, uint32_t face_color);
void set_run_bold(StyledRuns* runs, int start, int length);
void set_run_italic(StyledRuns* runs, int start, int length);
void set_run_underline(StyledRuns* runs, int start, int length);
void set_run_strike(StyledRuns* runs, int start, int length);

} // namespace zep::tui
