// string!: registration, make and to, comparison and path access.
#include "datatypes/string_actions.h"

#include <cstring>

#include "datatypes/series.h"
#include "datatypes/string_action_support.h"
#include "datatypes/string_buffer.h"
#include "datatypes/string_internal.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/text_load.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::string {

namespace {

// Starting room of texts that are built up by forming, molding or appending elements; they grow as
// the content needs.
constexpr uint32_t initial_units = 16;

// A datatype! cell of the type, for the arguments of make and to errors.
Cell type_cell(uint8_t type) {
    Cell c;
    value::set_datatype(&c, type);
    return c;
}

// A new empty text of the type in the result cell.
Cell* new_text(Cell* result, uint8_t type, uint32_t units) {
    // make_at always makes a string!; writing the header afterwards gives the requested text type
    // to the same empty node.
    make_at(result, units);
    result->header = type;
    return result;
}

// Forms (or molds) the value into a new text of the type in the result cell.
// Making the text and forming may collect: the value is formed from a copy
// on the argument stack, which the collector rewrites when its node moves.
Cell* formed_into(Cell* result, const Cell* spec, uint8_t type, bool molded) {
    Cell* value = stack::push(spec);
    Cell* text = stack::push_slot();
    // The slot is set to none before make_at allocates, so the collector marking the argument
    // stack finds a valid cell there.
    value::set_none(text);
    make_at(text, initial_units);
    uint8_t spec_type = cell_type(value);
    // A type without a mold or form slot leaves the text empty rather than raising. Both are given
    // INT32_MAX as their limit, so nothing is cut short.
    if (molded) {
        if (auto mold_slot = actions::slot_as<MoldFn>(spec_type, action_slot::mold))
            mold_slot(value, text, false, false, false, INT32_MAX, 0);
    } else if (auto form_slot = actions::slot_as<FormFn>(spec_type, action_slot::form)) {
        form_slot(value, text, INT32_MAX);
    }
    *result = *text;
    result->header = type;
    stack::pop(2);
    return result;
}

// Decodes a binary!'s bytes from its head as UTF-8.
Cell* decoded_into(Cell* result, const Cell* spec, uint8_t type) {
    support::UnitView bytes = support::view_of(spec);
    uint32_t head = support::clamped_head(spec);
    uint32_t count = bytes.total - head;
    // The loader must not read from a buffer that an allocation could move.
    detail::HeapBlock<unsigned char> copy(count);
    if (count) std::memcpy(copy.data(), bytes.start + head, count);
    // Set by the loader to the count of trailing bytes it could not decode: with 5 bytes and
    // unread 2, the error carries a binary! of the last 2 bytes.
    uint32_t unread = 0;
    Ref node = unicode::load_utf8(copy.data(), count, nullptr, &unread, false);
    if (unread) {
        Cell* rest = stack::push_slot();
        value::set_none(rest); // the stack is marked while the bytes are taken
        Ref rest_node = series::alloc_bytes(unread);
        SeriesBuffer* b = node_buffer(rest_node);
        std::memcpy(buffer_head(b), copy.data() + count - unread, unread);
        b->tail = b->head + unread;
        value::set_series(rest, type_id::binary, rest_node);
        Cell arg = *rest;
        error::fire(error::Category::access, "invalid-utf8", &arg);
    }
    // Only reached when every byte decoded, since the error above does not return.
    value::set_series(result, type, node);
    return result;
}

// A float! size truncated to an integer; math overflow outside the range.
int32_t size_of_float(const Cell* spec) {
    // Accepts only doubles strictly between -2147483649 and 2147483648, which truncate toward zero
    // into the int32 range: 2147483647.9 gives 2147483647 and -2147483648.5 gives -2147483648. NaN
    // fails the test too.
    double d = value::double_of(spec);
    if (!(d > -2147483649.0 && d < 2147483648.0))
        error::fire_named(error::Category::math, "overflow");
    return static_cast<int32_t>(d);
}

// pick and poke of the value's type (inherited from series!).
Cell* pick_at(Cell* value, int32_t n) {
    // Uses the type's pick slot, or series::pick when the slot holds none, and puts the picked
    // value in place of the series cell.
    auto pick = actions::slot_as<PickFn>(cell_type(value), action_slot::pick);
    Cell picked = *(pick ? pick : &series::pick)(value, n, nullptr);
    *value = picked;
    return value;
}

// The stored copy is what the poke slot receives, and afterwards the series cell is replaced by
// it, so a path set answers the value as it was stored.
Cell* poke_at(Cell* series, int32_t n, const Cell* new_value) {
    auto poke = actions::slot_as<PokeFn>(cell_type(series), action_slot::poke);
    Cell stored = *new_value;
    (poke ? poke : &series::poke)(series, n, &stored, nullptr);
    *series = stored;
    return series;
}

} // namespace

