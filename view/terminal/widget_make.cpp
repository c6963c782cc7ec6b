/*
 * Builds, updates and tears down the terminal widget that stands for a face object. make_view
 * reads the face's flags, rate, offset, size, visibility, enabled state and type into a new
 * widget. It then runs the type's constructor, attaches the widget to its window, turns the image
 * into cells and starts a rate timer. update_view applies only the facets whose bits are set in
 * the face's change mask (state/2), runs the widget's update with auto-sync? held off, marks it
 * for redraw and clears the mask. After calls that may free a widget, it is looked up again by
 * number and the work stops when that gives null; init_flag_words must run before any flag word is
 * read.
 */
#include "view/terminal/widget_make.h"

#include <cmath>

#include "datatypes/context.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/record_series.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/loop.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widget_tree_internal.h"
#include "view/terminal/widget_types.h"

namespace zep::tui {

namespace {

namespace face_bit {
// The face flag bits that have a widget_flag counterpart; their values match the same words in
// flag_words.
constexpr uint32_t all_over = 0x1, focusable = 0x2, password = 0x80000, fullscreen = 0x200000;
} // namespace face_bit

namespace mask_bit {
// One bit per face field index, tested against the change mask in update_view.
constexpr uint32_t offset = 1u << face_index::offset, size = 1u << face_index::size,
                   image = 1u << face_index::image, enabled = 1u << face_index::enabled,
                   visible = 1u << face_index::visible, selected = 1u << face_index::selected,
                   flags = 1u << face_index::flags, rate = 1u << face_index::rate;
} // namespace mask_bit

struct FlagWord {
    const char* name;
    uint32_t bit;
};
// The words a flags facet may hold, with their face bits; only the four in face_bit become widget
// flags.
constexpr FlagWord flag_words[] = {
    {"all-over", 0x1},         {"focusable", 0x2},       {"tri-state", 0x20000},
    {"scrollable", 0x40000},   {"password", 0x80000},    {"no-sync", 0x100000},
    {"fullscreen", 0x200000},  {"popup", 0x1000000},     {"modal", 0x2000000},
    {"no-buttons", 0x8000000}, {"resize", 0x4000000},    {"no-max", 0x10000000},
    {"no-min", 0x20000000},    {"no-title", 0x40000000}, {"no-border", 0x80000000},
};
constexpr int flag_word_count = sizeof flag_words / sizeof flag_words[0];

// Canonical symbols of the flag words, found once when the tree is
// installed (finding may intern, which allocates).
uint32_t flag_symbols[flag_word_count];

// Compares against the symbols resolved by init_flag_words. An unknown word raises invalid-arg.
uint32_t flag_of_word(const Cell* word) {
    uint32_t symbol = symbol::resolve(value::word_symbol(word));
    for (int i = 0; i < flag_word_count; ++i)
        if (flag_symbols[i] == symbol) return flag_words[i].bit;
    error::fire(error::Category::script, "invalid-arg", word);
}

// Face bits without a widget counterpart are dropped.
uint32_t widget_flags_of(uint32_t bits) {
    uint32_t flags = 0;
    if (bits & face_bit::all_over) flags |= widget_flag::all_over;
    if (bits & face_bit::password) flags |= widget_flag::password;
    if (bits & face_bit::focusable) flags |= widget_flag::focusable;
    if (bits & face_bit::fullscreen) flags |= widget_flag::fullscreen;
    return flags;
}

// Only a true logic value counts, so a missing or none visible facet makes the widget hidden.
bool is_true(const Cell* value) {
    return value && cell_type(value) == type_id::logic && value->data1 != 0;
}

// A pair or point2D as two floats; false for anything else.
bool point_of(const Cell* value, float& x, float& y) {
    if (!value) return false;
    if (cell_type(value) == type_id::pair) {
        x = static_cast<float>(pair::x_of(value));
        y = static_cast<float>(pair::y_of(value));
        return true;
    }
    if (cell_type(value) == type_id::point2d) {
        x = point::coordinate(value, 0);
        y = point::coordinate(value, 1);
        return true;
    }
    return false;
}

// The change mask cell of a shown face (state/2), or null.
Cell* mask_cell(const Cell* face) {
    uint32_t count = 0;
    Cell* state = block_items(face_value(face, face_index::state), count);
    // Null when state has fewer than two items or its second item is not an integer.
    return count >= 2 && cell_type(state + 1) == type_id::integer ? state + 1 : nullptr;
}

// Timer callback; owner is the widget passed to add_rate_timer.
void send_time(void* owner) {
    send_widget_event(event::type::time, static_cast<Widget*>(owner), 0);
}

int32_t rate_interval(const Cell* rate) {
    if (cell_type(rate) == type_id::integer && value::integer_of(rate) > 0)
        return 1000 / value::integer_of(rate);
    if (cell_type(rate) == type_id::time) {
        double seconds = value::double_of(rate);
        if (seconds > 0.0) {
            double ms = std::trunc(seconds * 1000.0);
            return ms >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(ms);
        }
    }
    error::fire(error::Category::script, "invalid-facet-type", rate);
}

// The `parent` field of a font! (field 8) or para! (field 6).
Cell* users_list(const Cell* sub, bool font) {
    return face_value(sub, font ? 8 : 6);
}

// Scans the whole block from its first cell and removes only the first object whose data1 equals
// the face's data1.
void remove_from_users(const Cell* face, int index) {
    const Cell* sub = face_value(face, index);
    if (!sub || cell_type(sub) != type_id::object) return;
    Cell* list = users_list(sub, index == face_index::font);
    if (!list || cell_type(list) != type_id::block) return;
    Ref node = value::series_node(list);
    uint32_t count = node_cell_count(node);
    Cell* cells = node_cells(node);
    for (uint32_t i = 0; i < count; ++i) {
        if (cell_type(cells + i) == type_id::object && cells[i].data1 == face->data1) {
            series::remove_bytes(node, i * sizeof(Cell), sizeof(Cell));
            return;
        }
    }
}

// A missing field is left alone.
void set_face_field(Cell* face, int index, const Cell* value) {
    Cell* field = face_value(face, index);
    if (field) *field = *value;
}

// system/view/auto-sync? (null when missing).
Cell* auto_sync_cell() {
    static const char* const path[] = {"system", "view", "auto-sync?"};
    Cell* value = nullptr;
    for (const char* name : path) {
        // Each step looks the name up in the previous value's object context, starting from the
        // global context. The result is null when a step is not an object, a name is missing, or
        // its index is past the context's words.
        Ref context = value ? value->data1 : context::global;
        if (value && cell_type(value) != type_id::object) return nullptr;
        int32_t index = context::find_symbol(context, symbol::find_any_case(name), true);
        if (index < 0 || static_cast<uint32_t>(index) >= context::word_count(context))
            return nullptr;
        value = context::values(context) + index;
    }
    return value;
}

// Holds auto-sync? off while a widget's update runs and gives its logic
// value back after, also when the update raises an error (else every later
// change of any face would wait for a show).
class AutoSyncOff {
  public:
    AutoSyncOff() {
        // saved_ starts as none, so the destructor restores only a logic value that it actually
        // saved.
        value::set_none(&saved_);
        if (Cell* sync = auto_sync_cell()) {
            saved_ = *sync;
            value::set_logic(sync, false);
        }
    }
    ~AutoSyncOff() {
        if (Cell* sync = auto_sync_cell(); sync && cell_type(&saved_) == type_id::logic)
            *sync = saved_;
    }
    // No copying, so the value is restored exactly once.
    AutoSyncOff(const AutoSyncOff&) = delete;
    AutoSyncOff& operator=(const AutoSyncOff&) = delete;

