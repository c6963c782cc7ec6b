// Draw blocks of faces rendered into the cell buffer by the face renderer
// and compared with expected grids of characters, foregrounds and
// backgrounds, one case per command or rule. The face lies at (2, 1) of a
// 12 x 6 screen, 8 x 4 cells, so every case also shows that points are
// relative to the face and cut to its box. Prints each failed expectation
// and "ok" at the end when there was none (draw_check.py).
//
// Grids: characters '#' full block, '+' '|' '-' the box border, '.' a cell
// nothing wrote (outside the face); colours '.' the default, 'r' 255.0.0,
// 'g' 0.255.0, 'b' 0.0.255, 'k' black (palette 16).
#include <cstdio>
#include <string>
#include <vector>

#include "boot/library_load.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "datatypes/context.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/symbol.h"
#include "tests/boot/startup_torture.h"
#include "view/terminal/colors.h"
#include "view/terminal/draw/dialect.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_tree.h"

using namespace zep;
using namespace zep::tui;

namespace {

// Counts failed expectations across all cases. `expect` increments it and `run` prints it at the
// end; nothing stops on a failure.
int failures = 0;

#ifdef ZEP_GC_TORTURE
// When set, `run` skips `random_draws`, so a torture build checks only the table of cases.
constexpr bool torture_build = true;
#else
constexpr bool torture_build = false;
#endif

// Records a failure by printing its description and counting it. Execution continues, so one bad
// row doesn't hide later ones.
void expect(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL %s\n", what.c_str());
        ++failures;
    }
}

// Looks the name up without regard to case and returns a pointer into the global context's value
// slots. Callers both read a face from it and overwrite its draw field through it.
Cell* global(const char* name) {
    int32_t index = context::global_index(symbol::find_any_case(name));
    return context::values(context::global) + index;
}

// Turns a code point into one grid letter. Anything that is neither ASCII nor one of the listed
// block and box-drawing marks becomes '?', so an unexpected glyph shows up as a mismatch instead
// of passing.
char glyph(uint32_t cp) {
    switch (cp) {
    case 0:
        return '.';
    case 0x2588:
        return '#';
    case 0x250C:
    case 0x2510:
    case 0x2514:
    case 0x2518:
        return '+';
    case 0x2502:
        return '|';
    case 0x2500:
        return '-';
    default:
        return cp < 128 ? static_cast<char>(cp) : '?';
    }
}

// Any colour that is not a palette colour, a direct RGB one for example, becomes '?'. That makes a
// case fail if the renderer kept a colour unmapped. The low 24 bits are the palette index, and 196
// is what 255.0.0 maps to in the palette tests.
char color_letter(uint32_t color) {
    if (color == 0) return '.';
    if (color_kind_of(color) != color_kind::palette) return '?';
    switch (color & 0xFFFFFF) {
    case 196:
        return 'r';
    case 46:
        return 'g';
    case 21:
        return 'b';
    case 16:
        return 'k';
    default:
        return '?';
    }
}

enum class Layer { glyphs, foreground, background };

// Builds one character per buffer column for row y. The string is therefore as wide as the buffer,
// 12 here, and compares directly with the literal grids.
std::string row(int y, Layer layer) {
    std::string out;
    for (int x = 0; x < cell_buffer.width; ++x) {
        const TuiCell* c = cell_at(x, y);
        out.push_back(layer == Layer::glyphs       ? glyph(c->code_point)
                      : layer == Layer::foreground ? color_letter(c->foreground)
                                                   : color_letter(c->background));
    }
    return out;
}

// One table row. An empty `fg` or `bg` is replaced by six `none` rows, so cases that only test
// glyphs leave both colour layers at the default.
struct Case {
    const char* name;
    const char* draw;                 // the face's draw block
    std::vector<const char*> glyphs;  // rows 0..5
    std::vector<const char*> fg = {}; // empty: all default
    std::vector<const char*> bg = {}; // empty: all default
    const char* face_spec = "";       // more of the face's spec
};

