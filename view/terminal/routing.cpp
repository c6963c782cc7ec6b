// Event routing: deliveries to a widget and its face, keys to the focused
// widget, and the mouse: hover with `over` and `away`, presses along the
// hit path, clicks and double clicks counted by the loop's ticks, the wheel.
//
// Every delivery can run library code that frees widgets (an actor that
// closes its window), so the walks keep widget numbers and look each widget
// up again before using it; a widget gone ends the walk.
#include <algorithm>
#include <vector>

#include "view/terminal/deliver.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widget_tree_internal.h"

namespace zep::tui {

namespace {

Widget* hovered = nullptr;
float hover_x = 0, hover_y = 0;
Widget* pressed = nullptr;
std::vector<uint32_t> pressed_list;

// 0 idle, 2 first click released, 10 double click delivered.
int32_t click_state = 0;
// Milliseconds since the last left release (in steps of the loop's cycle).
int32_t click_counter = 0;
constexpr int32_t cycle_ms = 33;
constexpr int32_t double_click_ms = 500;
constexpr int32_t counter_limit = 800;

struct Step {
    uint32_t number;
    float x, y; // the point relative to the widget
};

// The hit path from the window down to the innermost widget under the point.
std::vector<Step> hit_path(Widget* window, float x, float y) {
    std::vector<Step> path{{widget_number(window), x, y}};
    for (Widget* w = window;;) {
        Widget* child = widget_at(w, x, y);
        if (!child) break;
        x -= child->x0;
        y -= child->y0;
        path.push_back({widget_number(child), x, y});
        w = child;
    }
    return path;
}

// A window-relative point made relative to the widget.
void relative_point(const Widget* widget, float& x, float& y) {
    for (const Widget* w = widget; w && w->parent; w = w->parent) {
        x -= w->x0;
        y -= w->y0;
    }
}

bool in_pressed_list(uint32_t number) {
    return std::find(pressed_list.begin(), pressed_list.end(), number) != pressed_list.end();
}

void motion(Widget* window, float x, float y, uint32_t flags) {
    uint32_t window_number = widget_number(window);
    if (!hovered) send_widget_event_at(event::type::over, window, x, y, flags);
    window = widget_of_number(window_number);
    if (!window) return;
    std::vector<Step> path = hit_path(window, x, y);
    const Step& inner = path.back();
    Widget* target = widget_of_number(inner.number);
    Widget* previous = hovered;
    bool consumed = false, entered = false;
    if (previous && target != previous) {
        bool sibling = target->parent == previous->parent;
        uint32_t target_number = inner.number;
        if (is_ancestor(target, previous) || sibling) {
            if (previous == pressed) previous->flags |= widget_flag::left_pressed;
            send_widget_event_at(event::type::over, previous, hover_x, hover_y,
                                 flags | event::flag::away);
        }
        target = widget_of_number(target_number);
        previous = hovered;
        if (!target) return;
        if (previous && (is_ancestor(previous, target) || sibling)) {
            target->flags &= ~widget_flag::left_pressed;
            consumed = send_widget_event_at(event::type::over, target, inner.x, inner.y, flags);
            entered = true;
        }
        target = widget_of_number(target_number);
        if (!target) return;
    }
    hovered = target;
    hover_x = inner.x;
    hover_y = inner.y;
    // Back up the path: widgets that want every motion get it until one
    // consumes it.
    for (size_t i = path.size(); i-- > 0;) {
        if (consumed) break;
        if (entered && i == path.size() - 1) continue;
        Widget* w = widget_of_number(path[i].number);
        if (!w) return;
        if (w->flags & widget_flag::all_over)
            consumed = send_widget_event_at(event::type::over, w, path[i].x, path[i].y, flags);
    }
    // Dragging outside the pressed widget.
    if (pressed && (pressed->flags & widget_flag::left_pressed) &&
        (pressed->flags & widget_flag::all_over)) {
        float px = x, py = y;
        relative_point(pressed, px, py);
        send_widget_event_at(event::type::over, pressed, px, py, flags);
    }
}

void button(Widget* window, uint32_t type, float x, float y, uint32_t flags) {
    bool press = type == event::type::down, release = type == event::type::up;
    if (press) {
        pressed = hovered;
        pressed_list.clear();
    }
    uint32_t requests = focus_requests();
    std::vector<Step> path = hit_path(window, x, y);
    bool consumed = false, click_consumed = false, double_click = false;
    for (size_t i = path.size(); i-- > 0;) {
        const Step& s = path[i];
        Widget* w = widget_of_number(s.number);
        if (!w) break;
        if (press) pressed_list.push_back(s.number);
        if (!consumed) consumed = send_widget_event_at(type, w, s.x, s.y, flags);
        if (!release || click_consumed || !in_pressed_list(s.number)) continue;
        if (!(w = widget_of_number(s.number))) break;
        if (double_click || (click_state == 2 && click_counter < double_click_ms)) {
            click_consumed = send_widget_event_at(event::type::click, w, s.x, s.y, flags);
            if (!(w = widget_of_number(s.number))) break;
            click_consumed =
                send_widget_event_at(event::type::dbl_click, w, s.x, s.y, flags) || click_consumed;
            click_state = 10;
            double_click = true;
        } else {
            click_consumed = send_widget_event_at(event::type::click, w, s.x, s.y, flags);
        }
    }
    if (!release) return;
    Widget* inner = widget_of_number(path.back().number);
    // A disabled widget, which receives nothing, does not take the focus
    // either; nor does the widget clicked when the click's actors moved the
    // focus themselves (a button that hands the focus to a field).
    constexpr uint32_t refusing = widget_flag::focused | widget_flag::disabled;
    bool moved = focus_requests() != requests;
    if (inner && !moved && (inner->flags & widget_flag::focusable) && !(inner->flags & refusing))
        set_focus(inner);
    if (pressed && (pressed->flags & widget_flag::left_pressed)) {
        float px = x, py = y;
        relative_point(pressed, px, py);
        send_widget_event_at(event::type::up, pressed, px, py, flags);
    }
    pressed = nullptr;
    pressed_list.clear();
    click_state = click_state == 10 ? 0 : 2;
    click_counter = 0;
}

void wheel(Widget* window, float x, float y, float amount, uint32_t flags) {
    std::vector<Step> path = hit_path(window, x, y);
    for (size_t i = path.size(); i-- > 0;) {
        Widget* w = widget_of_number(path[i].number);
        if (!w) return;
        if (w->flags & widget_flag::disabled) continue;
        event::Record r{event::type::wheel, &w->face, path[i].x, path[i].y, 0, amount, flags};
        if (gui::deliver::to_face(r)) return;
    }
}

} // namespace

bool send_widget_event_at(uint32_t type, Widget* widget, float x, float y, uint32_t flags) {
    if (!widget || (widget->flags & widget_flag::disabled)) return false;
    uint32_t number = widget_number(widget);
    event::Record r{type, &widget->face, x, y, 0, 0, flags};
    if (widget->event) {
        widget->event(widget, &r);
        widget = widget_of_number(number);
        if (!widget) return false;
        r.face = &widget->face;
    }
    return gui::deliver::to_face(r);
}

bool send_widget_event(uint32_t type, Widget* widget, uint32_t flags) {
    return send_widget_event_at(type, widget, 0, 0, flags);
}

bool send_widget_event_data(uint32_t type, Widget* widget, int32_t value) {
    if (!widget || (widget->flags & widget_flag::disabled)) return false;
    return gui::deliver::to_face({type, &widget->face, 0, 0, value, 0, 0});
}

bool send_key(Widget* widget, int32_t code, bool special) {
    if (!widget) widget = focused_widget();
    // No widget has the focus (the focused face left its window, or the
    // focus went to a face without a widget): the current window takes the
    // keys, so that Esc and Tab still work there.
    if (!widget)
        if (WindowRecord* record = current_window()) widget = record->window;
    if (!widget || (widget->flags & widget_flag::disabled)) return false;
    uint32_t flags = 0;
    if (special && code == gui::input::back_tab_code) {
        code = 9;
        flags = event::flag::shift;
    } else if (special) {
        flags = event::flag::special_key;
    }
    if (code == 0) return false;
    uint32_t number = widget_number(widget);
    event::Record r{event::type::key_down, &widget->face, 0, 0, code, 0, flags};
    if (gui::deliver::to_face(r)) return true;
    if (!(widget = widget_of_number(number))) return false;
    r.type = event::type::key;
    r.face = &widget->face;
    if (gui::deliver::to_face(r)) return true;
    if (!(widget = widget_of_number(number))) return false;
    if (widget->event) {
        r.face = &widget->face;
        widget->event(widget, &r);
    }
    return false;
}

bool route_key(int32_t code, bool special) {
    return send_key(nullptr, code, special);
}

void route_mouse(const gui::input::MouseEvent& e) {
    WindowRecord* record = current_window();
    if (!record) return;
    Widget* window = record->window;
    switch (e.type) {
    case event::type::over:
        motion(window, e.x, e.y, e.flags);
        break;
    case event::type::wheel:
        wheel(window, e.x, e.y, e.wheel, e.flags);
        break;
    default:
        button(window, e.type, e.x, e.y, e.flags);
        break;
    }
}

void click_tick() {
    if (click_state == 2 && click_counter < counter_limit) click_counter += cycle_ms;
}

void forget_in_routing(const Widget* widget) {
    if (hovered == widget) hovered = nullptr;
    if (pressed == widget) pressed = nullptr;
    uint32_t number = widget_number(widget);
    pressed_list.erase(std::remove(pressed_list.begin(), pressed_list.end(), number),
                       pressed_list.end());
}

void reset_routing(bool clicks) {
    hovered = nullptr;
    pressed = nullptr;
    pressed_list.clear();
    if (!clicks) return;
    click_state = 0;
    click_counter = 0;
}

} // namespace zep::tui
