// Text into cells: widths, measuring, alignment, clipping, wrapping, the
// escape sequences of face text, styled runs and their setters.
#include <vector>

#include "tests/view/cells_fixture.h"
#include "view/terminal/colors.h"
#include "view/terminal/face_paint.h"

namespace zep::testing {
namespace {

using tui::attr::bold;
using tui::attr::covered;
using tui::attr::escapes;
using tui::attr::underline;

constexpr uint32_t palette(uint32_t i) {
    return tui::make_color(tui::color_kind::palette, i);
}
constexpr uint32_t basic(uint32_t i) {
    return tui::make_color(tui::color_kind::basic, i);
}

using TextCellsTest = CellsTest;

TEST_F(TextCellsTest, ExtentAndMeasure) {
    struct Case {
        std::u32string text;
        int limit, width, count, lines;
    };
    for (const Case& c : std::vector<Case>{
             {U"abc", 2, 2, 2, 1},
             {U"abc", 10, 3, 3, 1},
             {U"ab\ncde", 10, 3, 6, 2},
             {U"\u4e2d\u6587x", 3, 2, 1, 1}, // the second wide character does not fit
             {U"", 5, 0, 0, 1},
         }) {
        tui::Extent e = tui::text_extent(source(c.text), c.limit);
        EXPECT_EQ(c.width, e.width) << c.limit;
        EXPECT_EQ(c.count, e.count) << c.limit;
        EXPECT_EQ(c.lines, e.lines) << c.limit;
    }
    struct Measured {
        std::u32string text;
        int max, width, lines;
    };
    for (const Measured& m : std::vector<Measured>{
             {U"hello", 0, 5, 1},
             {U"hello", 2, 2, 3},    // he / ll / o
             {U"ab\ncdef", 3, 3, 3}, // ab / cde / f
             {U"\u4e2d\u6587", 3, 2, 2},
             {U"\u4e2d", 1, 0, 2}, // wider than the line: stops
         }) {
        tui::Measure r = tui::measure_text(source(m.text), m.max);
        EXPECT_EQ(m.width, r.width);
        EXPECT_EQ(m.lines, r.lines);
    }
}

TEST_F(TextCellsTest, Alignment) {
    std::u32string text = U"ab";
    tui::TextSource s = source(text);
    struct Case {
        uint32_t flags;
        tui::Rect expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, {0, 0, 10, 3}},
             {tui::para::right, {8, 0, 10, 1}},
             {tui::para::center, {4, 0, 6, 1}},
             {tui::para::center | tui::para::right, {4, 0, 6, 1}},
             {tui::para::middle, {0, 1, 2, 2}},
             {tui::para::bottom, {0, 2, 2, 3}},
             {tui::para::center | tui::para::bottom, {4, 2, 6, 3}},
         }) {
        tui::Rect r = tui::align_box(&s, 10, 3, c.flags);
        EXPECT_EQ(c.expected.x0, r.x0) << c.flags;
        EXPECT_EQ(c.expected.y0, r.y0) << c.flags;
        EXPECT_EQ(c.expected.x1, r.x1) << c.flags;
        EXPECT_EQ(c.expected.y1, r.y1) << c.flags;
    }
}