// A face row where the face wrote blank cells. Columns 2 to 9 hold spaces (code point 32), while
// the two columns on each side stay '.' because nothing outside the face writes to them.
const char* blank = "..        ..";
const char* outside = "............";
// Same text as `outside`, kept apart so colour grids read as "no colour" and glyph grids as
// "outside the face".
const char* none = "............";

// The rows of a drawing in the face's four rows (the outside rows added).
std::vector<const char*> face_rows(const char* r1, const char* r2, const char* r3, const char* r4) {
    // The face covers buffer rows 1 to 4 (y0 = 1, y1 = 5), so rows 0 and 5 must stay untouched.
    return {outside, r1, r2, r3, r4, outside};
}

// Compares only as many rows as `expected` has. Every caller passes six, which covers the whole 12
// x 6 buffer.
void compare(const Case& k, Layer layer, const std::vector<const char*>& expected) {
    const char* what = layer == Layer::glyphs ? "glyphs" : layer == Layer::foreground ? "fg" : "bg";
    for (size_t y = 0; y < expected.size(); ++y) {
        std::string got = row(static_cast<int>(y), layer);
        expect(got == expected[y], std::string(k.name) + " " + what + " row " + std::to_string(y) +
                                       ": got '" + got + "' expected '" + expected[y] + "'");
    }
}

// Rebuilds `probe-face` by script for each case, clears a fresh 12 x 6 buffer, renders the face
// through a temporary widget placed at (2, 1)-(10, 5), and then checks glyphs, foregrounds and
// backgrounds in turn.
void render_case(const Case& k) {
    // `face_spec` is spliced before `draw:`, so a case can add fields such as `font:`. Both it and
    // the draw block are parsed as script source text.
    std::string setup = std::string("probe-face: make face! [type: 'base size: 8x4 ") +
                        k.face_spec + " draw: [" + k.draw + "]]";
    boot::script::run_text(setup);
    fit_cell_buffer(0, 0, 12, 6);
    clear_cell_buffer();
    Widget* w = make_widget(nullptr);
    w->type = symbol::resolve(symbol::find_any_case("base"));
    w->x0 = 2;
    w->y0 = 1;
    w->x1 = 10;
    w->y1 = 5;
    // Read after the script has run, so the widget gets the face just built and not the previous
    // case's.
    w->face = *global("probe-face");
    render_face(2, 1, w, 0);
    free_widget(w);
    compare(k, Layer::glyphs, k.glyphs);
    std::vector<const char*> all_default(6, none);
    compare(k, Layer::foreground, k.fg.empty() ? all_default : k.fg);
    compare(k, Layer::background, k.bg.empty() ? all_default : k.bg);
}

// Names used by the cases: the colour words, two fonts (`f-plain` has no colour, which exercises
// the fallback to the face's text colour), an image for the image commands, and a rich-text face
// for `text 0x2 rich`.
const char* setup = R"(
	red: 255.0.0 green: 0.255.0 blue: 0.0.255
	f-green: make font! [color: 0.255.0]
	f-plain: make font! []
	img: make image! 2x2
	rich: make face! [type: 'rich-text size: 4x1 text: "rt" data: [1x2]]
)";

