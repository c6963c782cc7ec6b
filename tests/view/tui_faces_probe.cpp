// Faces painted into cells by the generic face renderer, images as
// half-block cells and the text-box metrics, on faces made by the library
// (booted from source). Prints each failed expectation and "ok" at the end
// when there was none (tui_faces_check.py).
#include <cstdio>
#include <string>
#include <vector>

#include "boot/library_load.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "datatypes/context.h"
#include "datatypes/object.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"
#include "tests/boot/startup_torture.h"
#include "view/terminal/colors.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_tree.h"

using namespace zep;
using namespace zep::tui;

namespace {

// Count of failed expectations. `run` prints it at the end, and any nonzero count replaces the
// "ok" line.
int failures = 0;

// Records a failure without stopping, so one run reports every broken expectation, each on its own
// FAIL line.
void expect(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAIL %s\n", what.c_str());
        ++failures;
    }
}

// A global word's value, read again at each call (values move).
Cell* global(const char* name) {
    // Looks the word up regardless of case and returns its slot in the global context. The address
    // is computed anew on each call, so callers must not keep it across script runs.
    int32_t index = context::global_index(symbol::find_any_case(name));
    return context::values(context::global) + index;
}

uint32_t canonical(const char* name) {
    // Gives the canonical symbol id for the name. Widget types are stored in this form.
    return symbol::resolve(symbol::find_any_case(name));
}

// A widget of the real tree: the collector keeps its face cell current.
Widget* widget(const char* face, const char* type, float x0, float y0, float x1, float y1,
               Widget* parent = nullptr) {
    // Passing a parent links the new widget under it in the tree, which the parent clipping case
    // depends on.
    Widget* w = make_widget(parent);
    w->type = canonical(type);
    w->x0 = x0;
    w->y0 = y0;
    w->x1 = x1;
    w->y1 = y1;
    // Copies the face cell as it is now. Cases that run script after this copy it again from the
    // global before rendering.
    w->face = *global(face);
    return w;
}

// Reads one row of the cell buffer as text. A cell covered by a wide glyph on its left shows as
// '_', a zero code point as '.', and anything else as its own character. A painted space therefore
// stays ' ' while an untouched cell reads '.'.
std::u32string row(int y) {
    std::u32string out;
    for (int x = 0; x < cell_buffer.width; ++x) {
        const TuiCell* c = cell_at(x, y);
        out.push_back(c->attributes & attr::covered ? U'_' : c->code_point ? c->code_point : U'.');
    }
    return out;
}

