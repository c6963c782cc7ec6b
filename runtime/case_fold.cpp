#include "runtime/case_fold.h"

#include "runtime/unicode/case_tables.h"

namespace zep::case_ {

namespace {

// A-Z and the Latin-1 capitals (0xC0-0xDE but the multiplication sign) lower
// by 0x20; every other code point below 256 folds to itself.
constexpr ByteFold build_byte_table(bool lower) {
    ByteFold table{};
    for (uint32_t i = 0; i < 256; ++i) {
        bool capital = (i >= 'A' && i <= 'Z') || (i >= 0xC0 && i <= 0xDE && i != 0xD7);
        table.map[i] = static_cast<uint8_t>(lower && capital ? i + 0x20 : i);
    }
    return table;
}

// a-z and the Latin-1 small letters (0xE0-0xFE but the division sign) raise
// by 0x20; micro sign, sharp s and y with diaeresis have their own forms.
constexpr UpperBytes build_upper_bytes() {
    UpperBytes table{};
    for (uint32_t i = 0; i < 256; ++i) {
        bool small = (i >= 'a' && i <= 'z') || (i >= 0xE0 && i <= 0xFE && i != 0xF7);
        table.map[i] = small ? i - 0x20 : i;
    }
    table.map[0xB5] = 0x39C;
    table.map[0xDF] = 'S';
    table.map[0xFF] = 0x178;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t folded = table.map[i];
        if (folded < 256)
            table.sources[folded][table.source_count[folded]++] = static_cast<uint8_t>(i);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (uint32_t k = table.source_count[i]; k > 0 && k < 3; ++k)
            table.sources[i][k] = table.sources[i][k - 1];
    }
    return table;
}

} // namespace

constinit const UpperBytes upper_bytes = build_upper_bytes();
constinit const ByteFold lower_bytes = build_byte_table(true);
constinit const ByteFold same_bytes = build_byte_table(false);

uint32_t detail::fold_supplementary(uint32_t cp, int direction) {
    const uint32_t* pairs =
        direction == to_upper ? tables::to_upper_supplementary : tables::to_lower_supplementary;
    constexpr uint32_t n = tables::supplementary_pairs;
    if (cp < pairs[0] || cp > pairs[2 * (n - 1)]) return cp;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t key = pairs[2 * i];
        if (key > cp) break;
        if (key == cp) return pairs[2 * i + 1];
    }
    return cp;
}

} // namespace zep::case_
