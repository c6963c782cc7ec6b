// group-box: the face without its text, a border of box-drawing characters
// (square or round corners, optionally coloured) and the face text as the
// title over the top edge.
#include "view/terminal/colors.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

// The four corner code points of a border; border_style picks one of the two sets below.
struct Corners {
    uint32_t top_left, top_right, bottom_left, bottom_right;
};
// square is the default set; round is used only when the corners option is the round word.
constexpr Corners square{0x250C, 0x2510, 0x2514, 0x2518};
constexpr Corners round{0x256D, 0x256E, 0x2570, 0x256F};
constexpr uint32_t vertical = 0x2502, horizontal = 0x2500;

// Defaults give square, uncoloured corners, which is what a face without an options block draws.
struct BorderStyle {
    const Corners* corners = &square;
    bool colored = false;
    uint32_t foreground = 0;
};

// The value after a key word in an options block, or null.
const Cell* option(const Cell* options, uint32_t key) {
    uint32_t count;
    const Cell* values = series_cells(options, count);
    for (uint32_t i = 0; i + 1 < count; ++i)
        if (kit::is_word(values + i, key)) return values + i + 1;
    return nullptr;
}

BorderStyle border_style(const Widget* widget, uint32_t corners_key, uint32_t color_key,
                         uint32_t round_word) {
    BorderStyle style;
    const Cell* options = kit::widget_field(widget, face_field::options);
    if (!kit::is_type(options, type_id::block)) return style;
    // is_word answers false on null, so a missing or non-round corners option keeps square
    // corners.
    if (kit::is_word(option(options, corners_key), round_word)) style.corners = &round;
    const Cell* color = option(options, color_key);
    // Only a tuple colours the border; any other value leaves the face's own foreground on the
    // border cells.
    if (kit::is_type(color, type_id::tuple)) {
        style.colored = true;
        style.foreground = color_to_palette(tuple_color(color));
    }
    return style;
}

void put(int x, int y, const Rect& box, uint32_t cp, const BorderStyle& style) {
    // Clips to the visible box, half-open on x1 and y1, so cells outside the box are never
    // written.
    if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) return;
    TuiCell* cell = cell_at(x, y);
    cell->code_point = cp;
    // Clears the covered mark so the border cell is shown even where another face had covered it.
    cell->attributes &= ~attr::covered;
    if (style.colored) cell->foreground = style.foreground;
}

void draw_title(const Widget* widget, int x, int y, const Rect& box) {
    const Cell* text = kit::widget_field(widget, face_field::text);
    // The title is drawn only for a string text and only when row y lies inside the box rows.
    if (!kit::is_type(text, type_id::string) || box.y1 <= y || box.y0 > y) return;
    TextStyle style{attr::escapes, 0, 0, 0, nullptr};
    const Cell* font = kit::widget_field(widget, face_field::font);
    if (kit::is_type(font, type_id::object)) style.foreground = color_to_palette(font_color(font));
    TextSource title = text_source(text);
    // The title starts one cell right of the top-left corner and is clipped to the single top row
    // within the box columns.
    text_to_cells(&title, x + 1, y, Rect{box.x0, y, box.x1, y + 1}, style);
}

} // namespace

void draw_border(Widget* widget, int x, int y) {
    uint32_t corners_key = kit::canonical("border-corners");
    uint32_t color_key = kit::canonical("border-color");
    uint32_t round_word = kit::canonical("round");
    // The face is painted without its text first, so the border and then the title are written
    // over it.
    render_face(x, y, widget, attr::no_text);
    BorderStyle style = border_style(widget, corners_key, color_key, round_word);
    Rect box = visible_box(x, y, widget);
    // For a width of 5 at x = 2, right is 6 and the horizontals fill 3 to 5; a width of 0 makes
    // right less than x and nothing is drawn.
    int right = x + widget_width(widget) - 1, bottom = y + widget_height(widget) - 1;
    if (right < x || bottom < y) return;
    for (int cx = x + 1; cx < right; ++cx) {
        put(cx, y, box, horizontal, style);
        put(cx, bottom, box, horizontal, style);
    }
    // The left column is drawn last, so a box one cell wide shows it.
    for (int cy = y + 1; cy < bottom; ++cy) put(right, cy, box, vertical, style);
    // Corners come after the edges so they overwrite the line characters at the ends.
    put(right, y, box, style.corners->top_right, style);
    put(right, bottom, box, style.corners->bottom_right, style);
    for (int cy = y + 1; cy < bottom; ++cy) put(x, cy, box, vertical, style);
    put(x, y, box, style.corners->top_left, style);
    put(x, bottom, box, style.corners->bottom_left, style);
    // The title comes last so it replaces part of the top edge.
    draw_title(widget, x, y, box);
}

Widget* make_group_box(Widget* widget) {
    // Only render is set: a group box has no update or event callback.
    widget->render = draw_border;
    return widget;
}

} // namespace zep::tui
