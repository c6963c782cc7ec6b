/*
 * Gives the language the terminal GUI's routines. Each entry of one table pairs a routine's name
 * and spec with its native code and, optionally, the field path where it is stored.
 * register_routine_codes makes the code findable by name. make_routines builds each routine and
 * stores it into its field, or as a global word when there is no field. install_routines wires the
 * wait, renderer and draw hooks, makes the routines unless they were made already, binds
 * `null-handle` and then starts the backend. Each routine takes its arguments as cells and answers
 * a cell: usually a slot it pushed on the argument stack, sometimes its first argument.
 */
#include "view/terminal/routines.h"

#include "boot/routines/registry.h"
#include "datatypes/context.h"
#include "datatypes/handle.h"
#include "datatypes/image.h"
#include "datatypes/ownership.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "evaluator/call.h"
#include "evaluator/natives_system.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"
#include "view/terminal/colors.h"
#include "view/terminal/deliver.h"
#include "view/terminal/draw/dialect.h"
#include "view/terminal/draw/text_style.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/loop.h"
#include "view/terminal/renderer_hooks.h"
#include "view/terminal/widget_make.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widget_tree_internal.h"

namespace zep::gui {

// While this is null, draw_image leaves the pixels untouched but still runs the ownership check on
// the image.
void (*draw_image_hook)(Cell* image, const Cell* commands) = nullptr;

namespace {

using tui::Widget;
using tui::face_index::type;

// Each result helper pushes one slot and answers it, and the routine returns that pointer, so the
// slot stays on the stack as the routine's answer.
const Cell* none_result() {
    Cell* result = stack::push_slot();
    value::set_none(result);
    return result;
}

// Unlike the helpers beside it, sets no value in the pushed slot; it answers the slot as push_slot
// left it.
const Cell* unset_result() {
    return stack::push_slot();
}

const Cell* logic_result(bool flag) {
    Cell* result = stack::push_slot();
    value::set_logic(result, flag);
    return result;
}

const Cell* integer_result(int32_t n) {
    Cell* result = stack::push_slot();
    value::set_integer(result, n);
    return result;
}

// Raises a script `invalid-type` error carrying the value's datatype and never returns, so callers
// need no path after it.
[[noreturn]] void invalid_type(const Cell* value) {
    Cell datatype;
    value::set_datatype(&datatype, cell_type(value));
    error::fire(error::Category::script, "invalid-type", &datatype);
}

// Two words match when their symbols resolve to the same symbol, not only when their symbol ids
// are equal.
bool same_word(const Cell* a, const Cell* b) {
    return symbol::resolve(value::word_symbol(a)) == symbol::resolve(value::word_symbol(b));
}

// A null cell counts as type 0, so a field that is missing is not callable; only the four
// function-like types pass.
bool is_callable(const Cell* c) {
    uint8_t t = c ? cell_type(c) : 0;
    return t == type_id::function || t == type_id::native || t == type_id::action ||
           t == type_id::routine;
}

// Calls a library function at a path of fields with the arguments; none
// when it is not a function. Errors pass through. Allocates.
const Cell* call_library(const char* path, const Cell* const* arguments, int32_t count) {
    // A path that is missing or names no function gives none instead of an error.
    Cell* found = boot::routines::field_cell(path);
    if (!is_callable(found)) return none_result();
    Cell* function = stack::push(found);
    interp::call_with(function, arguments, count, nullptr);
    *function = *stack::top();
    stack::arguments.top = function + 1;
    return function;
}

// --- system/view/platform -----------------------------------------------------

const Cell* make_null_handle(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    return handle::box(result, 0, handle::class_id::null);
}

const Cell* fetch_all_screens(Cell* const*, int32_t) {
    return none_result();
}

const Cell* get_screen_size(Cell* const*, int32_t) {
    // The size is read again on every call, so the answer follows a resize since the last frame.
    read_size();
    Cell* result = stack::push_slot();
    pair::make_in(result, state.columns, state.rows);
    return result;
}

const Cell* size_text(Cell* const* arguments, int32_t) {
    const Cell* face = arguments[0];
    const Cell* text = arguments[1];
    // A none value falls back to the face's text facet, and any other value that is not a string
    // raises invalid-type.
    if (cell_type(text) == type_id::none)
        text = tui::face_value(face, tui::face_index::text);
    else if (cell_type(text) != type_id::string)
        invalid_type(text);
    // The text facet may itself be missing or not a string, and then the answer is none instead of
    // an error.
    if (!text || cell_type(text) != type_id::string) return none_result();
    unicode::TextRange r = unicode::text_range(text);
    tui::Measure m = tui::measure_text({r.start, r.unit, r.length}, 0);
    // Answers a point whose x is the widest line in cells and whose y is the number of lines.
    return point::push2(static_cast<float>(m.width), static_cast<float>(m.lines));
}

const Cell* on_change_facet(Cell* const* arguments, int32_t) {
    // The new value, the fifth argument, is not passed on; index and part go as integers.
    tui::update_facet(arguments[0], arguments[1], arguments[2], arguments[3],
                      value::integer_of(arguments[5]), value::integer_of(arguments[6]));
    return arguments[0];
}

const Cell* update_font(Cell* const* arguments, int32_t) {
    // Flags 0, 1, 2, 3 and 5 reset the font state; any other flag, 4 for example, leaves it as it
    // is.
    switch (value::integer_of(arguments[1])) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        tui::reset_font_state(arguments[0]);
        break;
    default:
        break;
    }
    return none_result();
}

const Cell* update_para(Cell* const* arguments, int32_t) {
    tui::update_para(arguments[0]);
    return none_result();
}

const Cell* destroy_view(Cell* const* arguments, int32_t) {
    Widget* widget = tui::face_widget(arguments[0]);
    // The number is taken before destroy_view, because the widget cannot be looked up once it is
    // destroyed; a face with no widget gives 0.
    uint32_t number = widget ? tui::widget_number(widget) : 0;
    tui::destroy_view(arguments[0]);
    // Closing a window whose view runs a blocking loop ends that loop (not
    // the loop of a window opened over it); a face taken out of a pane ends
    // nothing.
    if (arguments[1]->data1 != 0) end_window_loop(number);
    // Only while some window remains is a redraw marked for the whole tree.
    if (tui::window_count() > 0) tui::mark_widget_redraw(nullptr);
    give_back_when_idle();
    return none_result();
}

const Cell* detach_image(Cell* const* arguments, int32_t) {
    ownership::unbind(arguments[0]);
    return none_result();
}

const Cell* update_view(Cell* const* arguments, int32_t) {
    Cell* target = arguments[0];
    if (cell_type(target) == type_id::block) {
        uint32_t count = 0;
        const Cell* items = tui::block_items(target, count);
        // Every item is checked before any face is updated, so a block with a non-object raises an
        // error and no face changes.
        for (uint32_t i = 0; i < count; ++i)
            if (cell_type(items + i) != type_id::object) invalid_type(items + i);
        for (uint32_t i = 0;; ++i) {
            // The items are fetched again on each pass, so a block changed by an update is read
            // with its current length and storage.
            items = tui::block_items(target, count);
            if (i >= count) break;
            const Cell* face_state = tui::face_value(items + i, tui::face_index::state);
            // Items whose state facet is not a block are skipped.
            if (!face_state || cell_type(face_state) != type_id::block) continue;
            Cell* saved_top = stack::arguments.top;
            Cell* face = stack::push(items + i);
            tui::update_view(face);
            // The stack is put back after each face, so a long block does not leave one pushed
            // cell per item.
            stack::arguments.top = saved_top;
        }
    } else if (cell_type(target) == type_id::object) {
        const Cell* face_type = tui::face_value(target, type);
        bool screen = face_type && cell_type(face_type) == type_id::word &&
                      symbol::resolve(value::word_symbol(face_type)) == tui::names().screen;
        // A single face of type `screen` is left alone; any other object face is updated.
        if (!screen) tui::update_view(target);
    } else {
        invalid_type(target);
    }
    return none_result();
}

const Cell* refresh_window(Cell* const* arguments, int32_t) {
    // Takes a window handle, while redraw takes a face; both answer their argument unchanged.
    if (Widget* widget = tui::handle_widget(arguments[0])) tui::mark_widget_redraw(widget);
    return arguments[0];
}

const Cell* redraw(Cell* const* arguments, int32_t) {
    if (Widget* widget = tui::face_widget(arguments[0])) tui::mark_widget_redraw(widget);
    return arguments[0];
}

// A widget that took the focus while its window was being made got it
// before its face was linked to it, so its text could not show the focus
// (a text list selects its first item when focused): it is brought up to
// date once the window is shown.
void refresh_focused_in(tui::WindowRecord* record) {
    Widget* focused = tui::focused_widget();
    // Nothing is done when no widget has the focus, when the window widget itself has it, or when
    // the focused widget belongs to another window.
    if (!focused || focused == record->window || tui::window_of(focused) != record) return;
    Cell* saved_top = stack::arguments.top;
    Cell* held = stack::push(&focused->face);
    tui::update_view(held);
    stack::arguments.top = saved_top;
}

const Cell* show_window(Cell* const* arguments, int32_t) {
    Widget* widget = tui::handle_widget(arguments[0]);
    // A handle with no widget, or a widget with no window record, does nothing.
    if (tui::WindowRecord* record = widget ? tui::window_of(widget) : nullptr) {
        tui::activate_window(record);
        tui::mark_widget_redraw(record->window);
        refresh_focused_in(record);
    }
    return none_result();
}

const Cell* make_view(Cell* const* arguments, int32_t) {
    Widget* widget = tui::make_view(arguments[0], tui::handle_widget(arguments[1]));
    Cell* result = stack::push_slot();
    // The answer is a window-class handle that holds the new widget's number.
    return handle::box(result, tui::widget_number(widget), handle::class_id::window);
}

const Cell* draw_image(Cell* const* arguments, int32_t) {
    // An image with zero width or height is returned at once, with no drawing and no ownership
    // check.
    if (image::width_of(arguments[0]) == 0 || image::height_of(arguments[0]) == 0)
        return arguments[0];
    if (draw_image_hook) draw_image_hook(arguments[0], arguments[1]);
    Cell* action = stack::push_slot();
    word::make_at_result(symbol::make("poke"), action);
    // The word `poke` is passed as the action to the ownership check after drawing.
    ownership::check(arguments[0], action, nullptr, -1, -1);
    return arguments[0];
}

const Cell* draw_face(Cell* const* arguments, int32_t) {
    // Only the face's flags facet is applied; the command block is not used.
    tui::face_flags(tui::face_value(arguments[0], tui::face_index::flags));
    return arguments[0];
}

const Cell* do_event_loop(Cell* const* arguments, int32_t) {
    // `no-wait?` is read as true when its data1 field is nonzero; the answer is the logic value
    // do_events returns.
    return logic_result(do_events(arguments[0]->data1 != 0));
}

const Cell* exit_event_loop(Cell* const*, int32_t) {
    // Posts the quit message and answers unset.
    post_quit_msg();
    return unset_result();
}

// Stands in for request-font and set-dark-mode, which answer their first argument unchanged.
const Cell* first_argument(Cell* const* arguments, int32_t) {
    return arguments[0];
}

const Cell* request_file(Cell* const* arguments, int32_t) {
    // The five arguments go to the library helper unchanged; the answer is none when the helper is
    // missing.
    const Cell* passed[5] = {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]};
    return call_library("TUI-helpers/request-file", passed, 5);
}

