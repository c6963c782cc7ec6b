// Symbols, contexts and words: interning and aliases, lookup through
// aliases, setting and getting, binding, building and cloning contexts, and
// the word family's comparison, form and mold.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/context.h"
#include "datatypes/cycles.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/case_fold.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "tests/evaluator/stack_fixture.h"

namespace zep {
namespace {

// Adds helpers to the stack fixture: building word and block cells, keeping values alive for the
// rest of the test, and checking which script error a body raised.
class ContextTest : public testing::StackTest {
  protected:
    void SetUp() override {
        StackTest::SetUp();
        Cell receiver = word(testing::sym.other);
        stack::mark_try(&receiver); // receives what the tests raise
    }

    // The context defaults to 0, which the binding tests treat as unbound. The symbol is interned
    // from name, so its first spelling decides which symbol is canonical.
    static Cell word_cell(const char* name, uint8_t type = type_id::word, Ref context = 0) {
        Cell w;
        value::set_word(&w, type, context, symbol::make(name));
        return w;
    }
    // A block cell holding the cells.
    static Cell block_of(std::initializer_list<Cell> cells) {
        Ref node = series::alloc_cells(static_cast<uint32_t>(cells.size()) + 1);
        // Roots the node while its cells are allocated, so a collection during those allocations
        // cannot reclaim it.
        gc::RootRef keep(node);
        for (const Cell& c : cells) *series::alloc_tail_cell(node_buffer(node)) = c;
        Cell block;
        value::set_series(&block, type_id::block, node);
        // The block is registered through kept, so it stays alive until the test ends.
        return testing::kept(block);
    }
    // Keeps a context alive until the test ends.
    static Ref held(Ref context) {
        // The context is kept through an object cell whose data1 is the context. The value that
        // kept returns is not needed here.
        testing::kept(Cell{type_id::object, context, 0, 0});
        return context;
    }
    static Cell* item(const Cell& block, uint32_t i) {
        // i must be below the block's cell count. The pointer lets tests read the bindings that
        // bind_deep writes in place.
        return reinterpret_cast<Cell*>(buffer_head(node_buffer(value::series_node(&block)))) + i;
    }
    // Whether the body raised the script error `id` (with the word as its
    // first argument when one is given).
    template <class Body>
    static bool raises(const char* id, Body&& body, const Cell* named = nullptr) {
        // Any other outcome gives false, including a body that raises nothing.
        if (testing::thrown_code(body) != catch_::code_error) return false;
        bool matched =
            testing::top_error_code() == error::catalog::code_of(error::Category::script, id);
        if (named) {
            const Cell* arg1 = error::field_of(stack::top(), error::field::arg1);
            // The word is compared by symbol only, so its type and binding do not matter.
            matched = matched && value::word_symbol(arg1) == value::word_symbol(named);
        }
        Cell receiver = word(testing::sym.other);
        // Resets the stack and marks the try again, as SetUp does, so the next raised error is
        // caught afresh.
        stack::reset();
        stack::mark_try(&receiver);
        return matched;
    }
    static std::string text_of(const Cell* string) {
        std::string out;
        // Each character is cast to char, so this helper suits ASCII text.
        for (uint32_t i = 0; i < string::length(string); ++i)
            out += static_cast<char>(string::char_at(string, i));
        return out;
    }
};

TEST_F(ContextTest, InterningMakesCaseVariantsAliasesOfTheFirstSpelling) {
    // The first spelling interned becomes the canonical symbol. Later case variants point straight
    // at it, not at each other.
    uint32_t foo = symbol::make("foo");
    uint32_t Foo = symbol::make("Foo");
    uint32_t FOO = symbol::make("FOO");
    EXPECT_NE(Foo, foo);
    EXPECT_EQ(symbol::alias(foo), -1);
    EXPECT_EQ(symbol::alias(Foo), static_cast<int32_t>(foo));
    EXPECT_EQ(symbol::alias(FOO), static_cast<int32_t>(foo)); // one level only
    EXPECT_EQ(symbol::make("foo"), foo);
    EXPECT_EQ(symbol::make("Foo"), Foo);
    // resolve maps a variant to its canonical symbol: FOO gives foo.
    EXPECT_EQ(symbol::resolve(FOO), foo);
    EXPECT_STREQ(symbol::utf8_text(Foo), "Foo");
    // The lambda wraps the symbol cell's data2 series as a string cell, so text_of can read the
    // spelling stored for FOO. The cell is static so the returned pointer outlives the lambda.
    EXPECT_EQ(text_of(&*[&] {
                  static Cell s;
                  value::set_series(&s, type_id::string, symbol::get_cell(FOO)->data2);
                  return &s;
              }()),
              "FOO");
    // Any-variant interning answers a variant; a miss makes a symbol of its own.
    uint32_t any =
        symbol::intern(symbol::table, reinterpret_cast<const unsigned char*>("fOo"), 3, true);
    EXPECT_TRUE(any == foo || any == Foo || any == FOO);
    EXPECT_EQ(symbol::find_any_case("fOO"), foo);
    uint32_t fresh = symbol::find_any_case("Bar");
    EXPECT_EQ(symbol::alias(fresh), -1);
    // "Bar" was new, so find_any_case interned it as canonical, and a later "bar" becomes its
    // alias.
    EXPECT_EQ(symbol::alias(symbol::make("bar")), static_cast<int32_t>(fresh));
    // Letters outside ASCII match exactly: é and É are unrelated.
    uint32_t small = symbol::make("\xC3\xA9t\xC3\xA9");
    uint32_t capital = symbol::make("\xC3\x89t\xC3\xA9");
    EXPECT_NE(small, capital);
    EXPECT_EQ(symbol::alias(capital), -1);
    Cell a = word_cell("\xC3\xA9t\xC3\xA9");
    Cell b = word_cell("\xC3\x89t\xC3\xA9");
    // Equal gives 1 here, meaning unequal, because non-ASCII letters are not folded.
    EXPECT_EQ(actions::compare_values(&a, &b, compare_code::equal), 1);
}

TEST_F(ContextTest, SymbolTableGrowsAndKeepsIds) {
    std::vector<uint32_t> ids;
    // 20000 names grow the table many times. Every seventh name is rechecked to show its id
    // survived the growth.
    for (int i = 0; i < 20000; ++i)
        ids.push_back(symbol::make(("name-" + std::to_string(i)).c_str()));
    for (int i = 0; i < 20000; i += 7)
        ASSERT_EQ(symbol::make(("name-" + std::to_string(i)).c_str()), ids[i]);
    // A case variant made after all that growth still aliases the original id.
    EXPECT_EQ(symbol::alias(symbol::make("NAME-19999")), static_cast<int32_t>(ids[19999]));
}

// Interning and adding words in bulk must give what doing it one name at a
// time gives: ids, aliases of case variants, word order and indexes.
TEST_F(ContextTest, BulkInterningAndWordAddingAgreeWithOneByOne) {
    // Enough names to grow the symbol table past its start-up room.
    std::vector<std::string> texts = {"bk-a", "BK-A", "bk-a", "bk-b", "Bk-B", "bk-\xC3\xA9"};
    // i % 5000 repeats 1000 names, so one batch holds duplicates. For example, "bk-many-0" sits at
    // both index 6 and index 5006 and must get one id.
    for (int i = 0; i < 6000; ++i) texts.push_back("bk-many-" + std::to_string(i % 5000));
    std::vector<symbol::Spelling> names;
    for (const std::string& t : texts)
        names.push_back(
            {reinterpret_cast<const unsigned char*>(t.data()), static_cast<uint32_t>(t.size())});
    std::vector<uint32_t> ids(names.size());
    // intern_all writes one id per spelling into ids, in input order.
    symbol::intern_all(names.data(), static_cast<uint32_t>(names.size()), ids.data());
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(symbol::make(texts[i].c_str()), ids[i]) << texts[i];
        ASSERT_STREQ(symbol::utf8_text(ids[i]), texts[i].c_str());
    }
    // The duplicate "bk-a" gets the id of index 0. "BK-A" and "Bk-B" alias the lower-case spelling
    // that came first.
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(symbol::alias(ids[0]), -1);
    EXPECT_EQ(symbol::alias(ids[1]), static_cast<int32_t>(ids[0]));
    EXPECT_EQ(symbol::alias(ids[4]), static_cast<int32_t>(ids[3]));
    // The six fixed names come first, so "bk-many-7" sits at 6 + 7 = 13.
    EXPECT_EQ(symbol::resolve(symbol::make("BK-MANY-7")), ids[13]);

