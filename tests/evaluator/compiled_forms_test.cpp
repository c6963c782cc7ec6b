// The compiled forms of functions and loops that only compute with
// numbers: the compiler must make forms for the code it covers (a compiler
// that silently refuses everything still gives every right result, only
// slower), and a function it refuses is recorded and not tried again,
// also after a collection.
#include "datatypes/context.h"
#include "evaluator/compiled/compile_count.h"
#include "evaluator/compiled/pure_functions.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/symbol.h"
#include "tests/evaluator/control_fixture.h"

namespace zep::testing {
namespace {

using interp::pure::compile_counts;

const Cell* global_function(const char* name) {
    const Cell* value = context::global_value(symbol::make(name));
    EXPECT_EQ(cell_type(value), type_id::function) << name;
    return value;
}

TEST_F(ControlTest, CompilesQualifyingFunctionsAndLoops) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"fib: func [n] [either n < 2 [n] [(fib n - 1) + (fib n - 2)]] fib 15", "610"},
        {"sum-to: func [n] [s: 0 repeat i n [s: s + i] s] sum-to 10", "55"},
        {"first-even: func [a b] [if even? a [return a] b] first-even 4 7", "4"},
        {"guarded: func [x] [try [catch [return x + 1]]] guarded 1", "2"},
        {"k: 0 loop 50 [k: k + 2] k", "100"},
        {"ffib: func [n [float!]] [either n < 2.0 [n] [(ffib n - 1.0) + (ffib n - 2.0)]] "
         "ffib 15.0",
         "610.0"},
        {"h: 1 loop 4 [h: h * 2.5 - 1] h", "13.6875"},
    };
    for (const Case& c : cases) {
        uint64_t before = compile_counts.compiled;
        // The first call may take the general way (a callee's call spec is
        // built by it); the form is made by the second at the latest.
        EXPECT_EQ(eval(c.code), c.expected) << c.code;
        EXPECT_EQ(eval(c.code), c.expected) << c.code;
        EXPECT_GT(compile_counts.compiled, before) << "no compiled form for: " << c.code;
    }
}

TEST_F(ControlTest, RefusedFunctionIsRecordedAndNotTriedAgain) {
    const char* code = "text-of: func [n] [either n > 0 [append copy {} n] [n]] text-of 3";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eval(code), "\"3\"");
    EXPECT_TRUE(interp::pure::is_refused(global_function("text-of")));
    uint64_t attempts = compile_counts.attempts;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eval("text-of 5"), "\"5\"");
    EXPECT_EQ(compile_counts.attempts, attempts);
    // The record lasts through collections (which may renumber nodes).
    gc::recycle();
    EXPECT_TRUE(interp::pure::is_refused(global_function("text-of")));
    EXPECT_EQ(eval("text-of 6"), "\"6\"");
    EXPECT_EQ(compile_counts.attempts, attempts);
    // A qualifying function is not recorded.
    EXPECT_EQ(eval("double: func [n] [either n > 0 [n * 2] [0]] double 4"), "8");
    EXPECT_FALSE(interp::pure::is_refused(global_function("double")));
}

TEST_F(ControlTest, RefusalFollowsItsFunctionWhenNodesMove) {
    // Garbage around the function's nodes empties their frame, so that node
    // compaction moves them; there is enough of it to fill the holes that
    // older frames keep after the library is loaded. Making it is not what is tested: the torture
    // build makes it without a collection per allocation (24,000 of them
    // took minutes).
    memory::torture_paused = true;
    eval("junk: copy [] loop 30000 [append/only junk copy []]");
    memory::torture_paused = false;
    EXPECT_EQ(eval("text-of: func [n] [either n > 0 [append copy {} n] [n]] text-of 1 text-of 2 "
                   "text-of 3"),
              "\"3\"");
    memory::torture_paused = true;
    eval("junk2: copy [] loop 30000 [append/only junk2 copy []]");
    memory::torture_paused = false;
    Cell before = *global_function("text-of");
    ASSERT_TRUE(interp::pure::is_refused(&before));
    uint32_t compactions = gc::node_compactions();
    eval("junk: junk2: none");
    for (int i = 0; i < 8; ++i) gc::recycle();
    const Cell* after = global_function("text-of");
    // The setting above must move the function's nodes, or this test shows
    // nothing.
    ASSERT_GT(gc::node_compactions(), compactions);
    ASSERT_NE(after->data3, before.data3);
    EXPECT_TRUE(interp::pure::is_refused(after));
    EXPECT_FALSE(interp::pure::is_refused(&before));
    uint64_t attempts = compile_counts.attempts;
    EXPECT_EQ(eval("text-of 4"), "\"4\"");
    EXPECT_EQ(compile_counts.attempts, attempts);
}

} // namespace
} // namespace zep::testing
