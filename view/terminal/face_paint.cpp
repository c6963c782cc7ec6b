/*
 * Turns a widget's face into terminal cells and answers rich-text layout queries. render_face cuts
 * the widget's box by its parent and the cell buffer, then paints the face colour, the widget's
 * prepared image cells, its ui text, and the face text (or the hint from its options) aligned by
 * para flags. Last, it hands over to draw_hook when the face has a non-empty draw block.
 * image_to_cells prepares the image cells ahead of time, packing two scaled pixel rows into each
 * half-block cell. Symbols are resolved into Names before any cell pointer is taken, and
 * text_box_metrics answers its queries through the two wrapping walks caret_to_offset and
 * offset_to_caret.
 */
#include "view/terminal/face_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datatypes/image.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/tuple.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"
#include "view/terminal/colors.h"
#include "view/terminal/face_fields.h"

namespace zep::tui {

DrawHook draw_hook = nullptr;

namespace {

// Half-block glyphs as code points: the lower one carries two opaque pixels (or only an opaque
// bottom one), the upper one is used when only the top pixel is opaque.
constexpr uint32_t lower_half_block = 0x2584;
constexpr uint32_t upper_half_block = 0x2580;
// update_para ORs this into the integer it finds second in a face's state block.
constexpr uint32_t para_bit_of_mask = 0x40000; // face field 18
// Positions of fields in font! and para! objects, read through face_value just like face fields.
constexpr int font_color_field = 4;
constexpr int font_state_field = 7;
constexpr int para_align = 3, para_v_align = 4, para_wrap = 5;
// The largest 32-bit int: stands for a box with no width limit and is where truncated saturates,
// so later casts to int stay in range.
constexpr long unlimited = 2147483647L;

// A type test that accepts null, since face_value answers null for missing fields and for
// non-objects.
bool is(const Cell* value, uint8_t type) {
    return value && cell_type(value) == type;
}

// Compares resolved symbols, the same canonical form that Names holds.
bool is_word_named(const Cell* value, uint32_t symbol) {
    return value && cell_type(value) == type_id::word &&
           symbol::resolve(value::word_symbol(value)) == symbol;
}

// Covers the node's whole buffer from head to tail, with no series position; the length counts
// units, which is the byte span shifted by the unit's shift.
TextSource text_of_node(Ref node) {
    SeriesBuffer* b = node_buffer(node);
    uint32_t unit = buffer_unit(b);
    return {buffer_head(b), unit,
            static_cast<uint32_t>((b->tail - b->head) >> unicode::unit_shift(unit))};
}

// The canonical symbols the painters compare with, found before any cell
// pointer is taken (finding may intern, which allocates).
struct Names {
    uint32_t window, rich_text, hint, right, center, middle, bottom;
    Names()
        : window(symbol::resolve(symbol::find_any_case("window"))),
          rich_text(symbol::resolve(symbol::find_any_case("rich-text"))),
          hint(symbol::resolve(symbol::find_any_case("hint"))),
          right(symbol::resolve(symbol::find_any_case("right"))),
          center(symbol::resolve(symbol::find_any_case("center"))),
          middle(symbol::resolve(symbol::find_any_case("middle"))),
          bottom(symbol::resolve(symbol::find_any_case("bottom"))) {}
};

// Right or center come from the align field, middle or bottom from the v-align field, and wrap
// only from a logic value that is true; any other word or a missing field sets no bit.
uint32_t para_flags_with(const Cell* para, const Names& names) {
    uint32_t flags = 0;
    if (is_word_named(face_value(para, para_align), names.right)) flags |= para::right;
    if (is_word_named(face_value(para, para_align), names.center)) flags |= para::center;
    if (is_word_named(face_value(para, para_v_align), names.middle)) flags |= para::middle;
    if (is_word_named(face_value(para, para_v_align), names.bottom)) flags |= para::bottom;
    const Cell* wrap = face_value(para, para_wrap);
    if (is(wrap, type_id::logic) && wrap->data1 != 0) flags |= para::wrap;
    return flags;
}

// The value after the word `hint` in an options block, or null.
const Cell* hint_of(const Cell* options, uint32_t hint) {
    // The loop stops one short of the end, so a matching word always has a value after it; both
    // hint and hint: match, and the first one found wins.
    uint32_t count;
    const Cell* values = series_cells(options, count);
    for (uint32_t i = 0; i + 1 < count; ++i)
        if ((cell_type(values + i) == type_id::word ||
             cell_type(values + i) == type_id::set_word) &&
            symbol::resolve(value::word_symbol(values + i)) == hint)
            return values + i + 1;
    return nullptr;
}

// Saturates instead of overflowing: NaN and magnitudes of 2e9 or more fail the test, and then a
// positive value gives unlimited while a negative one or NaN gives 0; 3.7 gives 3.
long truncated(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? unlimited : 0;
    return static_cast<long>(v);
}

} // namespace

// On a little-endian host the first tuple byte lands in bits 0-7, so 255.128.0 gives 0x0080FF; for
// a tuple shorter than four bytes the top byte is masked off whatever it holds.
uint32_t tuple_color(const Cell* tuple) {
    uint32_t color;
    std::memcpy(&color, tuple::bytes_of(tuple), 4);
    if (tuple::length_of(tuple) < 4) color &= 0xFFFFFF;
    return color;
}

// Works in long so that adding a size to a coordinate stays in range. The parent's origin is the
// widget's absolute position minus its own offset: a widget at x 5, width 10, offset 3 inside a
// parent 6 wide gives parent x 2 and right edge min(15, 8) = 8. The final max calls keep an empty
// box from turning inside out.
Rect visible_box(int x, int y, const Widget* widget) {
    long right = static_cast<long>(x) + widget_width(widget);
    long bottom = static_cast<long>(y) + widget_height(widget);
    long left = x, top = y;
    const Widget* parent = widget->parent;
    if (parent && parent->type != symbol::resolve(symbol::find_any_case("window"))) {
        long px = x - static_cast<long>(widget->x0), py = y - static_cast<long>(widget->y0);
        right = std::min(right, px + widget_width(parent));
        bottom = std::min(bottom, py + widget_height(parent));
        left = std::max(left, px);
        top = std::max(top, py);
    }
    right = std::min<long>(right, cell_buffer.width);
    bottom = std::min<long>(bottom, cell_buffer.height);
    left = std::max(left, 0L);
    top = std::max(top, 0L);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::max(right, left)),
            static_cast<int>(std::max(bottom, top))};
}