const Cell* request_dir(Cell* const* arguments, int32_t) {
    const Cell* passed[5] = {arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]};
    return call_library("TUI-helpers/request-dir", passed, 5);
}

const Cell* text_box_metrics(Cell* const* arguments, int32_t) {
    const Cell* face_type = tui::face_value(arguments[0], type);
    bool rich = face_type && cell_type(face_type) == type_id::word &&
                symbol::resolve(value::word_symbol(face_type)) == tui::names().rich_text;
    // Only rich-text faces are accepted; any other face raises a `face-type` error carrying the
    // face's type.
    if (!rich) error::fire(error::Category::script, "face-type", face_type);
    Cell* result = stack::push_slot();
    // The result starts as none, so it stays none unless text_box_metrics fills it in.
    value::set_none(result);
    tui::text_box_metrics(arguments[0], arguments[1], value::integer_of(arguments[2]), result);
    return result;
}

const Cell* nothing(Cell* const*, int32_t) {
    return none_result();
}

const Cell* support_dark_mode(Cell* const*, int32_t) {
    return logic_result(false);
}

const Cell* toggle_gpu(Cell* const*, int32_t) {
    return unset_result();
}

// --- TUI-helpers --------------------------------------------------------------

const Cell* is_focused(Cell* const* arguments, int32_t) {
    Widget* widget = tui::face_widget(arguments[0]);
    // A face with no widget answers false.
    return logic_result(widget && (widget->flags & tui::widget_flag::focused));
}