    // The same symbols added to two fresh contexts, in bulk and one by one
    // (any case): the same words in the same order; values unset.
    for (bool object : {false, true}) {
        // Each round flips the two flag arguments, so both layouts are checked. A room of 4 is far
        // below the number of ids, so both contexts grow.
        Ref bulk = held(context::make_node(4, !object, object, 0, context::kind::object));
        Ref single = held(context::make_node(4, !object, object, 0, context::kind::object));
        uint32_t added = context::add_symbols(bulk, ids.data(), static_cast<uint32_t>(ids.size()));
        // find_symbol_ext adds each missing symbol to single, one call at a time.
        for (uint32_t id : ids) context::find_symbol_ext(single, id, true, nullptr);
        ASSERT_EQ(added, context::word_count(single));
        ASSERT_EQ(context::word_count(bulk), context::word_count(single));
        for (uint32_t i = 0; i < added; ++i) {
            auto index = static_cast<int32_t>(i);
            ASSERT_EQ(value::word_symbol(context::word_at(bulk, index)),
                      value::word_symbol(context::word_at(single, index)));
            ASSERT_EQ(index, context::find_symbol(
                                 bulk, value::word_symbol(context::word_at(bulk, index)), false));
            if (object) {
                // Values are checked only in the round where the object flag is set.
                ASSERT_EQ(type_id::unset, cell_type(context::value_at(bulk, index)));
            }
        }
        // Adding them again adds nothing.
        EXPECT_EQ(0u, context::add_symbols(bulk, ids.data(), static_cast<uint32_t>(ids.size())));
    }

