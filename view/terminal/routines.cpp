#include "view/terminal/routines.h"

#include <memory>
#include <vector>

#include "boot/routines/registry.h"
#include "datatypes/context.h"
#include "evaluator/natives_system.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "view/terminal/deliver.h"
#include "view/terminal/loop.h"
#include "view/terminal/renderer_hooks.h"

namespace zep::gui {

namespace {

// The faces that own rate timers: collector roots.
std::vector<std::unique_ptr<Cell>> timer_faces;

void mark_timer_faces() {
    for (auto& face : timer_faces) gc::mark_cells(face.get(), face.get() + 1);
}

void send_time(void* owner) {
    deliver::to_face({event::type::time, static_cast<Cell*>(owner), 0, 0, 0, 0, 0});
}

// The face's timer owner, or null.
Cell* owner_of(const Cell* face) {
    for (auto& owner : timer_faces)
        if (owner->data1 == face->data1) return owner.get();
    return nullptr;
}

void remove_timer_of(const Cell* face) {
    Cell* owner = owner_of(face);
    if (!owner) return;
    remove_rate_timer(owner);
    for (size_t i = 0; i < timer_faces.size(); ++i) {
        if (timer_faces[i].get() != owner) continue;
        timer_faces.erase(timer_faces.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

const Cell* logic_result(bool flag) {
    Cell* result = stack::push_slot();
    value::set_logic(result, flag);
    return result;
}

const Cell* none_result() {
    Cell* result = stack::push_slot();
    value::set_none(result);
    return result;
}

const Cell* do_event_loop(Cell* const* arguments, int32_t) {
    return logic_result(do_events(arguments[0]->data1 != 0));
}

const Cell* exit_event_loop(Cell* const*, int32_t) {
    post_quit_msg();
    return none_result();
}

const Cell* is_event(Cell* const* arguments, int32_t) {
    return logic_result(cell_type(arguments[0]) == type_id::event);
}

// One rate timer per face: a new one replaces the face's old one.
const Cell* add_timer(Cell* const* arguments, int32_t) {
    int32_t ms = value::integer_of(arguments[1]);
    if (ms <= 0) error::fire(error::Category::script, "invalid-facet-type", arguments[1]);
    remove_timer_of(arguments[0]);
    timer_faces.push_back(std::make_unique<Cell>(*arguments[0]));
    add_rate_timer(timer_faces.back().get(), ms, send_time);
    return arguments[0];
}

const Cell* remove_timer(Cell* const* arguments, int32_t) {
    remove_timer_of(arguments[0]);
    return arguments[0];
}

constexpr boot::routines::Definition definitions[] = {
    {"do-event-loop", "no-wait? [logic!]", do_event_loop, nullptr},
    {"exit-event-loop", "", exit_event_loop, nullptr},
    {"event?", "value [any-type!] return: [logic!]", is_event, nullptr},
    {"_add-rate-timer", "{Internal Use Only} face [object!] ms [integer!]", add_timer, nullptr},
    {"_remove-rate-timer", "{Internal Use Only} face [object!]", remove_timer, nullptr},
};

} // namespace

void install_routines() {
    static bool marked = false;
    if (!marked) {
        marked = true;
        gc::add_mark_callback(mark_timer_faces);
    }
    natives::wait_hook = on_wait;
    install_renderer_hooks();
    for (const boot::routines::Definition& d : definitions) {
        Cell* saved_top = stack::arguments.top;
        Cell* made = boot::routines::push_routine(d);
        context::set_global(symbol::make(d.name), made);
        stack::arguments.top = saved_top;
    }
}

} // namespace zep::gui
