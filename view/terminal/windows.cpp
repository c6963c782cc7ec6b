// Windows and focus: the window records in order of creation, the current
// and the last made window, the focused widget, redraw marking, and the
// end of all windows when the outermost loop ends.
#include <algorithm>
#include <vector>

#include "runtime/base/heap.h"
#include "runtime/stack.h"
#include "view/terminal/loop.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widget_tree_internal.h"

namespace zep::tui {

// Destroys a window's face tree before its widget is freed; when null, destroy_all_windows frees
// the widgets only.
void (*destroy_face_tree)(Cell* face) = nullptr;

namespace {

// Window records in order of creation; the back one counts as the top window for top_window_number
// and is the one close_window activates next.
std::vector<WindowRecord*> windows;
WindowRecord* current = nullptr;
// The window make_window made last; attach_to_window auto-focuses only while this window has no
// focus.
Widget* last_made = nullptr;
Widget* focused = nullptr;
// Counts every set_focus_in call, including those that change nothing.
uint32_t requests = 0;

void render_nothing(Widget*, int, int) {}

// Clearing the window's type_state makes record_of_window reject the widget once the record is
// freed; the last remaining window then becomes current.
void close_window(WindowRecord* record) {
    auto found = std::find(windows.begin(), windows.end(), record);
    if (found != windows.end()) windows.erase(found);
    if (current == record) current = nullptr;
    record->window->type_state = nullptr;
    heap::free(record);
    if (!windows.empty()) {
        activate_window(windows.back());
        mark_redraw();
    }
}

WindowRecord* record_of_window(Widget* window) {
    // Only a root widget of window type whose record points back to it counts as a window.
    if (!window || window->parent || window->type != names().window) return nullptr;
    auto* record = static_cast<WindowRecord*>(window->type_state);
    return record && record->window == window ? record : nullptr;
}

} // namespace

uint32_t focus_requests() {
    return requests;
}

Widget* focused_widget() {
    return focused;
}

WindowRecord* current_window() {
    return current;
}

uint32_t top_window_number() {
    return windows.empty() ? 0 : widget_number(windows.back()->window);
}

int32_t window_count() {
    return static_cast<int32_t>(windows.size());
}

Widget* make_window(Widget* widget) {
    if (widget->flags & widget_flag::fullscreen) gui::state.alternate_wanted = true;
    last_made = widget;
    // The first window made while nothing has focus takes the focus itself.
    if (!focused) {
        focused = widget;
        widget->flags |= widget_flag::focused;
    }
    // The record box starts as the window's own box; attach_to_window widens it for direct
    // children.
    auto* record = static_cast<WindowRecord*>(heap::alloc_zeroed(sizeof(WindowRecord)));
    record->box[0] = widget->x0;
    record->box[1] = widget->y0;
    record->box[2] = widget->x1;
    record->box[3] = widget->y1;
    record->window = widget;
    widget->type_state = record;
    widget->render = render_nothing;
    windows.push_back(record);
    return widget;
}

WindowRecord* window_of(Widget* widget) {
    Widget* root = widget;
    while (root && root->parent) root = root->parent;
    return record_of_window(root);
}

void activate_window(WindowRecord* record) {
    if (!record) return;
    // Every change of a window's fields shows it again: the window already
    // current keeps the pointer's state, so that a press under way still
    // ends in its click and a drag in its drop.
    bool switched = current != record;
    // The window takes the focus itself when none of its widgets held it.
    Widget* target = record->focus ? record->focus : record->window;
    current = record;
    set_focus_in(target, record);
    // Focus handlers run inside set_focus_in and may activate another window; this call then
    // stops.
    if (current != record) return; // a focus handler moved on
    // With no caret in the window the terminal cursor is hidden.
    if (record->carets == 0 && gui::state.active) gui::show_cursor(false);
    if (switched) reset_routing(false);
}

void set_focus_in(Widget* widget, WindowRecord* record) {
    ++requests;
    // A null record means the current window.
    if (!record) record = current;
    Widget* old = focused;
    // Focusing the widget that already has the focus only records it in the window; null to null
    // is the same case.
    if (old == widget && (!widget || (widget->flags & widget_flag::focused))) {
        if (record) record->focus = widget;
        return;
    }
    // The number is taken first, because the unfocus handler may free the widget and leave this
    // pointer dangling.
    uint32_t number = widget_number(widget);
    if (old) {
        old->flags &= ~widget_flag::focused;
        focused = nullptr;
        send_widget_event(event::type::unfocus, old, 0);
    }
    if (!widget) {
        // A handler may have closed the window, so the record is used only while it is still
        // listed.
        if (record && windows.end() != std::find(windows.begin(), windows.end(), record))
            record->focus = nullptr;
        return;
    }
    widget = widget_of_number(number); // the unfocus handler may have freed it
    if (!widget) return;
    if (record && windows.end() != std::find(windows.begin(), windows.end(), record))
        record->focus = widget;
    focused = widget;
    widget->flags |= widget_flag::focused;
    send_widget_event(event::type::focus, widget, 0);
}

void set_focus(Widget* widget) {
    set_focus_in(widget, widget ? window_of(widget) : nullptr);
}

void count_caret(Widget* widget) {
    WindowRecord* record = window_of(widget);
    if (record && (widget->flags & widget_flag::caret)) ++record->carets;
}

void attach_to_window(Widget* widget) {
    WindowRecord* record = window_of(widget);
    if (!record) return;
    // Only direct children widen the box: a box (0,0,10,5) and a child (2,3,14,6) give (0,0,14,6).
    if (widget->parent == record->window) {
        record->box[0] = std::min(record->box[0], widget->x0);
        record->box[1] = std::min(record->box[1], widget->y0);
        record->box[2] = std::max(record->box[2], widget->x1);
        record->box[3] = std::max(record->box[3], widget->y1);
    }
    count_caret(widget);
    WindowRecord* last = record_of_window(last_made);
    // The first focusable widget attached while the last made window has no focus gets it.
    if (last && !last->focus && (widget->flags & widget_flag::focusable))
        set_focus_in(widget, record);
}

void window_resized(Widget* window) {
    WindowRecord* record = record_of_window(window);
    if (!record) return;
    record->box[0] = window->x0;
    record->box[1] = window->y0;
    record->box[2] = window->x1;
    record->box[3] = window->y1;
    if (record == current) mark_redraw();
}

void mark_widget_redraw(Widget* widget) {
    // A null widget means the focused one; a redraw is marked only for a widget in the current
    // window.
    if (!widget) widget = focused;
    if (widget && current && window_of(widget) == current) mark_redraw();
}

void forget_in_windows(const Widget* widget) {
    if (focused == widget) focused = nullptr;
    if (last_made == widget) last_made = nullptr;
    for (WindowRecord* record : windows)
        if (record->focus == widget) record->focus = nullptr;
    // When the widget is itself a window, its record is closed and freed as well.
    if (WindowRecord* record = record_of_window(const_cast<Widget*>(widget))) close_window(record);
}

void route_resize(int32_t columns, int32_t rows) {
    // Numbers are collected first because resize handlers may close windows; each window is looked
    // up again before delivery.
    std::vector<uint32_t> order;
    for (WindowRecord* record : windows) order.push_back(widget_number(record->window));
    for (uint32_t number : order) {
        Widget* window = widget_of_number(number);
        if (window)
            send_widget_event_at(event::type::resize, window, static_cast<float>(columns),
                                 static_cast<float>(rows), 0);
    }
    console_columns = columns;
    console_rows = rows;
    // The previous frame is forgotten so that the next frame repaints the whole resized screen.
    forget_previous_frame();
    mark_redraw();
    if (gui::state.alternate_entered && gui::hooks.render_frame) gui::hooks.render_frame();
}

void destroy_all_windows() {
    std::vector<uint32_t> order;
    for (WindowRecord* record : windows) order.push_back(widget_number(record->window));
    for (uint32_t number : order) {
        Widget* window = widget_of_number(number);
        if (!window) continue;
        if (destroy_face_tree) {
            // The face goes on the argument stack for the hook, and the stack top is restored
            // afterwards.
            Cell* saved_top = stack::arguments.top;
            Cell* face = stack::push(&window->face);
            destroy_face_tree(face);
            stack::arguments.top = saved_top;
        }
        // The widget is looked up again because the hook may have freed it.
        free_widget(widget_of_number(number));
    }
}

void shutdown_tree() {
    destroy_all_windows();
    free_all_widgets();
    // Frees any records still listed, then resets the current window, the focus, routing and the
    // terminal mode flags.
    for (WindowRecord* record : windows) heap::free(record);
    windows.clear();
    current = nullptr;
    last_made = nullptr;
    focused = nullptr;
    reset_routing(true);
    gui::state.alternate_wanted = false;
    gui::state.mouse_on = false;
}

} // namespace zep::tui
