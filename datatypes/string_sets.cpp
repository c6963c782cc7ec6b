// The set operations on text: unique, union, intersect, exclude and
// difference over records of /skip units, keyed by each record's first unit.
// The result is always a new text: neither argument's buffer changes.
#include <unordered_set>
#include <vector>

#include "datatypes/series.h"
#include "datatypes/string_action_support.h"
#include "datatypes/string_actions.h"
#include "datatypes/string_buffer.h"
#include "runtime/case_fold.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/unicode/units.h"
#include "runtime/value_make.h"

namespace zep::string {

namespace {

// One text's records: a copy of its cell, its head clamped into the buffer, and the buffer's total
// unit count.
struct Records {
    Cell value;
    uint32_t head;
    uint32_t total;
};

Records records_of(const Cell* value) {
    return {*value, support::clamped_head(value), support::view_of(value).total};
}

// When case_ is false, units are folded to upper case, so 'a' and 'A' share a key.
uint32_t key_of(uint32_t c, bool case_) {
    return case_ ? c : case_::fold_char(c, case_::to_upper);
}

// Collects the key of each record's first unit, stepping from the head by size. For example, head
// 0, total 5 and size 2 read units 0, 2 and 4.
std::unordered_set<uint32_t> record_keys(const Records& r, uint32_t size, bool case_) {
    std::unordered_set<uint32_t> keys;
    support::UnitView units = support::view_of(&r.value);
    for (uint64_t i = r.head; i < r.total; i += size)
        keys.insert(key_of(units.at(static_cast<uint32_t>(i)), case_));
    return keys;
}

} // namespace

Cell* set_operation_on(Cell* first, const Cell* second, bool case_, const Cell* skip, int op) {
    // An op outside the range is an invalid argument. A /skip that is not an integer counts as 0,
    // so it fails with the refinement error like any value below 1.
    if (op < set_op::unique || op > set_op::difference) support::fire_invalid_arg(first);
    uint32_t size = 1;
    if (series::is_given(skip)) {
        int32_t n = cell_type(skip) == type_id::integer ? value::integer_of(skip) : 0;
        if (n < 1) support::fire_refine_arg(words::refinement::skip, skip);
        size = static_cast<uint32_t>(n);
    }
    Records a = records_of(first);
    // unique reads only the first text, so b is just a copy of a.
    Records b = op == set_op::unique ? a : records_of(second);
    // The result takes the first text's unit width. Union and difference copy records from both
    // texts, so they widen it to the second's.
    uint32_t unit = buffer_unit(node_buffer(a.value.data2));
    if (op == set_op::union_ || op == set_op::difference)
        unit = std::max(unit, buffer_unit(node_buffer(b.value.data2)));

    // The records kept, by their first unit in each pass: the result is
    // written once its size is known, with no copy of the text in between.
    std::vector<uint32_t> kept_records[2];
    // Shared by both passes. A key is kept once overall, which drops repeats within a text and, in
    // the second pass, keys already taken from the first.
    std::unordered_set<uint32_t> kept;
    auto pass = [&](const Records& from, const Records& other, std::vector<uint32_t>& starts) {
        std::unordered_set<uint32_t> other_keys;
        // Only union and unique skip the other text's keys.
        bool tests_other =
            op == set_op::intersect || op == set_op::exclude || op == set_op::difference;
        if (tests_other) other_keys = record_keys(other, size, case_);
        support::UnitView units = support::view_of(&from.value);
        for (uint64_t i = from.head; i < from.total; i += size) {
            auto start = static_cast<uint32_t>(i);
            uint32_t key = key_of(units.at(start), case_);
            if (op == set_op::intersect && !other_keys.count(key)) continue;
            if ((op == set_op::exclude || op == set_op::difference) && other_keys.count(key))
                continue;
            if (!kept.insert(key).second) continue;
            starts.push_back(start);
        }
    };
    pass(a, b, kept_records[0]);
    // Difference keeps what a lacks from b plus what b lacks from a.
    if (op == set_op::union_ || op == set_op::difference) pass(b, a, kept_records[1]);

    const Records* sources[2] = {&a, &b};
    uint64_t length = 0;
    // A short final record adds only the units it has: total 5, start 4, size 2 gives 1.
    for (int k = 0; k < 2; ++k) {
        for (uint32_t start : kept_records[k])
            length += std::min<uint64_t>(size, sources[k]->total - start);
    }
    if (length > 0x7FFFFFFF) support::fire_no_memory();
    uint8_t type = cell_type(first);
    // The arguments are read again after the allocation, wherever it left
    // their buffers.
    gc::Root root_a(&a.value);
    gc::Root root_b(&b.value);
    // At least one unit is allocated, even when nothing is kept.
    Ref node = series::alloc_unit(static_cast<uint32_t>(std::max<uint64_t>(length, 1)), unit);
    SeriesBuffer* buffer = node_buffer(node);
    unsigned char* p = buffer_head(buffer);
    for (int k = 0; k < 2; ++k) {
        support::UnitView units = support::view_of(&sources[k]->value);
        for (uint32_t start : kept_records[k]) {
            uint64_t end = std::min<uint64_t>(uint64_t{start} + size, sources[k]->total);
            for (uint64_t j = start; j < end; ++j) {
                unicode::write_unit(p, unit, units.at(static_cast<uint32_t>(j)));
                p += unit;
            }
        }
    }
    // tail is set in bytes, so an empty result ends at its head.
    buffer->tail = buffer->head + static_cast<Ref>(length * unit);
    // The result replaces the first argument's cell and keeps its type.
    value::set_series(first, type, node);
    return first;
}

Cell* set_operation(bool case_, const Cell* skip, int op) {
    // The two arguments sit at the stack base and the cell after it.
    Cell* first = stack::base();
    return set_operation_on(first, first + 1, case_, skip, op);
}

} // namespace zep::string
