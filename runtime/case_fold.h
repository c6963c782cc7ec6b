// Case folding: every case-insensitive operation maps code points through one
// pair of tables. A BMP code point folds with one read of a read-only table
// built at compile time; code points above 0xFFFF search the short
// supplementary pair lists.
#pragma once
#include <cstdint>

#include "runtime/unicode/case_tables.h"

namespace zep::case_ {

// Fold directions.
constexpr int to_lower = 0;
constexpr int to_upper = 1;

namespace detail {
uint32_t fold_supplementary(uint32_t cp, int direction);
} // namespace detail

// The code point mapped in the given direction, or the code point itself.
inline uint32_t fold_char(uint32_t cp, int direction) {
    if (cp <= 0xFFFF) {
        uint32_t mapped =
            (direction == to_upper ? tables::to_upper_table : tables::to_lower_table).map[cp];
        return mapped ? mapped : cp;
    }
    return detail::fold_supplementary(cp, direction);
}

// The code points 0-255 folded to lower case: each stays below 256, so a
// one-byte text folds byte by byte (a test holds the table to fold_char).
struct ByteFold {
    uint8_t map[256];
};
extern const ByteFold lower_bytes;
// The code points 0-255 unchanged, for case-sensitive byte walks.
extern const ByteFold same_bytes;

// The code points 0-255 folded to upper case (U+00B5, U+00DF and U+00FF fold
// to code points outside the range or to a different letter), so a one-byte
// text folds with one read per unit. For each code point below 256, the
// code points below 256 that fold to it (at most three: S, s and sharp s;
// the last repeats to fill the three), so a search in a one-byte text can
// look for those bytes alone.
struct UpperBytes {
    uint32_t map[256];
    uint8_t sources[256][3];
    uint8_t source_count[256];
};
extern const UpperBytes upper_bytes;

} // namespace zep::case_