const Cell* widget_data(Cell* const* arguments, int32_t) {
    Widget* widget = tui::face_widget(arguments[0]);
    // A face with no widget answers 0.
    return integer_result(widget ? static_cast<int32_t>(tui::int_state(widget)) : 0);
}

const Cell* set_face_ui(Cell* const* arguments, int32_t) {
    if (Widget* widget = tui::face_widget(arguments[0]))
        widget->ui = value::series_node(arguments[1]);
    return arguments[0];
}

// --- global -------------------------------------------------------------------

const Cell* is_event(Cell* const* arguments, int32_t) {
    return logic_result(cell_type(arguments[0]) == type_id::event);
}

const Cell* send_event_os(Cell* const*, int32_t) {
    return logic_result(false);
}

const Cell* find_flag(Cell* const* arguments, int32_t) {
    const Cell* facet = arguments[0];
    const Cell* flag = arguments[1];
    // A word facet matches only the flag itself. For a block facet, any word or lit-word item may
    // match: facet [resize no-border] with flag no-border answers true. Any other facet answers
    // false.
    if (cell_type(facet) == type_id::word) return logic_result(same_word(facet, flag));
    if (cell_type(facet) != type_id::block) return logic_result(false);
    uint32_t count = 0;
    const Cell* items = tui::block_items(facet, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t t = cell_type(items + i);
        if ((t == type_id::word || t == type_id::lit_word) && same_word(items + i, flag))
            return logic_result(true);
    }
    return logic_result(false);
}