void cases() {
    const std::vector<Case> table = {
        // pen colours and lines (Bresenham; ends included)
        {"line", "pen 255.0.0 line 0x0 3x0", face_rows("..####    ..", blank, blank, blank),
         face_rows("..rrrr......", none, none, none)},
        {"line by a colour word, several points", "pen green line 0x0 6x2 7x3",
         face_rows("..##      ..", "..  ###   ..", "..     ## ..", "..       #.."),
         face_rows("..gg........", "....ggg.....", ".......gg...", ".........g..")},
        {"steep line", "pen blue line 1x0 2x3",
         face_rows(".. #      ..", ".. #      ..", "..  #     ..", "..  #     .."),
         face_rows("...b........", "...b........", "....b.......", "....b.......")},
        {"line crossing the face is cut to it", "line -9x1 20x1",
         face_rows(blank, "..########..", blank, blank)},
        {"pen off: no line", "pen off line 0x0 3x0", face_rows(blank, blank, blank, blank)},
        {"pen on again", "pen off pen 255.0.0 line 0x0 0x1",
         face_rows("..#       ..", "..#       ..", blank, blank),
         face_rows("..r.........", "..r.........", none, none)},
        // boxes
        {"box filled, default pen",
         "fill-pen 0.0.255 box 0x0 3x2",
         face_rows("..+--+    ..", "..|  |    ..", "..+--+    ..", blank),
         {},
         face_rows("..bbbb......", "..bbbb......", "..bbbb......", none)},
        {"box corners in either order", "pen red box 3x2 0x0",
         face_rows("..+--+    ..", "..|  |    ..", "..+--+    ..", blank),
         face_rows("..rrrr......", "..r..r......", "..rrrr......", none)},
        {"box without pen and fill", "pen off box 0x0 3x2", face_rows(blank, blank, blank, blank)},
        {"box fill only",
         "pen off fill-pen red box 1x1 2x2 fill-pen off box 4x0 5x1",
         face_rows(blank, "..        ..", "..        ..", blank),
         {},
         face_rows(none, "...rr.......", "...rr.......", none)},
        {"box cut to the face", "pen green box 5x2 12x8 5",
         face_rows(blank, blank, "..     +--..", "..     |  .."),
         face_rows(none, none, ".......ggg..", ".......g....")},
        // triangles
        {"triangle filled",
         "pen off fill-pen red triangle 0x0 4x0 0x2",
         face_rows("..        ..", "..        ..", blank, blank),
         {},
         face_rows("..rrrrr.....", "..rrr.......", none, none)},
        {"triangle outline", "pen blue triangle 0x0 4x0 0x2",
         face_rows("..#####   ..", "..# ##    ..", "..##      ..", blank),
         face_rows("..bbbbb.....", "..b.bb......", "..bb........", none)},
        // circles and ellipses: radius across twice the radius down
        {"circle", "pen red circle 4x2 1",
         face_rows(blank, "..   ###  ..", "..  #   # ..", "..   ###  .."),
         face_rows(none, ".....rrr....", "....r...r...", ".....rrr....")},
        {"circle filled",
         "fill-pen blue circle 4x2 1",
         face_rows(blank, "..   ###  ..", "..  #   # ..", "..   ###  .."),
         {},
         face_rows(none, "......b.....", ".....bbb....", "......b.....")},
        {"circle of radius 0", "circle 4x2 0", face_rows(blank, blank, blank, blank)},
        {"circle: the last radius counts", "circle 4x2 5 1.9",
         face_rows(blank, "..   ###  ..", "..  #   # ..", "..   ###  ..")},
        {"ellipse", "ellipse 2x1 4x2",
         face_rows(blank, "..   ###  ..", "..  #   # ..", "..   ###  ..")},
        {"ellipse below one cell", "ellipse 0x0 0x3 ellipse 0x0 (3.0, 0.5)",
         face_rows(blank, blank, blank, blank)},
        // text: font colour, pen colour, the face's text colour
        {"text in the face's default colour", "text 1x0 \"hi\"",
         face_rows(".. hi     ..", blank, blank, blank)},
        {"text in the pen colour", "pen red text 1x1 \"hi\"",
         face_rows(blank, ".. hi     ..", blank, blank),
         face_rows(none, "...rr.......", none, none)},
        {"text in the font colour", "pen red font f-green text 0x0 \"ab\"",
         face_rows("..ab      ..", blank, blank, blank),
         face_rows("..gg........", none, none, none)},
        {"font without colour: the face's text colour",
         "font f-plain text 0x0 \"ab\"",
         face_rows("..ab      ..", blank, blank, blank),
         face_rows("..bb........", none, none, none),
         {},
         "font: make font! [color: 0.0.255]"},
        {"text wraps at the face's edge", "text 6x0 \"abcd\"",
         face_rows("..      ab..", "..      cd..", blank, blank)},
        {"rich-text face", "text 0x2 rich", face_rows(blank, blank, "..rt      ..", blank)},
        // commands the terminal does not show; their blocks are drawn
        {"transformations draw their blocks", "rotate 45 [line 0x0 2x2] scale 'pen 2 2 0x0 []",
         face_rows("..#       ..", ".. #      ..", "..  #     ..", blank)},
        {"consumed commands",
         "line-width 2 line-join round line-cap flat line-pattern 2 3 anti-alias off "
         "polygon 0x0 1x0 1x1 arc 0x0 2x2 0 90 closed curve 0x0 1x1 2x0 spline 0x0 1x1 "
         "image img 0x0 2x2 255.0.0 crop 0x0 1x1 shadow 2x2 3 1 red inset shadow off "
         "clip 0x0 3x3 intersect [box 0x0 1x1] clip [move 0x0 line 1x1] "
         "shape [move 0x0 'line 1x1 2x2 hline 3 vline 2 arc 4x4 2 2 0 sweep large "
         "curve 1x1 2x2 qcurv 3x3 [close]] matrix [1 0 0 1 0 0] reset-matrix "
         "invert-matrix 'fill-pen translate 1x1 skew 10 transform 10 1 1 0x0 2x2 "
         "pen linear red blue 0x0 1x1 pad fill-pen radial 0x0 5 red 0.5 green blue "
         "pen diamond 0x0 1x1 2x2 red blue reflect pen pattern 4x4 1x1 tile [box 0x0 1x1] "
         "pen bitmap img 0x0 1x1 flip-x",
         face_rows("..++      ..", "..++      ..", blank, blank)},
        {"push draws its block; the pen set there stays", "push [pen red] line 0x0 1x0",
         face_rows("..##      ..", blank, blank, blank),
         face_rows("..rr........", none, none, none)},
        {"nested blocks and markers", "[pen red] m: line 0x0 1x0",
         face_rows("..##      ..", blank, blank, blank),
         face_rows("..rr........", none, none, none)},
    };
    // Cases run in table order. The marker check below relies on the last case being the one that
    // sets `m:`, since each case replaces `probe-face`.
    for (const Case& k : table) render_case(k);
    // The marker holds the draw block from the value after it.
    boot::script::run_text("marked: same? m at probe-face/draw 3");
    // A logic value carries its truth in `data1`. Non-zero means `same?` returned true.
    expect(cell_type(global("marked")) == type_id::logic && global("marked")->data1 != 0,
           "set-word marker");
}

