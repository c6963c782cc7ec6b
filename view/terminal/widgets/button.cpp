// button: reverse video while focused; space clicks it.
#include "datatypes/event.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

void render_button(Widget* widget, int x, int y) {
    uint32_t flags = attr::escapes;
    if (kit::has_focus(widget)) flags |= attr::reverse;
    render_face(x, y, widget, flags);
}

int button_event(Widget* widget, void* event) {
    const auto* record = static_cast<const event::Record*>(event);
    if (record->type != event::type::key || record->data == 0) return 0;
    // Marked first: the click's actor may close the window and free the widget.
    mark_widget_redraw(widget);
    if (record->data == ' ')
        send_widget_event_at(event::type::click, widget, record->x, record->y, 0);
    return 0;
}

} // namespace

Widget* make_button(Widget* widget) {
    widget->render = render_button;
    widget->event = button_event;
    return widget;
}

} // namespace zep::tui