using boot::routines::Definition;

// Each entry gives the routine's name, spec, code and field path; a null field makes the routine a
// global word under its name.
constexpr Definition platform_routines[] = {
    {"gui/make-null-handle", "", make_null_handle, "system/view/platform/make-null-handle"},
    {"gui/fetch-all-screens", "", fetch_all_screens, "system/view/platform/fetch-all-screens"},
    {"gui/get-screen-size", "id [integer!]", get_screen_size,
     "system/view/platform/get-screen-size"},
    {"gui/size-text", "face [object!] value [any-type!]", size_text,
     "system/view/platform/size-text"},
    {"gui/on-change-facet",
     "owner [object!] word [any-word!] value [any-type!] action [word!] new [any-type!]"
     " index [integer!] part [integer!]",
     on_change_facet, "system/view/platform/on-change-facet"},
    {"gui/update-text", "face [object!]", nothing, "system/view/platform/update-text"},
    {"gui/update-font", "font [object!] flags [integer!]", update_font,
     "system/view/platform/update-font"},
    {"gui/update-para", "face [object!] flags [integer!]", update_para,
     "system/view/platform/update-para"},
    {"gui/destroy-view", "face [object!] empty? [logic!]", destroy_view,
     "system/view/platform/destroy-view"},
    {"gui/detach-image", "img [image!]", detach_image, "system/view/platform/detach-image"},
    {"gui/update-view", "face [any-type!]", update_view, "system/view/platform/update-view"},
    {"gui/refresh-window", "h [handle!]", refresh_window, "system/view/platform/refresh-window"},
    {"gui/redraw", "face [object!]", redraw, "system/view/platform/redraw"},
    {"gui/show-window", "id [handle!]", show_window, "system/view/platform/show-window"},
    {"gui/make-view", "face [object!] parent [handle!]", make_view,
     "system/view/platform/make-view"},
    {"gui/draw-image", "image [image!] cmds [block!]", draw_image,
     "system/view/platform/draw-image"},
    {"gui/draw-face", "face [object!] cmds [block!]", draw_face, "system/view/platform/draw-face"},
    {"gui/do-event-loop", "no-wait? [logic!]", do_event_loop, "system/view/platform/do-event-loop"},
    {"gui/exit-event-loop", "", exit_event_loop, "system/view/platform/exit-event-loop"},
    {"gui/request-font", "font [object!] selected [any-type!] mono? [logic!]", first_argument,
     "system/view/platform/request-font"},
    {"gui/request-file",
     "title [any-type!] name [any-type!] filter [any-type!] save? [logic!] multi? [logic!]",
     request_file, "system/view/platform/request-file"},
    {"gui/request-dir",
     "title [any-type!] dir [any-type!] filter [any-type!] keep? [logic!] multi? [logic!]",
     request_dir, "system/view/platform/request-dir"},
    {"gui/text-box-metrics", "box [object!] arg0 [any-type!] type [integer!]", text_box_metrics,
     "system/view/platform/text-box-metrics"},
    {"gui/update-scroller", "scroller [object!] flags [integer!]", nothing,
     "system/view/platform/update-scroller"},
    {"gui/set-dark-mode", "face [object!] dark? [logic!]", first_argument,
     "system/view/platform/set-dark-mode"},
    {"gui/support-dark-mode?", "", support_dark_mode, "system/view/platform/support-dark-mode?"},
    {"gui/toggle-GPU", "", toggle_gpu, "system/view/platform/toggle-GPU"},
    {"gui/focused?", "face [object!]", is_focused, "TUI-helpers/focused?"},
    {"gui/widget-data", "face [object!]", widget_data, "TUI-helpers/widget-data"},
    {"gui/set-face-ui", "face [object!] ui [string!]", set_face_ui, "TUI-helpers/set-face-ui"},
    {"event?", "value [any-type!] return: [logic!]", is_event, nullptr},
    {"send-event-os", "event [event!] queued? [logic!] return: [logic!]", send_event_os, nullptr},
    {"find-flag?", "facet [any-type!] flag [word!]", find_flag, nullptr},
};

