// The screen renderer: colours, style differences, whole frames, frames of
// changes, the caret and the erasing of an inline UI.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "tests/view/cells_fixture.h"
#include "view/terminal/colors.h"

namespace zep::testing {
namespace {

using tui::TuiCell;

constexpr uint32_t palette(uint32_t i) {
    return tui::make_color(tui::color_kind::palette, i);
}

// A tuple's colour word: R in bits 0-7, G 8-15, B 16-23, alpha 24-31.
constexpr uint32_t face_color(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) {
    return r | g << 8 | b << 16 | a << 24;
}

class RendererTest : public CellsTest {
  protected:
    void put(int x, int y, char32_t cp, uint32_t fg = 0, uint32_t bg = 0, uint32_t attributes = 0) {
        *tui::cell_at(x, y) = TuiCell{static_cast<uint32_t>(cp), bg, fg, attributes};
    }
    std::string frame(bool caret = false) {
        tui::compose_screen(caret);
        return tui::frame_output();
    }
};

TEST_F(RendererTest, ColorToPalette) {
    struct Case {
        uint32_t color, expected;
    };
    for (const Case& c : std::vector<Case>{
             {face_color(255, 0, 0), palette(196)},
             {face_color(128, 128, 128), palette(244)}, // the grey at distance 0, not cube 102
             {face_color(0, 0, 0),
              palette(16)}, // cube and grey tie: cube 16 is exact, grey 232 is not
             {face_color(255, 255, 255), palette(231)},
             {face_color(1, 1, 1), palette(16)},
             {face_color(10, 10, 10), palette(232)}, // grey 8 is nearer than black
             {face_color(95, 135, 175), palette(67)},
             {face_color(9, 9, 9, 255), 0}, // fully transparent: the default
             {face_color(255, 0, 0, 254), palette(196)},
         }) {
        EXPECT_EQ(c.expected, tui::color_to_palette(c.color)) << std::hex << c.color;
    }
    // Equally far from both candidates: the grey wins. (4, 4, 4): cube 16
    // (0,0,0) is 48 away, grey 232 (8,8,8) is 48 away too.
    EXPECT_EQ(palette(232), tui::color_to_palette(face_color(4, 4, 4)));
}

TEST_F(RendererTest, SgrColorsAndDifferences) {
    struct Case {
        uint32_t color;
        bool foreground;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, true, "\x1b[39m"},
             {0, false, "\x1b[49m"},
             {tui::make_color(1, 3), true, "\x1b[33m"},
             {tui::make_color(1, 8), false, "\x1b[0m"},
             {tui::make_color(1, 9), false, "\x1b[49m"},
             {tui::make_color(1, 16), false, "\x1b[106m"},
             {tui::make_color(1, 40), true, "\x1b[0m"},
             {palette(208), true, "\x1b[38;5;208m"},
             {palette(7), false, "\x1b[48;5;7m"},
             {tui::make_color(4, 0x0A141E), true, "\x1b[38;2;10;20;30m"},
             {tui::make_color(4, 0xFF0001), false, "\x1b[48;2;255;0;1m"},
             {tui::make_color(3, 1), true, "\x1b[0m"},
         }) {
        std::string out;
        tui::sgr_color(out, c.color, c.foreground);
        EXPECT_EQ(c.expected, out);
    }
    struct Diff {
        uint32_t before, after;
        const char* expected;
    };
    using namespace tui::attr;
    for (const Diff& d : std::vector<Diff>{
             {bold, 0, "\x1b[22m"},
             {underline, dim, "\x1b[2m\x1b[24m"},
             {0, dim | reverse | bold | italic | strike | underline,
              "\x1b[2m\x1b[7m\x1b[1m\x1b[3m\x1b[9m\x1b[4m"},
             {dim | bold, 0, "\x1b[22m"},
             // 22 ends both: the one that stays on is written again
             {dim | bold, bold, "\x1b[22m\x1b[1m"},
             {dim | bold | underline, dim, "\x1b[22m\x1b[2m\x1b[24m"},
             {0, blink | hidden | masked | covered, ""},
         }) {
        std::string out;
        tui::sgr_diff(out, TuiCell{0, 0, 0, d.before}, TuiCell{0, 0, 0, d.after});
        EXPECT_EQ(d.expected, out);
    }
    std::string out;
    tui::sgr_diff(out, TuiCell{0, 1, 2, 0}, TuiCell{0, palette(3), palette(4), bold});
    EXPECT_EQ("\x1b[1m\x1b[38;5;4m\x1b[48;5;3m", out);
}

TEST_F(RendererTest, WholeInlineFrames) {
    screen(3, 3);
    put(0, 0, 'a');
    put(1, 1, 0x4e2d);
    put(2, 1, 'x', 0, 0, tui::attr::covered); // the right half: not written
    put(2, 2, 'p', 0, 0, tui::attr::masked);
    EXPECT_EQ("\x1b[?25l\r\x1b[0Ja  \x1b[49m\r\n \xe4\xb8\xad\x1b[49m\r\n  *", frame());
    EXPECT_EQ(2, tui::render_state.rows_up);
    EXPECT_TRUE(tui::render_state.drawn);
    // Once the screen changed under it, the next frame is whole again and
    // starts by going back to the UI's top row.
    tui::forget_previous_frame();
    std::string second = frame();
    EXPECT_EQ(0u, second.find("\x1b[?25l\r\x1b[2A\x1b[0J"));
    // Colours switch back before every line end and at the end of the frame.
    screen(2, 2);
    tui::forget_previous_frame();
    put(0, 0, 'r', palette(1), palette(2), tui::attr::bold);
    put(1, 0, 's', palette(1), palette(2), tui::attr::bold);
    put(0, 1, 't', palette(1), palette(2), tui::attr::bold);
    EXPECT_EQ("\x1b[?25l\r\x1b[2A\x1b[0J\x1b[1m\x1b[38;5;1m\x1b[48;5;2mrs\x1b[49m\r\n\x1b[48;5;"
              "2mt\x1b[22m\x1b["
              "39m\x1b[49m ",
              frame());
}