void render_face(int x, int y, const Widget* widget, uint32_t flags) {
    Names names;
    Rect box = visible_box(x, y, widget);
    // A box less than one cell either way paints nothing, draw block included.
    if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) return;
    const Cell* face = &widget->face;
    TextStyle style{0, 0, 0, 0, nullptr};
    const Cell* color = face_value(face, face_field::color);
    if (is(color, type_id::tuple)) style.background = color_to_palette(tuple_color(color));
    // A font without a colour leaves the terminal's default text colour.
    const Cell* font = face_value(face, face_field::font);
    // Checked here rather than left to font_color, which answers 0 both for a missing colour and
    // for black.
    if (is(font, type_id::object) && is(face_value(font, font_color_field), type_id::tuple))
        style.foreground = color_to_palette(font_color(font));
    const Cell* para = face_value(face, face_field::para);
    if (is(para, type_id::object)) style.para_flags = para_flags_with(para, names);

    fill_background(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, style.background);
    if (widget->image_cells) {
        TextStyle image_style = style;
        // The para's alignment bits are dropped and only wrap is set, whatever the face's para
        // says; the runs supply the glyphs, so no text source is passed.
        image_style.para_flags = para::wrap;
        image_style.runs = widget->image_cells;
        text_to_cells(nullptr, x, y, box, image_style);
    }
    if (widget->ui != 0) {
        TextStyle ui_style = style;
        // The ui text gets the caller's attributes but is not subject to attr::no_text, so it
        // shows even when the face text is left out.
        ui_style.attributes = flags;
        TextSource ui = text_of_node(widget->ui);
        text_to_cells(&ui, x, y, box, ui_style);
    }
    if (!(flags & attr::no_text)) {
        const Cell* text = face_value(face, face_field::text);
        const StyledRuns* runs = nullptr;
        // A rich-text face with state draws with the styled runs from that state and then never
        // falls back to the hint, even when its text is empty.
        if (is(text, type_id::string) && widget->type == names.rich_text && widget->type_state) {
            runs = static_cast<const RichTextState*>(widget->type_state)->runs;
        } else if (!is(text, type_id::string) || unicode::text_range(text).length == 0) {
            const Cell* options = face_value(face, face_field::options);
            if (is(options, type_id::block)) {
                text = hint_of(options, names.hint);
                if (is(text, type_id::string)) flags |= attr::dim;
            }
        }
        if (is(text, type_id::string)) {
            TextSource source = text_source(text);
            // Alignment is worked out on the widget's full size, not the clipped box, so a
            // half-hidden face keeps its text in place and the box only clips the drawn cells.
            Rect offset =
                align_box(&source, widget_width(widget), widget_height(widget), style.para_flags);
            TextStyle text_style = style;
            text_style.attributes = flags;
            text_style.runs = runs;
            text_to_cells(&source, x + offset.x0, y + offset.y0, box, text_style);
        }
    }
    const Cell* draw = face_value(face, face_field::draw);
    if (draw_hook && is(draw, type_id::block)) {
        uint32_t count;
        // Called only for its count, so an empty draw block, or one positioned at its tail, skips
        // the hook.
        series_cells(draw, count);
        if (count > 0) draw_hook(widget, x, y, box, flags);
    }
}