// Replaces each non-ASCII character with '?' so failure messages stay plain bytes.
std::string narrow(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// Checks only as many rows as the vector holds, from row 0. Each failure message shows the row
// actually found.
void expect_rows(const std::vector<std::u32string>& rows, const char* what) {
    for (size_t y = 0; y < rows.size(); ++y)
        expect(row(static_cast<int>(y)) == rows[y], std::string(what) + " row " +
                                                        std::to_string(y) + ": " +
                                                        narrow(row(static_cast<int>(y))));
}

// Resizes the cell buffer to w by h at the origin and clears it, so each case starts from empty
// cells.
void screen(int w, int h) {
    fit_cell_buffer(0, 0, w, h);
    clear_cell_buffer();
}

// Wraps a palette index in the colour encoding that cells store, so expectations compare like with
// like.
uint32_t palette(uint32_t i) {
    return make_color(color_kind::palette, i);
}

// Run once after boot. It defines every face, font and image that the cases below fetch by name
// through `global`.
const char* setup = R"(
	plain: make face! [type: 'text size: 6x3 text: "hi" color: 255.0.0
		font: make font! [color: 0.0.255] para: make para! [align: 'center v-align: 'middle]]
	hinted: make face! [type: 'field size: 8x1 text: "" options: [class x hint "type"]]
	escaped: make face! [type: 'text size: 8x1 text: "^[[1mB^[[0mn"]
	unfonted: make face! [type: 'text size: 4x1 text: "x" font: make font! []]
	right: make face! [type: 'text size: 6x2 text: "ab^/c" para: make para! [align: 'right v-align: 'bottom wrap?: true]]
	child: make face! [type: 'base size: 6x3 text: "abcdef^/ghijkl^/mnopqr"]
	panel: make face! [type: 'panel size: 4x2]
	rich: make face! [type: 'rich-text size: 4x5 text: "ab^/cd中e"]
	; 2 x 4 pixels: cell 1 red over green, cell 2 transparent over blue,
	; cell 3 white over black, cell 4 grey 128 over orange
	picture: make image! [2x4 #{FF0000000000 00FF000000FF FFFFFF808080 000000FF8000} #{00FF000000000000}]
	pictured: make face! [type: 'base size: 2x2 image: picture]
	; 1 x 2 pixels: red over transparent
	capped: make image! [1x2 #{FF0000000000} #{00FF}]
)";

void faces() {
    // The console is 20 by 10, larger than every screen used below (at most 10 by 5).
    console_columns = 20;
    console_rows = 10;
    // Background, font colour and a centred, middle-aligned text.
    screen(10, 5);
    Widget* w = widget("plain", "text", 0, 0, 6, 3);
    // Drawn at offset (1,1), the 6x3 box covers columns 1 to 6 and rows 1 to 3. "hi" centred in 6
    // columns starts at column 1+2=3, and the middle of three rows is row 2.
    render_face(1, 1, w, 0);
    expect_rows({U"..........", U".      ...", U".  hi  ...", U".      ...", U".........."},
                "plain");
    expect(cell_at(1, 1)->background == palette(196), "plain background");
    expect(cell_at(3, 2)->foreground == palette(21), "plain font colour");
    // Cell (0,0) lies outside the box, so it keeps the cleared background 0.
    expect(cell_at(0, 0)->background == 0, "outside the box");
    // A face whose text is empty shows its hint, dimmed.
    screen(10, 1);
    w = widget("hinted", "field", 0, 0, 8, 1);
    render_face(0, 0, w, 0);
    expect_rows({U"type    .."}, "hint");
    // The test compares the whole attribute word, so the hint carries dim and no other flag.
    expect(cell_at(0, 0)->attributes == attr::dim, "hint is dim");
    // Escape codes are read only with the text-style flag.
    screen(10, 1);
    w = widget("escaped", "text", 0, 0, 8, 1);
    // Only B and n take cells, and the check below expects bold on B alone.
    render_face(0, 0, w, attr::escapes);
    expect_rows({U"Bn      .."}, "escapes");
    expect((cell_at(0, 0)->attributes & attr::bold) != 0 &&
               !(cell_at(1, 0)->attributes & attr::bold),
           "bold run");
    // The renderer flag leaves the text out; the background stays.
    screen(10, 1);
    w = widget("plain", "text", 0, 0, 6, 1);
    render_face(0, 0, w, attr::no_text);
    expect_rows({U"      ...."}, "no text");
    // A font without a colour draws in the terminal's default colour, not
    // black (palette 16), which a dark terminal would not show.
    screen(4, 1);
    w = widget("unfonted", "text", 0, 0, 4, 1);
    render_face(0, 0, w, 0);
    expect(cell_at(0, 0)->foreground == 0, "a font without a colour");
    // Right and bottom alignment of a wrapped text.
    screen(6, 2);
    w = widget("right", "text", 0, 0, 6, 2);
    render_face(0, 0, w, 0);
    expect_rows({U"    ab", U"    c "}, "right bottom");
    // The direct parent clips (a window would not).
    screen(10, 5);
    // The parent covers columns 2 to 5 and rows 1 to 2. Drawn at (1,2), the child's first line
    // starts at column 1 and its later lines fall below row 2, so only "bcde" survives.
    Widget* parent = widget("panel", "panel", 2, 1, 6, 3);
    Widget* inner = widget("child", "base", -1, 1, 5, 4, parent);
    render_face(1, 2, inner, 0);
    expect_rows({U"..........", U"..........", U"..bcde....", U"..........", U".........."},
                "parent clip");
    // Moving the child under a window-type widget lifts the clip, so all three lines show in full
    // from column 1.
    Widget* window = widget("panel", "window", 0, 0, 10, 5);
    inner->parent = window;
    inner->face = *global("child");
    screen(10, 5);
    render_face(1, 2, inner, 0);
    expect_rows({U"..........", U"..........", U".abcdef...", U".ghijkl...", U".mnopqr..."},
                "window does not clip");
    // A rich-text face draws its runs, styled.
    screen(4, 2);
    w = widget("rich", "rich-text", 0, 0, 4, 2);
    // The runs hold the six code points a, b, newline, c, d and 中 taken from `text`.
    StyledRuns* runs = alloc_runs(6);
    const char32_t text[] = U"ab\ncd\u4e2d";
    for (int i = 0; i < 6; ++i) runs->entries[i].code_point = text[i];
    // Underlines run 1 alone, the 'b', as the check on cells 0 and 1 of row 0 shows.
    set_run_underline(runs, 1, 1);
    RichTextState state{runs};
    w->type_state = &state;
    render_face(0, 0, w, 0);
    // 中 takes two columns: the second is marked covered and reads as '_'.
    expect_rows({U"ab  ", U"cd\u4e2d_"}, "rich text");
    expect(cell_at(1, 0)->attributes == attr::underline && cell_at(0, 0)->attributes == 0,
           "rich run style");
    w->type_state = nullptr; // the state is this function's
    free_runs(runs);
    // ui text is drawn first, under the face text.
    screen(6, 1);
    w = widget("hinted", "field", 0, 0, 6, 1);
    // Running script may move values, so the face is copied again on the next line.
    boot::script::run_text("ui-text: \"[x] \"");
    w->face = *global("hinted");
    // With `no_text` the face text is left out, yet the ui text "[x] " is still drawn.
    w->ui = value::series_node(global("ui-text"));
    render_face(0, 0, w, attr::no_text);
    expect_rows({U"[x]   "}, "ui text");
}

void images() {
    screen(4, 2);
    // The same image is converted at depth 4, which expects direct RGB colours, and at depth 2,
    // which expects palette indices.
    for (int depth : {4, 2}) {
        color_depth = depth;
        Widget* w = widget("pictured", "base", 0, 0, 2, 2);
        // Each cell takes two pixel rows, so 2x4 pixels give 2x2 = 4 cells. Each cell is a lower
        // half block (U+2584) with the top pixel as background and the bottom pixel as foreground.
        image_to_cells(w, global("picture"));
        expect(w->image_cells && w->image_cells->count == 4, "image cells made");
        // Skipping the rest avoids reading a null cell list after the failure is recorded.
        if (!w->image_cells) continue;
        const TuiCell* e = w->image_cells->entries;
        if (depth == 4) {
            expect(e[0].code_point == 0x2584 && e[0].background == make_color(4, 0xFF0000) &&
                       e[0].foreground == make_color(4, 0x00FF00),
                   "true colour half block");
            expect(e[2].background == make_color(4, 0xFFFFFF) &&
                       e[2].foreground == make_color(4, 0x000000),
                   "white over black");
            expect(e[3].background == make_color(4, 0x808080) &&
                       e[3].foreground == make_color(4, 0xFF8000),
                   "grey over orange");
        } else {
            expect(e[0].background == palette(196) && e[0].foreground == palette(46),
                   "palette half block");
            expect(e[3].background == palette(244) && e[3].foreground == palette(208),
                   "palette grey and orange");
        }
        // A transparent half is left to the background: the opaque one is
        // drawn with the half block of its own side.
        uint32_t blue = depth == 4 ? make_color(4, 0x0000FF) : palette(21);
        expect(e[1].code_point == 0x2584 && e[1].background == 0 && e[1].foreground == blue,
               "a transparent top pixel leaves the lower half");
        clear_cell_buffer();
        w->face = *global("pictured"); // a collection may have renumbered its node
        render_face(0, 0, w, 0);
        // The four cells fill the 2x2 box, and the other columns stay empty.
        expect_rows({U"\u2584\u2584..", U"\u2584\u2584.."}, "image drawn");
        // Passing null frees the cells and leaves the pointer null; the next check relies on this.
        image_to_cells(w, nullptr);
        expect(w->image_cells == nullptr, "image cells freed");
    }
    // An opaque top over a transparent bottom: the upper half block, and
    // the face's colour shows through the transparent half.
    color_depth = 2;
    // Gives the face a colour so the test can see it through the transparent half.
    boot::script::run_text("pictured/color: 0.0.255");
    Widget* capped = widget("pictured", "base", 0, 0, 1, 1);
    image_to_cells(capped, global("capped"));
    // A 1x2 image yields a single cell.
    const TuiCell& top = capped->image_cells->entries[0];
    expect(top.code_point == 0x2580 && top.foreground == palette(196) && top.background == 0,
           "a transparent bottom pixel leaves the upper half");
    clear_cell_buffer();
    capped->face = *global("pictured");
    render_face(0, 0, capped, 0);
    // The image cell keeps background 0, and `render_face` paints it with the face colour. At
    // depth 2 that colour is palette(21), the same value used for blue above.
    expect(cell_at(0, 0)->code_point == 0x2580 && cell_at(0, 0)->background == palette(21),
           "the face colour under a transparent half");
    image_to_cells(capped, nullptr);
    // Restores the face so later uses of pictured have no colour.
    boot::script::run_text("pictured/color: none");
    // An image larger than its widget is scaled down first.
    color_depth = 4;
    // The 40x40 image must shrink to the 3x1 widget, giving 3 cells. Every pixel is 255.0.0, so
    // even the last cell's foreground is 0xFF0000.
    boot::script::run_text("big: make image! [40x40 255.0.0]");
    Widget* w = widget("pictured", "base", 0, 0, 3, 1);
    image_to_cells(w, global("big"));
    expect(w->image_cells && w->image_cells->count == 3 &&
               w->image_cells->entries[2].foreground == make_color(4, 0xFF0000),
           "scaled image");
    image_to_cells(w, nullptr);
}

// Sets metric-arg by running arg0 as script, measures the face's text box and stores the result in
// metric-result. It then molds that result and returns the text as a byte string.
std::string metric(const char* face, const char* arg0, int type) {
    std::string code = "metric-arg: " + std::string(arg0);
    boot::script::run_text(code);
    Cell out;
    text_box_metrics(global(face), global("metric-arg"), type, &out);
    *global("metric-result") = out;
    boot::script::run_text("metric-text: mold :metric-result");
    Cell* text = global("metric-text");
    unicode::TextRange r = unicode::text_range(text);
    std::string s;
    // Each unit is read at its offset shifted by the unit width that `text_range` reports. The
    // cast to char keeps only the low byte, which is enough for the ASCII that mold produces here.
    for (uint32_t i = 0; i < r.length; ++i)
        s.push_back(static_cast<char>(
            unicode::read_unit(r.start + (i << unicode::unit_shift(r.unit)), r.unit)));
    return s;
}

void metrics() {
    // Defines metric-result first, so `global` has a slot to hold what `metric` writes there.
    boot::script::run_text("metric-result: none");
    struct Case {
        const char* arg0;
        int type;
        const char* expected;
    };
    // "ab^/cd中e" in a box 4 wide: "ab", then "cd中" fills the line, "e" wraps.
    for (const Case& c :
         {Case{"1", 0, "(0.0, 0.0)"}, Case{"5", 0, "(1.0, 1.0)"}, Case{"6", 0, "(2.0, 1.0)"},
          Case{"6", 6, "(4.0, 2.0)"}, Case{"7", 0, "(0.0, 2.0)"}, Case{"2x1", 1, "6"},
          Case{"(9.0, 0.0)", 1, "3"}, Case{"9x9", 1, "8"}, Case{"9x9", 5, "7"}, Case{"1", 2, "1.0"},
          Case{"none", 3, "(4.0, 3.0)"}, Case{"none", 4, "3"}}) {
        // Every case measures the rich face, whose box is 4 wide. 中 takes two columns, so "cd中"
        // fills a line.
        std::string got = metric("rich", c.arg0, c.type);
        expect(got == c.expected,
               std::string("metrics ") + c.arg0 + " type " + std::to_string(c.type) + ": " + got);
    }
    // The text becomes an integer, and the metrics come back as none.
    boot::script::run_text("rich/text: 12");
    expect(metric("rich", "1", 0) == "none", "metrics of a text that is no string");
    // para flags and the font and para helpers
    boot::script::run_text("p: make para! [align: 'center v-align: 'bottom wrap?: true] q: make "
                           "para! [align: 'left v-align: 'top wrap?: 1]");
    // p sets all three flags: centre, bottom and wrap.
    expect(para_flags(global("p")) == (para::center | para::bottom | para::wrap), "para flags");
    expect(para_flags(global("q")) == 0, "left, top and a non-logic wrap? set nothing");
    boot::script::run_text("f: make font! [color: 1.2.3.4 state: [x]] shown: make face! [state: "
                           "reduce [none 0 none false]]");
    expect(font_color(global("f")) == 0x04030201u, "font colour");
    reset_font_state(global("f"));
    boot::script::run_text("font-state: f/state");
    expect(cell_type(global("font-state")) == type_id::none, "font state reset");
    update_para(global("shown"));
    boot::script::run_text("mask: shown/state/2");
    // The check reads the second element of shown's state block as an integer.
    expect(value::integer_of(global("mask")) == 0x40000, "update-para marks the para field");
}

void run() {
    {
        // The pause lasts only to the end of this block, covering interpreter boot and library
        // loading.
        testing::StartupTorturePause paused;
        boot::init_interpreter();
        boot::bootstrap_library();
        boot::load_library();
    }
    // The widget tree is installed before any widget is made.
    install_widget_tree();
    boot::script::run_text(setup);
    // Faces are drawn at depth 4. `images` changes the depth and leaves it at 4 when it finishes.
    color_depth = 4;
    faces();
    images();
    metrics();
    reset_renderer();
    // The format is chosen at run time, and the "ok" form ignores the extra count argument.
    std::printf(failures == 0 ? "ok\n" : "%d failures\n", failures);
}

int run_interpreter(void*) {
    // The test body runs under the outermost catch, and the heap is released once it returns.
    catch_::run_outermost(run);
    runtime::release_heap();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    platform::init(argc, argv);
    // The exit status is always 0, so failures show only in the printed output.
    return platform::run_on_large_stack(run_interpreter, nullptr);
}
