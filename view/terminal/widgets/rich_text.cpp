// rich-text: one styled run per character of the face text, on the face's
// background colour; the rich-text dialect's style interpreter then applies
// the face's data block to them.
#include "datatypes/tuple.h"
#include "runtime/base/heap.h"
#include "view/terminal/colors.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

RichTextStyler rich_text_styler = nullptr;

namespace {

RichTextState* state_of(const Widget* widget) {
    return static_cast<RichTextState*>(widget->type_state);
}

void drop_runs(RichTextState* state) {
    free_runs(state->runs);
    state->runs = nullptr;
}

uint32_t base_background(const Widget* widget) {
    const Cell* color = kit::widget_field(widget, face_field::color);
    if (!kit::is_type(color, type_id::tuple)) return 0;
    uint32_t length = tuple::length_of(color);
    if (length == 3 || (length == 4 && tuple::bytes_of(color)[3] < 255))
        return color_to_palette(tuple_color(color));
    return 0;
}

void render_rich_text(Widget* widget, int x, int y) {
    render_face(x, y, widget, 0);
}

} // namespace

int rich_text_layout(Widget* widget) {
    RichTextState* state = state_of(widget);
    const Cell* text = kit::widget_field(widget, face_field::text);
    if (!state || !kit::is_type(text, type_id::string)) return 0;
    TextSource source = text_source(text);
    // Runs are made again from the text at every layout: old ones would
    // show characters the text no longer has (an emptied text would keep
    // its old look). Without a data block the text is drawn plain.
    if (state->runs && state->runs->count != source.length) drop_runs(state);
    const Cell* data = kit::widget_field(widget, kit::field::data);
    if (source.length == 0 || !kit::is_type(data, type_id::block)) {
        drop_runs(state);
        return 0;
    }
    if (!state->runs) state->runs = alloc_runs(source.length);
    uint32_t background = base_background(widget);
    for (uint32_t i = 0; i < source.length; ++i)
        state->runs->entries[i] = TuiCell{source.at(i), background, 0, 0};
    if (rich_text_styler) rich_text_styler(widget, state->runs);
    return 0;
}

Widget* make_rich_text(Widget* widget) {
    kit::free_type_state(widget);
    widget->type_state = heap::alloc_zeroed(sizeof(RichTextState));
    widget->update = rich_text_layout;
    widget->render = render_rich_text;
    rich_text_layout(widget);
    return widget;
}

} // namespace zep::tui