void image_to_cells(Widget* widget, const Cell* image) {
    // Old cells are freed first, so every early return leaves the widget with none.
    free_runs(widget->image_cells);
    widget->image_cells = nullptr;
    long width = widget_width(widget), height = widget_height(widget);
    if (!image || cell_type(image) != type_id::image || width <= 0 || height <= 0) return;
    // Images above the codec's pixel limit are refused and leave no cells.
    if (width * height > static_cast<long>(image_codec::max_pixels)) return;
    uint32_t n = static_cast<uint32_t>(width * height);
    // Both images stay rooted on the stack while the scaled copy is made.
    stack::push(image);
    Cell* scaled = stack::push_slot();
    // Scaled to twice the widget's height in pixel rows, since each cell row shows two of them;
    // scale reads the pushed image and writes into the slot above it.
    image::scale(stack::top() - 1, static_cast<uint32_t>(width), static_cast<uint32_t>(2 * height),
                 scaled);
    // Taken again from the stack after scaling, which allocates.
    scaled = stack::top();
    StyledRuns* runs = alloc_runs(n);
    image_codec::Bitmap* bitmap = image::lock_bitmap(scaled);
    const uint32_t* pixels = image::locked_pixels(bitmap);
    bool true_color = color_depth == 4;
    auto to_color = [true_color](uint32_t argb) {
        if (true_color) return make_color(color_kind::rgb, argb & 0xFFFFFF);
        // Pixel words hold R in bits 16-23; face colours hold it in 0-7.
        uint32_t swapped = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
        return color_to_palette(swapped);
    };
    for (long r = 0; r < height; ++r) {
        for (long c = 0; c < width; ++c) {
            // Pixel row 2r is the top half and 2r+1 the bottom; with width 4, cell row 1, column 2
            // reads pixels 10 and 14.
            uint32_t top = pixels[(2 * r) * width + c];
            uint32_t under = pixels[(2 * r + 1) * width + c];
            // Any nonzero alpha counts as opaque; there is no blending.
            bool top_shown = (top >> 24) != 0, under_shown = (under >> 24) != 0;
            TuiCell& entry = runs->entries[r * width + c];
            // A transparent half is left to the background (colour 0), so
            // that the face's colour shows through it; an opaque half is
            // drawn whichever half it is.
            if (top_shown && under_shown) {
                entry = TuiCell{lower_half_block, to_color(top), to_color(under), 0};
            } else if (top_shown) {
                // Only the top is opaque: the upper half block draws it as foreground over
                // background 0.
                entry = TuiCell{upper_half_block, 0, to_color(top), 0};
            } else if (under_shown) {
                entry = TuiCell{lower_half_block, 0, to_color(under), 0};
            } else {
                entry = TuiCell{' ', 0, 0, 0};
            }
        }
    }
    image::unlock_bitmap(bitmap);
    // Pops the scaled copy and the pushed image together, after the bitmap is unlocked.
    stack::pop(2);
    widget->image_cells = runs;
}

uint32_t para_flags(const Cell* para) {
    Names names;
    return para_flags_with(para, names);
}

uint32_t font_color(const Cell* font) {
    const Cell* color = face_value(font, font_color_field);
    return is(color, type_id::tuple) ? tuple_color(color) : 0;
}

// Sets the state field of a font! object to none; a font without that field is left as it is.
void reset_font_state(Cell* font) {
    Cell* state = const_cast<Cell*>(face_value(font, font_state_field));
    if (state) value::set_none(state);
}

// Acts only on a face whose type is a word and whose state block holds at least two values with an
// integer second; anything else is left unchanged.
void update_para(Cell* face) {
    const Cell* type = face_value(face, face_field::type);
    const Cell* state = face_value(face, face_field::state);
    if (!type || cell_type(type) != type_id::word || !is(state, type_id::block)) return;
    uint32_t count;
    Cell* values = series_cells(state, count);
    if (count >= 2 && cell_type(values + 1) == type_id::integer)
        value::set_integer(values + 1,
                           value::integer_of(values + 1) | static_cast<int32_t>(para_bit_of_mask));
}

