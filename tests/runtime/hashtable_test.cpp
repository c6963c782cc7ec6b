// Hash tables: the hash function against published vectors, sizing, hash!
// chains, map! duplicates, growth and index shifting against a model, the
// pointer-keyed kinds and their sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/record_series.h"
#include "runtime/symbol.h"
#include "runtime/unicode/units.h"
#include "runtime/value_make.h"
#include "tests/runtime/memory_fixture.h"

namespace zep {
namespace {

// One known-answer case: the text, whose length is taken with strlen (so it holds no zero byte),
// the seed, and the 32-bit hash expected for those bytes.
struct Vector {
    const char* text;
    uint32_t seed;
    uint32_t hash;
};

// Known answers for murmur3_seeded: the empty text under three seeds, then texts of 1 to 43 bytes.
// These cover inputs with no whole four-byte block, exactly one block, and blocks followed by a
// tail.
TEST(Murmur3, PublishedVectors) {
    const Vector vectors[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"a", 0x9747B28C, 0x7FA09EA6},
        {"aa", 0x9747B28C, 0x5D211726},
        {"aaa", 0x9747B28C, 0x283E0130},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abcd", 0x9747B28C, 0xF0478627},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    // Each text is hashed without its terminator, and a failed case prints the quoted text.
    for (const Vector& v : vectors)
        EXPECT_EQ(hash::murmur3_seeded(v.text, static_cast<uint32_t>(std::strlen(v.text)), v.seed),
                  v.hash)
            << '"' << v.text << '"';
    // Raw bytes rather than text, so a whole block with no tail is passed straight through the
    // pointer overload.
    const unsigned char zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(hash::murmur3_seeded(zeros, 4, 0), 0x2362F9DEu);
}

// name_hash must equal plain murmur3 of the same bytes after only 'A'..'Z' are lowered by adding
// 32. Every other byte, including those above 127, is hashed unchanged.
TEST(Murmur3, NameHashLowersAsciiOnly) {
    auto name = [](const char* s) {
        return hash::name_hash(reinterpret_cast<const unsigned char*>(s),
                               static_cast<uint32_t>(std::strlen(s)));
    };
    // Example: "Hello-World" and "hello-world" (11 bytes each) must give one hash.
    EXPECT_EQ(name("Hello-World"), hash::murmur3("hello-world", 11));
    // The bytes above 127 are not folded, so this 5-byte name hashes exactly as its own bytes.
    EXPECT_EQ(name("\xC3\x89t\xC3\xA9"), hash::murmur3("\xC3\x89t\xC3\xA9", 5));
    // Every byte value at every place of names of every length up to three
    // eight-byte steps and a tail: whole blocks and tails of 1 to 3 bytes.
    const unsigned char base[] = "MiX@[Za`{Q-zAb\xC3\x89Z9_~YyKkAZaz";
    // base holds 28 bytes before its terminator, so memcpy of up to 27 reads only defined bytes.
    // Length 0 runs no inner loop.
    for (uint32_t length = 0; length <= 27; ++length) {
        for (uint32_t place = 0; place < length; ++place) {
            // That is up to 28 lengths × 27 places × 256 values. ASSERT stops at the first
            // mismatch, so one fault does not flood the output, and the message names length,
            // place and byte.
            for (uint32_t c = 0; c < 256; ++c) {
                unsigned char text[27];
                std::memcpy(text, base, length);
                text[place] = static_cast<unsigned char>(c);
                unsigned char lowered[27];
                for (uint32_t i = 0; i < length; ++i)
                    lowered[i] = text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i];
                ASSERT_EQ(hash::name_hash(text, length), hash::murmur3(lowered, length))
                    << length << ' ' << place << ' ' << c;
                // The same hash made when compiling, for tables of constant names.
                ASSERT_EQ(symbol::constant_name_hash(reinterpret_cast<const char*>(text), length),
                          hash::name_hash(text, length))
                    << length << ' ' << place << ' ' << c;
            }
        }
    }
    // Evaluated at compile time, so constant_name_hash must be constexpr and fold case there too.
    static_assert(symbol::constant_name_hash("Hello-World", 11) ==
                  symbol::constant_name_hash("hello-world", 11));
}

TEST(Murmur3, TextHashFoldsEveryByte) {
    // A case-insensitive one-byte text hashes as MurmurHash3 of its bytes
    // folded to lower case (A-Z, and the Latin-1 capitals but the sign at
    // 0xD7): every byte value at every place of texts with whole blocks and
    // tails of 1 to 3 bytes.
    auto lower = [](uint32_t c) -> unsigned char {
        // Model of the fold: bytes in 'A'..'Z' and in 0xC0..0xDE, except 0xD7, move up by 32. For
        // example, 0xC9 becomes 0xE9, while 0xD7 and 0xDF stay as they are.
        bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        return static_cast<unsigned char>(capital ? c + 32 : c);
    };
    // 16 bytes before the terminator, enough for lengths up to 15, with one byte in the folded
    // high range.
    const unsigned char base[] = "kAppa\xC9Z9_~YyKkAZ";
    for (uint32_t length = 0; length <= 15; ++length) {
        for (uint32_t place = 0; place < length; ++place) {
            for (uint32_t c = 0; c < 256; ++c) {
                unsigned char text[15];
                std::memcpy(text, base, length);
                text[place] = static_cast<unsigned char>(c);
                unsigned char lowered[15];
                for (uint32_t i = 0; i < length; ++i) lowered[i] = lower(text[i]);
                // With the flag false the hash is case-insensitive and must match murmur3 of the
                // folded bytes.
                ASSERT_EQ(hash::byte_text_hash(text, length, false), hash::murmur3(lowered, length))
                    << length << ' ' << place << ' ' << c;
                // With the flag true the bytes are hashed exactly as stored.
                ASSERT_EQ(hash::byte_text_hash(text, length, true), hash::murmur3(text, length));
            }
        }
    }
}

// Integer ordering as -1, 0 or 1. It answers not_comparable when b is not an integer, and it
// ignores the comparison code.
int integer_compare(const Cell* a, const Cell* b, int) {
    if (cell_type(b) != type_id::integer) return compare_code::not_comparable;
    int32_t x = value::integer_of(a), y = value::integer_of(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Strings are compared by string::compare with the caller's code; a non-string b is
// not_comparable.
int text_compare(const Cell* a, const Cell* b, int code) {
    if (cell_type(b) != type_id::string) return compare_code::not_comparable;
    return string::compare(a, b, code, false);
}

// Stand-in comparison for the key types used here.
int key_compare(const Cell* a, const Cell* b, int code) {
    // Dispatches on a's type only, so a string a against an integer b, or the other way round,
    // comes back not_comparable.
    return cell_type(a) == type_id::string ? text_compare(a, b, code) : integer_compare(a, b, code);
}

// Installs key_compare as the hash module's value comparison before each test and removes it
// afterwards, so hash::get and hash::put can compare the cells in a chain.
class HashTableTest : public testing::MemoryTest {
  protected:
    void SetUp() override {
        MemoryTest::SetUp();
        hash::set_compare_values(&key_compare);
    }
    void TearDown() override {
        // Cleared before the base teardown, so the hash module keeps no pointer into this fixture
        // between tests.
        hash::set_compare_values(nullptr);
        MemoryTest::TearDown();
    }

    // A block cell over a fresh series holding the integers.
    static Cell int_block(const std::vector<int32_t>& values) {
        // Capacity is one more than the count, so an empty list still gets a one-cell series.
        Ref node = series::alloc_cells(static_cast<uint32_t>(values.size()) + 1);
        for (int32_t v : values) value::set_integer(series::alloc_tail_cell(node_buffer(node)), v);
        Cell block;
        value::set_series(&block, type_id::block, node);
        return block;
    }
    // The first cell of the table's data series. A hit pointer minus this gives its index.
    static Cell* cells(Ref table) {
        return reinterpret_cast<Cell*>(buffer_head(node_buffer(hash::table_at(table)->data)));
    }
    // The item count comes from the used byte span divided by the cell size.
    static uint32_t items(Ref table) {
        SeriesBuffer* b = node_buffer(hash::table_at(table)->data);
        return (b->tail - b->head) / sizeof(Cell);
    }
    // Only appends to the data series; the index learns of the cell only when hash::put is called
    // on it.
    static Cell* append_int(Ref table, int32_t v) {
        Cell* c = series::alloc_tail_cell(node_buffer(hash::table_at(table)->data));
        value::set_integer(c, v);
        return c;
    }
    // Wraps hash::get with code_equal and turns the hit into an index, or -1 when nothing matches.
    // from, skip, before and last pass straight through.
    static int32_t find_int(Ref table, int32_t v, int32_t from = 0, int32_t skip = 1,
                            bool before = false, bool last = false) {
        Cell key;
        value::set_integer(&key, v);
        Cell* hit = hash::get(table, &key, from, skip, hash::code_equal, before, last);
        return hit ? static_cast<int32_t>(hit - cells(table)) : -1;
    }
};

TEST_F(HashTableTest, SmallTablesHaveEightBucketsAndBoundSix) {
    // Kinds 3 and 4 are given 1 as their last argument, and the others 0.
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        for (uint32_t n = 0; n <= 4; ++n) {
            Ref t = hash::make_table(n, nullptr, kind, kind >= 3 ? 1 : 0);
            EXPECT_EQ(hash::table_at(t)->buckets, 8u);
            EXPECT_EQ(hash::table_at(t)->upper, 6u);
        }
    }
    // 5 items fit under the bound of 6 and keep 8 buckets. 7 do not fit, so the count doubles to
    // 16.
    EXPECT_EQ(hash::table_at(hash::make_table(5, nullptr, 0, 0))->buckets, 8u);
    EXPECT_EQ(hash::table_at(hash::make_table(7, nullptr, 0, 0))->buckets, 16u);
    // The symbol kind doubles requests of 4,000 and more first.
    EXPECT_EQ(hash::table_at(hash::make_table(3999, nullptr, 2, 0))->buckets, 8192u);
    EXPECT_EQ(hash::table_at(hash::make_table(4000, nullptr, 2, 0))->buckets, 16384u);
    // The same request of 4,000 under kind 0 gets half as many buckets as under the symbol kind.
    EXPECT_EQ(hash::table_at(hash::make_table(4000, nullptr, 0, 0))->buckets, 8192u);
}

TEST_F(HashTableTest, EqualStringsShareOneChainAndSkipSelectsPositions) {
    Ref node = series::alloc_cells(100);
    // Each pass appends a cell to grow the tail, then stores the string over cell i by byte offset
    // i × 16. "abc" goes at even positions and "ABC" at odd ones.
    for (int i = 0; i < 100; ++i) {
        Cell* c = series::alloc_tail_cell(node_buffer(node));
        Cell text;
        string::make_at(&text, 4);
        string::append_text(&text, i % 2 ? "ABC" : "abc");
        *arena::at<Cell>(node_buffer(node)->head + i * 16u) = text;
        (void)c;
    }
    Cell block;
    value::set_series(&block, type_id::block, node);
    // Built case-insensitively, all 100 strings are equal, so the table holds a single key.
    Ref t = hash::make_table(100, &block, hash::kind::hash, 0);
    EXPECT_EQ(hash::table_at(t)->size, 1u); // one bucket, one chain
    // The lookup key is the string at index 0, which reads "abc".
    Cell key = cells(t)[0];
    auto at = [&](int32_t from, int32_t skip, int code, bool before, bool last) {
        Cell* hit = hash::get(t, &key, from, skip, code, before, last);
        return hit ? static_cast<int32_t>(hit - cells(t)) : -1;
    };
    // With every member matching, each call shows which position hash::get picks for a given from,
    // skip, before and last.
    EXPECT_EQ(at(0, 1, hash::code_equal, false, false), 0);
    EXPECT_EQ(at(5, 7, hash::code_equal, false, false), 5);
    EXPECT_EQ(at(10, 3, hash::code_equal, true, false), 9);
    EXPECT_EQ(at(0, 3, hash::code_equal, false, true), 98);
    // Case-sensitive: only the even positions hold "abc".
    EXPECT_EQ(at(1, 1, hash::code_strict_equal, false, false), 2);
    // Stepping by 2 from index 1 visits only odd positions, which all hold "ABC", so there is no
    // match.
    EXPECT_EQ(at(1, 2, hash::code_strict_equal, false, false), -1);
    // Removing every member empties the chain and frees the bucket.
    for (int i = 0; i < 100; ++i) hash::remove_index(t, i);
    EXPECT_EQ(hash::table_at(t)->size, 0u);
    EXPECT_EQ(at(0, 1, hash::code_equal, false, false), -1);
}

TEST_F(HashTableTest, MapRefusesDuplicateKeysAndTakesTheNewValue) {
    // Key/value pairs whose keys 1 and 2 repeat. The map keeps each key at its first position with
    // its latest value and drops the later pair, which gives {1,30,2,50,3,40}.
    Cell block = int_block({1, 10, 2, 20, 1, 30, 3, 40, 2, 50});
    Ref t = hash::make_table(8, &block, hash::kind::map, 0);
    std::vector<int32_t> expected = {1, 30, 2, 50, 3, 40};
    ASSERT_EQ(items(t), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(value::integer_of(cells(t) + i), expected[i]);
    EXPECT_EQ(hash::table_at(t)->size, 3u);
    // Key 2 now sits at index 2 of the compacted block.
    EXPECT_EQ(find_int(t, 2), 2);
    EXPECT_EQ(find_int(t, 4), -1);
}

TEST_F(HashTableTest, GrowthKeepsEveryKeyFindableAgainstAModel) {
    // A fixed seed makes every run draw the same 5,000 values in 0..2999, so many values repeat.
    std::mt19937 rng(12345);
    for (uint32_t kind : {hash::kind::hash, hash::kind::symbols}) {
        Ref t = hash::make_table(0, nullptr, kind, 0);
        std::unordered_map<int32_t, int32_t> first_at;
        int32_t status = 0;
        for (int i = 0; i < 5000; ++i) {
            int32_t v = static_cast<int32_t>(rng() % 3000);
            Cell* c = append_int(t, v);
            Cell* stored = hash::put(t, c, &status);
            int32_t index = static_cast<int32_t>(stored - cells(t));
            // For the symbols kind, put returns the cell of the first occurrence, not the one just
            // appended.
            if (kind == hash::kind::symbols) {
                auto it = first_at.find(v);
                EXPECT_EQ(index, it == first_at.end() ? i : it->second);
            }
            // emplace leaves an existing entry alone, so the model keeps the first index of each
            // value.
            first_at.emplace(v, i);
        }
        for (int32_t v = 0; v < 3000; ++v) {
            auto it = first_at.find(v);
            ASSERT_EQ(find_int(t, v), it == first_at.end() ? -1 : it->second) << v;
        }
        EXPECT_EQ(hash::table_at(t)->size, first_at.size());
        // After all the growth, at least one bucket is still unoccupied.
        EXPECT_LT(hash::table_at(t)->occupied, hash::table_at(t)->buckets);
    }
}

// Inserts, removals and moves inside a hash! block, kept valid by shifting
// indexes, checked against a vector model after every step.
TEST_F(HashTableTest, ShiftingAndMovingKeepAHashIndexValid) {
    // A fixed seed runs 600 random steps over values 0..39 and checks the table against a plain
    // vector.
    std::mt19937 rng(99);
    Ref t = hash::make_table(0, nullptr, hash::kind::hash, 0);
    std::vector<int32_t> model;
    auto check = [&] {
        ASSERT_EQ(items(t), model.size());
        for (int32_t v = 0; v < 40; ++v) {
            auto first = std::find(model.begin(), model.end(), v);
            ASSERT_EQ(find_int(t, v), first == model.end() ? -1 : first - model.begin()) << v;
            auto last = std::find(model.rbegin(), model.rend(), v);
            // rend() minus a reverse iterator is one past the element's index, hence the -1.
            // Example: in {4,7,4}, the last 4 is found at rbegin, and 3 - 0 - 1 gives 2.
            int32_t last_index = last == model.rend() ? -1 : int32_t(model.rend() - last) - 1;
            ASSERT_EQ(find_int(t, v, 0, 1, false, true), last_index);
        }
    };
    for (int step = 0; step < 600; ++step) {
        uint32_t n = static_cast<uint32_t>(model.size());
        uint32_t op = rng() % 4;
        int32_t v = static_cast<int32_t>(rng() % 40);
        // Below 4 items the step always appends, so the other operations have room to work.
        if (op == 0 || n < 4) {
            hash::put(t, append_int(t, v), nullptr);
            model.push_back(v);
        } else if (op == 1) { // insert at p
            uint32_t p = rng() % n;
            append_int(t, 0);
            Cell* c = cells(t);
            std::memmove(c + p + 1, c + p, (n - p) * sizeof(Cell));
            value::set_integer(c + p, v);
            // The n-p items from p move up one place, and their stored indexes rise by 1. A result
            // of 0 means the shift was done in place rather than asking for a rebuild.
            ASSERT_EQ(hash::shift_indexes(t, 1, static_cast<int32_t>(p),
                                          static_cast<int32_t>(n - p), true),
                      0);
            hash::put(t, cells(t) + p, nullptr);
            model.insert(model.begin() + p, v);
        } else if (op == 2) { // remove k at p
            uint32_t p = rng() % n;
            // k lies between 1 and min(3, n-p), so the removed run never passes the end.
            uint32_t k = 1 + rng() % std::min<uint32_t>(3, n - p);
            // The indexes after the run drop by k while the cells still sit at their old places.
            // The memmove and the shorter tail then close the gap.
            hash::shift_indexes(t, -static_cast<int32_t>(k), static_cast<int32_t>(p + k),
                                static_cast<int32_t>(n - p - k), true);
            Cell* c = cells(t);
            std::memmove(c + p, c + p + k, (n - p - k) * sizeof(Cell));
            node_buffer(hash::table_at(t)->data)->tail -= k * sizeof(Cell);
            model.erase(model.begin() + p, model.begin() + p + k);
        } else { // move k items from p to before target
            uint32_t p = rng() % n;
            uint32_t k = 1 + rng() % std::min<uint32_t>(3, n - p);
            uint32_t target = rng() % (n + 1);
            hash::move_indexes(t, static_cast<int32_t>(target), static_cast<int32_t>(p),
                               static_cast<int32_t>(k));
            // A target inside [p, p+k] leaves the order unchanged, so only the index call is made.
            // Example: n=6, p=1, k=2, target=5 rotates [1,5) so that items 1 and 2 land at 3 and
            // 4.
            if (target < p || target > p + k) {
                Cell* c = cells(t);
                if (target > p) {
                    std::rotate(c + p, c + p + k, c + target);
                    std::rotate(model.begin() + p, model.begin() + p + k, model.begin() + target);
                } else {
                    std::rotate(c + target, c + p, c + p + k);
                    std::rotate(model.begin() + target, model.begin() + p, model.begin() + p + k);
                }
            }
        }
        check();
        // An ASSERT inside the check lambda returns only from the lambda, so the loop stops here
        // instead of running on in a broken state.
        if (HasFatalFailure()) return;
    }
}

TEST_F(HashTableTest, LargeShiftsAskForARebuild) {
    Ref t = hash::make_table(0, nullptr, hash::kind::hash, 0);
    for (int i = 0; i < 10; ++i) hash::put(t, append_int(t, i), nullptr);
    // A count above shift_limit is refused with 1 and nothing is shifted, while a count of exactly
    // shift_limit is accepted with 0.
    EXPECT_EQ(hash::shift_indexes(t, 1, 0, hash::shift_limit + 1, true), 1);
    EXPECT_EQ(find_int(t, 3), 3); // nothing was shifted
    EXPECT_EQ(hash::shift_indexes(t, 0, 0, hash::shift_limit, false), 0);
    // A full table is rebuilt from its block on the next insertion.
    int32_t status = 0;
    // The loop stops as soon as put reports status 2.
    for (int i = 10; i < 40 && status != 2; ++i) hash::put(t, append_int(t, i), &status);
    EXPECT_EQ(status, 2);
    // After the rebuild, each value is found at its own index.
    for (int i = 0; i < static_cast<int>(items(t)); ++i) EXPECT_EQ(find_int(t, i), i);
}

TEST_F(HashTableTest, PointerRecordsPutFindRemoveGrowAndSweep) {
    // A pointer-keyed table whose records carry 3 value cells; put_new returns the first of them.
    Ref t = hash::make_table(4, nullptr, hash::kind::owners, 3);
    std::vector<Ref> keys;
    for (int i = 0; i < 50; ++i) keys.push_back(series::alloc_bytes(16));
    for (size_t i = 0; i < keys.size(); ++i) {
        Cell* values = hash::put_new(t, keys[i]);
        EXPECT_EQ(cell_type(values + 2), type_id::unset);
        value::set_integer(values, static_cast<int32_t>(i));
    }
    // An existing key returns its existing record, whose value 7 was not reset.
    EXPECT_EQ(value::integer_of(hash::put_new(t, keys[7])), 7); // existing record
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(value::integer_of(hash::find_key(t, keys[i])), static_cast<int32_t>(i));
    // Removal returns the removed record's values; a second removal of the same key finds nothing
    // and returns nullptr.
    EXPECT_EQ(value::integer_of(hash::remove_by_pointer(t, keys[3])), 3);
    EXPECT_EQ(hash::find_key(t, keys[3]), nullptr);
    EXPECT_EQ(hash::remove_by_pointer(t, keys[3]), nullptr);

    // A collection happened: keys hashed by node are rehashed lazily.
    uint32_t saved = memory::collections_done;
    // Raising the counter makes the table's stamp stale. find_key then rehashes and moves the
    // stamp to one past the counter, and the counter is restored so later code sees the real
    // count.
    memory::collections_done += 1;
    EXPECT_EQ(value::integer_of(hash::find_key(t, keys[20])), 20);
    EXPECT_EQ(hash::table_at(t)->stamp, memory::collections_done + 1);
    memory::collections_done = saved;

    // Weak sweep: records whose key (or named node) is unmarked go.
    for (size_t i = 0; i < keys.size(); i += 2) node_buffer(keys[i])->flags |= series_flag::mark;
    hash::find_key(t, keys[1])[1].data1 = keys[0]; // second value cell names a marked node
    hash::find_key(t, keys[2])[1].data1 = keys[1]; // ... an unmarked one
    hash::sweep_unmarked(t);
    for (size_t i = 0; i < keys.size(); ++i) {
        bool kept = i % 2 == 0 && i != 2;
        EXPECT_EQ(hash::find_key(t, keys[i]) != nullptr, kept) << i;
    }
    // The mark flags are cleared again so none is left set after the test.
    for (Ref k : keys) node_buffer(k)->flags &= ~series_flag::mark;
}

TEST_F(HashTableTest, CopyAndClearLeaveTheSourceAlone) {
    Cell block = int_block({5, 6, 5, 7});
    Ref t = hash::make_table(4, &block, hash::kind::hash, 0);
    // The copy gets its own data series. Clearing items 0..4 in the copy leaves the original
    // finding 5 at 0 and, from index 1 on, at 2.
    Ref copy = hash::copy_table(t, series::copy(hash::table_at(t)->data));
    hash::clear(copy, 0, 4);
    EXPECT_EQ(find_int(copy, 5), -1);
    EXPECT_EQ(find_int(t, 5), 0);
    EXPECT_EQ(find_int(t, 5, 1), 2);
    // clear_all empties the block as well as the index, so the next put starts again at index 0.
    hash::clear_all(t);
    EXPECT_EQ(items(t), 0u);
    EXPECT_EQ(find_int(t, 6), -1);
    hash::put(t, append_int(t, 6), nullptr);
    EXPECT_EQ(find_int(t, 6), 0);
}

TEST_F(HashTableTest, TextHashFollowsTheFoldedCodePointsWhateverTheUnit) {
    // A string built at the requested unit width. The EXPECT_GE allows append_text to widen the
    // unit.
    auto text = [](const char* s, uint32_t unit) {
        Cell c;
        string::make_at_unit(&c, 16, unit);
        string::append_text(&c, s);
        EXPECT_GE(buffer_unit(node_buffer(c.data2)), unit);
        return c;
    };
    // Texts of code points below 256 hash as MurmurHash3 of them as bytes,
    // folded to lower case.
    Cell narrow = text("Hello \xC9t\xC9", 1);
    uint32_t h = hash::text_hash(&narrow, false);
    // Each byte of 0xC9 folds to 0xE9, like the capitals, giving 9 folded bytes.
    EXPECT_EQ(h, hash::murmur3("hello \xE9t\xE9", 9));
    Cell exact = text("Hello", 1);
    EXPECT_EQ(buffer_unit(node_buffer(exact.data2)), 1u);
    EXPECT_EQ(hash::text_hash(&exact, true), hash::murmur3("Hello", 5));
    // Wider texts that equal it hash alike.
    for (uint32_t unit : {2u, 4u}) {
        Cell wide = text("HELLO \xC9T\xC9", unit);
        EXPECT_EQ(hash::text_hash(&wide, false), h) << unit;
    }
    // KELVIN SIGN folds to k.
    Cell kelvin = text("kelvin", 2);
    // The first unit, 'k', is overwritten with code point 0x212A. Under the case-sensitive hash
    // this differs from 'K', so the two hashes part.
    unicode::write_unit(buffer_head(node_buffer(kelvin.data2)), 2, 0x212A);
    Cell plain = text("Kelvin", 1);
    EXPECT_EQ(hash::text_hash(&kelvin, false), hash::text_hash(&plain, false));
    EXPECT_NE(hash::text_hash(&kelvin, true), hash::text_hash(&plain, true));
}

} // namespace
} // namespace zep
