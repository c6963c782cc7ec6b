// bitset!, typeset! and triple!: making, text, comparison, editing and the
// errors of bad specs. Set operations are checked against a set model by
// bitset_check.py.
#include "tests/datatypes/scalar_fixture.h"

#include "runtime/collector.h"
#include "runtime/memory.h"

namespace zep {
namespace {

// Helpers take bitsets by value, so a test can hand them temporaries; each works on its own copy
// of the cell, which still points at the same series node as the original.
class BitsetTest : public testing::ScalarTest {
  protected:
    // Keeping the result in the root block lets the cell stay valid across the allocations made by
    // later calls in the same test.
    static Cell make(const Cell& spec) {
        Cell out;
        bitset::make(&out, &spec, type_id::bitset);
        return testing::kept(out);
    }
    // Builds a block that starts with the `not` word and then holds the given cells in order, the
    // spec form for a complemented set.
    static Cell not_block(std::initializer_list<Cell> rest) {
        Cell block = block_of({});
        *series::alloc_tail_cell(node_buffer(value::series_node(&block))) =
            words::symbol_words[words::symbol_word::not_];
        for (const Cell& c : rest)
            *series::alloc_tail_cell(node_buffer(value::series_node(&block))) = c;
        return block;
    }
    // The result is a count of bits, always a whole number of bytes in the cases below.
    static int32_t bits(Cell set) { return bitset::length(&set); }
    // The picked cell's data1 is 1 for a member.
    static bool picks(Cell set, const Cell& index) {
        return bitset::pick(&set, 0, &index)->data1 == 1;
    }
    // A hit is reported as a logic cell, so the test checks the result's type; every remaining
    // argument is passed as false or null.
    static bool finds(Cell set, Cell value) {
        Cell* r = bitset::find(&set, &value, nullptr, false, false, false, false, nullptr, nullptr,
                               false, false, false, false);
        return cell_type(r) == type_id::logic;
    }
};

// One bit more than the highest member, rounded up to bytes: 0 needs none, 1 fits in byte 0 (8
// bits), 9 needs byte 1 (16), and "a" is 97, in byte 12, so 13 bytes or 104 bits.
TEST_F(BitsetTest, MakeMeasuresTheHighestBit) {
    EXPECT_EQ(bits(make(integer(0))), 0);
    EXPECT_EQ(bits(make(integer(1))), 8);
    EXPECT_EQ(bits(make(integer(9))), 16);
    EXPECT_EQ(bits(make(text("a"))), 104);
    EXPECT_EQ(bits(make(block_of({}))), 8);

    // Bits go from the top of each byte: 'a'..'c' are 97..99 in byte 12, giving 0x40+0x20+0x10 =
    // 0x70, and 200 is bit 0 of byte 25, giving 0x80; 24 hex zeros fill bytes 0..11 and 13..24 on
    // either side.
    Cell range = make(block_of({character('a'), word_named("-"), character('c'), integer(200)}));
    EXPECT_EQ(mold(range),
              "make bitset! #{" + std::string(24, '0') + "70" + std::string(24, '0') + "80}");
    EXPECT_TRUE(picks(range, character('b')));
    EXPECT_FALSE(picks(range, character('d')));
    EXPECT_TRUE(picks(range, integer(200)));
    // A negative index is simply not a member; it raises nothing.
    EXPECT_FALSE(picks(range, integer(-1)));
}

// A complemented set keeps its stored bits and a flag, so every index past the stored bytes is a
// member.
TEST_F(BitsetTest, ComplementedSetsAnswerBeyondTheirBytes) {
    Cell a = make(text("a"));
    Cell inverse = a;
    bitset::complement(&inverse); // a new series
    testing::kept(inverse);
    EXPECT_TRUE(picks(inverse, integer(1000)));
    EXPECT_FALSE(picks(inverse, character('a')));
    // The mold shows the stored bits (0x40 in byte 12 is 'a') behind `not`, not the inverted
    // bytes.
    EXPECT_EQ(mold(inverse), "make bitset! [not #{00000000000000000000000040}]");

    Cell negated = make(not_block({text("a")}));
    EXPECT_TRUE(finds(negated, text("b")));
    EXPECT_FALSE(finds(negated, text("a")));
    // A complement made by the function and one made from a `not` spec compare equal; the plain
    // set compares as -1 against the complemented one.
    EXPECT_EQ(bitset::compare(&inverse, &negated, compare_code::equal), 0);
    EXPECT_EQ(bitset::compare(&a, &negated, compare_code::equal), -1);

    // Setting a far member grows the array with members.
    Cell far = integer(1000);
    // Appending 1000 to a complemented set makes the stored bytes reach that index, and the new
    // bytes read as members, so 999 stays one.
    bitset::append(&negated, &far, -1, false, 1, true);
    EXPECT_TRUE(picks(negated, integer(999)));
    EXPECT_FALSE(picks(negated, character('a')));
}

// poke with integer 1 adds a member; a path set with integer 0 takes it out; a path read with no
// new value answers the membership without changing the set.
TEST_F(BitsetTest, EditingAndPaths) {
    Cell set = make(integer(16));
    Cell t = integer(1);
    bitset::poke(&set, 3, &t, nullptr);
    EXPECT_TRUE(picks(set, integer(3)));
    Cell zero = integer(0);
    Cell three = integer(3);
    bitset::eval_path(&set, &three, &zero, nullptr);
    EXPECT_FALSE(picks(set, integer(3)));
    EXPECT_EQ(bitset::eval_path(&set, &three, nullptr, nullptr)->data1, 0u);
    EXPECT_EQ(cell_type(&set), type_id::bitset); // reading a path leaves the value alone

    // remove/part takes members out, complemented or not.
    Cell negated = make(not_block({character('x')}));
    Cell part = text("ab");
    // Removing from a complemented set makes its members fewer: 'a' and 'b' go, 'c' stays.
    bitset::remove(&negated, &part, nullptr);
    EXPECT_FALSE(picks(negated, character('a')));
    EXPECT_TRUE(picks(negated, character('c')));
    // clear leaves no members at all, not even far ones, so the complement is dropped too.
    bitset::clear(&negated);
    EXPECT_FALSE(picks(negated, character('c')));
    EXPECT_FALSE(picks(negated, integer(100000)));

    Cell copy;
    // copy makes a new node: the copy compares equal in content but not as the same value.
    bitset::copy(&set, &copy, nullptr, false, nullptr);
    EXPECT_NE(value::series_node(&copy), value::series_node(&set));
    EXPECT_EQ(bitset::compare(&copy, &set, compare_code::equal), 0);
    EXPECT_NE(bitset::compare(&copy, &set, compare_code::same), 0);
}

// A range whose end is below its start, or that has no end, raises past-end; a range from an
// integer to a character raises invalid-arg.
TEST_F(BitsetTest, BadSpecsRaise) {
    EXPECT_TRUE(script_error("past-end", [&] {
        make(block_of({character('z'), word_named("-"), character('a')}));
    }));
    EXPECT_TRUE(script_error("past-end", [&] { make(block_of({integer(1), word_named("-")})); }));
    EXPECT_TRUE(script_error("invalid-arg", [&] {
        make(block_of({integer(1), word_named("-"), character('a')}));
    }));
    EXPECT_TRUE(script_error("out-of-range", [&] { make(integer(-1)); }));
    EXPECT_TRUE(script_error("out-of-range", [&] { make(block_of({integer(-5)})); }));
    // A datatype is no make spec, and to does not accept an integer.
    EXPECT_TRUE(script_error("bad-make-arg", [&] { make(datatype(type_id::integer)); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] {
        Cell out, spec = integer(8);
        bitset::to(&out, &spec, type_id::bitset);
    }));
    Cell set = make(integer(8));
    // remove without a value, and combining with a non-bitset, raise before touching the set.
    EXPECT_TRUE(script_error("missing-arg", [&] { bitset::remove(&set, nullptr, nullptr); }));
    Cell other = integer(1);
    EXPECT_TRUE(script_error("invalid-type",
                             [&] { bitset::combine(&set, &set, &other, bitset::op::or_); }));
}

// Two typesets with the same types listed in a different order compare equal.
TEST_F(BitsetTest, TypesetsAndTriples) {
    // (Names print for the types registered here.)
    Cell a, b;
    Cell spec_a = block_of({datatype(type_id::triple), datatype(type_id::date)});
    Cell spec_b = block_of({datatype(type_id::date), datatype(type_id::triple)});
    typeset::make(&a, &spec_a, type_id::typeset);
    typeset::make(&b, &spec_b, type_id::typeset);
    EXPECT_EQ(typeset::count(&a), 2);
    EXPECT_EQ(typeset::compare(&a, &b, compare_code::equal), 0);
    EXPECT_EQ(mold(a), "make typeset! [triple! date!]");
    // The second argument drops the `make typeset! [...]` wrapper and molds just the type names.
    EXPECT_EQ(mold(a, true), "triple! date!");
    // find answers a cell with data1 1 for a type in the set.
    Cell found = datatype(type_id::date);
    EXPECT_EQ(typeset::find(&a, &found, nullptr, false, false, false, false, nullptr, nullptr,
                            false, false, false, false)
                  ->data1,
              1u);

    Cell bitset_type = datatype(type_id::bitset);
    typeset::combine(&a, &a, &bitset_type, bitset::op::union_);
    EXPECT_EQ(mold(a), "make typeset! [bitset! triple! date!]");
    // Excluding b takes out triple! and date!, leaving only the type added by the union.
    typeset::combine(&a, &a, &b, bitset::op::exclude);
    EXPECT_EQ(mold(a), "make typeset! [bitset!]");
    // After the complement the set holds every type but bitset!.
    typeset::complement(&a);
    EXPECT_FALSE(typeset::has_type(&a, type_id::bitset));
    EXPECT_TRUE(typeset::has_type(&a, type_id::date));
    Cell listed;
    // to_block gives one cell per member, two here.
    typeset::to_block(&b, &listed);
    EXPECT_EQ(node_buffer(value::series_node(&listed))->tail -
                  node_buffer(value::series_node(&listed))->head,
              2 * sizeof(Cell));

    Cell all;
    // The default typeset holds none! but not unset!.
    typeset::make_default(&all);
    EXPECT_FALSE(typeset::has_type(&all, type_id::unset));
    EXPECT_TRUE(typeset::has_type(&all, type_id::none));
    // An integer in a typeset spec raises invalid-arg; a nested block in from_block raises
    // invalid-type-spec.
    EXPECT_TRUE(script_error("invalid-arg", [&] {
        Cell bad = block_of({integer(1)});
        typeset::make(&a, &bad, type_id::typeset);
    }));
    EXPECT_TRUE(script_error("invalid-type-spec", [&] {
        Cell bad = block_of({block_of({}), integer(1)});
        typeset::from_block(&a, &bad);
    }));

    Cell t;
    // All three parts keep their sign and full 32-bit range in the mold.
    triple::make_at(&t, 1, -2, 2147483647);
    EXPECT_EQ(mold(t), "make triple! [1 -2 2147483647]");
}

// Making a bitset from a binary, complementing one and combining two take
// the source's bytes even when the collection that the new bitset's
// allocation starts moves the source's node (node compaction).
struct SourceCase {
    // Each case runs one operation on a rooted copy of the source cell and writes the new bitset
    // to out.
    const char* name;
    // Every byte the new bitset should hold: the source's bytes are 0x5A, and complementing turns
    // each one into 0xA5.
    uint8_t expected;
    void (*run)(Cell* source, Cell* out);
};

const SourceCase source_cases[] = {
    {"make from binary", 0x5A,
     [](Cell* source, Cell* out) {
         // The cell is a bitset in the list; changing the header of the rooted copy alone makes
         // make read the same node as a binary.
         source->header = type_id::binary;
         bitset::make(out, source, type_id::bitset);
     }},
    {"complement", 0xA5,
     [](Cell* source, Cell* out) {
         *out = *source;
         bitset::complement(out);
     }},
    {"union", 0x5A,
     [](Cell* source, Cell* out) { bitset::combine(out, source, source, bitset::op::union_); }},
};

// The parameter is an index into source_cases.
class BitsetSourceTest : public BitsetTest, public ::testing::WithParamInterface<int> {};

TEST_P(BitsetSourceTest, MadeBitsetsFollowTheirSourceWhenNodesAreCompacted) {
#ifdef ZEP_GC_TORTURE
    GTEST_SKIP() << "every allocation collects in this build";
#endif
    const SourceCase& c = source_cases[GetParam()];
    // Enough one-byte bitset nodes to fill at least three node frames, checked by the assertion
    // below.
    constexpr int count = 26000;
    constexpr uint32_t size = 3u << 20; // a big series: its allocation collects first
    SCOPED_TRACE(c.name);
    Cell list;
    value::set_series(&list, type_id::block, series::alloc_cells(count));
    gc::Root keep(&list);
    // With the collector off, all the filler nodes are allocated one after another into fresh
    // frames.
    memory::collector_enabled = false;
    for (int i = 0; i < count; ++i)
        *series::alloc_tail_cell(node_buffer(list.data2)) =
            Cell{type_id::bitset, 0, series::alloc_bytes(1), 0};
    // The second node frame keeps a few nodes (sparse), the third all of
    // its own; the source is in the second.
    Ref second = memory::node_frame_at(memory::record.first_node_frame)->next;
    ASSERT_NE(memory::node_frame_at(second)->next, 0u);
    Cell* cells = node_cells(list.data2);
    int source = -1;
    for (int i = 0, in_second = 0; i < count; ++i) {
        Ref frame = memory::node_frame_of(cells[i].data2);
        if (frame == second && in_second++ < 100) {
            if (source < 0) source = i;
        } else if (frame != memory::node_frame_at(second)->next) {
            cells[i] = Cell{type_id::none, 0, 0, 0};
        }
    }
    ASSERT_GE(source, 0);
    // Growing the source to 3 MiB and filling it gives bytes whose every position can be checked
    // after its node moves.
    SeriesBuffer* bytes = series::expand(node_buffer(cells[source].data2), size);
    std::memset(buffer_head(bytes), 0x5A, size);
    bytes->tail = bytes->head + size;
    memory::collector_enabled = true;
    uint32_t before = gc::node_compactions();
    // Each try allocates a big bitset, which can start a collection; trying up to ten times until
    // the compaction count rises.
    for (uint32_t i = 0; i < 10 && gc::node_compactions() == before; ++i) {
        gc::RootedCell from(node_cells(list.data2)[source]);
        gc::RootedCell made;
        c.run(from.get(), made.get());
        ASSERT_EQ(bitset::byte_count(made.get()), size);
        const unsigned char* data = bitset::get_data(made.get());
        ASSERT_EQ(data[0], c.expected);
        ASSERT_EQ(data[size / 2], c.expected);
        ASSERT_EQ(data[size - 1], c.expected);
    }
    // Without a compaction the loop above proved nothing, so the test fails.
    EXPECT_GT(gc::node_compactions(), before) << "the nodes were never compacted";
}

// One instance for each of the three source_cases.
INSTANTIATE_TEST_SUITE_P(Sources, BitsetSourceTest, ::testing::Values(0, 1, 2));

} // namespace
} // namespace zep