TEST_F(TextCellsTest, ClippingAndWrapping) {
    struct Case {
        std::u32string text;
        int x, y;
        tui::Rect clip;
        uint32_t para;
        std::vector<std::u32string> rows; // 8 x 3 screen
    };
    for (const Case& c : std::vector<Case>{
             // the clip cuts every side; text left of it is skipped
             {U"abcdefgh\n12345678",
              -2,
              0,
              {1, 0, 5, 3},
              0,
              {U" defg   ", U" 4567   ", U"        "}},
             // without wrap the rest of a line is skipped up to the newline
             {U"abcdef\nxy", 0, 0, {0, 0, 4, 3}, 0, {U"abcd    ", U"xy      ", U"        "}},
             // with wrap it continues at the clip's left on the next row
             {U"abcdefghij",
              0,
              0,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"abcd    ", U"efgh    ", U"ij      "}},
             // a line as wide as the box and its newline end one line, not two
             {U"abcd\nef",
              0,
              0,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"abcd    ", U"ef      ", U"        "}},
             {U"abcd\nef",
              0,
              -1,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"ef      ", U"        ", U"        "}},
             // rows above the clip only move the position, wrapped or not
             {U"abcdefgh",
              0,
              -1,
              {0, 0, 8, 3},
              tui::para::wrap,
              {U"        ", U"        ", U"        "}},
             {U"abcdefgh",
              0,
              -1,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"efgh    ", U"        ", U"        "}},
             // a wide character that would end past the clip moves to the next row...
             {U"abc\u4e2d",
              0,
              0,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"abc     ", U"\u4e2d_      ", U"        "}},
             // ...or, without wrap, is left out with the rest of its line
             {U"abc\u4e2dz\nk", 0, 0, {0, 0, 4, 3}, 0, {U"abc     ", U"k       ", U"        "}},
             // a wide character cut by the left edge leaves its right half blank
             {U"\u4e2dab", -1, 0, {0, 0, 8, 3}, 0, {U" ab     ", U"        ", U"        "}},
             // nothing is written outside the buffer, whatever the clip says
             {U"abcdefghijkl",
              4,
              2,
              {-5, -5, 100, 100},
              0,
              {U"        ", U"        ", U"    abcd"}},
             // a combining mark takes a cell of its own and counts in the line's
             // width: the line wraps where it is drawn, and nothing is lost
             {U"abe\u0301cdef",
              0,
              0,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"abe\u0301    ", U"cdef    ", U"        "}},
             {U"abe\u0301cd\nk",
              0,
              0,
              {0, 0, 4, 3},
              0,
              {U"abe\u0301    ", U"k       ", U"        "}},
             {U"e\u0301abcdefg",
              0,
              -1,
              {0, 0, 4, 3},
              tui::para::wrap,
              {U"cdef    ", U"g       ", U"        "}},
             // a character wider than a wrapping box ends the text instead of looping
             {U"\u4e2d\u4e2d",
              0,
              0,
              {0, 0, 1, 3},
              tui::para::wrap,
              {U"        ", U"        ", U"        "}},
         }) {
        screen(8, 3);
        tui::TextSource s = source(c.text);
        tui::text_to_cells(&s, c.x, c.y, c.clip, {0, c.para, 0, 0, nullptr});
        for (int y = 0; y < 3; ++y) EXPECT_EQ(c.rows[y], row(y)) << "row " << y;
    }
}

