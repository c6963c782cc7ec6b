// text-list: the visible items, one per line, written into the face text
// by TUI-helpers/make-text-list-ui; up and down move the selection and
// scroll, a click selects the line under it. The type state is the first
// visible line.
#include <cmath>
#include <cstdint>

#include "datatypes/block.h"
#include "datatypes/event.h"
#include "datatypes/map.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/terminal/key_decoder.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

int32_t top_of(const Widget* widget) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(widget->type_state));
}

void set_top(Widget* widget, int32_t top) {
    widget->type_state = reinterpret_cast<void*>(static_cast<intptr_t>(top));
}

int list_update(Widget* widget) {
    kit::call_helper(widget, "make-text-list-ui");
    stack::pop(1);
    return 0;
}

void render_list(Widget* widget, int x, int y) {
    render_face(x, y, widget, attr::escapes);
}

int32_t item_count(const Widget* widget) {
    Cell* data = kit::widget_field(widget, kit::field::data);
    if (!data) return 0;
    uint8_t t = cell_type(data);
    if (t == type_id::block || t == type_id::hash) {
        uint32_t count;
        series_cells(data, count);
        return static_cast<int32_t>(count);
    }
    if (t == type_id::map) return map::count(data);
    return 0;
}

int32_t selected_of(const Widget* widget) {
    const Cell* selected = kit::widget_field(widget, kit::field::selected);
    return kit::is_type(selected, type_id::integer) ? value::integer_of(selected) : 0;
}

void set_selected(Widget* widget, int32_t index) {
    Cell* selected = kit::widget_field(widget, kit::field::selected);
    if (selected) value::set_integer(selected, index);
}

// Up and down; answers false for any other key.
bool move_selection(Widget* widget, int32_t key, int32_t& sel) {
    int32_t top = top_of(widget);
    int32_t count = item_count(widget);
    int32_t height = widget_height(widget);
    if (key == terminal::key::up) {
        if (sel > 1) --sel;
        if (sel - 1 < top && top > 0) --top;
    } else if (key == terminal::key::down) {
        if (sel < count) ++sel;
        if (sel - height > top) ++top;
    } else {
        return false;
    }
    set_top(widget, top);
    return true;
}

int list_event(Widget* widget, void* event) {
    const auto* record = static_cast<const event::Record*>(event);
    int32_t sel = selected_of(widget);
    int32_t old = sel;
    switch (record->type) {
    case event::type::key:
        if (!move_selection(widget, record->data, sel)) return 0;
        break;
    case event::type::focus:
    case event::type::unfocus:
        // Only a focused list shows its selection.
        widget->update(widget);
        mark_widget_redraw(widget);
        return 0;
    case event::type::click: {
        float row = record->y;
        int32_t line =
            std::isfinite(row) && row > 0 ? static_cast<int32_t>(std::fmin(row, 1e9f)) : 0;
        sel = top_of(widget) + line + 1;
        // A click below the last item selects nothing (its number would
        // name no item in the select and change events).
        if (sel > item_count(widget)) return 0;
        const Cell* selected = kit::widget_field(widget, kit::field::selected);
        if (!kit::is_type(selected, type_id::integer)) set_selected(widget, old);
        break;
    }
    default:
        return 0;
    }
    if (sel == old) return 0;
    // The face's actors may close the window: the widget is found again by
    // its number after the delivery, and nothing more happens when it is gone.
    uint32_t number = widget_number(widget);
    bool consumed = send_widget_event_data(event::type::select, widget, sel);
    widget = widget_of_number(number);
    if (!widget) return 0;
    const Cell* state = kit::widget_field(widget, face_field::state);
    if (!kit::is_type(state, type_id::block) || selected_of(widget) != old) return 0;
    set_selected(widget, sel);
    widget->update(widget);
    mark_widget_redraw(widget);
    if (!consumed) send_widget_event_data(event::type::change, widget, sel);
    return 0;
}

} // namespace

Widget* make_text_list(Widget* widget) {
    set_top(widget, 0);
    widget->update = list_update;
    widget->render = render_list;
    widget->event = list_event;
    list_update(widget);
    return widget;
}

} // namespace zep::tui