// index is 1-based, as offset_to_caret answers. The walk consumes index characters, wrapping when
// one would pass box_width and retrying it at x 0. The upper corner steps back by the last
// character's width, so text abc with index 2 gives (1, 0), and with lower set (2, 1). After a
// newline the caret is at x 0 of the next line.
Caret caret_to_offset(const TextSource& text, long box_width, long index, bool lower) {
    long x = 0, line = 0, count = 0, last_width = 0;
    uint32_t i = 0;
    while (count < index && i < text.length) {
        uint32_t c = text.at(i);
        if (c == '\n') {
            ++line;
            x = 0;
            last_width = 0;
            ++i;
            ++count;
            continue;
        }
        long w = char_width(c);
        last_width = w;
        x += w;
        // With box width 5 and characters 2 wide, the third reaches 6: the line advances, x goes
        // back to 4, and the character is retried at 0.
        if (x > box_width) {
            ++line;
            x -= w;
            if (x <= 0) break; // wider than the box: the walk ends
            x = 0;             // the character moves to the next line
            continue;
        }
        ++i;
        ++count;
    }
    if (lower) {
        ++line;
    } else {
        x = std::max(0L, x - last_width); // a character wider than the box starts at 0
    }
    return {static_cast<int>(x), static_cast<int>(line)};
}

// Counts 1-based. The first loop takes whole lines until target_y is reached, wrapping when x
// reaches box_width rather than passes it. The second loop walks the target line until x reaches
// target_x. For text ab, newline, cd and target (1, 1) it answers 5, the caret after c.
int offset_to_caret(const TextSource& text, long box_width, double target_x, double target_y,
                    bool character) {
    long x = 0, line = 0, count = 1;
    uint32_t i = 0;
    while (i < text.length && line < target_y) {
        uint32_t c = text.at(i++);
        ++count;
        if (c == '\n') {
            ++line;
            x = 0;
            continue;
        }
        long w = char_width(c);
        x += w;
        if (x >= box_width) {
            ++line;
            // Given back to the next line (and counted there), unless it had
            // the line to itself: it fits no line, and giving it back would
            // never end.
            if (x > box_width && x > w) {
                --i;
                --count;
            }
            x = 0;
        }
    }
    // A newline ends the target line: the caret stays before it.
    while (i < text.length && x < target_x) {
        uint32_t c = text.at(i);
        if (c == '\n') break;
        ++count;
        x += char_width(c);
        ++i;
    }
    // In character mode, a target at or past the end of the text answers the last character rather
    // than the caret after it: text ab with target (5, 0) gives 2 instead of 3.
    if (character && i >= text.length && x <= target_x && line <= target_y) --count;
    return static_cast<int>(count);
}

Cell* text_box_metrics(const Cell* face, const Cell* arg0, int type, Cell* out) {
    // Set first so that every early exit and every unknown query type answers none.
    value::set_none(out);
    const Cell* text = face_value(face, face_field::text);
    if (!is(text, type_id::string)) return out;
    // Without a pair or point size the width is unlimited; point coordinates pass through
    // truncated, so a huge or NaN size cannot overflow.
    long width = unlimited, height = unlimited;
    const Cell* size = face_value(face, face_field::size);
    if (is(size, type_id::pair)) {
        width = pair::x_of(size);
        height = pair::y_of(size);
    } else if (is(size, type_id::point2d)) {
        width = truncated(point::coordinate(size, 0));
        height = truncated(point::coordinate(size, 1));
    }
    (void)height; // the lines are not cut by the box height
    TextSource source = text_source(text);
    switch (type) {
    case 0:
    case 6: {
        // A missing or non-integer argument counts as offset 0.
        long index = is(arg0, type_id::integer) ? value::integer_of(arg0) : 0;
        Caret caret = caret_to_offset(source, width, index, type == 6);
        return point::make2_in(out, static_cast<float>(caret.x), static_cast<float>(caret.line));
    }
    case 1:
    case 5: {
        double tx = 0, ty = 0;
        // Anything but a pair or a point targets (0, 0).
        if (is(arg0, type_id::pair)) {
            tx = pair::x_of(arg0);
            ty = pair::y_of(arg0);
        } else if (is(arg0, type_id::point2d)) {
            tx = point::coordinate(arg0, 0);
            ty = point::coordinate(arg0, 1);
        }
        value::set_integer(out, offset_to_caret(source, width, tx, ty, type == 5));
        return out;
    }
    case 2:
        value::set_float(out, 1.0);
        return out;
    case 3: {
        // The min keeps the cast to int in range.
        Measure m = measure_text(source, static_cast<int>(std::min(width, unlimited)));
        return point::make2_in(out, static_cast<float>(m.width), static_cast<float>(m.lines));
    }
    case 4:
        value::set_integer(
            out, measure_text(source, static_cast<int>(std::min(width, unlimited))).lines);
        return out;
    default:
        return out;
    }
}

TextSource text_source(const Cell* string) {
    unicode::TextRange r = unicode::text_range(string);
    return {r.start, r.unit, r.length};
}

} // namespace zep::tui
