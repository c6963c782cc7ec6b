// The command loop of the draw dialect: words are commands, set-words mark
// a position, nested blocks are drawn in turn; every command's arguments
// are checked, and what the terminal cannot show is consumed without
// drawing (the command blocks of `push`, `clip` and the transformations are
// still drawn).
#include "view/terminal/draw/dialect.h"

#include <cmath>

#include "datatypes/point.h"
#include "datatypes/word.h"
#include "runtime/stack.h"
#include "view/terminal/colors.h"
#include "view/terminal/draw/walk.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/widget_make.h"
#include "view/terminal/widget_tree.h"

namespace zep::tui::draw {

namespace {

// Consumes the lit-word only when it matches; otherwise i is left unchanged.
bool take_lit(const Walk& w, int32_t& i, Word word) {
    const Cell* value = w.at(i);
    if (!is_type(value, type_id::lit_word) || !is_word(value, word, true)) return false;
    ++i;
    return true;
}

// The optional lit-word `pen` or `fill-pen` of the transformations.
void take_target(const Walk& w, int32_t& i) {
    if (!take_lit(w, i, Word::pen)) take_lit(w, i, Word::fill_pen);
}

// Reads n points in a row; the first missing one is reported by invalid at that position, and its
// result is returned so a -1 ends the draw.
int32_t need_points(DrawContext& c, const Walk& w, int32_t i, Point* points, int n) {
    for (int k = 0; k < n; ++k)
        if (!take_point(w, i, points[k])) return invalid(c, w, i);
    return i;
}

// The numbers are only checked and skipped.
int32_t need_numbers(DrawContext& c, const Walk& w, int32_t i, int n) {
    double v;
    for (int k = 0; k < n; ++k)
        if (!take_number(w, i, v)) return invalid(c, w, i);
    return i;
}

// Draws the block at position i of w as a command block of its own.
int32_t nested(DrawContext& c, const Walk& w, int32_t i) {
    const Cell* value = w.at(i);
    // A block already being run further up is reported as infinite instead of being entered again.
    if (Entered::contains(value)) return infinite(c, w, i);
    Cell* saved_top = stack::arguments.top;
    // run needs the block in an argument-stack cell, so a copy is pushed and then popped; a failed
    // inner run answers -1 so the outer run stops too.
    bool ok = run(c, stack::push(value));
    stack::arguments.top = saved_top;
    return ok ? i + 1 : -1;
}

// An optional command block after a transformation or a clip.
int32_t optional_block(DrawContext& c, const Walk& w, int32_t i) {
    // Answers i unchanged when no block follows.
    return is_type(w.at(i), type_id::block) ? nested(c, w, i) : i;
}

int32_t line(DrawContext& c, const Walk& w, int32_t i) {
    Point from, to;
    if (!take_point(w, i, from) || !take_point(w, i, to)) return invalid(c, w, i);
    plot_line(c, from, to);
    // Each extra point continues from the previous end: 0x0 5x0 5x5 draws 0x0-5x0 and then
    // 5x0-5x5.
    while (take_point(w, i, from)) {
        plot_line(c, to, from);
        to = from;
    }
    return i;
}

int32_t circle(DrawContext& c, const Walk& w, int32_t i) {
    Point centre;
    double radius;
    if (!take_point(w, i, centre) || !take_number(w, i, radius)) return invalid(c, w, i);
    // An optional second number is consumed too.
    take_number(w, i, radius);
    double r = std::trunc(radius);
    // The horizontal radius is twice the vertical one, so radius 3 draws an ellipse 6 by 3; radii
    // outside 1 up to 1e9 draw nothing, but their arguments are still consumed.
    if (r > 0 && r < 1e9) ellipse(c, centre, 2 * static_cast<int64_t>(r), static_cast<int64_t>(r));
    return i;
}

// `ellipse` top-left size: radii of half the size (rounded), centred
// inside the box.
int32_t ellipse_box(DrawContext& c, const Walk& w, int32_t i) {
    Point top_left;
    if (!take_point(w, i, top_left)) return invalid(c, w, i);
    const Cell* size = w.at(i);
    double width, height;
    if (is_type(size, type_id::pair) || is_type(size, type_id::point2d)) {
        Point whole;
        point_of(size, whole);
        bool pair = is_type(size, type_id::pair);
        // A pair gives whole numbers; a point2d gives its coordinates as floating values.
        width = pair ? static_cast<double>(whole.x) : point::coordinate(size, 0);
        height = pair ? static_cast<double>(whole.y) : point::coordinate(size, 1);
    } else {
        // Any other size value is invalid at its own position.
        return invalid(c, w, i);
    }
    ++i;
    // Out-of-range sizes consume the size but draw nothing.
    if (width < 1 || height < 1 || width > 1e9 || height > 1e9) return i;
    // Width 7, height 4: rx = 7.5 / 2 truncated to 3, ry = 4.5 / 2 truncated to 2, centre top_left
    // + 3x2.
    int64_t rx = static_cast<int64_t>((width + 0.5) / 2),
            ry = static_cast<int64_t>((height + 0.5) / 2);
    ellipse(c, {top_left.x + rx, top_left.y + ry}, rx, ry);
    return i;
}

int32_t font(DrawContext& c, const Walk& w, int32_t i) {
    const Cell* font = looked_up(w.at(i));
    if (!is_type(font, type_id::object)) return invalid(c, w, i);
    const Cell* color = face_value(font, font_color_field);
    // A font without a tuple colour clears font_color_set and leaves text_color as it was.
    c.font_color_set = is_type(color, type_id::tuple);
    if (c.font_color_set) c.text_color = color_to_palette(tuple_color(color));
    return i + 1;
}

// A face given to `text`: a rich-text face shows its styled runs (made by a
// widget of its own for the time of the draw when it has none), any other
// face its text.
void face_text(DrawContext& c, Point at, Cell* face) {
    const Cell* type = face_value(face, face_field::type);
    bool rich = is_word(type, Word::rich_text);
    Widget* widget = face_widget(face);
    uint32_t temporary = 0;
    // A rich-text face with no widget gets one for this draw only; its number is kept so it can be
    // freed afterwards.
    if (rich && !widget) {
        widget = make_view(face, nullptr);
        temporary = widget_number(widget);
    }
    const StyledRuns* runs = nullptr;
    if (widget && widget->type == symbol_of(Word::rich_text) && widget->type_state)
        runs = static_cast<const RichTextState*>(widget->type_state)->runs;
    const Cell* para = face_value(face, face_field::para);
    // Without a para object the text wraps.
    uint32_t flags = is_type(para, type_id::object) ? para_flags(para) : para::wrap;
    const Cell* string = face_value(face, face_field::text);
    if (runs) {
        text(c, at, nullptr, runs, flags);
    } else if (is_type(string, type_id::string)) {
        TextSource source = text_source(string);
        text(c, at, &source, nullptr, flags);
    }
    if (temporary)
        if (Widget* made = widget_of_number(temporary)) free_widget(made);
}

int32_t text_command(DrawContext& c, const Walk& w, int32_t i) {
    Point at;
    if (!take_point(w, i, at)) return invalid(c, w, i);
    const Cell* value = looked_up(w.at(i));
    if (is_type(value, type_id::string)) {
        TextSource source = text_source(value);
        text(c, at, &source, nullptr, para::wrap);
    } else if (is_type(value, type_id::object)) {
        // A face is drawn only onto the cell buffer; on an image it is consumed without drawing.
        if (!c.bitmap) {
            Cell* saved_top = stack::arguments.top;
            // The face is pushed so face_text gets a stack cell, then popped.
            face_text(c, at, stack::push(value));
            stack::arguments.top = saved_top;
        }
    } else {
        return invalid(c, w, i);
    }
    return i + 1;
}

int32_t image_command(DrawContext& c, const Walk& w, int32_t i) {
    if (!is_type(looked_up(w.at(i)), type_id::image)) return invalid(c, w, i);
    ++i;
    Point p;
    // The image is only checked and its optional arguments skipped: up to two points, a colour,
    // then either crop with two required points or an optional border.
    if (take_point(w, i, p)) take_point(w, i, p);
    if (is_color(w.at(i))) ++i;
    Point crop[2];
    if (take_word(w, i, Word::crop)) return need_points(c, w, i, crop, 2);
    take_word(w, i, Word::border);
    return i;
}

int32_t shadow(DrawContext& c, const Walk& w, int32_t i) {
    Point offset;
    // Requires off or an offset point; nothing is drawn.
    if (!take_word(w, i, Word::off) && !take_point(w, i, offset)) return invalid(c, w, i);
    if (is_type(w.at(i), type_id::integer)) { // blur, then spread
        ++i;
        if (is_type(w.at(i), type_id::integer)) ++i;
    }
    if (is_color(w.at(i))) ++i;
    take_word(w, i, Word::inset);
    return i;
}

int32_t shape_block(DrawContext& c, const Walk& w, int32_t i) {
    const Cell* value = w.at(i);
    if (!is_type(value, type_id::block)) return invalid(c, w, i);
    if (Entered::contains(value)) return infinite(c, w, i);
    Cell* saved_top = stack::arguments.top;
    // The shape commands are walked by shape, with the same recursion check as nested.
    bool ok = shape(c, Walk{stack::push(value)});
    stack::arguments.top = saved_top;
    return ok ? i + 1 : -1;
}

int32_t clip(DrawContext& c, const Walk& w, int32_t i) {
    Point corners[2];
    if (is_type(w.at(i), type_id::block)) {
        // Either a shape block or two corner points; the corners are only checked.
        i = shape_block(c, w, i);
    } else {
        i = need_points(c, w, i, corners, 2);
    }
    if (i < 0) return i;
    // At most one combining mode word is taken.
    for (Word mode : {Word::replace, Word::intersect, Word::union_, Word::xor_, Word::exclude})
        if (take_word(w, i, mode)) break;
    return optional_block(c, w, i);
}

// rotate, scale, translate, skew, transform: [target] arguments [centre]
// [commands]; the commands are drawn untransformed.
int32_t transformation(DrawContext& c, const Walk& w, int32_t i, Word command) {
    take_target(w, i);
    Point p;
    switch (command) {
    case Word::rotate:
        i = need_numbers(c, w, i, 1);
        break;
    case Word::scale:
        i = need_numbers(c, w, i, 2);
        break;
    case Word::translate:
        i = need_points(c, w, i, &p, 1);
        break;
    case Word::skew: {
        // skew takes one number and may take a second.
        i = need_numbers(c, w, i, 1);
        double n;
        if (i >= 0) take_number(w, i, n);
        break;
    }
    default: // transform: angle, two scales, translation
        i = need_numbers(c, w, i, 3);
        if (i >= 0) i = need_points(c, w, i, &p, 1);
        break;
    }
    if (i < 0) return i;
    // Every transformation except translate may take a centre point; translate's point is its
    // argument.
    if (command != Word::translate) take_point(w, i, p);
    return optional_block(c, w, i);
}

int32_t matrix(DrawContext& c, const Walk& w, int32_t i) {
    take_target(w, i);
    const Cell* value = w.at(i);
    if (!is_type(value, type_id::block)) return invalid(c, w, i);
    uint32_t count;
    const Cell* items = series_cells(value, count);
    double n;
    // The block must hold exactly six numbers; the first failing check is reported at the block's
    // position.
    if (count != 6) return invalid(c, w, i);
    for (uint32_t k = 0; k < count; ++k)
        if (!number_of(items + k, n)) return invalid(c, w, i);
    return i + 1;
}

int32_t points_at_least(DrawContext& c, const Walk& w, int32_t i, int least) {
    Point p;
    int n = 0;
    while (take_point(w, i, p)) ++n;
    // Points are taken greedily; fewer than least reports invalid at the first non-point.
    return n < least ? invalid(c, w, i) : i;
}

// The command at position i (a word); answers the position after its
// arguments, or -1 when a silenced error ended the draw.
int32_t command(DrawContext& c, const Walk& w, int32_t i) {
    Word word = word_of(w.at(i));
    int32_t j = i + 1;
    Point p[4];
    double n;
    switch (word) {
    case Word::pen:
    case Word::fill_pen:
        return fill_spec(c, w, j, word == Word::fill_pen);
    case Word::line_width:
    case Word::line_join:
    case Word::line_cap:
    case Word::line_pattern:
        return line_style(c, w, j, word);
    case Word::box:
        if ((j = need_points(c, w, j, p, 2)) < 0) return j;
        // An optional number after the corners is consumed but not passed to box.
        take_number(w, j, n);
        box(c, p[0], p[1]);
        return j;
    case Word::line:
        return line(c, w, j);
    case Word::triangle:
        if ((j = need_points(c, w, j, p, 3)) < 0) return j;
        triangle(c, p[0], p[1], p[2]);
        return j;
    case Word::polygon:
        return points_at_least(c, w, j, 3);
    case Word::circle:
        return circle(c, w, j);
    case Word::ellipse:
        return ellipse_box(c, w, j);
    case Word::anti_alias:
        // Any word is accepted as the setting.
        if (!is_type(w.at(j), type_id::word)) return invalid(c, w, j);
        return j + 1;
    case Word::font:
        return font(c, w, j);
    case Word::text:
        return text_command(c, w, j);
    case Word::arc:
        if ((j = need_points(c, w, j, p, 2)) < 0 || (j = need_numbers(c, w, j, 2)) < 0) return j;
        take_word(w, j, Word::closed);
        return j;
    case Word::curve:
        if ((j = need_points(c, w, j, p, 3)) < 0) return j;
        take_point(w, j, p[3]);
        return j;
    case Word::spline:
        if ((j = points_at_least(c, w, j, 2)) < 0) return j;
        take_word(w, j, Word::closed);
        return j;
    case Word::image:
        return image_command(c, w, j);
    case Word::shadow:
        return shadow(c, w, j);
    case Word::clip:
        return clip(c, w, j);
    case Word::shape:
        return shape_block(c, w, j);
    case Word::rotate:
    case Word::scale:
    case Word::translate:
    case Word::skew:
    case Word::transform:
        return transformation(c, w, j, word);
    case Word::push:
        if (!is_type(w.at(j), type_id::block)) return invalid(c, w, j);
        return nested(c, w, j);
    case Word::matrix:
        return matrix(c, w, j);
    case Word::reset_matrix:
    case Word::invert_matrix:
        // reset-matrix and invert-matrix take only the optional target.
        take_target(w, j);
        return j;
    default:
        // An unknown word is reported at the word itself, not after it.
        return invalid(c, w, i);
    }
}

// A set-word takes the block at the position after it.
void mark(const Walk& w, int32_t i) {
    Cell* saved_top = stack::arguments.top;
    Cell* word = stack::push(w.at(i));
    Cell* position = stack::push(w.block);
    // The copy's index is set to the absolute position after the set-word: with the block's head
    // at 0 and the set-word at i = 2, the word refers to index 3.
    position->data1 = static_cast<uint32_t>(value::series_head(w.block) + i + 1);
    word::set(word, position);
    stack::arguments.top = saved_top;
}

} // namespace

bool run(DrawContext& c, Cell* block) {
    // The guard marks the block as entered for the whole loop, and nested and shape_block check
    // against that mark.
    Entered entered(block);
    Walk w{block};
    // The loop ends when at answers null, past the block's last value.
    for (int32_t i = 0; const Cell* value = w.at(i);) {
        switch (cell_type(value)) {
        case type_id::word:
            // The command's start is recorded in the walk while it runs and reset to -1
            // afterwards.
            w.command = i;
            i = command(c, w, i);
            w.command = -1;
            break;
        case type_id::set_word:
            // A set-word never ends the draw; it takes one position.
            mark(w, i);
            ++i;
            break;
        case type_id::block:
            i = nested(c, w, i);
            break;
        default:
            i = invalid(c, w, i);
            break;
        }
        // A -1 from any step ends this run and, through nested, every enclosing one.
        if (i < 0) return false;
    }
    return true;
}

} // namespace zep::tui::draw
