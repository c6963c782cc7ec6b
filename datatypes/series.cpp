// series!: the shared position rules, the helpers the series and block
// modules share, the owner notification and the registration.
#include "datatypes/series.h"

#include <cstdint>

#include "datatypes/ownership.h"
#include "datatypes/registry.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::series {

// Null until the vector! module installs it; element_value raises internal not-done and poke
// raises script invalid-arg instead of calling through a null pointer.
Cell* (*vector_push_element)(const unsigned char*, uint32_t, uint32_t) = nullptr;
bool (*vector_set_value)(unsigned char*, const Cell*, uint32_t, uint32_t) = nullptr;

// ---- Position functions ------------------------------------------------------

bool is_at_tail(const Cell* value) {
    // A head left past the tail by another view that shrank the buffer also counts as the tail.
    return value::series_head(value) >= total_length(value);
}

bool move_head(Cell* value, int32_t n) {
    // The sum is taken in 64 bits so a head near INT32_MAX plus n cannot overflow.
    int64_t total = total_length(value);
    int64_t moved = int64_t{value::series_head(value)} + n;
    // Out-of-range moves are dropped, not clamped: head 3, total 5, n 4 gives 7, so the head stays
    // 3 and false is answered.
    if (moved >= 0 && moved <= total) value->data1 = static_cast<uint32_t>(moved);
    return value::series_head(value) >= total;
}

int32_t index_by(const Cell* series, int32_t n, int mode) {
    int64_t h = value::series_head(series);
    // `at` counts from 1, so at 1 keeps the head and at 2 from head 2 gives 3; `skip` 1 from head
    // 2 also gives 3. An `at` with n of 0 or less behaves like skip, so at -1 from head 2 gives 1.
    int64_t moved = mode == 1 && n >= 1 ? h + n - 1 : h + n;
    int64_t total = total_length(series);
    // Clamped to 0..T, so skip -10 from head 2 lands on 0.
    if (moved < 0) moved = 0;
    if (moved > total) moved = total;
    return static_cast<int32_t>(moved);
}

int32_t index_from_argument(int mode) {
    // The first argument cell holds the series and the next one the index; the caller writes the
    // answer into the first.
    Cell* series = stack::base();
    const Cell* index = series + 1;
    if (cell_type(index) != type_id::integer)
        error::fire(error::Category::script, "invalid-arg", index);
    return index_by(series, value::integer_of(index), mode);
}

int32_t length(Cell* value, bool from_start) {
    int32_t total = total_length(value);
    if (from_start) return total;
    int32_t h = value::series_head(value);
    // Side effect: head 7 with total 5 writes 5 back into data1 and answers 0, so later calls see
    // the repaired head.
    if (h > total) {
        value->data1 = static_cast<uint32_t>(total);
        return 0;
    }
    return h < 0 ? total : total - h;
}

// ---- Shared helpers ------------------------------------------------------------

bool is_given(const Cell* argument) {
    if (!argument) return false;
    auto address = reinterpret_cast<uintptr_t>(argument);
    auto begin = reinterpret_cast<uintptr_t>(stack::arguments.begin);
    auto base = reinterpret_cast<uintptr_t>(stack::arguments.base);
    return !(address >= begin && address < base);
}

int32_t clamped_head(const Cell* value) {
    int32_t h = value::series_head(value);
    int32_t total = total_length(value);
    // Head -2 gives 0 and head 9 with total 5 gives 5; unlike length, data1 is left as it was.
    return h < 0 ? 0 : (h > total ? total : h);
}

int32_t part_count(const Cell* value, const Cell* part) {
    if (cell_type(part) == type_id::integer) return value::integer_of(part);
    // Only a view of the same node counts; the answer may be negative when the part lies before
    // the head, e.g. value head 6 and part head 2 give -4.
    if (cell_type(part) == cell_type(value) && part->data2 == value->data2) {
        int64_t d = int64_t{value::series_head(part)} - value::series_head(value);
        // The difference of two int32 heads is computed in 64 bits and saturated to the int32
        // range.
        return static_cast<int32_t>(d < INT32_MIN ? INT32_MIN : (d > INT32_MAX ? INT32_MAX : d));
    }
    fire_refine("part", part);
}

