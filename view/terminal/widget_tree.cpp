// The registry of live widgets, the walks over a window's tree (hit test,
// drawing order, origins), the collector's marking of what widgets hold,
// and the wiring of the tree into the loop and the renderer.
#include "view/terminal/widget_tree.h"

#include <unistd.h>
#include <unordered_map>

#include "datatypes/handle.h"
#include "runtime/base/heap.h"
#include "runtime/collector.h"
#include "runtime/symbol.h"
#include "view/terminal/cells.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/loop.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_make.h"
#include "view/terminal/widget_tree_internal.h"

namespace zep::tui {

namespace {

// Kept as exact inverses of each other: make_widget adds to both and free_widget erases from both.
// Numbers start at 1 because last_number is incremented before use, so widget_number's 0 means
// "not registered". Numbers are not handed out again, so a handle holding a freed widget's number
// finds nothing even after newer widgets are made.
std::unordered_map<uint32_t, Widget*> by_number;
std::unordered_map<const Widget*, uint32_t> numbers;
uint32_t last_number = 0;

// The default renderer that make_widget installs: the face drawn with escapes and no other
// attributes.
void render_generic(Widget* widget, int x, int y) {
    render_face(x, y, widget, attr::escapes);
}

// Every live widget's face cell and ui text, and the text a field's caret
// stands in, are roots; marking rewrites their node numbers when nodes
// moved.
void mark_widgets() {
    uint32_t field = names().field;
    for (auto& entry : by_number) {
        Widget* w = entry.second;
        // The face is marked as a one-cell range so that the collector can rewrite it in place.
        gc::mark_cells(&w->face, &w->face + 1);
        if (w->ui != 0) gc::mark_node(&w->ui);
        // Only a field widget's type_state is a FieldState. Other types keep other things there,
        // such as a rich-text state or a text-list's integer, so the type check has to come before
        // the cast.
        if (w->type == field && w->type_state) {
            auto* state = static_cast<FieldState*>(w->type_state);
            if (state->text_node != 0) gc::mark_node(&state->text_node);
        }
    }
}

// Drawing order: a hidden widget is skipped with its subtree; else its own
// render, then its pane children in pane order at their absolute origins.
void draw_widget(Widget* widget, int x, int y) {
    if (widget->flags & widget_flag::hidden) return;
    // The number is taken before any painting so that the widget can be looked up again
    // afterwards; a widget freed by a painter ends the walk.
    uint32_t number = widget_number(widget);
    if (widget->render) widget->render(widget, x, y);
    for (uint32_t i = 0;; ++i) {
        // Read again at each child: a painter may have allocated.
        widget = widget_of_number(number);
        if (!widget) return;
        uint32_t count = 0;
        Cell* faces = block_items(face_value(&widget->face, face_index::pane), count);
        if (i >= count) return;
        Widget* child = face_widget(faces + i);
        // A face whose widget hangs under some other parent is skipped, so each widget is drawn
        // only under its own parent.
        if (!child || child->parent != widget) continue;
        // A child's origin is relative to its parent and is truncated: a child with x0 = 2.7 under
        // a parent drawn at x = 3 is drawn at column 5.
        draw_widget(child, x + static_cast<int>(child->x0), y + static_cast<int>(child->y0));
    }
}

// Copies the loop's terminal size into the console globals before each frame, then answers the
// current window's box; with no window it answers false and leaves box untouched.
bool frame_window_box(double box[4]) {
    console_columns = gui::state.columns;
    console_rows = gui::state.rows;
    WindowRecord* record = current_window();
    if (!record) return false;
    for (int i = 0; i < 4; ++i) box[i] = record->box[i];
    return true;
}

void frame_draw() {
    WindowRecord* record = current_window();
    if (record) draw_widget(record->window, 0, 0);
}

// The terminal caret is shown only when the focused widget holds a caret and its window is the
// current one.
bool frame_caret_focused() {
    Widget* focus = focused_widget();
    return focus && (focus->flags & widget_flag::caret) && window_of(focus) == current_window();
}

const FrameSource frame_source{frame_window_box, frame_draw, frame_caret_focused, nullptr};

// Rows taken by the UI: y1 - y0 of the current window's box, truncated; 0 with no window.
int32_t ui_height() {
    WindowRecord* record = current_window();
    if (!record) return 0;
    return static_cast<int32_t>(record->box[3] - record->box[1]);
}

int32_t rows_below_cursor() {
    if (!render_state.drawn) return 0;
    // For example, a buffer 10 rows high with rows_up 3 leaves 6 rows below; a negative result is
    // clamped to 0, and 0 is also the answer before the first draw.
    int32_t below = cell_buffer.height - 1 - render_state.rows_up;
    return below > 0 ? below : 0;
}

void loop_shutdown() {
    shutdown_tree();
    reset_renderer();
}

} // namespace

// A function-local static that init_names fills through const_cast; until install_widget_tree has
// run, every symbol in it is 0.
const Names& names() {
    static Names n;
    return n;
}

void init_names() {
    Names& n = const_cast<Names&>(names());
    // Symbols are resolved to their canonical form so that they compare equal to canonical face
    // type symbols.
    auto canonical = [](const char* name) { return symbol::resolve(symbol::make(name)); };
    n.window = canonical("window");
    n.field = canonical("field");
    n.rich_text = canonical("rich-text");
    n.text_list = canonical("text-list");
    n.screen = canonical("screen");
    n.done = canonical("done");
    n.drop_list = canonical("drop-list");
    n.drop_down = canonical("drop-down");
    n.data = canonical("data");
    n.remove = canonical("remove");
    n.take = canonical("take");
    n.clear = canonical("clear");
    n.move = canonical("move");
    init_flag_words();
}

Widget* make_widget(Widget* parent) {
    // Zero-filled, so flags, type_state, update and event all start empty; only parent, render and
    // face are set here.
    auto* w = static_cast<Widget*>(heap::alloc_zeroed(sizeof(Widget)));
    w->parent = parent;
    w->render = render_generic;
    value::set_none(&w->face);
    uint32_t number = ++last_number;
    by_number[number] = w;
    numbers[w] = number;
    return w;
}

void free_widget(Widget* widget) {
    if (!widget) return;
    auto found = numbers.find(widget);
    // A widget that is not registered is ignored, which makes a second free_widget of the same
    // widget do nothing.
    if (found == numbers.end()) return;
    forget_in_routing(widget);
    by_number.erase(found->second);
    numbers.erase(found);
    // Children left behind (faces taken out of a pane without being
    // destroyed) lose their parent rather than keep a freed one.
    for (auto& entry : by_number)
        if (entry.second->parent == widget) entry.second->parent = nullptr;
    forget_in_windows(widget);
    gui::remove_rate_timer(widget);
    free_runs(widget->image_cells);
    const Names& n = names();
    // Only rich-text and field type state is freed here; any other type's type_state is left
    // alone.
    if (widget->type_state && widget->type == n.rich_text) {
        auto* state = static_cast<RichTextState*>(widget->type_state);
        free_runs(state->runs);
        heap::free(state);
    } else if (widget->type_state && widget->type == n.field) {
        heap::free(widget->type_state);
    }
    heap::free(widget);
}

void free_all_widgets() {
    // free_widget erases the entry, so each pass takes whatever widget is now first, until the
    // registry is empty.
    while (!by_number.empty()) {
        Widget* widget = by_number.begin()->second;
        // Its face is shown no more.
        if (Cell* state = face_value(&widget->face, face_index::state)) value::set_none(state);
        free_widget(widget);
    }
}

uint32_t widget_number(const Widget* widget) {
    auto found = numbers.find(widget);
    return found == numbers.end() ? 0 : found->second;
}

Widget* widget_of_number(uint32_t number) {
    auto found = by_number.find(number);
    return found == by_number.end() ? nullptr : found->second;
}

Widget* handle_widget(const Cell* handle) {
    // Only a handle! of class window counts; any other value gives null.
    if (!handle || cell_type(handle) != type_id::handle) return nullptr;
    if (handle::class_of(handle) != handle::class_id::window) return nullptr;
    return widget_of_number(handle::value_of(handle));
}

Widget* face_widget(const Cell* face) {
    uint32_t count = 0;
    Cell* state = block_items(face_value(face, face_index::state), count);
    // Missing or empty state gives null.
    return count > 0 ? handle_widget(state) : nullptr;
}

Widget* widget_at(Widget* parent, float x, float y) {
    uint32_t count = 0;
    Cell* faces = block_items(face_value(&parent->face, face_index::pane), count);
    // Walks from the last face to the first, because later faces lie on top. Bounds are half-open:
    // a child with x0 = 2 and x1 = 5 is hit for 2 <= x < 5.
    for (uint32_t i = count; i-- > 0;) {
        Widget* child = face_widget(faces + i);
        if (!child || child->parent != parent || (child->flags & widget_flag::hidden)) continue;
        if (child->x0 <= x && x < child->x1 && child->y0 <= y && y < child->y1) return child;
    }
    return nullptr;
}

void absolute_origin(const Widget* widget, int& x, int& y) {
    x = y = 0;
    // Stops at the first widget with no parent (the window), so the window's own origin is never
    // added.
    for (const Widget* w = widget; w && w->parent; w = w->parent) {
        x += static_cast<int>(w->x0);
        y += static_cast<int>(w->y0);
    }
}

bool is_ancestor(const Widget* ancestor, const Widget* widget) {
    if (!ancestor || !widget) return false;
    // Starts at the parent, so a widget is never its own ancestor.
    for (const Widget* w = widget->parent; w; w = w->parent)
        if (w == ancestor) return true;
    return false;
}

void install_widget_tree() {
    init_names();
    gui::hooks.key = route_key;
    gui::hooks.mouse = route_mouse;
    gui::hooks.resize = route_resize;
    gui::hooks.tick = click_tick;
    gui::hooks.window_count = window_count;
    gui::hooks.top_window = top_window_number;
    gui::hooks.ui_height = ui_height;
    gui::hooks.rows_below_cursor = rows_below_cursor;
    gui::hooks.shutdown = loop_shutdown;
    set_frame_source(&frame_source);
    gc::add_mark_callback(mark_widgets);
}

} // namespace zep::tui
