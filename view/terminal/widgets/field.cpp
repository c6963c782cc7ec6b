// field: a one-row text editor. The face text is edited in place; the
// widget keeps the caret (characters and cells before it) and the width of
// the whole text. The state is brought back in step with the text before
// each use: a text the program shortened never leaves the caret past its
// end, and a text it put in the field has the caret after it, as a new
// field does.
#include <algorithm>
#include <cmath>

#include "datatypes/event.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/heap.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/terminal/key_decoder.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

constexpr int32_t ctrl_b = 2, ctrl_f = 6, backspace = 8, tab = 9, line_feed = 10, enter = 13,
                  delete_char = 127;

FieldState* state_of(const Widget* widget) {
    return static_cast<FieldState*>(widget->type_state);
}

int width_of(const TextSource& text, uint32_t from, uint32_t to) {
    int width = 0;
    for (uint32_t i = from; i < to && i < text.length; ++i) width += char_width(text.at(i));
    return width;
}

// The caret after as much of the text as the field shows.
void caret_after_text(Widget* widget, const Cell* text) {
    FieldState* state = state_of(widget);
    Extent fit = text_extent(text_source(text), widget_width(widget));
    state->caret_index = fit.count;
    state->caret_column = fit.width;
    state->text_width = fit.width;
    state->text_node = value::series_node(text);
    state->text_head = value::series_head(text);
}

// Clamps the caret to the text and measures again what it stands for; a
// text that is not the one the caret stood in puts the caret after it.
void sync_state(Widget* widget) {
    FieldState* state = state_of(widget);
    const Cell* text = kit::widget_field(widget, face_field::text);
    if (!state || !kit::is_type(text, type_id::string)) return;
    if (value::series_node(text) != state->text_node ||
        value::series_head(text) != state->text_head)
        caret_after_text(widget, text);
    TextSource source = text_source(text);
    uint32_t index = static_cast<uint32_t>(std::max(0, state->caret_index));
    index = std::min(index, source.length);
    state->caret_index = static_cast<int32_t>(index);
    state->caret_column = width_of(source, 0, index);
    state->text_width = width_of(source, 0, source.length);
}

int field_update(Widget* widget) {
    sync_state(widget);
    return 0;
}

void render_field(Widget* widget, int x, int y) {
    widget->y1 = widget->y0 + 1;
    sync_state(widget);
    uint32_t flags = attr::escapes;
    if (widget->flags & widget_flag::password) flags |= attr::masked;
    render_face(x, y, widget, flags);
    if (kit::has_focus(widget) && state_of(widget)) {
        render_state.caret_column = x + state_of(widget)->caret_column;
        render_state.caret_row = y;
    }
}

// A face text that is no string becomes a new empty one, in place.
void ensure_text(Widget* widget) {
    if (kit::is_type(kit::widget_field(widget, face_field::text), type_id::string)) return;
    Cell* made = stack::push_slot();
    string::make_at(made, 10);
    Cell* text = kit::widget_field(widget, face_field::text);
    if (text) *text = *made;
    stack::pop(1);
}

// The face text's buffer index of a character index from its head.
uint32_t buffer_index(const Cell* text, int32_t index) {
    return static_cast<uint32_t>(value::series_head(text) + index);
}

// Answers whether the character fitted (one that does not is dropped).
bool insert_char(Widget* widget, uint32_t cp) {
    FieldState* state = state_of(widget);
    int w = char_width(cp);
    if (state->text_width + w > widget_width(widget)) return false;
    Cell* text = kit::widget_field(widget, face_field::text);
    Ref node = value::series_node(text);
    string::insert_char(node_buffer(node), buffer_index(text, state->caret_index), cp);
    state->caret_index += 1;
    state->caret_column += w;
    state->text_width += w;
    return true;
}

// Answers whether the text changed.
bool edit(Widget* widget, int32_t key) {
    FieldState* state = state_of(widget);
    Cell* text = kit::widget_field(widget, face_field::text);
    TextSource source = text_source(text);
    switch (key) {
    case terminal::key::left:
    case ctrl_b:
        if (state->caret_index > 0) {
            state->caret_index -= 1;
            state->caret_column -= char_width(source.at(state->caret_index));
        }
        return false;
    case terminal::key::right:
    case ctrl_f:
        if (static_cast<uint32_t>(state->caret_index) < source.length) {
            state->caret_column += char_width(source.at(state->caret_index));
            state->caret_index += 1;
        }
        return false;
    case backspace:
    case delete_char:
        if (state->caret_index <= 0) return false;
        state->caret_index -= 1;
        {
            int w = char_width(source.at(state->caret_index));
            state->caret_column -= w;
            state->text_width -= w;
        }
        string::remove_char(text, buffer_index(text, state->caret_index));
        return true;
    default:
        // Code points only (no surrogate halves): anything else is no character.
        if (key < 32 || key > 0x10FFFF || (key >= 0xD800 && key < 0xE000)) return false;
        return insert_char(widget, static_cast<uint32_t>(key));
    }
}

int field_event(Widget* widget, void* event) {
    const auto* record = static_cast<const event::Record*>(event);
    bool is_click = record->type == event::type::click;
    bool is_key = record->type == event::type::key;
    if (!is_click && !is_key) return 0;
    if (is_key && (record->data == 0 || record->data == tab || record->data == enter)) return 0;
    ensure_text(widget);
    sync_state(widget);
    FieldState* state = state_of(widget);
    bool changed = false;
    if (is_click) {
        Cell* text = kit::widget_field(widget, face_field::text);
        TextSource source = text_source(text);
        float x = record->x;
        int limit = std::isfinite(x) && x > 0 ? static_cast<int>(std::min(x, 1e9f)) : 0;
        Extent fit = text_extent(source, limit);
        state->caret_index = fit.count;
        state->caret_column = fit.width;
    } else if (record->data != line_feed) {
        changed = edit(widget, record->data);
    }
    mark_widget_redraw(widget);
    // The face's change actor and the field-sync handler follow typing.
    if (changed) send_widget_event_data(event::type::change, widget, 0);
    return 0;
}

} // namespace

Widget* make_field(Widget* widget) {
    widget->flags |= widget_flag::caret;
    kit::free_type_state(widget);
    auto* state = static_cast<FieldState*>(heap::alloc_zeroed(sizeof(FieldState)));
    widget->type_state = state;
    widget->update = field_update;
    widget->render = render_field;
    widget->event = field_event;
    const Cell* text = kit::widget_field(widget, face_field::text);
    if (kit::is_type(text, type_id::string)) caret_after_text(widget, text);
    return widget;
}

} // namespace zep::tui
