#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace zep::terminal {
namespace {

int32_t width(const std::u32string& text, int32_t columns, bool hidden = false) {
    return measure_width(text.data(), static_cast<int32_t>(text.size()), columns, hidden);
}

// Cells the editor counts for a text laid out from column 0, which decide
// where the cursor goes and where rows wrap.
TEST(LineEditorLayout, CountsCellsAsTheTerminalShowsThem) {
    struct Case {
        std::u32string text;
        int32_t columns;
        bool hidden;
        int32_t cells;
    };
    const Case cases[] = {
        {U"abc", 80, false, 3},
        {U"\u4e2d\u6587", 80, false, 4},       // wide
        {U"\U0001F600", 80, false, 2},         // emoji
        {U"\U0001F300", 80, false, 2},         // the pictograph block
        {U"e\u0301", 80, false, 1},            // combining mark
        {U"a\tb", 80, false, 6},               // tab: four cells
        {U"\x1b[31mred\x1b[0m", 80, false, 3}, // escape sequences: none
        {U"\x1b(Bx", 80, false, 1},
        {U"\x1b[31mre\u4e2d", 80, true, 8},   // hidden: one "*" each
        {U"abcd\u4e2d", 5, false, 7},         // one cell left: blank + two
        {U"abcd\u4e2dxyz", 5, false, 10},     // next row is two narrower
        {U"abcde", 5, false, 5},              // exactly one row
        {U"\u4e2d\u4e2d\u4e2d", 1, false, 9}, // a window narrower than a wide character
        {U"ab\ncd", 80, false, 82},           // a line feed ends the row
        {U"abcde\nx", 5, false, 6},           // ... that was just filled: no blank row
        {U"\n\nx", 5, false, 11},             // an empty row between
    };
    for (const Case& c : cases) {
        EXPECT_EQ(width(c.text, c.columns, c.hidden), c.cells)
            << "case of " << c.text.size() << " characters in " << c.columns << " columns";
    }
}

// No window width, however small or wrong, makes a negative count.
TEST(LineEditorLayout, TinyAndInvalidWidthsStayPositive) {
    for (int32_t columns : {-5, 0, 1, 2}) {
        EXPECT_GT(width(U"\u4e2da\u4e2d\tb", columns), 0) << columns;
    }
}

} // namespace
} // namespace zep::terminal
