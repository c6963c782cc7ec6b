// check and radio: a mark and the face text, built by the library's
// TUI-helpers as the widget's ui text; space or a click toggles (check) or
// sets (radio) the face data and sends `change`.
#include "datatypes/event.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

// The helper's result is popped only after set_ui has taken it.
void show_ui(Widget* widget, const char* helper) {
    Cell* ui = kit::call_helper(widget, helper);
    kit::set_ui(widget, ui);
    stack::pop(1);
}

int check_update(Widget* widget) {
    show_ui(widget, "make-checkbox-ui");
    return 0;
}

int radio_update(Widget* widget) {
    show_ui(widget, "make-radio-ui");
    return 0;
}

void render_choice(Widget* widget, int x, int y) {
    // no_text: render_face leaves out the face text, since the ui text already carries the mark
    // and the text.
    uint32_t flags = attr::no_text | attr::escapes;
    if (kit::has_focus(widget)) flags |= attr::reverse;
    render_face(x, y, widget, flags);
}

bool triggers(const event::Record* record) {
    return record->type == event::type::click ||
           (record->type == event::type::key && record->data == ' ');
}

// check: none becomes true, a logic! is inverted, anything else false.
void toggle_data(Widget* widget) {
    Cell* data = kit::widget_field(widget, kit::field::data);
    if (!data) return;
    if (cell_type(data) == type_id::none) {
        value::set_logic(data, true);
    } else if (cell_type(data) == type_id::logic) {
        // data1 of 0 is false, so the test inverts the value.
        value::set_logic(data, data->data1 == 0);
    } else {
        value::set_logic(data, false);
    }
}

// A radio only sets its own data to true; nothing here clears the other radios.
void set_data(Widget* widget) {
    Cell* data = kit::widget_field(widget, kit::field::data);
    if (data) value::set_logic(data, true);
}

int choice_event(Widget* widget, const event::Record* record, void (*change)(Widget*)) {
    if (record->type == event::type::focus) {
        // A focus event only redraws, so the reverse video follows the focus.
        mark_widget_redraw(widget);
        return 0;
    }
    if (!triggers(record)) return 0;
    change(widget);
    // The ui text is rebuilt from the new data before the redraw and the change event.
    widget->update(widget);
    mark_widget_redraw(widget);
    send_widget_event_data(event::type::change, widget, 0);
    return 0;
}

int check_event(Widget* widget, void* event) {
    return choice_event(widget, static_cast<const event::Record*>(event), toggle_data);
}

int radio_event(Widget* widget, void* event) {
    return choice_event(widget, static_cast<const event::Record*>(event), set_data);
}

} // namespace

Widget* make_check(Widget* widget) {
    widget->update = check_update;
    widget->render = render_choice;
    widget->event = check_event;
    // Builds the ui text once at construction so that the first draw has a mark.
    check_update(widget);
    return widget;
}

Widget* make_radio(Widget* widget) {
    widget->update = radio_update;
    widget->render = render_choice;
    widget->event = radio_event;
    radio_update(widget);
    return widget;
}

} // namespace zep::tui
