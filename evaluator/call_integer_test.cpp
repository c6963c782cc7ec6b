#include "evaluator/call_integer_test.h"

#include "evaluator/call.h"
#include "evaluator/call_internal.h"
#include "evaluator/interp_plain.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::interp::detail {

namespace {

bool integer_test(const Cell* function, int32_t n) {
    int32_t index = static_cast<int32_t>(function->data1);
    if (cell_type(function) == type_id::action)
        return index == action_slot::is_even ? (n & 1) == 0 : (n & 1) != 0;
    switch (index) {
    case natives::index::is_zero:
        return n == 0;
    case natives::index::is_positive:
        return n > 0;
    default: // negative?
        return n < 0;
    }
}

// The tests whose call spec was last found to be the usual one, by the node
// of their two-cell block (which holds the cached spec), while no buffer
// moves: a native's or action's call spec never changes once built, so the
// walk to it and the tests need not be made again. Direct-mapped by the
// node's low bits.
struct KnownTest {
    uint32_t data3 = 0;
    uint32_t moves = UINT32_MAX;
};
KnownTest known_tests[8];

// Whether the test's call spec is the usual one: one evaluated argument
// that accepts integer!, and nothing else but refinements.
inline bool usual_spec(const Cell* function) {
    KnownTest& known = known_tests[function->data3 & 7];
    if (known.data3 == function->data3 && known.moves == memory::buffer_moves) return true;
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block || cached->data3 != (call_shape::plain | 1u) ||
        !accepts(node_cells(value::series_node(cached)), type_id::integer))
        return false;
    known = {function->data3, memory::buffer_moves};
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