    // Global words added in bulk: each symbol's index is the one
    // global_index answers and an any-case lookup finds.
    std::vector<uint32_t> globals;
    for (int i = 0; i < 100; ++i)
        globals.push_back(symbol::make(("bg-" + std::to_string(i)).c_str()));
    // "BG-7" is a case variant of "bg-7", so add_globals gives it no word of its own (see the last
    // check).
    globals.push_back(symbol::make("BG-7"));
    uint32_t before = context::word_count(context::global);
    globals.push_back(symbol::make("bg-earlier"));
    // global_index adds "bg-earlier" ahead of the bulk add. Bumping before leaves exactly the 100
    // "bg-" names as new words.
    context::global_index(globals.back()); // a word there before
    ++before;
    context::add_globals(globals.data(), static_cast<uint32_t>(globals.size()));
    EXPECT_EQ(before + 100, context::word_count(context::global));
    for (size_t i = 0; i < globals.size(); ++i) {
        int32_t index = context::global_index(globals[i]);
        EXPECT_EQ(index, context::find_symbol(context::global, globals[i], true));
        if (i < 100) {
            // The 100 new names take consecutive indexes from before onward, in input order.
            EXPECT_EQ(static_cast<int32_t>(before + i), index);
        }
    }
    EXPECT_EQ(context::global_index(globals[7]), context::global_index(globals[100]));
}

TEST_F(ContextTest, WordsAddedIntoUnwrittenRoomReadUnset) {
    // make_node leaves the room past its words unwritten: each added word
    // writes its own unset value.
    Ref ctx = held(context::make_node(100, false, false, 0, context::kind::object));
    for (int i = 0; i < 60; ++i) {
        Cell w = word_cell(("room-" + std::to_string(i)).c_str());
        // add_word answers the new word's index, 0 through 59, all within the room of 100.
        ASSERT_EQ(context::add_word(ctx, &w), i);
        ASSERT_EQ(cell_type(context::value_at(ctx, i)), type_id::unset) << i;
    }
}

TEST_F(ContextTest, AddFindSetAndGetThroughAliases) {
    // Starts with room for only two words.
    Ref ctx = held(context::make_node(2, false, false, 0, context::kind::object));
    Cell a = word_cell("alpha", type_id::word, ctx);
    Cell b = word_cell("beta", type_id::set_word, ctx);
    EXPECT_EQ(context::add_word(ctx, &a), 0);
    EXPECT_EQ(context::add_word(ctx, &b), 1);
    // Adding alpha again answers its existing index 0 and adds nothing.
    EXPECT_EQ(context::add_word(ctx, &a), 0);
    for (int i = 0; i < 50; ++i) { // grow past the first sizing
        Cell w = word_cell(("w" + std::to_string(i)).c_str());
        // New words take the indexes after alpha and beta, from 2 onward.
        ASSERT_EQ(context::add_word(ctx, &w), i + 2);
    }
    uint32_t ALPHA = symbol::make("ALPHA");
    // ALPHA is found only when the any-case flag is true.
    EXPECT_EQ(context::find_symbol(ctx, ALPHA, true), 0);
    EXPECT_EQ(context::find_symbol(ctx, ALPHA, false), -1);

    Cell value;
    value::set_integer(&value, 42);
    Cell upper = word_cell("ALPHA", type_id::word, ctx);
    context::set_value(&upper, &value, ctx, true); // resolves and caches the index
    EXPECT_EQ(value::word_index(&upper), 0);
    // get reads through the cached index 0 and returns the value that set_value stored.
    EXPECT_EQ(value::integer_of(word::get(&upper)), 42);
    EXPECT_EQ(value::integer_of(context::value_of_symbol(ctx, ALPHA)), 42);
    // Object contexts mark the fields that were set.
    EXPECT_TRUE(context::is_assigned(ctx, 0));
    // beta was added but never set, so it is not marked.
    EXPECT_FALSE(context::is_assigned(ctx, 1));

    // This fresh alpha word is bound to ctx but has no resolved index. get raises no-value naming
    // it, even though ctx holds 42 for alpha.
    Cell unresolved = word_cell("alpha", type_id::word, ctx);
    EXPECT_TRUE(raises(
        "no-value", [&] { word::get(&unresolved); }, &unresolved));
    Cell self = word_cell("self", type_id::word, ctx);
    // A self word bound to ctx reads the owner cell, which is set to 7 here.
    value::set_integer(context::owner(ctx), 7);
    EXPECT_EQ(value::integer_of(word::get(&self)), 7);

    // A function context whose values are absent.
    Ref fn = held(context::make_node(1, true, false, 0, context::kind::function));
    Cell local = word_cell("x", type_id::word, fn);
    // The index is stored in data3 by hand. With the function context's values absent, get raises
    // not-in-context and set raises not-defined.
    local.data3 = static_cast<uint32_t>(context::add_word(fn, &local));
    EXPECT_TRUE(raises(
        "not-in-context", [&] { word::get(&local); }, &local));
    EXPECT_TRUE(raises(
        "not-defined", [&] { word::set(&local, &value); }, &local));
    // Maps the context's values onto the stack from slot 10, so index 0 writes stack::cell_at(10).
    // clear_stack_values undoes the mapping.
    context::set_stack_values(fn, 10);
    word::set(&local, &value);
    EXPECT_EQ(value::integer_of(stack::cell_at(10)), 42);
    context::clear_stack_values(fn);
}

TEST_F(ContextTest, GlobalWordsShareSlotsAcrossCaseVariants) {
    Cell foo;
    // make_at gives foo a global slot. intern_global for FOO keeps FOO's own symbol but reuses
    // that slot, so both words read 5.
    word::make_at(symbol::make("foo"), &foo);
    Cell value;
    value::set_integer(&value, 5);
    word::set(&foo, &value);
    Cell variant;
    word::intern_global(symbol::make("FOO"), &variant);
    EXPECT_EQ(value::word_symbol(&variant), symbol::make("FOO"));
    EXPECT_EQ(value::word_index(&variant), value::word_index(&foo));
    EXPECT_EQ(value::integer_of(word::get(&variant)), 5);
    EXPECT_EQ(value::integer_of(context::global_value(symbol::make("Foo"))), 5);
    uint32_t before = context::word_count(context::global);
    context::set_global(symbol::make("Foo"), &value); // exact: a new global word
    EXPECT_EQ(context::word_count(context::global), before + 1);
}

TEST_F(ContextTest, BindDeepBindsKnownWordsSelfAndSurvivesCycles) {
    Ref ctx = held(context::make_node(4, false, true, 0, context::kind::object));
    Cell a = word_cell("a");
    Cell b = word_cell("b");
    // a and b take indexes 0 and 1 in ctx.
    context::add_word(ctx, &a);
    context::add_word(ctx, &b);
    // The get-word B matches b only through any-case lookup. "other" is not in ctx.
    Cell inner = block_of({word_cell("B", type_id::get_word), word_cell("other")});
    Cell paren = inner;
    value::set_type(&paren, type_id::paren);
    Cell outer = block_of({word_cell("a", type_id::set_word), inner, word_cell("self"), paren,
                           word_cell("b", type_id::refinement)});
    *series::alloc_tail_cell(node_buffer(value::series_node(&outer))) = outer; // a cycle
    context::bind_deep(&outer, ctx, true);
    EXPECT_EQ(value::word_context(item(outer, 0)), ctx);
    EXPECT_EQ(value::word_index(item(outer, 0)), 0);
    EXPECT_EQ(value::word_context(item(inner, 0)), ctx);
    EXPECT_EQ(value::word_index(item(inner, 0)), 1);
    EXPECT_EQ(value::word_context(item(inner, 1)), 0u); // unknown: binding kept
    EXPECT_EQ(value::word_context(item(outer, 2)), ctx);
    EXPECT_EQ(value::word_index(item(outer, 2)), -1); // self reads the owner
    // The refinement /b binds too, taking b's index 1.
    EXPECT_EQ(value::word_index(item(outer, 4)), 1);
}

// global_index keeps its answers: each must stay the one a lookup of the
// word (any case) gives, also once an exact-case twin joins the context.
TEST_F(ContextTest, GlobalIndexAgreesWithAnyCaseLookup) {
    Cell value = integer(1);
    // The global word count before these names, compared after the loop.
    uint32_t words = context::word_count(context::global);
    const char* names[] = {"gx-new", "GX-NEW", "gx-new", "Gx-New"};
    for (const char* name : names) {
        uint32_t symbol = symbol::make(name);
        // The first "gx-new" adds a word. The variants and the repeat answer that same slot.
        int32_t index = context::global_index(symbol);
        EXPECT_EQ(index, context::find_symbol(context::global, symbol, true)) << name;
        EXPECT_EQ(symbol::resolve(value::word_symbol(context::word_at(context::global, index))),
                  symbol::resolve(symbol));
    }
    EXPECT_EQ(context::word_count(context::global), words + 1) << "one word for every case";
    context::set_global(symbol::make("GX-NEW"), &value); // an exact-case twin
    // The exact-case twin is a second word. global_index must still agree with the any-case lookup
    // for each spelling.
    EXPECT_EQ(context::word_count(context::global), words + 2);
    for (const char* name : names) {
        uint32_t symbol = symbol::make(name);
        EXPECT_EQ(context::global_index(symbol),
                  context::find_symbol(context::global, symbol, true))
            << name;
    }
}

// Small contexts bind through an index by symbol, big ones through their
// word table: both must agree with a lookup of each word (any case).
TEST_F(ContextTest, BindDeepAgreesWithWordLookupAtEverySize) {
    // The sizes straddle 64 and include one far past it, so both binding paths are exercised.
    for (int size : {1, 63, 64, 65, 300}) {
        SCOPED_TRACE(size);
        Ref ctx = held(
            context::make_node(static_cast<uint32_t>(size), false, true, 0, context::kind::object));
        for (int i = 0; i < size; ++i) {
            Cell w = word_cell(("w" + std::to_string(i)).c_str());
            context::add_word(ctx, &w);
        }
        // last names the context's final word, past names one just beyond it that ctx lacks.
        std::string last = std::to_string(size - 1), past = std::to_string(size);
        // Case variants and a word past the context, interned after its words.
        Cell inner = block_of(
            {word_cell(("W" + last).c_str(), type_id::get_word), word_cell(("w" + past).c_str())});
        Cell outer = block_of({word_cell("w0", type_id::set_word), inner, word_cell("W0"),
                               word_cell(("w" + last).c_str(), type_id::lit_word)});
        context::bind_deep(&outer, ctx, false);
        for (Cell* w :
             {item(outer, 0), item(inner, 0), item(inner, 1), item(outer, 2), item(outer, 3)}) {
            int32_t expected = context::find_symbol(ctx, value::word_symbol(w), true);
            // Words that the lookup does not find keep context 0 after binding.
            EXPECT_EQ(value::word_context(w), expected >= 0 ? ctx : 0u);
            if (expected >= 0) {
                EXPECT_EQ(value::word_index(w), expected);
            }
        }
    }
}

// A bind that an error ends (blocks nested past the cycle stack) leaves no
// trace: the next bind to another context binds only that context's words.
TEST_F(ContextTest, BindDeepEndedByAnErrorLeavesTheNextBindExact) {
    Ref first = held(context::make_node(2, false, true, 0, context::kind::object));
    Cell only_first = word_cell("only-first");
    context::add_word(first, &only_first);
    Cell deep = block_of({word_cell("only-first")});
    // Wrapping max_levels times nests deeper than the cycle stack allows, so bind_deep raises
    // internal too-deep before reaching the word.
    for (uint32_t i = 0; i < cycles::max_levels; ++i) deep = block_of({deep});
    EXPECT_EQ(testing::thrown_code([&] { context::bind_deep(&deep, first, false); }),
              catch_::code_error);
    EXPECT_EQ(testing::top_error_code(),
              error::catalog::code_of(error::Category::internal, "too-deep"));
    // Clears the error and marks the try again, as raises does.
    Cell receiver = word(testing::sym.other);
    stack::reset();
    stack::mark_try(&receiver);

    Ref second = held(context::make_node(2, false, true, 0, context::kind::object));
    Cell own = word_cell("own");
    context::add_word(second, &own);
    // "only-first" is a word of first only, so it must stay unbound when binding to second.
    Cell block = block_of({word_cell("only-first"), word_cell("own")});
    context::bind_deep(&block, second, false);
    EXPECT_EQ(value::word_context(item(block, 0)), 0u);
    EXPECT_EQ(value::word_context(item(block, 1)), second);
    EXPECT_EQ(value::word_index(item(block, 1)), 0);
}

TEST_F(ContextTest, MakeFromWordsAddSetWordsAndCloneIndependence) {
    Cell spec = block_of({word_cell("a"), word_cell("b", type_id::set_word),
                          word_cell("c", type_id::lit_word), word_cell("d", type_id::get_word),
                          word_cell("e", type_id::refinement), word_cell("A")});
    Ref ctx = held(context::make_from_words(&spec, false, false, context::kind::function));
    // Set-words are left out: four words, and b is absent.
    EXPECT_EQ(context::word_count(ctx), 4u);
    EXPECT_EQ(context::find_symbol(ctx, symbol::make("b"), true), -1);
    EXPECT_EQ(cell_type(context::value_at(ctx, 3)), type_id::unset);
    EXPECT_TRUE(context::add_set_words(ctx, &spec));
    // add_set_words answers true when it added something. The second call finds b already present
    // and answers false.
    EXPECT_FALSE(context::add_set_words(ctx, &spec));
    // b takes the next index, 4.
    EXPECT_EQ(context::find_symbol(ctx, symbol::make("b"), true), 4);

    Cell holder{type_id::object, ctx, 0, 0};
    gc::Root keep_holder(&holder);
    Cell value;
    value::set_integer(&value, 1);
    context::put(ctx, item(spec, 0), &value);
    Ref copy = held(context::clone(&holder, context::kind::object));
    // After cloning, the holder cell points at the copy.
    EXPECT_EQ(holder.data1, copy);
    EXPECT_EQ(context::word_count(copy), 5u);
    // The copy takes the source's values.
    EXPECT_EQ(value::integer_of(context::value_at(copy, 0)), 1);
    for (int32_t i = 0; i < 5; ++i) {
        Cell copied = context::word_of(copy, i);
        Cell original = context::word_of(ctx, i);
        EXPECT_EQ(value::word_context(&copied), copy);
        EXPECT_EQ(value::word_context(&original), ctx);
        if (i > 0) {
            EXPECT_EQ(cell_type(context::value_at(copy, i)), type_id::unset);
        }
    }
    value::set_integer(&value, 2);
    Cell w = word_cell("new-one");
    // put adds new-one to the copy only. The source gains no word and keeps its value 1.
    context::put(copy, &w, &value);
    EXPECT_EQ(context::find_symbol(ctx, symbol::make("new-one"), true), -1);
    EXPECT_EQ(value::integer_of(context::value_at(ctx, 0)), 1);

    // Copies share the word index until one adds a word: the source, the
    // copy that grew and one that did not each keep their own words.
    Cell second_holder{type_id::object, ctx, 0, 0};
    Ref second = held(context::clone(&second_holder, context::kind::object));
    Cell w2 = word_cell("other-one");
    // ctx adds other-one at index 5. The copy and second do not see it.
    context::put(ctx, &w2, &value);
    EXPECT_EQ(context::find_symbol(ctx, symbol::make("other-one"), true), 5);
    EXPECT_EQ(context::find_symbol(copy, symbol::make("other-one"), true), -1);
    EXPECT_EQ(context::find_symbol(second, symbol::make("other-one"), true), -1);
    // The copy's own new-one also sits at index 5, so each keeps its own word list after growing.
    EXPECT_EQ(context::find_symbol(copy, symbol::make("new-one"), true), 5);
    EXPECT_EQ(context::word_count(second), 5u);
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        int32_t at = context::find_symbol(ctx, symbol::make(name), true);
        EXPECT_EQ(context::find_symbol(copy, symbol::make(name), true), at);
        EXPECT_EQ(context::find_symbol(second, symbol::make(name), true), at);
    }
    Cell w3 = word_cell("third-one");
    context::put(second, &w3, &value);
    // second grows separately with third-one at 5, and ctx is untouched.
    EXPECT_EQ(context::find_symbol(second, symbol::make("third-one"), true), 5);
    EXPECT_EQ(context::find_symbol(ctx, symbol::make("third-one"), true), -1);
}

