// handle!: boxing, form and mold, comparison.
#include "datatypes/handle.h"

#include <cstdio>
#include <string>

#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/value_make.h"

namespace zep::handle {

namespace {

// "#[handle! window 00000001h]": the class by name where it has one.
int32_t notation(const Cell* value, Cell* out_string, int32_t part_limit) {
    // The whole notation is built in a std::string, then cut to the limit before it is appended.
    // Example: class 7, value 255 gives "#[handle! 7 000000FFh]".
    std::string text = "#[handle! ";
    switch (class_of(value)) {
    case class_id::null:
        text += "null";
        break;
    case class_id::window:
        text += "window";
        break;
    default:
        text += std::to_string(class_of(value));
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, " %08Xh]", value_of(value));
    text += hex;
    // A negative limit counts as 0: nothing is appended and 0 is answered. The answer is the limit
    // left over and is never negative.
    int64_t limit = part_limit < 0 ? 0 : part_limit;
    if (static_cast<int64_t>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
    string::append_bytes(out_string, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<uint32_t>(text.size()));
    return static_cast<int32_t>(limit - static_cast<int64_t>(text.size()));
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    return notation(value, out_string, part_limit);
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    return notation(value, out_string, part_limit);
}

// Equal when of the same class holding the same value; not ordered.
int compare(const Cell* a, const Cell* b, int code) {
    // Equality needs b to be a handle! with the same class and value. data3, the table entry
    // index, plays no part.
    bool same =
        cell_type(b) == type_id::handle && class_of(a) == class_of(b) && value_of(a) == value_of(b);
    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
    case compare_code::strict_equal:
    case compare_code::same:
    case compare_code::find:
        return same ? 0 : 1;
    default:
        return compare_code::not_comparable;
    }
}

} // namespace

Cell* box(Cell* cell, uint32_t value, uint32_t class_) {
    value::set_cell(cell, type_id::handle, class_, value, static_cast<uint32_t>(-1));
    return cell;
}

void init() {
    datatype::SlotList slots;
    // Only form, mold and compare get handlers. Every other action has none, since no parent is
    // given.
    slots.set<action_slot::form>(&form).set<action_slot::mold>(&mold).set<action_slot::compare>(
        &compare);
    datatype::register_type(type_id::handle, 0, "handle!", slots);
}

} // namespace zep::handle