TEST_F(TextCellsTest, EscapeSequencesInFaceText) {
    struct Case {
        std::u32string text;
        std::u32string shown;
        uint32_t foreground;
        uint32_t attributes; // of the last character
    };
    for (const Case& c : std::vector<Case>{
             {U"\x1b[97mX", U"X", basic(17), escapes},
             {U"\x1b[106mX", U"X", 0, escapes}, // a background code does not show
             {U"\x1b[38;5;208mX", U"X", palette(208), escapes},
             {U"\x1b[1;4mX", U"X", 0, escapes | bold | underline},
             {U"\x1b[1mA\x1b[22mB", U"AB", 0, escapes | bold}, // 22 clears dim only
             {U"\x1b[1mA\x1b[21mB", U"AB", 0, escapes},
             {U"\x1b[s\x1b[2J\x1b[10;5HX", U"X", 0, escapes},
             {U"\x1b[5AX\x1b[KY", U"XY", 0, escapes},
             {U"\x1b[31;1;4;3mX", U"X", basic(1),
              escapes | bold | underline | tui::attr::italic}, // groups of three
             {U"\x1b[1;4;9;32mX", U"X", basic(2), escapes | bold | underline | tui::attr::strike},
             {U"\x1b[31m\x1b[0mX", U"X", 0, 0}, // reset clears the attributes too
             {U"\x1b[3", U"", 0, 0},            // the end of the text ends the sequence
         }) {
        screen(8, 1);
        tui::TextSource s = source(c.text);
        tui::text_to_cells(&s, 0, 0, {0, 0, 8, 1}, {escapes, 0, 0, 0, nullptr});
        EXPECT_EQ(c.shown + std::u32string(8 - c.shown.size(), U' '), row(0));
        if (!c.shown.empty()) {
            const tui::TuiCell* last = tui::cell_at(static_cast<int>(c.shown.size()) - 1, 0);
            EXPECT_EQ(c.foreground, last->foreground);
            EXPECT_EQ(c.attributes, last->attributes);
            EXPECT_EQ(0u, last->background);
        }
    }
    // ESC not followed by "[" is an ordinary character; without the
    // text-style flag sequences are not read at all.
    screen(8, 1);
    std::u32string text = U"\x1bxY";
    tui::TextSource s = source(text);
    tui::text_to_cells(&s, 0, 0, {0, 0, 8, 1}, {escapes, 0, 0, 0, nullptr});
    EXPECT_EQ(U"\x1bxY     ", row(0));
    screen(8, 1);
    text = U"\x1b[1mZ";
    s = source(text);
    tui::text_to_cells(&s, 0, 0, {0, 0, 8, 1}, {0, 0, 0, 0, nullptr});
    EXPECT_EQ(U"\x1b[1mZ   ", row(0));
    // A password field's mask holds whatever codes its text carries.
    screen(8, 1);
    text = U"\x1b[0mpw";
    s = source(text);
    tui::text_to_cells(&s, 0, 0, {0, 0, 8, 1}, {escapes | tui::attr::masked, 0, 0, 0, nullptr});
    EXPECT_TRUE(tui::cell_at(1, 0)->attributes & tui::attr::masked);
}

TEST_F(TextCellsTest, SgrCodes) {
    struct Case {
        uint32_t code;
        bool applied;
        tui::EscapeStyle after; // from {background 1, foreground 2, attributes bold|dim}
    };
    const tui::EscapeStyle start{1, 2, bold | tui::attr::dim};
    for (const Case& c : std::vector<Case>{
             {0, true, {0, 0, 0}},
             {7, true, {1, 2, bold | tui::attr::dim | tui::attr::reverse}},
             {5, true, {1, 2, bold | tui::attr::dim | tui::attr::blink}},
             {8, true, {1, 2, bold | tui::attr::dim | tui::attr::hidden}},
             {6, false, start},
             {22, true, {1, 2, bold}},
             {21, true, {1, 2, tui::attr::dim}},
             {30, true, {1, basic(0), bold | tui::attr::dim}},
             {39, true, {1, basic(9), bold | tui::attr::dim}},
             {47, true, {basic(7), 2, bold | tui::attr::dim}},
             {90, true, {1, basic(10), bold | tui::attr::dim}},
             {107, true, {basic(17), 2, bold | tui::attr::dim}},
             {38, false, start},
             {48, false, start},
             {60, false, start},
         }) {
        tui::EscapeStyle style = start;
        EXPECT_EQ(c.applied, tui::apply_sgr_code(style, c.code)) << c.code;
        EXPECT_EQ(c.after.background, style.background) << c.code;
        EXPECT_EQ(c.after.foreground, style.foreground) << c.code;
        EXPECT_EQ(c.after.attributes, style.attributes) << c.code;
    }
}