  private:
    Cell saved_;
};

// The depth cap of 10000 bounds the recursion. Only panes whose widget's parent is this widget are
// destroyed, so a face shown under another parent is left alone. The pane block is read again on
// each pass because a child's destruction can change it. Each child is copied onto the argument
// stack for the recursive call, and the stack top is restored afterwards.
void destroy_tree(Cell* face, int depth) {
    Widget* widget = face_widget(face);
    if (!widget || depth > 10000) return;
    uint32_t number = widget_number(widget);
    gui::remove_rate_timer(widget);
    remove_from_users(face, face_index::font);
    remove_from_users(face, face_index::para);
    for (uint32_t i = 0;; ++i) {
        uint32_t count = 0;
        Cell* faces = block_items(face_value(face, face_index::pane), count);
        if (i >= count) break;
        if (cell_type(faces + i) != type_id::object) continue;
        Widget* child = face_widget(faces + i);
        if (!child || child->parent != widget_of_number(number)) continue;
        Cell* saved_top = stack::arguments.top;
        Cell* child_face = stack::push(faces + i);
        destroy_tree(child_face, depth + 1);
        stack::arguments.top = saved_top;
    }
    free_widget(widget_of_number(number));
    Cell none;
    value::set_none(&none);
    // Setting state to none also drops the change mask that mask_cell reads.
    set_face_field(face, face_index::state, &none);
}

} // namespace

// symbol::make may intern and allocate, so this runs once, before face_flags is used.
void init_flag_words() {
    for (int i = 0; i < flag_word_count; ++i)
        flag_symbols[i] = symbol::resolve(symbol::make(flag_words[i].name));
}

// Takes a single word or a block of words; other types, such as none, give 0. A block item that is
// not a word raises invalid-arg. For example, [all-over password] gives 0x80001.
uint32_t face_flags(const Cell* facet) {
    if (!facet) return 0;
    if (cell_type(facet) == type_id::word) return flag_of_word(facet);
    if (cell_type(facet) != type_id::block) return 0;
    uint32_t count = 0;
    const Cell* items = block_items(facet, count);
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (cell_type(items + i) != type_id::word)
            error::fire(error::Category::script, "invalid-arg", items + i);
        bits |= flag_of_word(items + i);
    }
    return bits;
}

