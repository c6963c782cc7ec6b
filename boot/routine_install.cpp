/*
 * Makes native routines from a registered cell code and a spec given as text, and stores the three
 * collector routines into the fields of system/state/GC. make_routine works on the argument stack
 * and leaves its top where it found it. install_system_routines keeps each made routine in a stack
 * slot while it looks up the fields, since those lookups allocate, and then calls
 * install_zepbin_codec. object_field and system_object answer null for a missing field or a holder
 * that is not an object, so only the last link of a chain needs checking.
 */
#include "boot/routine_install.h"

#include <cstring>

#include "boot/zepbin_codec.h"
#include "datatypes/context.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

// system/state/GC/active?: whether the collector is switched on.
const Cell* gc_active(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_logic(result, memory::collector_enabled);
    return result;
}

// system/state/GC/series-cycles: collections run so far.
const Cell* gc_series_cycles(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_integer(result, static_cast<int32_t>(gc::collections()));
    return result;
}

// system/state/GC/nodes-cycles: collections that compacted the nodes.
const Cell* gc_nodes_cycles(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_integer(result, static_cast<int32_t>(gc::node_compactions()));
    return result;
}

struct FieldRoutine {
    const char* name;
    const char* field;
    const char* spec;
    routine::CellCode code;
};

constexpr FieldRoutine gc_routines[] = {
    {"gc-active?", "active?", "{Whether the collector is on} return: [logic!]", gc_active},
    {"gc-series-cycles", "series-cycles", "{Collections run so far} return: [integer!]",
     gc_series_cycles},
    {"gc-nodes-cycles", "nodes-cycles", "{Collections that compacted the nodes} return: [integer!]",
     gc_nodes_cycles},
};

} // namespace

Cell make_routine(const char* name, const char* spec, routine::CellCode code) {
    Cell* saved_top = stack::arguments.top;
    int32_t index = routine::find_code(name);
    // A code already registered under the name is reused, so a second call with the same name
    // registers nothing new.
    if (index == 0) index = routine::register_cell_code(name, code);
    Cell* spec_block = stack::push_slot();
    value::set_none(spec_block);
    lexer::transcode(spec_block, reinterpret_cast<const uint8_t*>(spec),
                     static_cast<uint32_t>(std::strlen(spec)), lexer::Options{});
    Cell* body = stack::push_slot();
    value::set_none(body);
    // The routine is copied out before the top is restored, since it sits above saved_top together
    // with the pushed spec and body.
    Cell made = *routine::push(spec_block, body, index, -1, true);
    stack::arguments.top = saved_top;
    return made;
}

Cell* object_field(const Cell* object, const char* field) {
    if (!object || cell_type(object) != type_id::object) return nullptr;
    return context::value_of_symbol(object->data1, symbol::make(field));
}

Cell* system_object() {
    Cell* system = context::global_value(symbol::make("system"));
    return system && cell_type(system) == type_id::object ? system : nullptr;
}

void install_system_routines() {
    for (const FieldRoutine& r : gc_routines) {
        Cell* saved_top = stack::arguments.top;
        Cell* made = stack::push_slot();
        *made = make_routine(r.name, r.spec, r.code);
        // The fields are looked up only after the routine is made, because each cell they answer
        // is valid only until the next allocation.
        Cell* gc = object_field(object_field(system_object(), "state"), "GC");
        Cell* target = object_field(gc, r.field);
        if (!target) error::fire(error::Category::internal, "not-here");
        *target = *made;
        stack::arguments.top = saved_top;
    }
    install_zepbin_codec();
}

} // namespace zep::boot
