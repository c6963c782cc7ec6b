// The tests of an integer's parity and sign (even?, odd?, zero?, positive?,
// negative?) met in code with a plain integer argument: they can neither
// fail nor run anything else, so the interpreter computes them without a
// call (evaluator/call_integer_test.cpp).
#pragma once
#include <cstdint>

#include "datatypes/registry.h"
#include "evaluator/interp_internal.h"
#include "evaluator/natives.h"
#include "runtime/cell.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::interp::detail {

namespace integer_test_index {
// The indexes of the tests as bits of two 64-bit words (index / 64, bit
// index % 64), for natives and for actions.
struct IndexSet {
    uint64_t words[2] = {0, 0};
    constexpr IndexSet with(int32_t index) const {
        IndexSet out = *this;
        out.words[index >> 6] |= uint64_t{1} << (index & 63);
        return out;
    }
    constexpr bool has(uint32_t index) const {
        return index < 128 && ((words[index >> 6] >> (index & 63)) & 1) != 0;
    }
};
constexpr IndexSet action_tests = IndexSet{}.with(action_slot::is_even).with(action_slot::is_odd);
constexpr IndexSet native_tests = IndexSet{}
                                      .with(natives::index::is_zero)
                                      .with(natives::index::is_positive)
                                      .with(natives::index::is_negative);
} // namespace integer_test_index

// Whether the native or action is one of the integer tests: a bit test of
// its index, as every native call from code asks it.
inline bool is_integer_test(const Cell* function) {
    uint8_t type = cell_type(function);
    if (type == type_id::action) return integer_test_index::action_tests.has(function->data1);
    return type == type_id::native && integer_test_index::native_tests.has(function->data1);
}

// The test's outcome for an integer.
inline bool integer_test(const Cell* function, int32_t n) {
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

// The tests whose call spec was last found to be the usual one (one
// evaluated argument, accepting integer!, and nothing else), by the node
// of their two-cell block (which holds the cached spec), while no buffer
// moves: a native's or action's call spec never changes once built, so
// the walk to it and the tests need not be made again. Direct-mapped by
// the node's low bits.
struct KnownTest {
    uint32_t data3 = 0;
    uint32_t moves = UINT32_MAX;
};
extern KnownTest known_tests[8];

inline bool is_known_test(const Cell* function) {
    const KnownTest& known = known_tests[function->data3 & 7];
    return known.data3 == function->data3 && known.moves == memory::buffer_moves;
}

// The test (function, whose word stands before position) when its spec is
// the usual one and its argument, from position below limit, is a plain
// expression giving an integer that the spec accepts: *out gets the
// logic! result and the position after the argument is answered. -1 with
// nothing done for anything else, left to the general call (which also
// raises the stack overflow the call would meet). Allocates nothing.
int32_t eval_integer_test(const Cell* function, const CodeCells& cells, int32_t position,
                          int32_t limit, Cell* out);

// eval_integer_test giving the outcome's truth, for a condition. The
// common argument, a word with an integer value or an integer with no
// word after it (which could be an operator), of a test whose spec is
// known to be the usual one, is taken inline. Allocates nothing.
[[gnu::always_inline]] inline int32_t integer_test_truth(const Cell* function,
                                                         const CodeCells& cells, int32_t position,
                                                         int32_t limit, bool* truth) {
    if (position < limit && is_known_test(function)) {
        const Cell* cell = cells.cells + position;
        const Cell* argument = cell_type(cell) == type_id::word ? bound_value(cell) : cell;
        // Room for what the general call pushes and marks, where it would
        // overflow.
        if (argument && cell_type(argument) == type_id::integer &&
            (position + 1 >= limit || cell_type(cell + 1) != type_id::word) &&
            stack::frames.top < stack::frames.end &&
            stack::arguments.top + 3 + stack::overflow_slack < stack::arguments.end) {
            *truth = integer_test(function, value::integer_of(argument));
            return position + 1;
        }
    }
    Cell outcome;
    int32_t next = eval_integer_test(function, cells, position, limit, &outcome);
    if (next >= 0) *truth = outcome.data1 != 0; // a logic!
    return next;
}

} // namespace zep::interp::detail