// Every action starts unsupported; the first list hands the listed actions to series!'s code, the
// second gives string! its own functions, then the type is registered under series!.
void init() {
    datatype::SlotList slots(datatype::unsupported);
    slots.set<action_slot::random>(datatype::inherit)
        .set<action_slot::reflect>(datatype::inherit)
        .set<action_slot::at>(datatype::inherit)
        .set<action_slot::back>(datatype::inherit)
        .set<action_slot::clear>(datatype::inherit)
        .set<action_slot::copy>(datatype::inherit)
        .set<action_slot::head>(datatype::inherit)
        .set<action_slot::is_head>(datatype::inherit)
        .set<action_slot::is_index>(datatype::inherit)
        .set<action_slot::is_length>(datatype::inherit)
        .set<action_slot::move>(datatype::inherit)
        .set<action_slot::next>(datatype::inherit)
        .set<action_slot::pick>(datatype::inherit)
        .set<action_slot::poke>(datatype::inherit)
        .set<action_slot::remove>(datatype::inherit)
        .set<action_slot::reverse>(datatype::inherit)
        .set<action_slot::skip>(datatype::inherit)
        .set<action_slot::tail>(datatype::inherit)
        .set<action_slot::is_tail>(datatype::inherit)
        .set<action_slot::modify>(datatype::inherit);
    slots.set<action_slot::make>(&make)
        .set<action_slot::to>(&to)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::eval_path>(&eval_path)
        .set<action_slot::compare>(&compare_slot)
        .set<action_slot::append>(&append)
        .set<action_slot::change>(&change)
        .set<action_slot::find>(&find)
        .set<action_slot::insert>(&insert)
        .set<action_slot::select>(&select)
        .set<action_slot::sort>(&sort)
        .set<action_slot::swap>(&swap)
        .set<action_slot::take>(&take)
        .set<action_slot::trim>(&trim);
    datatype::register_type(type_id::string, type_id::series, "string!", slots);
}

// An integer or float gives room for that many units, a float truncated first, so 10.7 gives 10; a
// negative size is out of range. binary! otherwise goes to binary!'s own to, raising not-done when
// that slot is missing or is this to, which would recurse.
Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    if (spec_type == type_id::integer || spec_type == type_id::float_) {
        int32_t n = spec_type == type_id::float_ ? size_of_float(spec) : value::integer_of(spec);
        if (n < 0) support::fire_out_of_range(spec);
        if (type == type_id::binary) {
            value::set_series(result, type_id::binary,
                              series::alloc_bytes(static_cast<uint32_t>(n)));
            return result;
        }
        return new_text(result, type, static_cast<uint32_t>(n));
    }
    if (type == type_id::binary) {
        Cell t = type_cell(type);
        if (spec_type == type_id::money) error::fire_make_error(&t, spec);
        auto binary_to = actions::slot_as<ToFn>(type_id::binary, action_slot::to);
        if (!binary_to || binary_to == &to) support::fire_not_done();
        return binary_to(result, spec, type);
    }
    return to(result, spec, type);
}

// Text copies from its clamped head to its end into a new node; binary! is decoded as UTF-8; a
// block's elements are appended into a text whose head is set to 0; a refinement is formed for
// string! and molded for other text types; none raises bad-to-arg; anything else is formed.
Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    if (is_any_string(spec_type)) {
        Cell source = *spec;
        uint32_t head = support::clamped_head(&source);
        Ref node = series::copy_range(&source, head, support::view_of(&source).total - head);
        value::set_series(result, type, node);
        return result;
    }
    if (spec_type == type_id::binary) return decoded_into(result, spec, type);
    if (type_set::is_any_list(spec_type)) {
        // The block waits on the argument stack while the text is made,
        // which may collect and renumber its node.
        Cell* block = stack::push(spec);
        Cell* text = stack::push_slot();
        value::set_none(text);
        make_at(text, initial_units);
        append_elements(text, block);
        *result = *text;
        result->data1 = 0;
        result->header = type;
        stack::pop(2);
        return result;
    }
    if (spec_type == type_id::refinement)
        return formed_into(result, spec, type, type != type_id::string);
    if (spec_type == type_id::none) {
        Cell t = type_cell(type);
        Cell none = *spec;
        error::fire(error::Category::script, "bad-to-arg", &t, &none);
    }
    return formed_into(result, spec, type, false);
}

// Values of different types compare only when b is text as well and only for equal or not-equal,
// so two text types can be tested for equality but never ordered.
int compare_slot(const Cell* a, const Cell* b, int code) {
    if (cell_type(a) != cell_type(b)) {
        if (!is_any_string(cell_type(b)) ||
            (code != compare_code::equal && code != compare_code::not_equal))
            return compare_code::not_comparable;
    }
    return compare(a, b, code, false);
}

// An integer element picks or pokes at that position; a word raises invalid-path; any other
// element is selected on a get. On a set it is found, position 2 counted from the match is poked,
// and bad-path-set is raised when nothing matches; the answer is then the new value.
Cell* eval_path(Cell* value, const Cell* element, const Cell* new_value, const Cell* path, bool) {
    // A missing path is reported as none in the errors below.
    Cell path_copy = path ? *path : Cell{type_id::none, 0, 0, 0};
    Cell element_copy = *element;
    uint8_t element_type = cell_type(element);
    if (element_type == type_id::integer) {
        int32_t n = value::integer_of(element);
        return new_value ? poke_at(value, n, new_value) : pick_at(value, n);
    }
    if (element_type == type_id::word)
        error::fire(error::Category::script, "invalid-path", &path_copy, &element_copy);
    if (!new_value) {
        return select(value, &element_copy, nullptr, false, false, false, false, nullptr, nullptr,
                      false, false);
    }
    Cell found = *value;
    find(&found, &element_copy, nullptr, false, false, false, false, nullptr, nullptr, false, false,
         false, false);
    if (cell_type(&found) == type_id::none)
        error::fire(error::Category::script, "bad-path-set", &path_copy, &element_copy);
    poke_at(&found, 2, new_value);
    *value = *new_value;
    return value;
}

} // namespace zep::string
