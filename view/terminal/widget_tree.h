// The widget tree: the open windows, keyboard focus, hover and press state,
// and the routing of the loop's keys, mouse reports, size changes and timer
// ticks to widgets and their faces. Widgets (widget.h) are made and freed
// by the backend routines; each widget type's own behaviour lives in
// view/terminal/widgets/.
#pragma once
#include <cstdint>

#include "view/terminal/widget.h"

namespace zep::tui {

// Delivers an event of the given type to the widget: its own event
// callback first, then its face through system/view/awake. A disabled
// widget gets nothing. Answers whether the face consumed it. Allocates.
bool send_widget_event(uint32_t type, Widget* widget, uint32_t flags);
// The same with a point relative to the widget.
bool send_widget_event_at(uint32_t type, Widget* widget, float x, float y, uint32_t flags);
// To the face only, with an integer as the event's data (`select` and
// `change`). Answers whether the face consumed it. Allocates.
bool send_widget_event_data(uint32_t type, Widget* widget, int32_t value);

// Marks a redraw when the widget (the focused widget when null) belongs to
// the current window.
void mark_widget_redraw(Widget* widget);

// Counts a caret-holding widget in its window (made with a parent).
void count_caret(Widget* widget);

// Gives the focus to the widget (null: clears it) in the window of its
// record (null: the current window).
void set_focus(Widget* widget);

// The widget of a face (its state block's first value is a handle!), or
// null when the face has none.
Widget* face_widget(const Cell* face);

} // namespace zep::tui
