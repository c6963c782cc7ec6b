/*
 * Supports the draw dialect's walk: it names the dialect's words as symbols, reads a block's
 * values by index, converts pairs, points, numbers and colours, and reports errors. init_words
 * must run before is_word, word_of or symbol_of, which compare against the symbols it fills. When
 * the draw is silent, an error marks the context stopped and returns -1 for callers to pass up
 * instead of raising. Entered tracks the blocks being walked, so a block met inside itself can be
 * caught and nesting is bounded.
 */
#include "view/terminal/draw/walk.h"

#include <cmath>
#include <vector>

#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/word.h"
#include "runtime/base/limits.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "view/terminal/face_fields.h"

namespace zep::tui::draw {

namespace {

// In the order of the Word enumeration, which indexes them; the assertion checks only that the
// counts agree.
constexpr const char* word_names[] = {
    "pen",      "fill-pen",     "line-width",    "line-join", "line-cap", "line-pattern", "box",
    "line",     "triangle",     "polygon",       "circle",    "ellipse",  "anti-alias",   "font",
    "text",     "arc",          "curve",         "spline",    "image",    "shadow",       "clip",
    "shape",    "rotate",       "scale",         "translate", "skew",     "transform",    "push",
    "matrix",   "reset-matrix", "invert-matrix", "off",       "linear",   "radial",       "diamond",
    "pattern",  "bitmap",       "pad",           "repeat",    "reflect",  "tile",         "flip-x",
    "flip-y",   "flip-xy",      "clamp",         "closed",    "border",   "crop",         "inset",
    "replace",  "intersect",    "union",         "xor",       "exclude",  "move",         "hline",
    "vline",    "sweep",        "large",         "curv",      "qcurve",   "qcurv",        "close",
    "rich-text"};
static_assert(sizeof word_names / sizeof word_names[0] == static_cast<size_t>(Word::count));

uint32_t symbols[static_cast<size_t>(Word::count)];

// The stack cells of the blocks being walked, outermost first.
std::vector<Cell*> entered;

// The error shows a pushed copy of the block with its head at the current command, or at i when
// there is no command.
int32_t fail(DrawContext& c, const Walk& w, int32_t i, const char* id) {
    if (c.silent) {
        c.stopped = true;
        return -1;
    }
    Cell* at = stack::push(w.block);
    at->data1 =
        static_cast<uint32_t>(value::series_head(w.block) + (w.command >= 0 ? w.command : i));
    error::fire(error::Category::script, id, at, w.block);
}

// A float truncated toward zero, kept within what a draw can reach.
int64_t truncated(double v) {
    // Clamping keeps the cast defined, since 4e18 is below the int64_t limit of about 9.2e18; NaN
    // has no integer value, so it becomes 0.
    constexpr double far = 4e18;
    if (std::isnan(v)) return 0;
    if (v > far) return static_cast<int64_t>(far);
    if (v < -far) return static_cast<int64_t>(-far);
    return static_cast<int64_t>(v);
}

} // namespace

void init_words() {
    // Made on the first draw, so that a run that draws nothing does not
    // pay for naming the dialect's words at start-up.
    static bool ready = false;
    if (ready) return;
    ready = true;
    for (size_t i = 0; i < static_cast<size_t>(Word::count); ++i)
        symbols[i] = symbol::resolve(symbol::make(word_names[i]));
}

// Lit-words match only when lit is set; null never matches.
bool is_word(const Cell* value, Word word, bool lit) {
    if (!value) return false;
    uint8_t type = cell_type(value);
    if (type != type_id::word && !(lit && type == type_id::lit_word)) return false;
    return symbol::resolve(value::word_symbol(value)) == symbols[static_cast<size_t>(word)];
}

// Only plain words are matched, by a linear scan of the symbols; Word::count means none of the
// dialect's words.
Word word_of(const Cell* value) {
    if (!value || cell_type(value) != type_id::word) return Word::count;
    uint32_t symbol = symbol::resolve(value::word_symbol(value));
    for (size_t i = 0; i < static_cast<size_t>(Word::count); ++i)
        if (symbols[i] == symbol) return static_cast<Word>(i);
    return Word::count;
}

uint32_t symbol_of(Word word) {
    return symbols[static_cast<size_t>(word)];
}

const Cell* Walk::at(int32_t i) const {
    uint32_t count;
    const Cell* cells = series_cells(block, count);
    // Any index outside the block, negative or past its tail, gives null, so callers may probe
    // ahead without checking the length.
    return i >= 0 && static_cast<uint32_t>(i) < count ? cells + i : nullptr;
}

int32_t invalid(DrawContext& c, const Walk& w, int32_t i) {
    return fail(c, w, i, "draw-invalid");
}

int32_t infinite(DrawContext& c, const Walk& w, int32_t i) {
    return fail(c, w, i, "draw-infinite");
}

const Cell* looked_up(const Cell* value) {
    // Non-words, null included, come back unchanged; a word with no context or a negative index
    // gives null.
    if (!value || cell_type(value) != type_id::word) return value;
    if (value::word_context(value) == 0 || value::word_index(value) < 0) return nullptr;
    return word::get(const_cast<Cell*>(value));
}

bool is_type(const Cell* value, uint8_t type) {
    return value && cell_type(value) == type;
}

// Point coordinates are truncated toward zero, so 2.7x-1.5 gives 2x-1.
bool point_of(const Cell* value, Point& p) {
    if (is_type(value, type_id::pair)) {
        p = {pair::x_of(value), pair::y_of(value)};
        return true;
    }
    if (is_type(value, type_id::point2d)) {
        p = {truncated(point::coordinate(value, 0)), truncated(point::coordinate(value, 1))};
        return true;
    }
    return false;
}

bool number_of(const Cell* value, double& n) {
    if (is_type(value, type_id::integer)) {
        n = value::integer_of(value);
        return true;
    }
    if (is_type(value, type_id::float_)) {
        n = value::double_of(value);
        return true;
    }
    return false;
}

// A word holding a tuple counts as a colour too.
bool is_color(const Cell* value) {
    return is_type(looked_up(value), type_id::tuple);
}

Entered::Entered(Cell* block) {
    // The limit is checked before the push, so a raised error leaves the list unchanged; the
    // destructor pops each push.
    if (entered.size() >= max_nesting) error::fire(error::Category::internal, "too-deep");
    entered.push_back(block);
}

Entered::~Entered() {
    entered.pop_back();
}

// Blocks are compared by their series, so the same block at another index still counts as entered.
bool Entered::contains(const Cell* block) {
    Ref node = value::series_node(block);
    for (const Cell* b : entered)
        if (value::series_node(b) == node) return true;
    return false;
}

int Entered::depth() {
    return static_cast<int>(entered.size());
}

} // namespace zep::tui::draw