TEST_F(ContextTest, WordComparisonCodes) {
    Cell lit_Foo = word_cell("Foo", type_id::lit_word);
    Cell lit_foo = word_cell("foo", type_id::lit_word);
    Cell word_foo = word_cell("foo");
    Cell set_foo = word_cell("foo", type_id::set_word);
    Cell word_Foo = word_cell("Foo");
    Cell other_ctx = word_foo;
    // Rebinding to the global context makes same give 1, although spelling and type match.
    other_ctx.data1 = context::global;
    Cell issue = word_foo;
    // Overwriting the header retypes the copy to issue!, which equal does not compare with a word.
    issue.header = type_id::issue;
    struct Case {
        const Cell* a;
        const Cell* b;
        int code;
        int result;
    };
    // equal ignores case and the word type, strict_equal heeds both. word_equal compares spellings
    // exactly whatever the types, so foo against 'foo gives 0 but Foo gives 1.
    const Case cases[] = {
        {&lit_Foo, &lit_foo, compare_code::equal, 0},
        {&lit_Foo, &lit_foo, compare_code::strict_equal, 1},
        {&word_foo, &set_foo, compare_code::equal, 0},
        {&word_foo, &set_foo, compare_code::strict_equal, 1},
        {&word_foo, &other_ctx, compare_code::same, 1},
        {&word_foo, &word_foo, compare_code::same, 0},
        {&word_foo, &lit_foo, compare_code::word_equal, 0},
        {&word_Foo, &lit_foo, compare_code::word_equal, 1},
        {&word_Foo, &lit_foo, compare_code::word_not_equal, 0},
        {&set_foo, &lit_foo, compare_code::word_not_equal, 1},
        {&word_foo, &issue, compare_code::equal, compare_code::not_comparable},
        {&word_Foo, &lit_foo, compare_code::lesser, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actions::compare_values(c.a, c.b, c.code), c.result) << c.code;
    Cell integer;
    value::set_integer(&integer, 1);
    EXPECT_EQ(actions::compare_values(&word_foo, &integer, compare_code::equal),
              compare_code::not_comparable);
}

TEST_F(ContextTest, FormMoldAndIndex) {
    struct Case {
        uint8_t type;
        const char* mold;
    };
    const Case cases[] = {{type_id::word, "Foo"},
                          {type_id::lit_word, "'Foo"},
                          {type_id::set_word, "Foo:"},
                          {type_id::get_word, ":Foo"},
                          {type_id::refinement, "/Foo"}};
    // Interning "foo" first makes "Foo" an alias, so the spelling checks below show that each word
    // keeps its own text.
    symbol::make("foo");
    for (const Case& c : cases) {
        Cell w = word_cell("Foo", c.type);
        Cell& out = *stack::push_slot();
        // Each push_slot adds a fresh string slot on the stack. make_at refills it before each
        // mold and form.
        string::make_at(&out, 8);
        int32_t left = actions::slot_as<MoldFn>(c.type, action_slot::mold)(&w, &out, false, false,
                                                                           false, 100, 0);
        EXPECT_EQ(text_of(&out), c.mold);
        // The budget drops by exactly the molded length: "'Foo" leaves 100 - 4 = 96.
        EXPECT_EQ(left, 100 - static_cast<int32_t>(std::strlen(c.mold)));
        string::make_at(&out, 8);
        actions::slot_as<FormFn>(c.type, action_slot::form)(&w, &out, INT_MAX);
        EXPECT_EQ(text_of(&out), "Foo"); // its own spelling, not the alias's
    }
    Cell w = word_cell("x");
    word::index_of(&w);
    // An unbound word has no index, so index_of turns it into none.
    EXPECT_EQ(cell_type(&w), type_id::none);
    Cell bound = word_cell("x", type_id::word, context::global);
    bound.data3 = 4;
    word::index_of(&bound);
    // data3 holds 4 and index_of answers 5, so the answer is one-based.
    EXPECT_EQ(value::integer_of(&bound), 5);
}

TEST_F(ContextTest, MakeWordFromNonTextSpecs) {
    Cell result;
    Cell spec;
    value::set_logic(&spec, true);
    // A logic spec molds to its name, giving the lit-word 'true bound to the global context.
    word::make(&result, &spec, type_id::lit_word);
    EXPECT_EQ(cell_type(&result), type_id::lit_word);
    EXPECT_EQ(value::word_symbol(&result), symbol::make("true"));
    EXPECT_EQ(value::word_context(&result), context::global);
    Cell set = word_cell("foo", type_id::set_word);
    word::to(&result, &set, type_id::word);
    EXPECT_EQ(cell_type(&result), type_id::word);
    value::set_integer(&spec, 3);
    // An integer spec raises bad-to-arg.
    EXPECT_TRUE(raises("bad-to-arg", [&] { word::make(&result, &spec, type_id::word); }));
}

TEST_F(ContextTest, MapWordKeysFindOneEntryKeptAsSetWord) {
    Cell one;
    value::set_integer(&one, 1);
    Cell block = block_of({word_cell("a"), one});
    // Building a map table from the block turns its word key into a set-word, as the next check
    // shows.
    Ref t = hash::make_table(2, &block, hash::kind::map, 0);
    testing::kept(Cell{type_id::map, 0, block.data2, t});
    EXPECT_EQ(cell_type(item(block, 0)), type_id::set_word);
    for (uint8_t type : {type_id::word, type_id::set_word, type_id::lit_word, type_id::get_word}) {
        Cell key = word_cell("A", type);
        // Word keys of every type and case find the one entry. The key cell itself keeps its type.
        EXPECT_EQ(hash::get(t, &key, 0, 1, hash::code_equal, false, false), item(block, 0));
        EXPECT_EQ(cell_type(&key), type);
    }
}

} // namespace
} // namespace zep
