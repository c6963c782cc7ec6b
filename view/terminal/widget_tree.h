// The widget tree: the open windows, keyboard focus, hover and press state,
// and the routing of the loop's keys, mouse reports, size changes and timer
// ticks to widgets and their faces. Widgets (widget.h) are made and freed
// by the backend routines; each widget type's own behaviour lives in
// view/terminal/widgets/.
//
// A widget's children are not stored: they are the widgets of the faces in
// its face's `pane`, in pane order (later faces lie on top). A face's widget
// is found through the handle! first in its `state` block; the handle holds
// the widget's number in the registry of live widgets, so a handle whose
// widget was freed finds nothing.
//
// A widget's event callback gets the event::Record of the delivery (its
// type, the widget's face, the point relative to the widget, the key or
// value, the flags) as its `void* event`.
//
// The owned type state of field and rich-text widgets is a block of the
// tracked heap (heap::alloc_zeroed); the tree frees it with the widget
// (a rich-text state's runs with free_runs first). A text-list keeps its
// first visible line as an integer in type_state (int_state / set_int_state).
#pragma once
#include <cstdint>

#include "datatypes/event.h"
#include "view/terminal/input.h"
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

// --- What the routines and the loop use besides -----------------------------

// One per window widget (its type_state).
struct WindowRecord {
    float box[4];   // x0 y0 x1 y1: the window box grown to hold every direct child
    Widget* window; // the window widget
    Widget* focus;  // the widget that holds the focus in this window, or null
    int32_t carets; // caret-holding widgets in the window
};

inline intptr_t int_state(const Widget* w) {
    return reinterpret_cast<intptr_t>(w->type_state);
}
inline void set_int_state(Widget* w, intptr_t value) {
    w->type_state = reinterpret_cast<void*>(value);
}

// Registry of live widgets. make_widget allocates a zero-filled widget with
// the default callbacks (generic renderer, no update, no events) and
// registers it; free_widget frees what it owns (a window leaves the window
// list first) and unregisters it. Neither allocates managed memory.
Widget* make_widget(Widget* parent);
void free_widget(Widget* widget);
// The widget's number for its handle!, and back (null for a freed one).
uint32_t widget_number(const Widget* widget);
Widget* widget_of_number(uint32_t number);
// The widget of a handle! value (class window), or null.
Widget* handle_widget(const Cell* handle);

// The window constructor (make-view for `window` faces).
Widget* make_window(Widget* widget);
// The record of the window a widget belongs to (through its parents).
WindowRecord* window_of(Widget* widget);
WindowRecord* current_window();
int32_t window_count();
// The widget number of the window opened last, or 0 without windows.
uint32_t top_window_number();
// Makes the window current: its focus (or the window) takes the focus,
// hover and press state are cleared.
void activate_window(WindowRecord* record);
// The focus moved within a given window record (null: the current window).
void set_focus_in(Widget* widget, WindowRecord* record);
// Run by make-view for a widget made with a parent: grows its window's box
// (window or direct child of one), counts carets, and gives the first
// focusable widget the focus of a window that has none.
void attach_to_window(Widget* widget);
// A window widget's box changed: the record follows.
void window_resized(Widget* window);

// Tree helpers. The topmost visible child containing the point (relative
// to the parent), or null.
Widget* widget_at(Widget* parent, float x, float y);
// Sum of the truncated origins up to, not including, the window.
void absolute_origin(const Widget* widget, int& x, int& y);
bool is_ancestor(const Widget* ancestor, const Widget* widget);

// Input from the loop.
bool route_key(int32_t code, bool special);
bool send_key(Widget* widget, int32_t code, bool special);
void route_mouse(const zep::gui::input::MouseEvent& event);
void route_resize(int32_t columns, int32_t rows);
void click_tick();

// Destroys every window's face tree (the destroy hook given by the
// routines), then resets hover, press, focus and click state and frees
// what is left.
void destroy_all_windows();
void shutdown_tree();
// What destroys a face tree (destroy-view); set by the routines.
extern void (*destroy_face_tree)(Cell* face);

// Installs the loop's hooks, the renderer's frame source and the
// collector's mark callback. Allocates nothing.
void install_widget_tree();

} // namespace zep::tui