// A hundred random blocks of the dialect's words and values, drawn quietly (the
// silent mode ends a malformed one) into faces partly off the screen:
// nothing may be written outside the cell buffer (the sanitizer builds
// watch), and the cells outside the face's visible box stay untouched.
const char* random_blocks = R"(
	system/view/silent?: true
	words: [pen fill-pen line-width line-pattern box line triangle polygon circle ellipse
		font text arc curve spline image shadow clip shape rotate push matrix off linear
		pattern closed crop inset move hline close red]
	values: reduce [0x0 3x2 -5x-7 100000x3 2147483647x-2147483648 1 0 -1 2.5 1e10 "txt"
		'f-green 'img 'rich [] [line 0x0 1x1] [move 0x0] (1.0, 2.0)
		(30000000000.0, -20000000000.0) 255.0.0 none]
	random/seed 11
	blocks: collect [loop 100 [
		keep/only collect [loop random 8 [
			either 1 = random 2 [keep random/only words] [keep/only random/only values]
		]]
	]]
)";

// Draws each of the 100 random blocks at three origins and checks that no code point lands outside
// the face's box.
void random_draws() {
    boot::script::run_text(random_blocks);
    // At (-3, -2) the face covers x -3..4 and y -2..1, so it is cut at the top left. At (9, 4) it
    // covers x 9..16 and y 4..7, cut at the bottom right. (2, 1) fits entirely.
    const int origins[][2] = {{-3, -2}, {2, 1}, {9, 4}};
    // Created once. Only its draw field changes per block, so every block sees the same face.
    boot::script::run_text("probe-face: make face! [type: 'base size: 8x4]");
    for (int n = 1; n <= 100; ++n) {
        // The face's draw field set in place: no evaluation between blocks.
        uint32_t count = 0;
        Cell* items = block_items(global("blocks"), count);
        // Blocks are numbered from 1 in the failure messages, so index n - 1 is read.
        Cell block = items[n - 1];
        *face_value(global("probe-face"), face_field::draw) = block;
        for (const auto& o : origins) {
            // Refitted and cleared for each origin, so leftovers from the previous render can't
            // count as stray writes.
            fit_cell_buffer(0, 0, 12, 6);
            clear_cell_buffer();
            Widget* w = make_widget(nullptr);
            w->type = symbol::resolve(symbol::find_any_case("base"));
            w->x0 = static_cast<float>(o[0]);
            w->y0 = static_cast<float>(o[1]);
            w->x1 = w->x0 + 8;
            w->y1 = w->y0 + 4;
            w->face = *global("probe-face");
            render_face(o[0], o[1], w, 0);
            free_widget(w);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 12; ++x) {
                    // Uses the full face box, including parts off the screen. Only the 12 x 6
                    // visible cells are scanned, so the off-screen part is never examined here.
                    bool in_face = x >= o[0] && x < o[0] + 8 && y >= o[1] && y < o[1] + 4;
                    // Only code points are checked. A stray colour with code point 0 would not be
                    // reported.
                    if (!in_face && cell_at(x, y)->code_point != 0)
                        expect(false, "block " + std::to_string(n) + " wrote outside the face");
                }
        }
    }
    // Restores normal error reporting after the quiet random run.
    boot::script::run_text("system/view/silent?: false");
}

