// The fast paths answer exactly what the action entries answer: the same
// result cell, or the same error.
#include <cmath>
#include <limits>

#include "evaluator/fast_paths.h"
#include "runtime/base/raise.h"
#include "tests/evaluator/math_fixture.h"

namespace zep::testing {
namespace {

// Checks that every fast path in the evaluator gives the same outcome as the general route it
// stands in for: the same result cell, or the same raised error. The fixture methods `by_action`
// and `by_compare` run the general route, and the fast entries run directly. Both go through
// `outcome`, which also checks that exactly one cell was left on the argument stack. The operand
// table covers integers at the 32-bit edges, floats with infinities and NaN, mixed types and
// unrelated types. The four tests cover arithmetic, integer overflow, comparisons, and block path
// picks and series queries.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using FastPaths = MathTest;

// An outcome: the result cell, or the error raised.
struct Outcome {
    // The catalogue name that `name_of_code` gave for the raised code; "none" means nothing was
    // raised and `result` holds the answer.
    std::string error;
    Cell result{};
};

bool same_outcome(const Outcome& a, const Outcome& b) {
    if (a.error != b.error) return false;
    if (a.error != "none") return true;
    return a.result.header == b.result.header && natives::is_same_value(&a.result, &b.result);
}

// Prints the type id and the three raw data words, so a failure message shows how two results
// differ bit by bit.
std::string describe(const Outcome& o) {
    if (o.error != "none") return o.error;
    return "type " + std::to_string(cell_type(&o.result)) + " " + std::to_string(o.result.data1) +
           " " + std::to_string(o.result.data2) + " " + std::to_string(o.result.data3);
}

class FastPathsTest : public MathTest {
  protected:
    // Runs `body` under `raised_code` and records the stack depth first. If `body` raises, the
    // lambda leaves early, so `o.result` keeps its default and only the error name tells the
    // outcomes apart. Any `body` must push or return exactly one new cell, or the depth check
    // fails.
    template <class Body> Outcome outcome(Body&& body) {
        Outcome o;
        uint32_t depth = stack::index_of(stack::arguments.top);
        int32_t code = raised_code([&] {
            Cell* result = body();
            o.result = *result;
            // Every member leaves exactly one new cell, the result.
            EXPECT_EQ(stack::index_of(stack::arguments.top), depth + 1);
        });
        o.error = name_of_code(code);
        return o;
    }
    // The action's answer: the entry run in a native frame on the operands.
    Outcome by_action(natives::Entry entry, const Cell& a, const Cell& b) {
        // `call_cells` answers a plain cell, so it is pushed to give the one new cell that
        // `outcome` requires.
        return outcome([&] {
            Cell result = call_cells(entry, {a, b});
            return stack::push(&result);
        });
    }
    // Runs the comparison action as the interpreter would: it opens a native frame, pushes both
    // operands and lets `compare_to_logic` leave its logic! result at the frame base. The result
    // is copied before `unwind_drop` removes the frame and its cells, and is then pushed again so
    // the net stack growth is one.
    Outcome by_compare(int code, const Cell& a, const Cell& b) {
        return outcome([&] {
            stack::mark_native(&name_);
            stack::push(&a);
            stack::push(&b);
            actions::compare_to_logic(code);
            Cell result = *stack::base();
            stack::unwind_drop();
            return stack::push(&result);
        });
    }
    // Operand pairs: integers at the overflow edges, floats with infinities
    // and NaN, mixed and unrelated types.
    std::vector<std::pair<Cell, Cell>> operand_pairs() {
        // Each text holds two values. The loaded block's first and second elements become the
        // pair, for example "2147483647 1" for overflow on add, or "\"a\" 1" for a type error.
        std::vector<std::pair<Cell, Cell>> pairs;
        const char* texts[] = {
            "1 2",          "2147483647 1", "-2147483648 1", "-2147483648 -1", "65536 65536",
            "-65536 65536", "46341 46341",  "12 10",         "0 -7",           "1.5 2.25",
            "1e308 1e308",  "-0.0 0.0",     "1 1.0",         "1.0 1",          "1.5 1",
            "$1 2",         "1x2 3",        "\"a\" 1",       "1 \"a\"",        "3 0",
            "1.2.3 1",      "10% 2.0",      "0:01 1",        "1.0 0.0",
        };
        for (const char* text : texts) {
            // Kept in the root block: the copies here outlive the stack cell.
            Cell* block = load_all(text);
            Cell a = testing::kept(at(block, 0));
            pairs.emplace_back(a, testing::kept(at(block, 1)));
            // Drops the loaded block cell from the argument stack. The pairs stay valid because
            // `kept` holds them.
            stack::pop(1);
        }
        // Each special float appears as the left operand, as the right operand, and as the right
        // operand next to an integer, so that integer-to-float promotion is also tested.
        for (double x : {nan, inf, -inf}) {
            pairs.emplace_back(number(x), number(1.0));
            pairs.emplace_back(number(2.5), number(x));
            pairs.emplace_back(integer(3), number(x));
        }
        return pairs;
    }
};

// For every operand pair and every arithmetic or bitwise code, the result of the action is
// compared with both fast forms. `math_op_fast` takes both operands as pointers. `math_op_on_top`
// finds the left operand already pushed and must return that same top cell as its result.
TEST_F(FastPathsTest, ArithmeticMatchesTheActions) {
    struct Op {
        int code;
        natives::Entry entry;
    } ops[] = {{actions::fast_math::add, actions::add},
               {actions::fast_math::subtract, actions::subtract},
               {actions::fast_math::multiply, actions::multiply},
               {actions::fast_math::or_, actions::or_},
               {actions::fast_math::and_, actions::and_},
               {actions::fast_math::xor_, actions::xor_}};
    for (const auto& [a, b] : operand_pairs()) {
        for (const Op& op : ops) {
            Outcome expected = by_action(op.entry, a, b);
            Outcome fast = outcome([&] { return actions::math_op_fast(op.code, &name_, &a, &b); });
            EXPECT_TRUE(same_outcome(fast, expected))
                << "code " << op.code << ": " << describe(fast) << " vs " << describe(expected);
            Outcome on_top = outcome([&] {
                stack::push(&a);
                Cell* r = actions::math_op_on_top(op.code, &name_, &b);
                EXPECT_EQ(r, stack::top());
                return r;
            });
            EXPECT_TRUE(same_outcome(on_top, expected)) << "on top, code " << op.code;
        }
    }
}

// At the int32 edges the result must be a float! holding the exact value. 2147483647 + 1 gives
// 2147483648.0, INT32_MIN - 1 gives -2147483649.0, and INT32_MIN * -1 gives 2147483648.0, which
// cannot be held in an int32.
TEST_F(FastPathsTest, IntegerOverflowBecomesTheExactFloat) {
    Cell high = integer(2147483647), low = integer(INT32_MIN), one = integer(1),
         minus_one = integer(-1);
    Cell* r = actions::math_op_fast(actions::fast_math::add, &name_, &high, &one);
    ASSERT_EQ(cell_type(r), type_id::float_);
    EXPECT_EQ(value::double_of(r), 2147483648.0);
    r = actions::math_op_fast(actions::fast_math::subtract, &name_, &low, &one);
    EXPECT_EQ(value::double_of(r), -2147483649.0);
    r = actions::math_op_fast(actions::fast_math::multiply, &name_, &low, &minus_one);
    EXPECT_EQ(value::double_of(r), 2147483648.0);
}

TEST_F(FastPathsTest, ComparisonsMatchTheActions) {
    std::vector<std::pair<Cell, Cell>> pairs = operand_pairs();
    // Adds the widest integer gap, where a subtraction-based comparison would overflow, and an
    // equal pair.
    pairs.emplace_back(integer(INT32_MIN), integer(INT32_MAX));
    pairs.emplace_back(integer(5), integer(5));
    for (const auto& [a, b] : pairs) {
        // Walks every comparison code from `equal` through `greater_or_equal`, which assumes the
        // codes are consecutive.
        for (int code = compare_code::equal; code <= compare_code::greater_or_equal; code++) {
            Outcome expected = by_compare(code, a, b);
            Outcome fast = outcome([&] { return actions::compare_op_fast(code, &name_, &a, &b); });
            EXPECT_TRUE(same_outcome(fast, expected))
                << "code " << code << ": " << describe(fast) << " vs " << describe(expected);
            Outcome on_top = outcome([&] {
                stack::push(&a);
                return actions::compare_op_on_top(code, &name_, &b);
            });
            EXPECT_TRUE(same_outcome(on_top, expected)) << "on top, code " << code;
            // The flag and branch forms can only be checked against a normal logic! result.
            if (expected.error != "none") continue;
            bool truth = expected.result.data1 != 0;
            uint32_t depth = stack::index_of(stack::arguments.top);
            EXPECT_EQ(actions::compare_op_flag(code, &name_, &a, &b), truth);
            // The branch form answers the negated truth when its last argument is true, and the
            // plain truth when it is false.
            EXPECT_EQ(actions::compare_op_branch(code, &name_, &a, &b, true), !truth);
            EXPECT_EQ(actions::compare_op_branch(code, &name_, &a, &b, false), truth);
            EXPECT_EQ(stack::index_of(stack::arguments.top), depth) << "flags leave no cell";
        }
    }
}

// Both series hold three elements, so setting `data1` (the head position) to 0, 1 and 3 covers the
// head, the middle and the tail. Indexes from -1 to 4 step past both ends. For each case,
// `eval_path_fast` must match `eval_path`, and `series_query_fast` codes 1 to 8 must match the
// actions in `entries`, in that order.
TEST_F(FastPathsTest, BlockPicksAndQueries) {
    Cell* held = load_all("[a b c] \"xyz\"");
    Cell block = at(held, 0);
    Cell string = at(held, 1);
    for (Cell series : {block, string}) {
        for (int32_t head : {0, 1, 3}) {
            Cell value = series;
            value.data1 = static_cast<uint32_t>(head);
            for (int32_t index : {-1, 0, 1, 2, 3, 4}) {
                Outcome fast =
                    outcome([&] { return actions::eval_path_fast(&value, index, &name_); });
                Outcome picked = by_action(actions::eval_path, value, integer(index));
                EXPECT_TRUE(same_outcome(fast, picked))
                    << "head " << head << " index " << index << ": " << describe(fast) << " vs "
                    << describe(picked);
            }
            natives::Entry entries[] = {actions::is_length, actions::is_index, actions::is_head,
                                        actions::is_tail,   actions::next,     actions::back,
                                        actions::head,      actions::tail};
            for (int code = 1; code <= 8; code++) {
                Outcome fast =
                    outcome([&] { return actions::series_query_fast(&value, code, &name_); });
                Outcome expected = outcome([&] {
                    Cell result = call_cells(entries[code - 1], {value});
                    return stack::push(&result);
                });
                EXPECT_TRUE(same_outcome(fast, expected))
                    << "head " << head << " query " << code << ": " << describe(fast) << " vs "
                    << describe(expected);
            }
        }
    }
    // A block position past its tail: no length, and tail? is true.
    Cell past = block;
    // Position 5 lies beyond the three-element block's tail.
    past.data1 = 5;
    // Query 1 maps to `is_length`, which gives 0 here instead of a negative length.
    EXPECT_EQ(value::integer_of(actions::series_query_fast(&past, 1, &name_)), 0);
    // Query 4 maps to `is_tail`, and a logic! true has `data1` set to 1.
    EXPECT_EQ(actions::series_query_fast(&past, 4, &name_)->data1, 1u);
    EXPECT_EQ(cell_type(actions::eval_path_fast(&past, 1, &name_)), type_id::none);
    // Other types through their path access, raising what it raises.
    Cell number = integer(5);
    // An integer! has no path access, so the fast path must raise the same catalogue error, script
    // `bad-path-type2`.
    EXPECT_EQ(name_of_code(raised_code([&] { actions::eval_path_fast(&number, 1, &name_); })),
              "code " + std::to_string(
                            error::catalog::code_of(error::Category::script, "bad-path-type2")));
}

} // namespace
} // namespace zep::testing
