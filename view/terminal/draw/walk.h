// Reading a draw block: the values at a position, typed arguments, the
// dialect's words, and the two errors. Positions are indexes into the
// block's series; a block is held in a cell of the argument stack, so the
// collector keeps it (and every pointer is taken again after anything that
// can allocate). Argument readers answer the position after what they
// consumed, or -1 when a silenced error ended the draw.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/draw/surface.h"

namespace zep::tui::draw {

// The `color` field of a font! object.
constexpr int font_color_field = 4;

// The words of the dialect, as canonical symbols.
enum class Word : uint8_t {
    pen,
    fill_pen,
    line_width,
    line_join,
    line_cap,
    line_pattern,
    box,
    line,
    triangle,
    polygon,
    circle,
    ellipse,
    anti_alias,
    font,
    text,
    arc,
    curve,
    spline,
    image,
    shadow,
    clip,
    shape,
    rotate,
    scale,
    translate,
    skew,
    transform,
    push,
    matrix,
    reset_matrix,
    invert_matrix,
    // arguments
    off,
    linear,
    radial,
    diamond,
    pattern,
    bitmap,
    pad,
    repeat,
    reflect,
    tile,
    flip_x,
    flip_y,
    flip_xy,
    clamp,
    closed,
    border,
    crop,
    inset,
    replace,
    intersect,
    union_,
    xor_,
    exclude,
    // shape sub-dialect
    move,
    hline,
    vline,
    sweep,
    large,
    curv,
    qcurve,
    qcurv,
    close,
    // face types
    rich_text,
    count
};
// Finds the symbols (allocates); run once before any draw.
void init_words();
// Whether the value is a word (or, with lit, a lit-word) of the dialect word.
bool is_word(const Cell* value, Word word, bool lit = false);
// The dialect word of a word value, or Word::count.
Word word_of(const Cell* value);
// The canonical symbol of a dialect word.
uint32_t symbol_of(Word word);

// One block being walked: its cell on the argument stack.
struct Walk {
    Cell* block;
    // The position of the command being read: errors in its arguments
    // point at it (-1: at the offending value itself).
    int32_t command = -1;
    // The value at a position (from the series' head), or null past the tail.
    const Cell* at(int32_t i) const;
};

// The errors: script draw-invalid (or draw-infinite) with the block at the
// offending position. Raised, or with the context silent, the draw stops:
// answers -1.
int32_t invalid(DrawContext& c, const Walk& w, int32_t i);
int32_t infinite(DrawContext& c, const Walk& w, int32_t i);

// Typed values. A word where a colour, font or image is expected stands for
// its value.
const Cell* looked_up(const Cell* value);
bool point_of(const Cell* value, Point& p);
bool number_of(const Cell* value, double& n);
bool is_color(const Cell* value); // a tuple, or a word with one
bool is_type(const Cell* value, uint8_t type);

// Readers of optional arguments: consume when present.
inline bool take_point(const Walk& w, int32_t& i, Point& p) {
    if (!point_of(w.at(i), p)) return false;
    ++i;
    return true;
}
inline bool take_number(const Walk& w, int32_t& i, double& n) {
    if (!number_of(w.at(i), n)) return false;
    ++i;
    return true;
}
inline bool take_word(const Walk& w, int32_t& i, Word word, bool lit = false) {
    if (!is_word(w.at(i), word, lit)) return false;
    ++i;
    return true;
}

// The argument parsers of the specs.
// `pen` and `fill-pen` after the command word: a colour sets it (and turns
// it on), `off` turns it off, a gradient, pattern or bitmap spec is read and
// has no effect.
int32_t fill_spec(DrawContext& c, const Walk& w, int32_t i, bool fill);
// A gradient from its type word on.
int32_t gradient(DrawContext& c, const Walk& w, int32_t i);
// line-width, line-join, line-cap, line-pattern after the command word.
int32_t line_style(DrawContext& c, const Walk& w, int32_t i, Word command);
// A shape block's commands (nested blocks included); false when a
// silenced error ended the draw.
bool shape(DrawContext& c, const Walk& w);

// The blocks being drawn (and shape blocks being read): entering one that
// is already there is draw-infinite.
struct Entered {
    explicit Entered(Cell* block);
    ~Entered();
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    static bool contains(const Cell* block);
    static int depth();
};

} // namespace zep::tui::draw