// Startup order matters here. The interpreter and library come first, then the widget tree and the
// draw dialect must be installed before any face is rendered, and the `setup` names must exist
// before the cases refer to them.
void run() {
    {
        // The pause object lives only for this block, so just the library startup runs under it.
        testing::StartupTorturePause paused;
        boot::init_interpreter();
        boot::bootstrap_library();
        boot::load_library();
    }
    install_widget_tree();
    draw::install();
    // `fit_cell_buffer` limits the buffer to the console size. A request 30.9 wide on a 10-column
    // console yields width 10, so the console must be at least 12 x 6 for the probe's buffer.
    console_columns = 20;
    console_rows = 10;
    boot::script::run_text(setup);
    cases();
    // Robustness of the cells' bounds, which the sanitizers watch; the
    // collector's safety is the table's (a collection per allocation would
    // make this part take many minutes).
    if (!torture_build) random_draws();
    reset_renderer();
    // Prints "ok" or "N failures". With zero failures the format has no conversion, and the extra
    // argument is ignored.
    std::printf(failures == 0 ? "ok\n" : "%d failures\n", failures);
}

// Matches the callback shape `run_on_large_stack` expects. `run` executes inside the outermost
// catch, and the heap is released afterwards.
int run_interpreter(void*) {
    catch_::run_outermost(run);
    runtime::release_heap();
    return 0;
}

} // namespace

// The exit status is always 0. Results reach the caller only through the printed "ok" or failure
// lines.
int main(int argc, char** argv) {
    platform::init(argc, argv);
    return platform::run_on_large_stack(run_interpreter, nullptr);
}
