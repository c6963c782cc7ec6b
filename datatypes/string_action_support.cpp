// Helpers shared by the string actions.
#include "datatypes/string_action_support.h"

#include <algorithm>
#include <cstring>

#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "datatypes/vector.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/stack.h"
#include "runtime/type_sets.h"
#include "runtime/unicode/units.h"
#include "runtime/value_make.h"

namespace zep::string::support {

// Looks up the global word for the action id and hands it to series::notify with the rest
// unchanged.
bool notify(const Cell* series, words::global::Id action, const Cell* value, int32_t index,
            int32_t count) {
    return series::notify(series, words::global_word(action), value, index, count);
}

void fire_refine_arg(words::refinement::Id refinement, const Cell* argument) {
    // The refinement is named by a plain word, as the block actions name it.
    Cell word = words::refinements[refinement];
    value::set_type(&word, type_id::word);
    Cell copy = *argument;
    error::fire(error::Category::script, "invalid-refine-arg", &word, &copy);
}

void fire_out_of_range(const Cell* value) {
    Cell copy = *value;
    error::fire(error::Category::script, "out-of-range", &copy);
}

void fire_out_of_range(int32_t n) {
    Cell value;
    value::set_integer(&value, n);
    error::fire(error::Category::script, "out-of-range", &value);
}

void fire_invalid_arg(const Cell* value) {
    Cell copy = *value;
    error::fire(error::Category::script, "invalid-arg", &copy);
}

void fire_bad_refines() {
    error::fire(error::Category::script, "bad-refines");
}

void fire_not_done() {
    error::fire_named(error::Category::internal, "not-done");
}

void fire_no_memory() {
    error::fire_named(error::Category::internal, "no-memory");
}

// An integer part is used as it is, negative or not. A part on the same buffer gives the distance
// between heads: part at 7 and series at 3 give 4, the other way round -4; it is computed in 64
// bits and clamped to the int32 range. Any other part raises and never returns.
int32_t part_length(const Cell* series, const Cell* part) {
    if (cell_type(part) == type_id::integer) return value::integer_of(part);
    if (cell_type(part) == cell_type(series) && part->data2 == series->data2) {
        int64_t distance = int64_t{value::series_head(part)} - value::series_head(series);
        if (distance > INT32_MAX) return INT32_MAX;
        if (distance < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(distance);
    }
    fire_refine_arg(words::refinement::part, part);
}

// Eight-byte units give only their first four bytes, read by memcpy so that an unaligned address
// is never dereferenced; other unit sizes go through unicode::read_unit.
uint32_t UnitView::at(uint32_t i) const {
    const unsigned char* p = start + uint64_t{i} * unit;
    if (unit == 8) {
        uint32_t low;
        std::memcpy(&low, p, 4);
        return low;
    }
    return unicode::read_unit(p, unit);
}

// The view starts at the buffer's first unit, not at the value's head; callers add clamped_head
// themselves.
UnitView view_of(const Cell* series) {
    SeriesBuffer* b = node_buffer(series->data2);
    return {buffer_head(b), buffer_unit(b), series::used_unit_count(b)};
}

// The index counts from the buffer's first unit. A vector's element is read with its element type
// from data3; a binary's byte becomes an integer!; any other unit becomes a char!.
void element_at(const Cell* series, uint32_t index, Cell* out) {
    UnitView units = view_of(series);
    uint8_t type = cell_type(series);
    if (type == type_id::vector) {
        vector::read_element(units.start + uint64_t{index} * units.unit, units.unit, series->data3,
                             out);
    } else if (type == type_id::binary) {
        value::set_integer(out, static_cast<int32_t>(units.at(index)));
    } else {
        value::set_char(out, units.at(index));
    }
}

// A negative head gives 0 and one past the end gives the total: a head of 12 in a 10-unit series
// gives 10.
uint32_t clamped_head(const Cell* series) {
    int32_t head = value::series_head(series);
    uint32_t total = view_of(series).total;
    if (head < 0) return 0;
    return static_cast<uint32_t>(head) > total ? total : static_cast<uint32_t>(head);
}

namespace {

// The budget is shared across the recursion, and each value looked at spends one, so nested and
// self-containing blocks end together. A positive `elements` counts down to 0 and ends the top
// loop; a negative one never reaches 0, and nested blocks pass -1 so that all their values count.
uint64_t known_length_in(const Cell* block, int64_t elements, uint32_t* budget) {
    SeriesBuffer* b = node_buffer(block->data2);
    // Count of cells in the block's buffer; the head is clamped to 0 below but not to this count,
    // the loop test covering a head past the end.
    uint64_t count = (b->tail - b->head) / sizeof(Cell);
    int32_t head = value::series_head(block);
    uint64_t sum = 0;
    for (uint64_t i = head < 0 ? 0 : static_cast<uint32_t>(head);
         i < count && elements != 0 && *budget > 0; ++i) {
        const Cell* element = &arena::at<Cell>(b->head)[i];
        --*budget;
        if (elements > 0) --elements;
        uint8_t type = cell_type(element);
        if (type_set::is_any_string(type) || type == type_id::binary) {
            SeriesBuffer* text = node_buffer(element->data2);
            uint32_t total = (text->tail - text->head) / buffer_unit(text);
            int32_t from = value::series_head(element);
            // Each text or binary adds its units from its own clamped head, so a 10-unit text with
            // head 4 adds 6.
            sum += total - (from < 0 ? 0 : std::min(static_cast<uint32_t>(from), total));
        } else if (type == type_id::block || type == type_id::paren)
            sum += known_length_in(element, -1, budget);
    }
    return sum;
}

} // namespace

// One budget of 65,536 values per call, spent by the block and every block nested in it.
uint64_t known_length(const Cell* block, int64_t elements) {
    uint32_t budget = 65536;
    return known_length_in(block, elements, &budget);
}

} // namespace zep::string::support
