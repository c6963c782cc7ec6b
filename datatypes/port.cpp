// port!: making a port from URL parts and its registration.
#include "datatypes/port.h"

#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::port {

namespace {

// The word is made with 0 in its index position; select_word looks it up by its symbol.
Cell word_named(const char* name) {
    Cell word;
    value::set_word(&word, type_id::word, 0, symbol::make(name));
    return word;
}

// The field's value (the shared none when the object has no such field).
Cell field_of(const Cell* object, const char* name) {
    // The result is copied out, so callers hold a value and not a pointer into the object.
    Cell word = word_named(name);
    return *object::select_word(object, &word);
}

// The scheme object registered under the name in system/schemes, a block of
// name and scheme pairs; none when there is none.
Cell registered_scheme(const Cell* name) {
    Cell found;
    value::set_none(&found);
    // A missing or non-block system/schemes yields none, which make reports as unknown-scheme.
    const Cell* schemes = context::global_path({"system", "schemes"});
    if (!schemes || !type_set::is_block_like(cell_type(schemes))) return found;
    uint32_t wanted = symbol::resolve(value::word_symbol(name));
    SeriesBuffer* b = node_buffer(schemes->data2);
    auto* cells = reinterpret_cast<const Cell*>(buffer_head(b));
    uint32_t count = static_cast<uint32_t>((buffer_tail(b) - buffer_head(b)) / sizeof(Cell));
    // Keys sit at even positions and schemes right after them; i + 1 < count ignores an unpaired
    // trailing key, and the first matching key wins.
    for (uint32_t i = 0; i + 1 < count; i += 2) {
        const Cell* key = cells + i;
        if (type_set::is_any_word(cell_type(key)) &&
            symbol::resolve(value::word_symbol(key)) == wanted) {
            found = cells[i + 1];
            break;
        }
    }
    return found;
}

// The value goes straight into the port's context at the field's index, with no name lookup.
void set_field(Cell* port, int32_t index, const Cell* value) {
    *context::value_at(port->data1, index) = *value;
}

// Recursion sets each slot from Slot to the last action unsupported; if constexpr ends it past
// count, so SlotList's static_assert never fires.
template <int Slot> void refuse_from(datatype::SlotList& slots) {
    if constexpr (Slot <= action_slot::count) {
        slots.set<Slot>(datatype::unsupported);
        refuse_from<Slot + 1>(slots);
    }
}

} // namespace

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    if (cell_type(spec) != type_id::object) {
        Cell datatype, copy = *spec;
        value::set_datatype(&datatype, type);
        error::fire_make_error(&datatype, &copy);
    }
    // The cells live in stack slots while the port is made: they are roots.
    Cell* parts = stack::push(spec);
    Cell* scheme_name = stack::push_slot();
    *scheme_name = field_of(parts, "scheme");
    // A spec without a word in its scheme field is reported with its ref field.
    if (!type_set::is_any_word(cell_type(scheme_name))) {
        Cell ref = field_of(parts, "ref");
        error::fire(error::Category::access, "no-scheme", &ref);
    }
    Cell* scheme = stack::push_slot();
    *scheme = registered_scheme(scheme_name);
    if (cell_type(scheme) != type_id::object)
        error::fire(error::Category::access, "unknown-scheme", scheme_name);
    const Cell* prototype = context::global_path({"system", "standard", "port"});
    if (!prototype || cell_type(prototype) != type_id::object)
        error::fire(error::Category::internal, "not-here");
    Cell* model = stack::push(prototype);
    Cell* made = stack::push_slot();
    object::duplicate(model, made, false, nullptr, true);
    // Only the type bits of the header change, turning the copied object! into a port!.
    made->header = (made->header & ~cell_type_mask) | type_id::port;
    // The copy must have more than field::extra words, so that every field index up to extra names
    // an existing field.
    if (context::word_count(made->data1) <= field::extra)
        error::fire(error::Category::internal, "not-here");
    Cell actor = field_of(scheme, "actor");
    Cell awake = field_of(scheme, "awake");
    set_field(made, field::spec, parts);
    set_field(made, field::scheme, scheme);
    set_field(made, field::actor, &actor);
    set_field(made, field::awake, &awake);
    *result = *made;
    stack::pop(5);
    return result;
}

void init() {
    // Unset slots default to inherit, so make and to are replaced and the slots before append come
    // from object!.
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::make>(&make).set<action_slot::to>(&make);
    // Everything from append on belongs to the actor.
    refuse_from<action_slot::append>(slots);
    datatype::register_type(type_id::port, type_id::object, "port!", slots);
}

} // namespace zep::port
