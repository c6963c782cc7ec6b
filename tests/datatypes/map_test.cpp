// map!: making, key normalisation, removal and revival in place, put against
// path setting, text forms, comparison, copying and reflection.
#include <gtest/gtest.h>

#include "datatypes/map.h"
#include "datatypes/map_internal.h"
#include "runtime/base/raise.h"
#include "tests/datatypes/path_fixture.h"

namespace zep {
namespace {

using error::Category;

// Map helpers over PathTypesTest: keys and values are passed as alternating cells, and reads and
// writes go through map::eval_path as path access does.
class MapTest : public testing::PathTypesTest {
  protected:
    // The made map is pushed and a copy returned; nothing here pops the pushed cell.
    static Cell make_map(std::initializer_list<Cell> cells) {
        Cell* spec = block_of(cells);
        Cell made;
        map::make(&made, spec, type_id::map);
        return *stack::push(&made);
    }
    static Cell w(const char* name, uint8_t type = type_id::word) { return word_of(name, type); }
    // One-line mold: the third argument true gives #[a: x b: #[c: z]] instead of indented lines.
    static std::string flat(const Cell& m) { return mold(m, false, true); }
    // With no value eval_path reads and returns the cell found, copied at once; set passes a value
    // to write instead.
    static Cell get(Cell& m, const Cell& key, bool case_ = false) {
        return *map::eval_path(&m, &key, nullptr, nullptr, case_);
    }
    static void set(Cell& m, const Cell& key, const Cell& value, bool case_ = false) {
        map::eval_path(&m, &key, &value, nullptr, case_);
    }
};

TEST_F(MapTest, LaterDuplicateKeysUpdateTheFirstPair) {
    // The set-word a names the same key as word a, so z replaces x in the first pair: two pairs, a
    // still first.
    Cell m = make_map({w("a"), w("x"), w("b"), w("y"), w("a", type_id::set_word), w("z")});
    EXPECT_EQ(map::length(&m), 2);
    EXPECT_EQ(flat(m), "#[a: z b: y]");
    // An empty block and the integer 0 both make an empty map.
    Cell empty = make_map({});
    EXPECT_EQ(mold(empty), "#[]");
    Cell zero = integer(0);
    Cell made;
    map::make(&made, &zero, type_id::map);
    EXPECT_EQ(map::length(&made), 0);
}

TEST_F(MapTest, BadSpecsRaiseAndChangeNothing) {
    Cell made;
    // A spec must hold whole pairs: three cells raise invalid-arg.
    Cell* odd = block_of({w("a"), w("x"), w("b")});
    EXPECT_EQ(raised([&] { map::make(&made, odd, type_id::map); }),
              code(Category::script, "invalid-arg"));
    // A block cannot be a key; below, a negative size is out of range and a size of two billion
    // cannot be allocated.
    Cell* block_key = block_of({*block_of({}), w("x")});
    EXPECT_EQ(raised([&] { map::make(&made, block_key, type_id::map); }),
              code(Category::script, "invalid-path"));
    Cell negative = integer(-1);
    EXPECT_EQ(raised([&] { map::make(&made, &negative, type_id::map); }),
              code(Category::script, "out-of-range"));
    Cell huge = integer(2000000000);
    EXPECT_EQ(raised([&] { map::make(&made, &huge, type_id::map); }),
              code(Category::internal, "no-memory"));
    Cell three = integer(3);
    // to map! from an integer is refused, unlike make.
    EXPECT_EQ(raised([&] { map::to(&made, &three, type_id::map); }),
              code(Category::script, "bad-to-arg"));
    Cell m = make_map({w("a"), w("x")});
    Cell* key = block_of({});
    Cell value = w("v");
    // The failed set leaves the map as it was.
    EXPECT_EQ(raised([&] { set(m, *key, value); }), code(Category::script, "invalid-path"));
    EXPECT_EQ(flat(m), "#[a: x]");
    // remove with neither argument raises missing-arg.
    EXPECT_EQ(raised([&] { map::remove(&m, nullptr, nullptr); }),
              code(Category::script, "missing-arg"));
}

TEST_F(MapTest, WordFormsAreOneKeyFoundAsWord) {
    // Keys of any word form and any case find the lit-word key a, and the found key comes back as
    // a word! spelled as stored.
    Cell m = make_map({w("a", type_id::lit_word), w("x")});
    for (uint8_t type : {type_id::word, type_id::set_word, type_id::lit_word, type_id::get_word}) {
        Cell key = w("A", type);
        Cell* found = map::find(&m, &key, nullptr, false, false, false, false, nullptr, nullptr,
                                false, false, false, false);
        EXPECT_EQ(cell_type(found), type_id::word);
        EXPECT_EQ(symbol::utf8_text(value::word_symbol(found)), std::string("a"));
    }
    // The first stored cell, the key, is kept as a set-word! even though a lit-word was given.
    EXPECT_EQ(cell_type(map::detail::cells_of(&m)), type_id::set_word);
    Cell missing = w("q");
    // select gives none! for a missing key.
    EXPECT_EQ(cell_type(map::select(&m, &missing, nullptr, false, false, false, false, nullptr,
                                    nullptr, false, false)),
              type_id::none);
}

TEST_F(MapTest, RemovedEntryIsSkippedAndRevivedInPlace) {
    Cell m = make_map({w("a"), w("x"), w("b"), w("y"), w("c"), w("z")});
    Cell b = w("b");
    // A removed pair is skipped by length, mold and reads; removing it again changes nothing.
    map::remove(&m, nullptr, &b);
    EXPECT_EQ(map::length(&m), 2);
    EXPECT_EQ(flat(m), "#[a: x c: z]");
    EXPECT_EQ(cell_type(&(const Cell&)get(m, b)), type_id::none);
    map::remove(&m, nullptr, &b); // removing again changes nothing
    EXPECT_EQ(map::length(&m), 2);
    set(m, b, w("new"));
    EXPECT_EQ(map::length(&m), 3);
    EXPECT_EQ(flat(m), "#[a: x b: new c: z]");
    EXPECT_EQ(map::detail::total_cells(&m), 6);
}

TEST_F(MapTest, CountStaysLiveThroughGrowthWithRemovedEntries) {
    Cell m = make_map({});
    // Six keys, three removed, then 194 more: 197 live pairs.
    for (int i = 0; i < 6; ++i) set(m, w(("k" + std::to_string(i)).c_str()), w("v"));
    for (int i = 0; i < 3; ++i) {
        Cell key = w(("k" + std::to_string(i)).c_str());
        map::remove(&m, nullptr, &key);
    }
    for (int i = 6; i < 200; ++i) set(m, w(("k" + std::to_string(i)).c_str()), w("v"));
    EXPECT_EQ(map::length(&m), 197);
    set(m, w("k1"), w("back"));
    EXPECT_EQ(map::length(&m), 198);
    EXPECT_EQ(map::detail::total_cells(&m), 400);
}

TEST_F(MapTest, PutIsCaseSensitivePathSetIsNot) {
    Cell m = make_map({w("key"), w("x")});
    Cell upper = w("Key");
    Cell value = w("y");
    set(m, upper, value);
    EXPECT_EQ(flat(m), "#[key: y]");
    // put is case-sensitive, so Key becomes a second pair.
    map::put(&m, &upper, &value, false);
    EXPECT_EQ(map::length(&m), 2);
    EXPECT_EQ(flat(m), "#[key: y Key: y]");
}

TEST_F(MapTest, TextForms) {
    Cell inner = make_map({w("c"), w("z")});
    Cell m = make_map({w("a"), w("x"), w("b"), inner});
    // Mold nests with four spaces per level; the second argument true drops the outer brackets but
    // leaves the inner map indented as if still nested, while form indents it one level less.
    EXPECT_EQ(mold(m), "#[\n    a: x\n    b: #[\n        c: z\n    ]\n]");
    EXPECT_EQ(mold(m, false, true), "#[a: x b: #[c: z]]");
    EXPECT_EQ(mold(m, true), "a: x\nb: #[\n        c: z\n    ]");
    EXPECT_EQ(form(m), "a: x\nb: #[\n    c: z\n]");
    // With /part the walk stops once the budget is spent (the action then
    // cuts the text to the limit).
    EXPECT_EQ(mold(m, false, true, 6), "#[a: x]");
}

TEST_F(MapTest, CompareByContent) {
    Cell a = make_map({w("a"), w("x"), w("b"), w("y")});
    Cell same_content = make_map({w("b"), w("y"), w("A"), w("x")});
    Cell other = make_map({w("a"), w("x"), w("b"), w("q")});
    // Same pairs in another order, with a key in another case, are equal and strict_equal tells
    // them apart; a different value for b makes them unequal.
    EXPECT_EQ(map::compare(&a, &same_content, compare_code::equal), 0);
    EXPECT_EQ(map::compare(&a, &same_content, compare_code::strict_equal), 1);
    EXPECT_EQ(map::compare(&a, &other, compare_code::equal), 1);
    // same is identity: a is the same as itself, not as a map with equal content.
    EXPECT_EQ(map::compare(&a, &a, compare_code::same), 0);
    EXPECT_EQ(map::compare(&a, &same_content, compare_code::same), -1);
    // Maps have no lesser order, and a map against a word is not comparable.
    EXPECT_EQ(map::compare(&a, &other, compare_code::lesser), compare_code::not_comparable);
    Cell word = w("a");
    EXPECT_EQ(map::compare(&a, &word, compare_code::equal), compare_code::not_comparable);
    // Sort order is by content: a twin made elsewhere sorts equal, and the
    // order is antisymmetric.
    Cell twin = make_map({w("a"), w("x"), w("b"), w("y")});
    EXPECT_EQ(map::compare(&a, &twin, compare_code::sort), 0);
    // A different map sorts as nonzero, and swapping the operands negates it.
    int ab = map::compare(&a, &other, compare_code::sort);
    EXPECT_NE(ab, 0);
    EXPECT_EQ(map::compare(&other, &a, compare_code::sort), -ab);
}

TEST_F(MapTest, CopyIsIndependentAndReflectListsLiveEntries) {
    Cell m = make_map({w("a"), w("x"), w("b"), w("y")});
    Cell b = w("b");
    map::remove(&m, nullptr, &b);
    Cell* copied = stack::push_slot(); // held while entries are added
    value::set_none(copied);
    // The copy keeps b's removed slot, so b revived in the copy lands before c, and none of this
    // reaches m.
    map::copy(&m, copied, nullptr, false, nullptr);
    set(*copied, w("c"), w("z"));
    set(*copied, b, w("back"));
    EXPECT_EQ(flat(m), "#[a: x]");
    EXPECT_EQ(flat(*copied), "#[a: x b: back c: z]");
    Cell body = w("body");
    // reflect lists only live entries, in slot order: body as pairs, words as keys, values alone;
    // spec raises not-done.
    EXPECT_EQ(mold(*map::reflect(copied, &body), false, true), "[a: x b: back c: z]");
    Cell words = w("words");
    EXPECT_EQ(mold(*map::reflect(copied, &words), false, true), "[a b c]");
    Cell values = w("values");
    EXPECT_EQ(mold(*map::reflect(copied, &values), false, true), "[x back z]");
    Cell spec = w("spec");
    EXPECT_EQ(raised([&] { map::reflect(copied, &spec); }), code(Category::internal, "not-done"));
}

TEST_F(MapTest, TextKeysAreCopied) {
    Cell key = text("name");
    Cell normalized = key;
    // normalize_key gives a text key its own series (data2 differs), so appending to the caller's
    // string leaves the key as name.
    map::normalize_key(&normalized, nullptr);
    EXPECT_NE(normalized.data2, key.data2);
    EXPECT_EQ(utf8(normalized), "name");
    Cell* caller = stack::push(&key);
    string::append_text(caller, "s");
    EXPECT_EQ(utf8(normalized), "name");
}

TEST_F(MapTest, ExtendAddsReplacesAndRevives) {
    Cell m = make_map({w("a"), w("x"), w("b"), w("y")});
    Cell a = w("a");
    map::remove(&m, nullptr, &a);
    Cell* spec = block_of({w("c"), w("z"), w("A"), w("again")});
    // extend adds c and, finding A as the removed a regardless of case, revives a in its first
    // place with the value again.
    map::extend(&m, spec, false);
    EXPECT_EQ(flat(m), "#[a: again b: y c: z]");
    Cell* odd = block_of({w("d")});
    // An odd-length spec raises invalid-arg.
    EXPECT_EQ(raised([&] { map::extend(&m, odd, false); }), code(Category::script, "invalid-arg"));
}

} // namespace
} // namespace zep
