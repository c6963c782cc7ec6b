// The argument specs of the dialect that draw nothing here but are checked
// all the same: gradients, patterns and bitmaps of `pen` and `fill-pen`,
// the line style commands and the `shape` sub-dialect.
#include "datatypes/image.h"
#include "runtime/stack.h"
#include "view/terminal/colors.h"
#include "view/terminal/draw/walk.h"
#include "view/terminal/face_paint.h"

namespace zep::tui::draw {

namespace {

// At most one tile mode is taken, and having none is not an error.
bool take_tile_mode(const Walk& w, int32_t& i) {
    for (Word mode : {Word::tile, Word::flip_x, Word::flip_y, Word::flip_xy, Word::clamp})
        if (take_word(w, i, mode)) return true;
    return false;
}

// Both forms of the colour are kept: the palette colour for cells and the ARGB pixel for an image.
// A pen colour also becomes the text colour unless a font colour was set.
void set_color(DrawContext& c, const Cell* tuple, bool fill) {
    uint32_t color = color_to_palette(tuple_color(tuple));
    uint32_t pixel = image::argb_of_tuple(tuple);
    if (fill) {
        c.fill_color = color;
        c.fill_pixel = pixel;
        c.fill_on = true;
        return;
    }
    c.pen_color = color;
    c.pen_pixel = pixel;
    c.pen_on = true;
    c.pen_given = true;
    if (!c.font_color_set) c.text_color = color;
}

// `pattern` size [start [end]] [tile mode] commands.
int32_t pattern(DrawContext& c, const Walk& w, int32_t i) {
    // The points are only checked, each read into the same p, and an end is looked for only after
    // a start. The command block is skipped, not walked.
    Point p;
    if (!take_point(w, i, p)) return invalid(c, w, i);
    if (take_point(w, i, p)) take_point(w, i, p);
    take_tile_mode(w, i);
    if (!is_type(w.at(i), type_id::block)) return invalid(c, w, i);
    return i + 1;
}

// `bitmap` image [start [end]] [tile mode].
int32_t bitmap(DrawContext& c, const Walk& w, int32_t i) {
    // A word holding an image is accepted too, because looked_up reads its value.
    if (!is_type(looked_up(w.at(i)), type_id::image)) return invalid(c, w, i);
    ++i;
    Point p;
    if (take_point(w, i, p)) take_point(w, i, p);
    take_tile_mode(w, i);
    return i;
}

// The optional geometry of a gradient type.
void gradient_geometry(const Walk& w, int32_t& i, Word type) {
    // Each part is tried only after the ones before it: radial takes a point, a number and a
    // point; the others take two points, and diamond a third.
    Point p;
    double n;
    if (type == Word::radial) {
        if (take_point(w, i, p) && take_number(w, i, n)) take_point(w, i, p);
        return;
    }
    if (take_point(w, i, p) && take_point(w, i, p) && type == Word::diamond) take_point(w, i, p);
}

} // namespace

// Peeking with point_of, which does not move i, tells whether the geometry precedes the stops.
// Each stop is a colour with an optional float offset. With fewer than two colours, the error
// points past the last one read: `linear red 0x0` fails at 0x0.
int32_t gradient(DrawContext& c, const Walk& w, int32_t i) {
    Word type = word_of(w.at(i++));
    Point p;
    bool geometry_first = point_of(w.at(i), p);
    if (geometry_first) gradient_geometry(w, i, type);
    int stops = 0;
    double offset;
    while (is_color(w.at(i))) {
        ++i;
        ++stops;
        if (is_type(w.at(i), type_id::float_)) number_of(w.at(i++), offset);
    }
    if (stops < 2) return invalid(c, w, i);
    // Geometry is read after the stops only if it was not read before them.
    if (!geometry_first) gradient_geometry(w, i, type);
    for (Word spread : {Word::pad, Word::repeat, Word::reflect})
        if (take_word(w, i, spread)) break;
    return i;
}

// Gradients, patterns and bitmaps are only checked and leave the colours as they were. `off`
// clears just the pen flag or just the fill flag.
int32_t fill_spec(DrawContext& c, const Walk& w, int32_t i, bool fill) {
    const Cell* value = w.at(i);
    switch (word_of(value)) {
    case Word::off:
        (fill ? c.fill_on : c.pen_on) = false;
        return i + 1;
    case Word::linear:
    case Word::radial:
    case Word::diamond:
        return gradient(c, w, i);
    case Word::pattern:
        return pattern(c, w, i + 1);
    case Word::bitmap:
        return bitmap(c, w, i + 1);
    default:
        break;
    }
    const Cell* color = looked_up(value);
    if (!is_type(color, type_id::tuple)) return invalid(c, w, i);
    set_color(c, color, fill);
    return i + 1;
}

// i is the first argument. Join and cap accept any word, and a line pattern takes every integer
// that follows, needing at least one.
int32_t line_style(DrawContext& c, const Walk& w, int32_t i, Word command) {
    double n;
    switch (command) {
    case Word::line_width:
        if (!take_number(w, i, n)) return invalid(c, w, i);
        return i;
    case Word::line_join:
    case Word::line_cap:
        if (!is_type(w.at(i), type_id::word)) return invalid(c, w, i);
        return i + 1;
    default: { // line-pattern: one or more integers
        int32_t first = i;
        while (is_type(w.at(i), type_id::integer)) ++i;
        if (i == first) return invalid(c, w, i);
        return i;
    }
    }
}

// A silenced error gives -1 from invalid or infinite, so the function then returns false.
bool shape(DrawContext& c, const Walk& w) {
    Entered entered(w.block);
    Point p;
    double n;
    for (int32_t i = 0; const Cell* value = w.at(i);) {
        if (is_type(value, type_id::block)) {
            // A block that is already being walked would recurse forever, so it is reported as
            // draw-infinite.
            if (Entered::contains(value)) return infinite(c, w, i) >= 0;
            // Restoring the argument top drops the pushed block and whatever the nested walk
            // pushed.
            Cell* saved_top = stack::arguments.top;
            Walk nested{stack::push(value)};
            bool ok = shape(c, nested);
            stack::arguments.top = saved_top;
            if (!ok) return false;
            ++i;
            continue;
        }
        // Word::count means no shape command; lit-words match as well as words.
        Word word = Word::count;
        if (is_type(value, type_id::word) || is_type(value, type_id::lit_word)) {
            for (Word known : {Word::move, Word::line, Word::hline, Word::vline, Word::arc,
                               Word::curve, Word::curv, Word::qcurve, Word::qcurv, Word::close})
                if (is_word(value, known, true)) word = known;
        }
        // An unknown value is reported at its own position, not past it.
        int32_t at = i++;
        switch (word) {
        case Word::move:
            if (!take_point(w, i, p)) return invalid(c, w, i) >= 0;
            break;
        case Word::hline:
        case Word::vline:
            if (!take_number(w, i, n)) return invalid(c, w, i) >= 0;
            break;
        case Word::arc:
            if (!take_point(w, i, p)) return invalid(c, w, i) >= 0;
            // Up to three numbers may follow the point, then any mix of sweep and large.
            for (int k = 0; k < 3 && take_number(w, i, n); ++k) {
            }
            while (take_word(w, i, Word::sweep) || take_word(w, i, Word::large)) {
            }
            break;
        case Word::line:
        case Word::curve:
        case Word::curv:
        case Word::qcurve:
        case Word::qcurv:
            if (!take_point(w, i, p)) return invalid(c, w, i) >= 0;
            while (take_point(w, i, p)) {
            }
            break;
        case Word::close:
            break;
        default:
            return invalid(c, w, at) >= 0;
        }
    }
    return true;
}

} // namespace zep::tui::draw
