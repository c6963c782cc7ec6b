// find, select, append, insert and change on random blocks of words,
// against a model on a vector of names; the same searches on a hash! copy
// of each block go through its index table.
#include <optional>
#include <random>

#include "runtime/base/raise.h"
#include "runtime/hashtable.h"
#include "tests/datatypes/block_fixture.h"

namespace zep {
namespace {

using testing::BlockTest;
using Names = std::vector<std::string>;

// Joins the names with single spaces and no leading space, so {"a","b"} gives "a b" and an empty
// list gives "".
std::string join(const Names& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// One random scenario. The model and the runtime calls both read it. The cells become the searched
// block, with its position set to head, and each flag selects one refinement of find or select.
struct FindCase {
    Names cells;
    int head;
    Names pattern; // one name for a single value
    bool single;   // a word rather than a block
    bool only;     // /only (a block value then never equals a word)
    // Left empty when /part is not given. When it is given it may be zero or negative, and
    // model_find then reports no match.
    std::optional<int> part;
    // The record size. It is at least 1, and every candidate position is a whole number of records
    // away from the head.
    int skip;
    bool last, reverse, tail, match;
};

// The match position, or -1. Forward and /last look from the head to the
// tail, /reverse from the start up to the head; /part bounds that side, and
// backward candidates stay whole /skip records from the head.
int model_find(const FindCase& c) {
    int total = static_cast<int>(c.cells.size());
    bool backward = c.last || c.reverse;
    // An empty block never matches. A forward search starting at the tail has nothing to look at,
    // but a backward one still does, so only the forward case stops here.
    if (total == 0 || (!backward && c.head >= total)) return -1;
    // Only a backward search can get this far with head at or past total. Clamping keeps its
    // window inside the block, so head 9 with 4 cells becomes 4.
    int head = std::min(c.head, total);
    int low = c.reverse ? 0 : head;
    int high = c.reverse ? head : total;
    if (c.part) {
        // A zero or negative /part leaves an empty window in either direction.
        if (*c.part <= 0) return -1;
        if (c.reverse)
            low = std::max(0, head - *c.part);
        else
            high = std::min(total, head + *c.part);
    }
    // Every cell of these blocks is a word, so a block pattern under /only can never equal one of
    // them.
    bool never = !c.single && c.only;
    // The number of cells a match covers. An empty block pattern gives 0, so fits succeeds at the
    // first candidate inside the window.
    int m = c.single ? 1 : static_cast<int>(c.pattern.size());
    auto fits = [&](int at) {
        // The whole pattern must end inside the window; reaching past high (the /part bound) is no
        // match.
        if (never || at + m > high) return false;
        for (int k = 0; k < m; ++k)
            if (c.cells[at + k] != c.pattern[k]) return false;
        return true;
    };
    int found = -1;
    if (!backward) {
        for (int at = head; at < high; at += c.skip) {
            if (fits(at)) {
                found = at;
                break;
            }
            // /match tries only the first candidate and gives up if it fails.
            if (c.match) break;
        }
    } else {
        // The last place a pattern of m cells still fits before high.
        int start = high - m;
        // Rounds start down to a whole number of records from head. The double modulo keeps the
        // remainder non-negative even when start lies below head. Example: /reverse with head 4, m
        // 1 and skip 3 gives start 3; (3-4)%3 is -1 in C++, then (-1+3)%3 is 2, so start becomes
        // 1.
        start -= ((start - head) % c.skip + c.skip) % c.skip;
        for (int at = start; at >= low; at -= c.skip) {
            if (fits(at)) {
                found = at;
                break;
            }
            if (c.match) break;
        }
    }
    if (found < 0 || !c.tail) return found;
    // /tail returns the position just past the match. For a block pattern that is found+m. For a
    // single value a forward search steps a whole record (found 2 with skip 2 gives 4) but a
    // backward one steps only 1.
    int after = c.single ? found + (backward ? 1 : c.skip) : found + m;
    // Clamped so that /tail after a match at the last cell reports the tail position, never beyond
    // it.
    return std::min(after, total);
}

class BlockModelTest : public BlockTest {
  protected:
    // A fixed seed makes every round repeat, so the round number in a failure message is enough to
    // reproduce it.
    std::mt19937 rng{12345};
    // Returns a value in [0, n); n must be positive.
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    Names random_names(int max) {
        // Length 0..max, names drawn from only a, b and c, so matches and duplicates occur often.
        Names out(static_cast<size_t>(below(max + 1)));
        for (std::string& n : out) n = std::string(1, static_cast<char>('a' + below(3)));
        return out;
    }
    // The block, or a hash! holding the same cells.
    Cell* block_of(const Names& names, bool hashed) {
        // The hash table is built over b while b is still a block. Only then is b retyped to hash!
        // and the table stored in data3, which is where hash::get later reads it.
        Cell* b = make(join(names));
        if (hashed) {
            Ref table =
                hash::make_table(static_cast<uint32_t>(names.size()), b, hash::kind::hash, 0);
            value::set_type(b, type_id::hash);
            b->data3 = table;
        }
        return b;
    }
};

TEST_F(BlockModelTest, FindAgreesWithTheModel) {
    for (int round = 0; round < 3000; ++round) {
        FindCase c;
        c.cells = random_names(9);
        c.head = below(static_cast<int>(c.cells.size()) + 1);
        c.single = below(2) == 0;
        c.pattern =
            c.single ? Names{std::string(1, static_cast<char>('a' + below(3)))} : random_names(3);
        c.only = below(4) == 0;
        // When /part is given it ranges over -1..4, so zero and negative parts are exercised too.
        if (below(3) == 0) c.part = below(6) - 1;
        c.skip = below(3) == 0 ? 1 + below(3) : 1;
        c.last = below(4) == 0;
        // /reverse is only drawn when /last is off, so a case never sets both.
        c.reverse = !c.last && below(4) == 0;
        c.tail = below(3) == 0;
        c.match = below(5) == 0;
        int expected = model_find(c);
        for (bool hashed : {false, true}) {
            // Remembers the stack top so the cells made for this round (the series, the pattern
            // block) are dropped again below.
            Cell* top = stack::arguments.top;
            Cell* series = block_of(c.cells, hashed);
            // Writes the case's head into data1. The results are then compared through
            // value::series_head against positions that count from index 0.
            series->data1 = static_cast<uint32_t>(c.head);
            Cell value = c.single ? word_cell(c.pattern[0].c_str()) : *make(join(c.pattern));
            Cell part;
            if (c.part) value::set_integer(&part, *c.part);
            Cell skip;
            value::set_integer(&skip, c.skip);
            // The false and nullptr arguments are refinements this test never sets. skip is passed
            // only when above 1, so the default record size is also covered.
            Cell* found = block::find(series, &value, c.part ? &part : nullptr, c.only, false,
                                      false, false, nullptr, c.skip > 1 ? &skip : nullptr, c.last,
                                      c.reverse, c.tail, c.match);
            // A none! result means no match. Any other result is the block at the match, and its
            // position is compared with the model's.
            int got = cell_type(found) == type_id::none ? -1 : value::series_head(found);
            ASSERT_EQ(got, expected)
                << "round " << round << (hashed ? " hash " : " ") << "[" << join(c.cells)
                << "] head " << c.head << " value " << join(c.pattern) << " only " << c.only
                << " part " << (c.part ? *c.part : 99) << " skip " << c.skip << " last " << c.last
                << " reverse " << c.reverse << " tail " << c.tail << " match " << c.match;
            stack::arguments.top = top;
        }
    }
}

TEST_F(BlockModelTest, SelectAgreesWithTheModel) {
    for (int round = 0; round < 1000; ++round) {
        // Aggregate order follows FindCase: head 0, no /only, no part, skip 1, a random /last, and
        // reverse, tail and match off.
        FindCase c{random_names(8), 0,     {},    below(2) == 0, false, {}, 1,
                   below(3) == 0,   false, false, false};
        c.pattern =
            c.single ? Names{std::string(1, static_cast<char>('a' + below(3)))} : random_names(2);
        int at = model_find(c);
        int m = c.single ? 1 : static_cast<int>(c.pattern.size());
        // select yields the cell after the match, or none when the match ends the block. With
        // cells "a b a" and pattern a: forward gives "b", but /last matches at 2 and 2+1 >= 3
        // gives "none".
        std::string expected = at < 0 || at + m >= static_cast<int>(c.cells.size())
                                   ? "none"
                                   : c.cells[static_cast<size_t>(at + m)];
        Cell* series = block_of(c.cells, below(2) == 0);
        Cell value = c.single ? word_cell(c.pattern[0].c_str()) : *make(join(c.pattern));
        Cell* got = block::select(series, &value, nullptr, false, false, false, false, nullptr,
                                  nullptr, c.last, false);
        ASSERT_EQ(item_text(got), expected) << join(c.cells) << " / " << join(c.pattern);
    }
}

TEST_F(BlockModelTest, FindRefinementErrors) {
    Cell* b = make("a b c");
    Cell a = word_cell("a");
    Cell zero;
    value::set_integer(&zero, 0);
    Cell other_block = *make("none"); // a local: a stack cell below the base is "not given"
    // A /skip of zero is refused as out of range.
    EXPECT_EQ(raised([&] {
                  block::find(b, &a, nullptr, false, false, false, false, nullptr, &zero, false,
                              false, false, false);
              }),
              code(error::Category::script, "out-of-range"));
    // /part given a block rather than a number is refused as a bad refinement argument.
    EXPECT_EQ(raised([&] {
                  block::find(b, &a, &other_block, false, false, false, false, nullptr, nullptr,
                              false, false, false, false);
              }),
              code(error::Category::script, "invalid-refine-arg"));
}

TEST_F(BlockModelTest, EditingAgreesWithTheModel) {
    for (int round = 0; round < 3000; ++round) {
        Names cells = random_names(6);
        int total = static_cast<int>(cells.size());
        int head = below(total + 1);
        bool is_block = below(2) == 0;
        Names source = is_block ? random_names(3) : Names{"x"};
        bool only = below(4) == 0;
        // part -1 means /part is absent; otherwise it is 0..4 and may be larger than the source.
        int part = below(3) == 0 ? -1 : below(5);
        // dup is 0..2 in a quarter of the rounds and 1..3 otherwise, so a dup of zero (nothing
        // inserted) also occurs.
        int dup = below(4) == 0 ? below(3) : 1 + below(3) * (below(2));
        int op = below(3); // 0 append, 1 insert, 2 change
        bool hashed = below(3) == 0;

        // Without /only a block source spreads into its items. With /only the block goes in as one
        // item, written "[...]"; a word is always one item.
        Names spread =
            is_block && !only ? source : Names{is_block ? "[" + join(source) + "]" : "x"};
        Names expected = cells;
        int expected_head = head;
        if (op < 2) {
            // A negative part, or one longer than the spread, takes all of it.
            int n = part < 0 || part > static_cast<int>(spread.size())
                        ? static_cast<int>(spread.size())
                        : part;
            // With nothing to insert the block and its head stay as they were.
            if (n > 0 && dup > 0) {
                Names piece(spread.begin(), spread.begin() + n);
                Names repeated;
                for (int d = 0; d < dup; ++d)
                    repeated.insert(repeated.end(), piece.begin(), piece.end());
                int at = op == 0 ? total : head;
                expected.insert(expected.begin() + at, repeated.begin(), repeated.end());
                // Append leaves the result at the start; insert leaves it just past what went in.
                // Head 1 with "a b" twice gives 5.
                expected_head = op == 0 ? 0 : head + static_cast<int>(repeated.size());
            }
        } else {
            Names repeated;
            for (int d = 0; d < dup; ++d)
                repeated.insert(repeated.end(), spread.begin(), spread.end());
            int inserted = static_cast<int>(repeated.size());
            // change replaces as many old cells as /part says, or as many as it inserts, but never
            // more than remain after head. Cells "a b c", head 1, x twice: replaced is min(2, 2)
            // and the result is "a x x" with head 3.
            int replaced = std::min(part >= 0 ? part : inserted, total - head);
            expected.erase(expected.begin() + head, expected.begin() + head + replaced);
            expected.insert(expected.begin() + head, repeated.begin(), repeated.end());
            expected_head = head + inserted;
        }

        Cell* top = stack::arguments.top;
        Cell* series = block_of(cells, hashed);
        series->data1 = static_cast<uint32_t>(head);
        Cell value = is_block ? *make(join(source)) : word_cell("x");
        if (op < 2)
            block::append(series, &value, part, only, dup, op == 0);
        else
            block::change(series, &value, part, only, dup);
        ASSERT_EQ(value::series_head(series), expected_head) << "round " << round;
        // Reads from index 0 so the whole block is compared whatever the head.
        Cell whole = at(series, 0);
        ASSERT_EQ(text(&whole), join(expected)) << "round " << round << " op " << op;
        if (hashed) {
            // Every item is found through the table at its first occurrence.
            for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
                Cell item = *block::cell_at(series, i);
                Cell* hit =
                    hash::get(series->data3, &item, 0, 1, compare_code::strict_equal, false, false);
                int first = static_cast<int>(
                    std::find(expected.begin(), expected.end(), expected[static_cast<size_t>(i)]) -
                    expected.begin());
                ASSERT_TRUE(hit) << "round " << round;
                ASSERT_EQ(hit - block::cell_at(series, 0), first) << "round " << round;
            }
        }
        stack::arguments.top = top;
    }
}

TEST_F(BlockModelTest, PutStoresAValueThatDiffersOnlyInCase) {
    // The new value V differs from the old v only in case, and it still has to replace it.
    Cell* b = make("k v");
    Cell key = word_cell("k");
    Cell upper = word_cell("V");
    Cell slot = *b; // the result slot: it receives the value
    block::put(&slot, &key, &upper, false);
    EXPECT_EQ(item_text(&slot), "V");
    Cell whole = at(b, 0);
    EXPECT_EQ(text(&whole), "k V");
    Cell* c = make("k");
    Cell other = word_cell("z");
    Cell fresh = word_cell("q");
    slot = *c;
    block::put(&slot, &key, &other, false); // the last key: a cell is added
    slot = *c;
    // q is not a key yet, so both the key and its value are added at the end.
    block::put(&slot, &fresh, &other, false);
    Cell all = at(c, 0);
    EXPECT_EQ(text(&all), "k z q z");
}

} // namespace
} // namespace zep