// The backend's own start: the platform object's version fields, the colour
// depth, the widget tree wired into the loop, the renderer and the collector.
void init_backend() {
    // Each field is written only when its path exists in the platform object.
    if (Cell* version = boot::routines::field_cell("system/view/platform/version"))
        tuple::make_rgba(version, 10, 10, 10, -1);
    if (Cell* build = boot::routines::field_cell("system/view/platform/build"))
        value::set_integer(build, 1000);
    if (Cell* product = boot::routines::field_cell("system/view/platform/product"))
        value::set_integer(product, 0);
    int depth = 0;
    // The library check runs in deliver::guarded with two none arguments; depth stays 0 unless the
    // check answers an integer.
    deliver::guarded([&] {
        Cell none;
        value::set_none(&none);
        const Cell* arguments[2] = {&none, &none};
        const Cell* answer = call_library("TUI-helpers/check-color-support", arguments, 2);
        if (cell_type(answer) == type_id::integer) depth = value::integer_of(answer);
    });
    // Only 2 or 4 from the library are taken as they stand. An answer of 8, or no answer, falls
    // back to detect_color_depth.
    tui::color_depth = depth == 2 || depth == 4 ? depth : tui::detect_color_depth();
    // Connects the widget tree's face-destroying hook to destroy_view, the same call that
    // `destroy-view` makes.
    tui::destroy_face_tree = tui::destroy_view;
    tui::draw::install_text_style();
    tui::install_widget_tree();
}

} // namespace

void register_routine_codes() {
    // A name that already has a code is skipped, so a second call registers nothing twice.
    for (const Definition& d : platform_routines)
        if (routine::find_code(d.name) == 0) routine::register_cell_code(d.name, d.code);
}

void make_routines() {
    for (const Definition& d : platform_routines) {
        Cell* saved_top = stack::arguments.top;
        // The routine is pushed and copied into its global word or field, then the stack is put
        // back, so no routine stays pushed.
        Cell* made = boot::routines::push_routine(d);
        if (!d.field) {
            context::set_global(symbol::make(d.name), made);
        } else if (Cell* target = boot::routines::field_cell(d.field)) {
            *target = *made;
        }
        stack::arguments.top = saved_top;
    }
}

void install_routines(bool routines_made) {
    // The hooks are installed before the routines are made and before the backend starts, so the
    // loop can already wait and render once init_backend runs.
    natives::wait_hook = on_wait;
    install_renderer_hooks();
    tui::draw::install();
    if (!routines_made) make_routines();
    Cell* saved_top = stack::arguments.top;
    Cell* null_handle = stack::push_slot();
    // `null-handle` is bound on every call, whether or not the payload held the routines.
    handle::box(null_handle, 0, handle::class_id::null);
    context::set_global(symbol::make("null-handle"), null_handle);
    stack::arguments.top = saved_top;
    init_backend();
}

} // namespace zep::gui