// Computes the interval only so that an invalid rate raises its error.
void check_rate(const Cell* rate) {
    if (cell_type(rate) != type_id::none) rate_interval(rate);
}

// The interval is computed before the old timer is removed, so an invalid rate raises while the
// old timer is still running.
void set_rate(Widget* widget, const Cell* rate) {
    if (cell_type(rate) == type_id::none) {
        gui::remove_rate_timer(widget);
        return;
    }
    int32_t interval = rate_interval(rate);
    gui::remove_rate_timer(widget);
    gui::add_rate_timer(widget, interval, send_time);
}

// The rate is checked before any widget exists, so a bad rate raises before allocation. Attaching
// to a window and making image cells happen only for a widget with a parent. The rate timer is
// started last, once the widget has survived its constructor.
Widget* make_view(Cell* face, Widget* parent) {
    const Names& n = names();
    uint32_t flags = widget_flags_of(face_flags(face_value(face, face_index::flags)));
    const Cell* rate = face_value(face, face_index::rate);
    if (rate) check_rate(rate);
    float x = 0, y = 0, width = 0, height = 0;
    Cell* offset = face_value(face, face_index::offset);
    // A pair offset is replaced in the face by a point2D with the same coordinates; a pair size
    // instead sets integer_size.
    if (offset && point_of(offset, x, y) && cell_type(offset) == type_id::pair)
        point::make2_in(offset, x, y);
    const Cell* size = face_value(face, face_index::size);
    if (size && point_of(size, width, height) && cell_type(size) == type_id::pair)
        flags |= widget_flag::integer_size;
    if (!is_true(face_value(face, face_index::visible))) flags |= widget_flag::hidden;
    if (!is_true(face_value(face, face_index::enabled))) flags |= widget_flag::disabled;
    const Cell* type = face_value(face, face_index::type);
    uint32_t type_symbol =
        type && cell_type(type) == type_id::word ? symbol::resolve(value::word_symbol(type)) : 0;
    // A window sits at the origin, and its face offset is reset to 0x0 as well.
    if (type_symbol == n.window) {
        x = y = 0;
        if ((offset = face_value(face, face_index::offset))) point::make2_in(offset, 0, 0);
    }
    Widget* widget = make_widget(parent);
    widget->flags = flags;
    widget->x0 = x;
    widget->y0 = y;
    widget->x1 = x + width;
    widget->y1 = y + height;
    widget->face = *face;
    widget->type = type_symbol;
    uint32_t number = widget_number(widget);
    if (type_symbol == n.window) {
        make_window(widget);
    } else if (WidgetConstructor construct = constructor_for(type_symbol)) {
        construct(widget);
    }
    if ((widget = widget_of_number(number)) && parent) {
        attach_to_window(widget);
        widget = widget_of_number(number);
        const Cell* image = widget ? face_value(face, face_index::image) : nullptr;
        if (image && cell_type(image) == type_id::image) {
            // The image is held on the argument stack for image_to_cells, and the top is restored
            // afterwards.
            Cell* saved_top = stack::arguments.top;
            Cell* held = stack::push(image);
            image_to_cells(widget, held);
            stack::arguments.top = saved_top;
        }
    }
    if ((widget = widget_of_number(number)) && (rate = face_value(face, face_index::rate)))
        set_rate(widget, rate);
    return widget_of_number(number);
}