Cell* word_named(const char* name, Cell* out) {
    uint32_t symbol = symbol::make(name);
    // Binding 0 leaves the word unbound.
    value::set_word(out, type_id::word, 0, symbol);
    return out;
}

void fire_refine(const char* refinement, const Cell* argument) {
    Cell copy = *argument; // interning may move the buffer the argument is in
    Cell word;
    word_named(refinement, &word);
    // The error's arguments are the refinement word, then the rejected value.
    error::fire(error::Category::script, "invalid-refine-arg", &word, &copy);
}

bool notify_owner(const Cell* series, const Cell* action, const Cell* value, int32_t index,
                  int32_t part) {
    // Copies: the handler may move the buffers the arguments lie in.
    Cell subject = *series;
    Cell word = *action;
    Cell fresh;
    // A missing value reaches the owner as none.
    if (value)
        fresh = *value;
    else
        value::set_none(&fresh);
    return ownership::check(&subject, &word, &fresh, index, part);
}

bool notify_owner(const Cell* series, const char* action, const Cell* value, int32_t index,
                  int32_t part) {
    Cell word;
    // The word lives on this frame and is copied again by the overload it calls.
    return notify_owner(series, word_named(action, &word), value, index, part);
}

// ---- Position actions --------------------------------------------------------

void at() {
    // The answer is the first argument cell with its head moved.
    stack::base()->data1 = static_cast<uint32_t>(index_from_argument(1));
}

void skip() {
    stack::base()->data1 = static_cast<uint32_t>(index_from_argument(0));
}

Cell* back(Cell* series) {
    // A head at 0 stays put; a head past the tail moves back only one unit and is not clamped.
    if (value::series_head(series) >= 1) series->data1 -= 1;
    return series;
}

Cell* head(Cell* series) {
    series->data1 = 0;
    return series;
}

Cell* tail(Cell* series) {
    series->data1 = static_cast<uint32_t>(total_length(series));
    return series;
}

Cell* next(Cell* series) {
    // At the tail move_head refuses the step, so next leaves the position unchanged.
    move_head(series, 1);
    return series;
}

Cell* is_head(Cell* series) {
    // The series cell itself is overwritten with the logic! result.
    value::set_logic(series, value::series_head(series) == 0);
    return series;
}

Cell* is_tail(Cell* series) {
    value::set_logic(series, is_at_tail(series));
    return series;
}

Cell* is_index(Cell* series) {
    int64_t index = int64_t{value::series_head(series)} + 1;
    // Heads are 0-based and the answer 1-based, so head 0 gives 1; the 64-bit sum saturates at
    // INT32_MAX.
    value::set_integer(series, static_cast<int32_t>(index > INT32_MAX ? INT32_MAX : index));
    return series;
}

int32_t length_of(Cell* series) {
    // May write a head past the tail back to the tail, as length does.
    return length(series, false);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::random>(&random);
    slots.set<action_slot::reflect>(&reflect);
    slots.set<action_slot::at>(&at);
    slots.set<action_slot::back>(&back);
    // The casts pick the function signature the slot expects for clear and copy.
    slots.set<action_slot::clear>(static_cast<ClearFn>(&clear));
    slots.set<action_slot::copy>(static_cast<CopyFn>(&copy));
    slots.set<action_slot::head>(&head);
    slots.set<action_slot::is_head>(&is_head);
    slots.set<action_slot::is_index>(&is_index);
    slots.set<action_slot::is_length>(&length_of);
    slots.set<action_slot::move>(&move);
    slots.set<action_slot::next>(&next);
    slots.set<action_slot::pick>(&pick);
    slots.set<action_slot::poke>(&poke);
    slots.set<action_slot::remove>(&remove);
    slots.set<action_slot::reverse>(&reverse);
    slots.set<action_slot::skip>(&skip);
    slots.set<action_slot::tail>(&tail);
    slots.set<action_slot::is_tail>(&is_tail);
    slots.set<action_slot::take>(&take);
    slots.set<action_slot::modify>(&modify);
    // series! is registered with 0 as its parent argument, and the slots above act on the raw
    // units of any series type.
    datatype::register_type(type_id::series, 0, "series!", slots);
}

} // namespace zep::series
