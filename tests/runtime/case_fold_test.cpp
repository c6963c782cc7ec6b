/*
 * Checks the case tables and fold_char, which maps one code point to one code point in a
 * direction, to_upper or to_lower. Sorted pair lists for the BMP and for supplementary code points
 * are compared entry by entry with fold_char. A scan of the whole BMP then shows that no unlisted
 * code point changes. Byte tables for the first 256 code points are checked against fold_char,
 * including the inverse table of the bytes that uppercase to each byte.
 */
#include "runtime/case_fold.h"

#include "runtime/unicode/case_tables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace zep;
using case_::fold_char;
using case_::to_lower;
using case_::to_upper;

namespace {

class CaseFold : public ::testing::Test {};

struct FoldCase {
    uint32_t cp;
    int direction;
    uint32_t expected;
};

} // namespace

TEST(CaseTables, AreBuiltAtCompileTimeUpToTheLastBmpCodePoint) {
    // Folding needs no start-up: the tables are constant data.
    static constexpr uint32_t pairs[] = {0x61, 0x41, 0xFFFF, 0x10};
    static constexpr case_::tables::BmpTable table = case_::tables::build_bmp_table(pairs);
    static_assert(table.map[0x61] == 0x41 && table.map[0xFFFF] == 0x10);
    // Code points that are not listed hold 0 in the map.
    static_assert(table.map[0] == 0 && table.map[0x62] == 0 && table.map[0xFFFE] == 0);
    EXPECT_EQ(fold_char('a', to_upper), uint32_t{'A'});
}

TEST_F(CaseFold, DistinctiveMappings) {
    // Each result is a single code point: ß and U+FB01 give only their first uppercase letter, and
    // titlecase U+01C5 maps both ways. Code points past U+10FFFF, up to 0xFFFFFFFF, come back
    // unchanged.
    const FoldCase cases[] = {
        {'a', to_upper, 'A'},
        {'A', to_upper, 'A'},
        {'A', to_lower, 'a'},
        {0xDF, to_upper, 'S'},
        {0xFF, to_upper, 0x178},
        {0x131, to_upper, 'I'},
        {0x17F, to_upper, 'S'},
        {0x1C5, to_upper, 0x1C4},
        {0x1C5, to_lower, 0x1C6},
        {0x345, to_upper, 0x399},
        {0x10D0, to_upper, 0x1C90},
        {0xFF5A, to_upper, 0xFF3A},
        {0x130, to_lower, 'i'},
        {0x1E9E, to_lower, 0xDF},
        {0xFF3A, to_lower, 0xFF5A},
        {0xA7B9, to_upper, 0xA7B8},
        {0xA7B8, to_lower, 0xA7B9},
        {0xFB01, to_upper, 'F'},
        {0x1F88, to_upper, 0x1F08},
        {0x1F88, to_lower, 0x1F80},
        {0, to_upper, 0},
        // Later additions and partners are outside the case data.
        {0xA7C3, to_upper, 0xA7C3},
        {0xA7C2, to_lower, 0xA7C2},
        {0x264, to_upper, 0x264},
        {0xFFFF, to_upper, 0xFFFF},
        // Above the BMP: ends of the lists and the code points just outside.
        {0x10428, to_upper, 0x10400},
        {0x1E943, to_upper, 0x1E921},
        {0x10400, to_lower, 0x10428},
        {0x1E921, to_lower, 0x1E943},
        {0x1E944, to_upper, 0x1E944},
        {0x10427, to_upper, 0x10427},
        {0x16E60, to_upper, 0x16E40},
        {0x104D8, to_upper, 0x104B0},
        {0x1E922, to_lower, 0x1E922},
        {0x10FFFF, to_upper, 0x10FFFF},
        {0xFFFFFFFF, to_lower, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fold_char(c.cp, c.direction), c.expected)
            << std::hex << "U+" << c.cp << (c.direction == to_upper ? " upper" : " lower");
    }
}

TEST_F(CaseFold, EveryListedPairFoldsAndNothingElseInTheBmpChanges) {
    struct List {
        const uint32_t* pairs;
        uint32_t count;
        int direction;
    };
    const List lists[] = {
        {case_::tables::to_upper_bmp, case_::tables::upper_bmp_pairs, to_upper},
        {case_::tables::to_lower_bmp, case_::tables::lower_bmp_pairs, to_lower},
        {case_::tables::to_upper_supplementary, case_::tables::supplementary_pairs, to_upper},
        {case_::tables::to_lower_supplementary, case_::tables::supplementary_pairs, to_lower},
    };
    for (const auto& list : lists) {
        uint32_t changed_in_bmp = 0;
        for (uint32_t i = 0; i < list.count; ++i) {
            uint32_t cp = list.pairs[2 * i];
            if (i > 0) {
                // Sources must strictly increase from one pair to the next.
                ASSERT_LT(list.pairs[2 * (i - 1)], cp) << "pairs are sorted";
            }
            ASSERT_EQ(fold_char(cp, list.direction), list.pairs[2 * i + 1]) << std::hex << cp;
        }
        for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
            // Counts the BMP code points that this direction changes. For a BMP list that count
            // must equal the list length, so nothing unlisted changes.
            if (fold_char(cp, list.direction) != cp) ++changed_in_bmp;
        }
        // Supplementary lists start above 0xFFFF, so the BMP count does not apply to them.
        if (list.pairs[0] <= 0xFFFF) {
            EXPECT_EQ(changed_in_bmp, list.count);
        }
    }
}

TEST_F(CaseFold, ByteTablesAgreeWithFoldChar) {
    for (uint32_t cp = 0; cp < 256; ++cp) {
        EXPECT_EQ(case_::lower_bytes.map[cp], fold_char(cp, to_lower)) << std::hex << cp;
        EXPECT_EQ(case_::same_bytes.map[cp], cp);
        EXPECT_EQ(case_::upper_bytes.map[cp], fold_char(cp, to_upper)) << std::hex << cp;
        std::vector<uint32_t> sources;
        for (uint32_t other = 0; other < 256; ++other)
            if (fold_char(other, to_upper) == cp) sources.push_back(other);
        ASSERT_EQ(case_::upper_bytes.source_count[cp], sources.size()) << std::hex << cp;
        // Three sources are stored per byte, padded by repeating the last one when there are
        // fewer. A byte with sources s1 and s2 stores s1 s2 s2.
        for (size_t i = 0; i < 3 && !sources.empty(); ++i)
            EXPECT_EQ(case_::upper_bytes.sources[cp][i], sources[std::min(i, sources.size() - 1)])
                << std::hex << cp;
    }
    EXPECT_EQ(case_::upper_bytes.source_count['S'], 3); // S, s and sharp s
    // '/' is reached only from itself, and no byte uppercases to lowercase s, so its count is 0.
    EXPECT_EQ(case_::upper_bytes.source_count['/'], 1);
    EXPECT_EQ(case_::upper_bytes.source_count['s'], 0);
}