// Facets are applied in this order: rate, offset, size, window focus, enabled, visible, flags,
// image. With no mask cell the mask is 0, but the update and redraw still run.
void update_view(Cell* face) {
    Widget* widget = face_widget(face);
    Cell* mask_at = mask_cell(face);
    if (!widget) return;
    uint32_t mask = mask_at ? static_cast<uint32_t>(value::integer_of(mask_at)) : 0;
    uint32_t number = widget_number(widget);
    const Names& n = names();
    if (mask & mask_bit::rate) {
        gui::remove_rate_timer(widget);
        if (const Cell* rate = face_value(face, face_index::rate)) set_rate(widget, rate);
    }
    float x = 0, y = 0;
    // Moves the box and keeps its width and height.
    if ((mask & mask_bit::offset) && point_of(face_value(face, face_index::offset), x, y)) {
        float width = widget->x1 - widget->x0, height = widget->y1 - widget->y0;
        widget->x0 = x;
        widget->y0 = y;
        widget->x1 = x + width;
        widget->y1 = y + height;
    }
    if (mask & mask_bit::size) {
        const Cell* size = face_value(face, face_index::size);
        // The size is measured from the current x0 and y0, so an offset in the same mask is
        // applied first.
        if (point_of(size, x, y)) {
            widget->x1 = widget->x0 + x;
            widget->y1 = widget->y0 + y;
            if (cell_type(size) == type_id::pair)
                widget->flags |= widget_flag::integer_size;
            else
                widget->flags &= ~widget_flag::integer_size;
            if (widget->type == n.window) window_resized(widget);
        }
    }
    if ((mask & mask_bit::selected) && widget->type == n.window) {
        const Cell* selected = face_value(face, face_index::selected);
        // An object selects that face's widget, and none focuses the window itself; other types
        // change nothing.
        if (selected && cell_type(selected) == type_id::object)
            set_focus_in(face_widget(selected), window_of(widget));
        else if (selected && cell_type(selected) == type_id::none)
            set_focus_in(widget, window_of(widget));
        if (!(widget = widget_of_number(number))) return;
    }
    if (mask & mask_bit::enabled) {
        if (is_true(face_value(face, face_index::enabled)))
            widget->flags &= ~widget_flag::disabled;
        else
            widget->flags |= widget_flag::disabled;
    }
    if (mask & mask_bit::visible) {
        if (is_true(face_value(face, face_index::visible)))
            widget->flags &= ~widget_flag::hidden;
        else
            widget->flags |= widget_flag::hidden;
    }
    if (mask & mask_bit::flags) {
        uint32_t bits = widget_flags_of(face_flags(face_value(face, face_index::flags)));
        // Only all-over and password follow a flags change; focusable and fullscreen keep the
        // values set when the widget was made.
        constexpr uint32_t kept = widget_flag::all_over | widget_flag::password;
        widget->flags = (widget->flags & ~kept) | (bits & kept);
    }
    // The image cells are made for the widget's size: a new size scales the
    // image again.
    if (mask & (mask_bit::image | mask_bit::size)) {
        Cell* saved_top = stack::arguments.top;
        Cell* held = stack::push(face_value(face, face_index::image));
        image_to_cells(widget, held);
        stack::arguments.top = saved_top;
        if (!(widget = widget_of_number(number))) return;
    }
    {
        AutoSyncOff held_off;
        if (widget->update) widget->update(widget);
        mark_widget_redraw(widget_of_number(number));
    }
    // The mask cell is looked up again because the update may have replaced state.
    if ((mask_at = mask_cell(face))) value::set_integer(mask_at, 0);
}

void destroy_view(Cell* face) {
    destroy_tree(face, 0);
}

// For a text-list whose data block lost items, int_state is lowered to index when above it, and
// reset to 0 when index is 0 and part reaches the length. The selected integer is capped at length
// - part, and at least 0: with length 10, part 4 and selected 8, it becomes 6. A drop-list or
// drop-down data change with part 0 returns without updating.
void update_facet(Cell* owner, const Cell* word, const Cell* value, const Cell* action,
                  int32_t index, int32_t part) {
    const Names& n = names();
    if (symbol::resolve(value::word_symbol(word)) == n.data) {
        Widget* widget = face_widget(owner);
        if (!widget) return;
        uint32_t act = symbol::resolve(value::word_symbol(action));
        if (widget->type == n.text_list && cell_type(value) == type_id::block &&
            (act == n.remove || act == n.take || act == n.clear || act == n.move)) {
            // The whole list, whatever position the edited series is at.
            int32_t length = static_cast<int32_t>(node_cell_count(value::series_node(value)));
            if (int_state(widget) > index) set_int_state(widget, index);
            if (index == 0 && part >= length) set_int_state(widget, 0);
            Cell* selected = face_value(owner, face_index::selected);
            if (selected && cell_type(selected) == type_id::integer) {
                int32_t most = length - part > 0 ? length - part : 0;
                if (value::integer_of(selected) > most) value::set_integer(selected, most);
            }
        } else if ((widget->type == n.drop_list || widget->type == n.drop_down) && part == 0) {
            return;
        }
    }
    update_view(owner);
}

} // namespace zep::tui
