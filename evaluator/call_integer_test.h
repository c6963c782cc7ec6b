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

// The test (function, whose word stands before position) when its spec is
// the usual one and its argument, from position below limit, is a plain
// expression giving an integer that the spec accepts: *out gets the
// logic! result and the position after the argument is answered. -1 with
// nothing done for anything else, left to the general call (which also
// raises the stack overflow the call would meet). Allocates nothing.
int32_t eval_integer_test(const Cell* function, const CodeCells& cells, int32_t position,
                          int32_t limit, Cell* out);

} // namespace zep::interp::detail
