#include "evaluator/call_integer_test.h"

#include "evaluator/call.h"
#include "evaluator/call_internal.h"
#include "evaluator/interp_plain.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::interp::detail {

KnownTest known_tests[8];

namespace {

// Whether the test's call spec is the usual one: one evaluated argument,
// accepting integer!, and nothing else.
inline bool usual_spec(const Cell* function) {
    if (is_known_test(function)) return true;
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block || cached->data3 != (call_shape::plain | 1u) ||
        !accepts(node_cells(value::series_node(cached)), type_id::integer))
        return false;
    known_tests[function->data3 & 7] = {function->data3, memory::buffer_moves};
    return true;
}

// Whether the cell at position (below limit or not) is a word naming an
// operator, which would take the value before it as its left operand.
inline bool operator_at(const CodeCells& cells, int32_t position, int32_t limit) {
    if (position >= limit || cell_type(cells.cells + position) != type_id::word) return false;
    const Cell* value = bound_value(cells.cells + position);
    return value && cell_type(value) == type_id::op;
}

} // namespace

int32_t eval_integer_test(const Cell* function, const CodeCells& cells, int32_t position,
                          int32_t limit, Cell* out) {
    if (position >= limit || !usual_spec(function)) return -1;
    // The argument is most often a word or an integer with no operator
    // after it: its value is read at once. Anything else goes through the
    // plain expression's evaluation.
    const Cell* cell = cells.cells + position;
    uint8_t type = cell_type(cell);
    const Cell* argument = type == type_id::word      ? bound_value(cell)
                           : type == type_id::integer ? cell
                                                      : nullptr;
    int32_t next = position + 1;
    PlainOutcome plain;
    if (!argument || cell_type(argument) != type_id::integer || operator_at(cells, next, limit)) {
        // An assignment is never tried as plain: the general call would
        // make it again.
        if (type == type_id::set_word) return -1;
        next = eval_plain(cells.cells, limit, position, &plain);
        if (next < 0 || cell_type(&plain.value) != type_id::integer) return -1;
        argument = &plain.value;
    }
    // Room for what the general call pushes and marks, where it would
    // overflow.
    if (stack::frames.top >= stack::frames.end ||
        stack::arguments.top + 3 + stack::overflow_slack >= stack::arguments.end)
        return -1;
    value::set_logic(out, integer_test(function, value::integer_of(argument)));
    return next;
}

} // namespace zep::interp::detail