TEST_F(TextCellsTest, StyledRunsAndSetters) {
    std::u32string text = U"ab\u4e2dc";
    tui::StyledRuns* runs = tui::alloc_runs(4);
    for (uint32_t i = 0; i < 4; ++i) runs->entries[i].code_point = text[i];
    tui::set_run_foreground(runs, 1, 2, 0x0000FF);   // red as a face colour
    tui::set_run_background(runs, 3, 5, 0xFF00FF00); // alpha 255: default
    tui::set_run_bold(runs, 0, 1);
    tui::set_run_italic(runs, -3, 4); // entries -3 to 0: only the first
    tui::set_run_underline(runs, 9, 1);
    tui::set_run_strike(runs, 2, 100);
    tui::set_run_background(runs, 1, 1, 0xFF0000); // blue
    screen(6, 2);
    // Runs without a background of their own leave the one under them.
    tui::fill_background(0, 0, 6, 2, palette(22));
    tui::text_to_cells(nullptr, 0, 0, {0, 0, 3, 2}, {tui::attr::dim, tui::para::wrap, 0, 0, runs});
    EXPECT_EQ(U"ab    ", row(0));
    EXPECT_EQ(U"\u4e2d_c   ", row(1));
    EXPECT_EQ(bold | tui::attr::italic | tui::attr::dim, tui::cell_at(0, 0)->attributes);
    EXPECT_EQ(palette(196), tui::cell_at(1, 0)->foreground);
    EXPECT_EQ(palette(196), tui::cell_at(0, 1)->foreground);
    EXPECT_EQ(tui::attr::strike | tui::attr::dim, tui::cell_at(0, 1)->attributes);
    EXPECT_EQ(covered, tui::cell_at(1, 1)->attributes);
    EXPECT_EQ(palette(22), tui::cell_at(2, 1)->background);
    EXPECT_EQ(palette(22), tui::cell_at(0, 0)->background);
    EXPECT_EQ(palette(21), tui::cell_at(1, 0)->background);
    tui::free_runs(runs);
}

TEST_F(TextCellsTest, FillBackgroundStaysInsideTheBuffer) {
    screen(4, 2);
    tui::cell_at(1, 0)->foreground = 7;
    tui::fill_background(-2, 1, 100, 5, palette(21));
    tui::fill_background(1, 0, 1, 1, palette(22));
    EXPECT_EQ(U"    ", row(1));
    EXPECT_EQ(palette(21), tui::cell_at(3, 1)->background);
    EXPECT_EQ(palette(22), tui::cell_at(1, 0)->background);
    EXPECT_EQ(7u, tui::cell_at(1, 0)->foreground); // not touched
    EXPECT_EQ(0u, tui::cell_at(0, 0)->code_point);
}

TEST_F(TextCellsTest, CaretWalks) {
    std::u32string text = U"ab\ncd\u4e2de";
    tui::TextSource s = source(text);
    struct Case {
        long width, index;
        bool lower;
        int x, line;
    };
    for (const Case& c : std::vector<Case>{
             {100, 1, false, 0, 0},
             {100, 2, false, 1, 0},
             {100, 2, true, 2, 1},
             {100, 4, false, 0, 1},
             {100, 6, false, 2, 1}, // the wide character starts at column 2
             {100, 6, true, 4, 2},
             {3, 6, false, 0, 2}, // it moved to the next line of a 3-wide box
             {1, 6, false, 0, 5}, // wider than the box: the walk stops
         }) {
        tui::Caret caret = tui::caret_to_offset(s, c.width, c.index, c.lower);
        EXPECT_EQ(c.x, caret.x) << c.width << " " << c.index;
        EXPECT_EQ(c.line, caret.line) << c.width << " " << c.index;
    }
    struct Offset {
        long width;
        double x, y;
        bool character;
        int count;
    };
    for (const Offset& o : std::vector<Offset>{
             {100, 0, 0, false, 1},
             {100, 1, 0, false, 2},
             {100, 5, 0, false, 3}, // the newline ends the line
             {100, 1, 1, false, 5},
             {100, 50, 1, false, 8},
             {100, 50, 1, true, 7}, // past the end: the last character
             {3, 0, 2, false, 6},   // the wide character wrapped to the third line
             {1, 0, 100000000, false,
              8}, // a character wider than the box is not given back forever
         }) {
        EXPECT_EQ(o.count, tui::offset_to_caret(s, o.width, o.x, o.y, o.character))
            << o.width << " " << o.x << " " << o.y;
    }
}

} // namespace
} // namespace zep::testing
