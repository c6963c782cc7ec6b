// The function-like datatypes: spec checking, local collection, op! specs,
// and make, mold, form, reflect and compare of the five types.
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/op.h"
#include "datatypes/routine.h"
#include "runtime/base/raise.h"
#include "tests/evaluator/call_fixture.h"

namespace zep::testing {
namespace {

// Adds reflect, form and next as actions so the test scripts can call them.
class FunctionTest : public CallTest {
  protected:
    void SetUp() override {
        CallTest::SetUp();
        define_action("reflect", "[value field]", action_slot::reflect);
        define_action("form", "[value]", action_slot::form);
        define_action("next", "[series]", action_slot::next);
    }
    // The first value of the loaded text, pushed on the stack.
    static Cell* first_of(const std::string& text) {
        // The text is loaded as a block, and its first value is copied onto the stack so it stays
        // in place.
        return stack::push(block::cell_at(load(text), 0));
    }
};

// The grammar allows only certain orders: a doc string may follow a type block but not come
// between a word and its types, and no arguments may follow return:. Duplicate names are found
// regardless of case and across refinements. A leading trace block sets flags.
TEST_F(FunctionTest, SpecGrammar) {
    struct Case {
        const char* spec;
        const char* error; // null: accepted
        uint32_t flags;
    } cases[] = {
        {"[a \"doc\" [integer!]]", "bad-func-def", 0},
        {"[a [integer!] \"doc\" b]", nullptr, 0},
        {"[a [integer!] return: [integer!] b]", "bad-func-def", 0},
        {"[a return: [integer!] /local b]", nullptr, 0},
        {"[return: [integer!] \"doc\"]", nullptr, 0},
        {"[return: [integer!] 'b]", "bad-func-def", 0},
        {"[return: integer!]", "bad-func-def", 0},
        {"[x: [integer!]]", "bad-func-def", 0},
        {"[return: [integer!] return: [integer!]]", "bad-func-def", 0},
        {"[/local a /r]", "bad-func-def", 0},
        {"[/local 'a]", "bad-func-def", 0},
        {"[/r [integer!]]", "bad-func-def", 0},
        {"[a 1]", "bad-func-def", 0},
        {"[[trace 1] a]", "bad-func-def", 0},
        {"[a A]", "dup-vars", 0},
        {"[a /r :a]", "dup-vars", 0},
        {"[/r /R]", "dup-vars", 0},
        {"[a [1]]", "invalid-type-spec", 0},
        {"[a [undefined-type!]]", "no-value", 0},
        {"[a [integer! any-type!] /r b [block!]]", nullptr, 0},
        {"[[trace other] a]", nullptr, function::flag::trace},
        {"[[no-trace trace]]", nullptr, function::flag::trace | function::flag::no_trace},
    };
    // Each spec is checked in turn; c.error names the script error expected, and null means the
    // spec is accepted.
    for (const Case& c : cases) {
        Cell* spec = first_of(c.spec);
        uint32_t flags = 0;
        // flags is written only if check_spec returns, so it keeps 0 when an error is raised.
        int32_t code = raised_code([&] { flags = function::check_spec(spec); });
        // -1 is what raised_code answers when nothing was raised.
        EXPECT_EQ(code, c.error ? script(c.error) : -1) << c.spec;
        if (!c.error) {
            EXPECT_EQ(flags, c.flags) << c.spec;
        }
    }
}

// Collecting edits the spec in place. Set-words found anywhere in the body, including nested
// parens and blocks, and the loop words of foreach, repeat and remove-each are added after /local.
// A word is added only once, the word local itself is skipped, /extern words are left out, and
// /extern is removed from the spec.
TEST_F(FunctionTest, CollectLocalsEditsTheSpec) {
    struct Case {
        const char* spec;
        const char* body;
        const char* edited;
    } cases[] = {
        {"[a]", "[x: 1 (y: 2) [z: 3] a: 4]", "[a /local x y z]"},
        {"[]", "[foreach [p :q] [] [] foreach k [] [] repeat i 3 [] remove-each r [] []]",
         "[/local p q k i r]"},
        {"[]", "[x: 1 local: 2 x: 3]", "[/local x]"},
        {"[a /local b]", "[b: 1 c: 2]", "[a /local b c]"},
        {"[a /extern x /local z]", "[x: 1 y: 2]", "[a /local z y]"},
        {"[/extern x]", "[x: 1]", "[]"},
    };
    // A fresh spec and body are loaded for each case, since collecting changes the spec.
    for (const Case& c : cases) {
        Cell* spec = first_of(c.spec);
        Cell* body = first_of(c.body);
        Cell locals;
        function::collect_locals(spec, body, &locals);
        // The expected text is the whole spec after editing.
        EXPECT_EQ(mold(spec), c.edited) << c.spec << " " << c.body;
    }
    // A non-word after /extern is refused with bad-func-extern.
    Cell* bad = first_of("[/extern x 1]");
    Cell* body = first_of("[]");
    Cell locals;
    EXPECT_EQ(raised_code([&] { function::collect_locals(bad, body, &locals); }),
              script("bad-func-extern"));
}

TEST_F(FunctionTest, CollectLocalsEndsOnACyclicBody) {
    // The block is appended into its own third element, so the body contains itself.
    Cell body = run("b: [x: 1 [y: 2]] append/only b/3 b b");
    Cell* body_cell = stack::push(&body);
    Cell* spec = first_of("[]");
    Cell locals;
    // Collection must end on the cycle and still find x and y once each.
    function::collect_locals(spec, body_cell, &locals);
    EXPECT_EQ(mold(spec), "[/local x y]");
    // Making the function still refuses the cycle when it copies the body.
    EXPECT_EQ(error_of("function [] b"),
              error::catalog::code_of(error::Category::internal, "no-cycle"));
}

TEST_F(FunctionTest, LocalCountsAndStackSlots) {
    Cell* spec = first_of("[a /r b /local x y \"doc\" z]");
    Ref node = value::series_node(spec);
    // Example: this spec counts 4 from position 0.
    EXPECT_EQ(function::count_locals(node, 0, false), 4);
    Cell* plain = first_of("[a b]");
    // The flag changes the answer for a plain spec: -1 with it set, 0 without.
    EXPECT_EQ(function::count_locals(value::series_node(plain), 0, true), -1);
    EXPECT_EQ(function::count_locals(value::series_node(plain), 0, false), 0);
    Cell* top = stack::arguments.top;
    // init_locals pushes exactly the requested number of cells onto the argument stack.
    function::init_locals(3);
    EXPECT_EQ(stack::arguments.top - top, 3);
    // The first pushed cell is a logic and the last is none.
    EXPECT_EQ(cell_type(top), type_id::logic);
    EXPECT_EQ(cell_type(top + 2), type_id::none);
}

// An op! needs exactly two arguments, with the first not a lit-word. No refinements other than
// /local are allowed, and no /extern.
TEST_F(FunctionTest, OpSpecs) {
    struct Case {
        const char* spec;
        bool usable;
    } cases[] = {
        {"[a b]", true},
        {"[a b c]", false},
        {"['a b]", false},
        {"[a 'b]", true},
        {"[a :b /local c]", true},
        {"[a b /r]", false},
        {"[a b return: [integer!]]", true},
        {"[a /extern b]", false},
        {"[\"doc\" a [integer!] b]", true},
    };
    // check_spec answers whether the spec is usable, rather than raising an error.
    for (const Case& c : cases) EXPECT_EQ(op::check_spec(first_of(c.spec)), c.usable) << c.spec;
    // make op! raises bad-op-spec for the same specs that check_spec refuses.
    EXPECT_EQ(error_of("make op! func [a b c] []"), script("bad-op-spec"));
    EXPECT_EQ(error_of("make op! func ['a b] []"), script("bad-op-spec"));
    EXPECT_EQ(error_of("make op! 1"), script("invalid-type"));
    // Example: p 4 x gets x as the literal word 'b, and the body a * 10 gives 40.
    EXPECT_EQ(integer_of("p: make op! func [a 'b] [a * 10] 4 p x"), 40);
}

// make needs a two-value block of spec and body; natives and actions take an index in place of a
// body.
TEST_F(FunctionTest, MakeAndErrors) {
    EXPECT_EQ(integer_of("f: make function! [[a] [a + 1]] f 1"), 2);
    EXPECT_EQ(error_of("make function! [[a]]"), script("bad-func-def"));
    EXPECT_EQ(error_of("make function! [[a] 1]"), script("bad-func-def"));
    EXPECT_EQ(error_of("make function! [a [a]]"), script("bad-func-def"));
    // Index 121, index 0 and extra values are each refused for native!.
    EXPECT_EQ(error_of("make native! [[a] 121]"), script("bad-make-arg"));
    EXPECT_EQ(error_of("make native! [[a] 0]"), script("bad-make-arg"));
    EXPECT_EQ(error_of("make native! [[a] 1 2]"), script("bad-make-arg"));
    // Index 63 is refused for action!, while index 11 adds its arguments.
    EXPECT_EQ(error_of("make action! [[a] 63]"), script("bad-make-arg"));
    // Below, if the body were shared, b/1: 100 would turn a * 2 into 100 * 2 = 200; the copy keeps
    // f 4 at 8.
    EXPECT_EQ(integer_of("sum: make action! [[a b] 11] sum 2 3"), 5);
    // The stored spec starts at its head; the body is a deep copy.
    EXPECT_EQ(integer_of("s: next [x a] b: [a * 2] f: func s b b/1: 100 f 4"), 8);
}

// mold gives natives and actions their spec without the index, and form gives a fixed placeholder
// for each function type. reflect 'body answers an action's index.
TEST_F(FunctionTest, MoldFormReflect) {
    struct Case {
        const char* code;
        const char* molded;
    } cases[] = {
        {"func [a] [a + 1]", "func [a][a + 1]"},
        {"make native! [[a /b] 14]", "make native! [[a /b]]"},
        {"make action! [[v] 5]", "make action! [[v]]"},
        {"make op! :add", "make op! [[a b]]"},
        {"make op! func [a b] [a]", "make op! func [a b][a]"},
        {"reflect :add 'body", "11"},
        {"reflect make op! :add 'body", "11"},
        {"reflect make native! [[a] 14] 'spec", "[a]"},
        {"reflect func [a /r b] [a] 'words", "[a r b]"},
        {"reflect func [a] [a + 1] 'body", "[a + 1]"},
        {"reflect make op! func [a b] [b] 'body", "[b]"},
        {"form func [] []", "\"?function?\""},
        {"form :add", "\"?action?\""},
        {"form :func", "\"?native?\""},
        {"form :+", "\"?op?\""},
    };
    // Each case runs its code and compares the molded result.
    for (const Case& c : cases) EXPECT_EQ(mold_of(c.code), c.molded) << c.code;
    // Reflecting words of an action, or an unknown field, raises internal not-done.
    int32_t not_done = error::catalog::code_of(error::Category::internal, "not-done");
    EXPECT_EQ(error_of("reflect :add 'words"), not_done);
    EXPECT_EQ(error_of("reflect func [] [] 'other"), not_done);
    // The words reflection is bound to the function's context.
    EXPECT_EQ(integer_of("f: func [a] [w: reflect :f 'words 0] f 1 0"), 0);
}

// Functions compare by identity: equality holds only for the same value, and ordering codes are
// refused.
TEST_F(FunctionTest, CompareByIdentity) {
    Cell f = run("f: func [] [] :f");
    Cell g = run("func [] []");
    Cell add = run(":add");
    Cell sum = run("make action! [[x y] 11]");
    EXPECT_EQ(actions::compare_values(&f, &f, compare_code::equal), 0);
    EXPECT_NE(actions::compare_values(&f, &g, compare_code::equal), 0);
    // Two actions with the same index, 11, count as the same.
    EXPECT_EQ(actions::compare_values(&add, &sum, compare_code::same), 0);
    EXPECT_EQ(actions::compare_values(&f, &add, compare_code::equal), compare_code::not_comparable);
    // Ordering two functions is refused instead of answering an order.
    EXPECT_EQ(actions::compare_values(&f, &g, compare_code::lesser), compare_code::not_comparable);
}

// Routines: a machine routine adding two integers and a cell routine.
routine::MachineValue add_machine(const routine::MachineValue* args, int32_t count) {
    // Answers -1 when not given exactly two arguments.
    routine::MachineValue r{};
    r.i32 = count == 2 ? args[0].i32 + args[1].i32 : -1;
    return r;
}
routine::MachineValue half_machine(const routine::MachineValue* args, int32_t) {
    routine::MachineValue r{};
    // The argument and the result use the f64 view.
    r.f64 = args[0].f64 / 2;
    return r;
}
routine::MachineValue is_block_machine(const routine::MachineValue* args, int32_t) {
    routine::MachineValue r{};
    // A machine argument can carry a cell pointer, and the result is 1 or 0.
    r.i32 = cell_type(args[0].cell) == type_id::block;
    return r;
}
const Cell* second_cell(Cell* const* args, int32_t count) {
    // Answers null when fewer than two arguments are given.
    return count >= 2 ? args[1] : nullptr;
}

// Each routine is registered under a name that yields a code, made from a spec, and defined as a
// word. The test then calls it with converted arguments and checks mold, form and its words'
// binding.
TEST_F(FunctionTest, RoutinesConvertArgumentsAndResults) {
    struct Def {
        const char* name;
        const char* spec;
        int32_t code;
        int32_t returns;
        bool cells;
    } defs[] = {
        {"r-add", "[a [integer!] b [integer!]]",
         routine::register_machine_code("test-add", &add_machine), type_id::integer, false},
        {"r-half", "[a [float!]]", routine::register_machine_code("test-half", &half_machine),
         type_id::float_, false},
        {"r-block?", "[a [any-type!]]",
         routine::register_machine_code("test-block?", &is_block_machine), type_id::logic, false},
        {"r-second", "[a b]", routine::register_cell_code("test-second", &second_cell), -1, true},
        {"r-bad", "[a \"doc\"]", routine::find_code("test-add"), type_id::integer, false},
    };
    // Made with their words at once, and with the words left to their
    // first read (as start-up makes the library's): the same routines.
    for (bool unmade : {false, true}) {
        // Both passes define the same names, so the second replaces the routines from the first.
        for (const Def& d : defs) {
            Cell* spec = first_of(d.spec);
            // returns is -1 and cells is true for the cell routine, which gets argument cells and
            // answers a cell.
            Cell made = unmade ? *routine::push_words_unmade(spec, d.code, d.returns, d.cells)
                               : *routine::push(spec, nullptr, d.code, d.returns, d.cells);
            // The context reports deferred words exactly when the routine was made that way.
            EXPECT_EQ(unmade, context::are_words_unmade(made.data1));
            define(d.name, &made);
        }
        // find_code gives the same code that registration returned.
        EXPECT_EQ(routine::find_code("test-half"), defs[1].code);
        EXPECT_EQ(integer_of("r-add 2 3"), 5);
        EXPECT_EQ(mold_of("r-half 3.0"), "1.5");
        EXPECT_EQ(mold_of("r-block? [1]"), "true");
        EXPECT_EQ(mold_of("r-block? \"x\""), "false");
        EXPECT_EQ(mold_of("r-second 1 \"two\""), "\"two\"");
        // An argument of the wrong type is refused before the machine code runs.
        EXPECT_EQ(error_of("r-add 2 3.5"), script("expect-arg"));
        EXPECT_EQ(error_of("r-bad 1"), script("invalid-type-spec"));
        EXPECT_EQ(mold_of("form :r-add"), "\"?routine?\"");
        // A routine molds as its spec followed by none.
        EXPECT_EQ(mold_of(":r-add"), "routine [a [integer!] b [integer!]] none");
        Cell r = run(":r-add");
        EXPECT_EQ(routine::get_arity(&r), 2);
        // Each argument word is bound to the routine's own context, and the word at index 1 is b.
        EXPECT_EQ(2u, context::word_count(r.data1));
        EXPECT_EQ(r.data1, value::word_context(context::word_at(r.data1, 1)));
        EXPECT_EQ(symbol::make("b"), value::word_symbol(context::word_at(r.data1, 1)));
    }
}

} // namespace
} // namespace zep::testing

namespace zep::testing {
namespace {

// Written by the native below so the test can read it after the call.
Cell named_argument;
void name_second_argument(bool, const int32_t*) {
    // Index 1 is the /flag refinement, since index 0 is the first argument.
    function::arg_word_at(1, &named_argument);
    // Index 9 is past the native's arguments, so the call's result slot receives <anon>.
    function::arg_word_at(9, stack::base());
}

TEST_F(FunctionTest, ArgWordAtNamesTheCallersArgument) {
    // The stats entry is replaced so that probe-args runs the function above.
    natives::set_entry(natives::index::stats, &name_second_argument);
    define_native("probe-args", "[first /flag second]", natives::index::stats);
    // The call passes only its required argument, without the refinement.
    Cell missing = run("probe-args 1");
    EXPECT_EQ(mold(&named_argument), "flag");
    EXPECT_EQ(mold(&missing), "<anon>");
}

} // namespace
} // namespace zep::testing