TEST_F(RendererTest, CaretAndAlternateScreen) {
    screen(5, 2);
    tui::render_state.caret_column = 3;
    tui::render_state.caret_row = 0;
    std::string f = frame(true);
    EXPECT_EQ(f.size() - 15, f.rfind("\r\x1b[1A\x1b[3C\x1b[?25h"));
    EXPECT_EQ(0, tui::render_state.rows_up);
    // Nothing changed: nothing is written.
    EXPECT_EQ("", frame(true));
    // The caret moved: only the cursor moves.
    tui::render_state.caret_column = 1;
    tui::render_state.caret_row = 1;
    EXPECT_EQ("\r\x1b[1B\x1b[1C", frame(true));
    EXPECT_EQ(1, tui::render_state.rows_up);
    // The alternate screen starts at the home position and moves absolutely.
    tui::render_state.alternate_screen = true;
    f = frame(false);
    EXPECT_EQ(0u, f.find("\x1b[?25l\x1b[H"));
    put(4, 1, 'z');
    EXPECT_EQ("\x1b[2;5Hz\x1b[2;1H", frame(false));
}

TEST_F(RendererTest, ChangedCellsOnly) {
    screen(10, 3);
    for (int x = 0; x < 10; ++x) put(x, 1, 'a' + x);
    frame();
    EXPECT_EQ("", frame());
    // Two changes close together are one run; a far one is a second run.
    put(2, 1, 'C', palette(9));
    put(4, 1, 'E');
    put(9, 2, 'Z');
    EXPECT_EQ("\r\x1b[1A\x1b[2C\x1b[38;5;9mC\x1b[39mdE\r\x1b[1B\x1b[9CZ\r", frame());
    EXPECT_EQ(2, tui::render_state.rows_up);
    // A wide character replaced by a narrow one: both columns are written;
    // a changed right half is written from its left half.
    put(0, 0, 0x4e2d);
    put(1, 0, 0, 0, 0, tui::attr::covered);
    frame();
    put(1, 0, 0, 0, 0, 0);
    put(0, 0, 'w');
    EXPECT_EQ("\r\x1b[2Aw \r\x1b[2B", frame());
}

TEST_F(RendererTest, EveryCellTakesOneColumn) {
    // A wide character whose right half was painted over, a right half
    // whose wide character was, a combining mark, a control character and
    // a masked wide character: each cell still moves the cursor by one.
    screen(7, 1);
    put(0, 0, 0x4e2d);
    put(1, 0, 'b');
    put(2, 0, 'c', 0, 0, tui::attr::covered);
    put(3, 0, 0x301);
    put(4, 0, 0x1b);
    put(5, 0, 0x4e2d, 0, 0, tui::attr::masked);
    put(6, 0, 0, 0, 0, tui::attr::covered);
    EXPECT_EQ("\x1b[?25l\r\x1b[0J b  \xcc\x81\xef\xbf\xbd* ", frame());
}

TEST_F(RendererTest, EraseInlineUi) {
    char name[] = "/tmp/zep_erase_XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    tui::erase_inline_ui(fd); // nothing drawn yet: nothing written
    screen(4, 3);
    frame();
    tui::erase_inline_ui(fd);
    EXPECT_EQ(0, tui::render_state.rows_up);
    // A one-row UI is erased too, not only moved to.
    screen(4, 1);
    frame();
    tui::erase_inline_ui(fd);
    char buffer[64] = {};
    ASSERT_GT(pread(fd, buffer, sizeof buffer - 1, 0), 0);
    EXPECT_STREQ("\r\x1b[2A\x1b[0J\r\x1b[0J", buffer);
    close(fd);
}

TEST_F(RendererTest, CellBufferSizing) {
    tui::console_columns = 10;
    tui::console_rows = 4;
    EXPECT_TRUE(tui::fit_cell_buffer(0, 0, 30.9, 2.7));
    EXPECT_EQ(10, tui::cell_buffer.width);
    EXPECT_EQ(2, tui::cell_buffer.height);
    tui::TuiCell* first = tui::cell_buffer.cells;
    EXPECT_FALSE(tui::fit_cell_buffer(1, 1, 12, 3.5));
    EXPECT_TRUE(tui::fit_cell_buffer(0, 0, 5, 4)); // smaller in all: the array stays
    EXPECT_EQ(first, tui::cell_buffer.cells);
    EXPECT_TRUE(tui::fit_cell_buffer(0, 0, 0.5, 3)); // below a cell: nothing to draw
    EXPECT_EQ(0, tui::cell_buffer.width);
    tui::compose_screen(false);
    EXPECT_EQ("", tui::frame_output());
}

} // namespace
} // namespace zep::testing
