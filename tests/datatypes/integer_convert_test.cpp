// make and to integer! from every source, the text reader, form and mold.
#include <climits>
#include <cmath>
#include <cstring>

#include "runtime/base/integer_scan.h"
#include "runtime/memory.h"
#include "runtime/symbol.h"
#include "tests/datatypes/integer_fixture.h"

namespace zep {
namespace {

// Adds builders for issue! and binary! values to the number helpers; to_int runs integer::to and
// also checks that the result really is integer!.
class IntegerConvert : public testing::NumberTest {
  protected:
    static Cell issue(const char* name) {
        Cell c;
        value::set_word(&c, type_id::issue, 0, symbol::make(name));
        return c;
    }
    static Cell binary(std::initializer_list<unsigned char> bytes) {
        Ref node = memory::alloc_series(static_cast<uint32_t>(bytes.size()) + 1, 1, 0);
        SeriesBuffer* b = node_buffer(node);
        unsigned char* p = buffer_head(b);
        for (unsigned char x : bytes) *p++ = x;
        // The tail is moved past the copied bytes, so the series length is the byte count; with no
        // bytes it stays at head, which gives the empty binary below.
        b->tail = b->head + static_cast<Ref>(bytes.size());
        Cell c;
        value::set_series(&c, type_id::binary, node);
        return c;
    }
    static int32_t to_int(const Cell& spec) {
        Cell result;
        integer::to(&result, &spec, type_id::integer);
        EXPECT_EQ(cell_type(&result), type_id::integer);
        return value::integer_of(&result);
    }
};

// load_integer takes bytes, a character count and a character width (1 here, 2 for UTF-16 below),
// reports failure through error and answers 0 then.
TEST(LoadInteger, ReadsSignsDigitsAndSeparators) {
    struct Case {
        const char* text;
        bool error;
        int32_t value;
    };
    // The limits are exact: 2147483648 fails while -2147483648 passes. Apostrophes may separate
    // digits but not lead. Leading zeros do not count toward overflow. A space, a decimal point or
    // a trailing letter all fail.
    const Case cases[] = {
        {"0", false, 0},
        {"+17", false, 17},
        {"-17", false, -17},
        {"1'000'000", false, 1000000},
        {"2147483647", false, INT_MAX},
        {"-2147483648", false, INT_MIN},
        {"2147483648", true, 0},
        {"-2147483649", true, 0},
        {"99999999999999999999", true, 0},
        {"", true, 0},
        {"-", true, 0},
        {"'1", true, 0},
        {"12a", true, 0},
        {" 1", true, 0},
        {"1.5", true, 0},
        {"0002147483647", false, INT_MAX},
    };
    for (const Case& c : cases) {
        bool error = false;
        int32_t n =
            number_scan::load_integer(reinterpret_cast<const unsigned char*>(c.text),
                                      static_cast<uint32_t>(std::strlen(c.text)), 1, &error);
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
    }
    // With width 2 the count 3 is in characters, not bytes.
    const char16_t wide[] = u"-42";
    // error starts true so the test shows that a successful read clears it.
    bool error = true;
    EXPECT_EQ(number_scan::load_integer(reinterpret_cast<const unsigned char*>(wide), 3, 2, &error),
              -42);
    EXPECT_FALSE(error);
}

// Floats truncate toward zero (-2.9 gives -2), even just inside the limits; time 3600.5 gives
// 3601. Issues read as hex, and ffffffff wraps to -1. Binary reads big-endian: {1,2} is 0x0102 =
// 258. Of {0x80,0,0,1,9} only the first four bytes count, giving 0x80000001 = INT_MIN+1.
TEST_F(IntegerConvert, FromEverySource) {
    EXPECT_EQ(to_int(text("-1'234")), -1234);
    EXPECT_EQ(to_int(ch(0x10FFFF)), 0x10FFFF);
    EXPECT_EQ(to_int(f(-2.9)), -2);
    EXPECT_EQ(to_int(f(2147483647.9)), INT_MAX);
    EXPECT_EQ(to_int(f(-2147483648.9)), INT_MIN);
    EXPECT_EQ(to_int(t(3600.5)), 3601);
    EXPECT_EQ(to_int(issue("FF")), 255);
    EXPECT_EQ(to_int(issue("ffffffff")), -1);
    EXPECT_EQ(to_int(binary({1, 2})), 258);
    EXPECT_EQ(to_int(binary({0x80, 0, 0, 1, 9})), INT_MIN + 1);
    EXPECT_EQ(to_int(binary({})), 0);
    Cell yes, result;
    value::set_logic(&yes, true);
    // logic! converts through integer::make (true gives 1), whereas integer::to refuses it below.
    EXPECT_EQ(value::integer_of(integer::make(&result, &yes, type_id::integer)), 1);
}

TEST_F(IntegerConvert, RefusedSources) {
    Cell result;
    auto to = [&](const Cell& spec) { return raised([&] { integer::to(&result, &spec, 0); }); };
    // 2147483648.0 is one past INT_MAX, and NaN fails the same limit check.
    EXPECT_EQ(to(f(2147483648.0)), "script/type-limit");
    EXPECT_EQ(to(f(NAN)), "script/type-limit");
    EXPECT_EQ(to(f(-2147483649.0)), "script/type-limit");
    EXPECT_EQ(to(t(1e20)), "script/type-limit");
    EXPECT_EQ(to(text("12x")), "script/bad-to-arg");
    // Nine hex digits need more than 32 bits and raise invalid-data rather than wrapping; a
    // non-hex digit or a non-ASCII byte raises it too.
    EXPECT_EQ(to(issue("123456789")), "script/invalid-data");
    EXPECT_EQ(to(issue("G1")), "script/invalid-data");
    EXPECT_EQ(to(issue("\xC3\x81")), "script/invalid-data"); // non-ASCII
    Cell none;
    value::set_none(&none);
    EXPECT_EQ(to(none), "script/bad-to-arg");
    Cell yes;
    value::set_logic(&yes, true);
    EXPECT_EQ(to(yes), "script/bad-to-arg");
}

// Form and mold give the same decimal text for integers, INT_MIN included.
TEST_F(IntegerConvert, FormAndMold) {
    for (int32_t n : {0, 7, -7, INT_MAX, INT_MIN}) {
        EXPECT_EQ(render(i(n)), std::to_string(n));
        EXPECT_EQ(render(i(n), true), std::to_string(n));
    }
}

} // namespace
} // namespace zep
