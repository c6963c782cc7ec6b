/*
 * Implements time! as a float number of seconds. It is registered against float!, with random,
 * compare, absolute, negate and remainder set to inherit. make and to share one routine: a block
 * of hours, minutes and seconds, a time literal in any text, or a number becomes a count of
 * seconds. form and mold both write hours:MM:SS with the seconds in float form, carrying seconds
 * that form as 60 into the minutes.
 */
#include "datatypes/time.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "datatypes/float.h"
#include "datatypes/integer_support.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::time {

namespace {

// Hours, minutes and seconds.
constexpr uint32_t max_block_values = 3;

// The limit is only reduced by the bytes written, never used to cut the text, so it can go
// negative.
int32_t append(Cell* out, std::string_view text, int32_t limit) {
    string::append_bytes(out, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<uint32_t>(text.size()));
    return limit - static_cast<int32_t>(text.size());
}

// The seconds of a [hours minutes seconds] block.
double from_block(const Cell* spec) {
    SeriesBuffer* buffer = node_buffer(value::series_node(spec));
    const Cell* first = reinterpret_cast<const Cell*>(buffer_head(buffer));
    const Cell* tail = reinterpret_cast<const Cell*>(buffer_tail(buffer));
    int32_t index = value::series_head(spec);
    // A negative head counts as 0, and a head past the tail leaves no values, which gives 0
    // seconds.
    if (index < 0) index = 0;
    const Cell* element = index < tail - first ? first + index : tail;
    if (static_cast<size_t>(tail - element) > max_block_values) raise_type_error(spec);
    double parts[3] = {0.0, 0.0, 0.0};
    bool negative = false;
    // Only the third value may be a float, and only the first may be negative. Its sign applies to
    // the whole, so [-1 30 0] gives -(3600 + 1800) = -5400.
    for (int i = 0; element + i < tail; ++i) {
        const Cell* part = element + i;
        uint8_t type = cell_type(part);
        double x;
        if (type == type_id::integer)
            x = value::integer_of(part);
        else if (type == type_id::float_ && i == 2)
            x = value::double_of(part);
        else
            raise_type_error(spec);
        if (x < 0) {
            if (i != 0) raise_type_error(spec);
            negative = true;
            x = -x;
        }
        parts[i] = x;
    }
    double seconds = parts[0] * seconds_per_hour + parts[1] * seconds_per_minute + parts[2];
    return negative ? -seconds : seconds;
}

double from_text(const Cell* spec) {
    Cell* loaded = stack::push_slot();
    value::set_none(loaded);
    // Any text that does not scan to a single time! value raises a type error.
    if (!word::scan_text(spec, loaded) || cell_type(loaded) != type_id::time)
        raise_type_error(spec);
    double seconds = value::double_of(loaded);
    stack::pop(1);
    return seconds;
}

// The seconds a value converts to: a list holds hours, minutes and seconds,
// any text is read as a time literal, a number counts seconds.
double seconds_of(const Cell* spec) {
    uint8_t type = cell_type(spec);
    if (type_set::is_any_list(type)) return from_block(spec);
    if (type_set::is_any_string(type)) return from_text(spec);
    switch (type) {
    case type_id::integer:
        return value::integer_of(spec);
    case type_id::float_:
    case type_id::percent:
        return value::double_of(spec);
    default:
        raise_type_error(spec);
    }
}

} // namespace

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::to>(&make);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::eval_path>(&eval_path);
    slots.set<action_slot::add>(&add);
    slots.set<action_slot::divide>(&divide);
    slots.set<action_slot::multiply>(&multiply);
    slots.set<action_slot::round>(&round);
    slots.set<action_slot::subtract>(&subtract);
    slots.set<action_slot::is_even>(&is_even);
    slots.set<action_slot::is_odd>(&is_odd);
    slots.set<action_slot::pick>(&pick);
    slots.set<action_slot::random>(datatype::inherit);
    slots.set<action_slot::compare>(datatype::inherit);
    slots.set<action_slot::absolute>(datatype::inherit);
    slots.set<action_slot::negate>(datatype::inherit);
    slots.set<action_slot::remainder>(datatype::inherit);
    datatype::register_type(type_id::time, type_id::float_, "time!", slots);
}

Cell* push(double seconds) {
    Cell* cell = stack::push_slot();
    value::set_double(cell, type_id::time, seconds);
    return cell;
}

Cell* make_in(const Cell* block, double seconds) {
    Cell* cell = series::alloc_tail_cell(node_buffer(value::series_node(block)));
    value::set_double(cell, type_id::time, seconds);
    return cell;
}

Cell* make_at(Cell* cell, double seconds) {
    // Keeps the header's flag bits, which set_double would otherwise overwrite along with the
    // type.
    uint32_t flags = cell->header & ~cell_type_mask;
    value::set_double(cell, type_id::time, seconds);
    cell->header |= flags;
    return cell;
}

double get(const Cell* cell) {
    return value::double_of(cell);
}

void raise_type_error(const Cell* value) {
    scalar::raise_bad_to_arg(type_id::time, value);
}

int32_t append_form(double seconds, Cell* out, int32_t limit) {
    if (!std::isfinite(seconds)) {
        // An infinite or undefined time has no fields: its number stands.
        return append(out, float_::form_float(seconds, float_::kind::seconds), limit);
    }
    if (seconds < 0) {
        limit = append(out, "-", limit);
        seconds = -seconds;
    }
    // For example, 3725.5 has 5.5 seconds past the minute and forms "5.5". With hours 1 and
    // minutes 2, the result is "1:02:05.5".
    double f = std::fmod(seconds, seconds_per_minute);
    // A remainder below tiny_seconds is written as "00" instead of as a tiny fraction.
    std::string digits = f < tiny_seconds ? "00" : float_::form_float(f, float_::kind::seconds);
    if (digits == "60") {
        // Seconds that round up to a whole minute carry into the minutes, so
        // the text stays one that loads back.
        seconds =
            std::floor(seconds / seconds_per_minute) * seconds_per_minute + seconds_per_minute;
        digits = "00";
    }
    char text[400];
    // The 400-byte buffer holds the whole-number text of any finite double.
    std::snprintf(text, sizeof text, "%.0f", std::floor(seconds / seconds_per_hour));
    limit = append(out, text, limit);
    int minutes = static_cast<int>(std::floor(std::fmod(seconds, seconds_per_hour) / 60.0));
    std::snprintf(text, sizeof text, ":%02d:", minutes);
    limit = append(out, text, limit);
    // Pads a one-digit integer part of the seconds: "5" becomes "05" and "5.5" becomes "05.5".
    if (digits.size() == 1 || digits[1] == '.') limit = append(out, "0", limit);
    return append(out, digits, limit);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    return append_form(get(value), out_string, part_limit);
}

// The mold flags and the last argument are ignored, so mold writes the same text as form.
int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    return append_form(get(value), out_string, part_limit);
}

Cell* make(Cell* result, const Cell* spec, uint8_t) {
    // A time! spec is copied as it is; anything else goes through the seconds conversion, which
    // raises on unsupported types.
    if (cell_type(spec) == type_id::time) return value::copy_cell(spec, result);
    value::set_double(result, type_id::time, seconds_of(spec));
    return result;
}

} // namespace zep::time
