// float! and percent!: form and mold, comparison across types, the mixed
// arithmetic's result types and errors, rounding through the slot, make/to,
// and the lexer's float text reader. Random values against Python live in
// float_model_check.py.
#include <cmath>
#include <limits>

#include "datatypes/word.h"
#include "runtime/base/float_scan.h"
#include "services/bytes/random.h"
#include "tests/datatypes/float_fixture.h"

namespace zep {
namespace {

using testing::FloatTest;
// Infinity and quiet NaN, used as inputs and as expected results.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// Form is allowed to round for display while mold keeps enough digits to read the value back. For
// example, 0.1+0.2 forms as 0.3 but molds as 0.30000000000000004, and 1e-20 forms as 0.0 but molds
// as 1.0e-20.
TEST_F(FloatTest, FormAndMoldTexts) {
    struct Case {
        Cell value;
        const char* form;
        const char* mold;
    } cases[] = {
        {flt(1.0 / 0.0), "1.#INF", "1.#INF"},
        {flt(-1.0 / 0.0), "-1.#INF", "-1.#INF"},
        {flt(nan_), "1.#NaN", "1.#NaN"},
        {flt(3.0), "3.0", "3.0"},
        {flt(1e20), "1.0e20", "1.0e20"},
        {flt(1.5e-7), "1.5e-7", "0.00000015"},
        {flt(123456789012345678.0), "1.234567890123457e17", "1.2345678901234568e17"},
        {flt(0.1 + 0.2), "0.3", "0.30000000000000004"},
        {flt(0.1 + 0.7), "0.8", "0.7999999999999999"},
        {flt(1.0 / 3.0), "0.3333333333333333", "0.3333333333333333"},
        {flt(1e-20), "0.0", "1.0e-20"},
        {flt(-0.0), "0.0", "-0.0"},
        {pct(0.5), "50%", "50%"},
        {pct(0.125), "12.5%", "12.5%"},
        {pct(1e-20), "0%", "0.000000000000000001%"},
        {pct(1e-8), "1e-6%", "0.000001%"},
        {pct(1e20), "1e22%", "10000000000000000000000%"},
        {pct(0.1 + 0.2), "30%", "30.000000000000004%"},
        {pct(-0.0), "0%", "-0%"},
        {pct(-inf), "-1.#INF", "-1.#INF"},
    };
    // Each case streams the other text on failure to tell the two checks apart.
    for (const Case& c : cases) {
        EXPECT_EQ(render(c.value), c.form) << c.mold;
        EXPECT_EQ(render(c.value, true), c.mold) << c.form;
    }
    // With pretty printing off, form no longer rounds or hides small values.
    float_::is_pretty_print = false;
    // 1e-17 now forms in exponent notation rather than as 0.0.
    EXPECT_EQ(render(flt(1e-17)), "1.0e-17");
    EXPECT_EQ(render(flt(0.1 + 0.7)), "0.7999999999999999");
    // The sign of negative zero shows once pretty printing is off.
    EXPECT_EQ(render(flt(-0.0)), "-0.0");
}

// form_float lays out a double according to its kind. The results below are the exact C strings it
// answers.
TEST_F(FloatTest, FormKindsLayouts) {
    using namespace float_;
    EXPECT_STREQ(form_float(0.25, kind::seconds), "0.25");
    // A whole number of seconds drops the fraction, so 5.0 prints as 5.
    EXPECT_STREQ(form_float(5.0, kind::seconds), "5");
    // vector32 cuts to fewer digits: one third gives seven 3s.
    EXPECT_STREQ(form_float(1.0 / 3.0, kind::vector32), "0.3333333");
    EXPECT_STREQ(form_float(1e30, kind::vector32), "1.0e30");
    EXPECT_STREQ(form_float(2.5, kind::point), "2.5");
    EXPECT_STREQ(form_float(0.0, kind::point), "0");
    // percent32 keeps exponent notation and appends the percent sign.
    EXPECT_STREQ(form_float(1.5e-5, kind::percent32), "1.5e-5%");
}

// equal tolerates rounding error, strict_equal and same do not, and NaN is never equal to itself
// under equal or strict_equal.
TEST_F(FloatTest, ComparisonAcrossTypesAndCodes) {
    Cell third = flt(0.1 + 0.2);
    Cell point3 = flt(0.3);
    // 0 means the relation holds, so 0.1+0.2 counts as equal to 0.3.
    EXPECT_EQ(float_::compare(&third, &point3, compare_code::equal), 0);
    EXPECT_EQ(float_::compare(&third, &point3, compare_code::strict_equal), 1);
    Cell zero = flt(0.0), minus_zero = flt(-0.0);
    // Zero and negative zero are strictly equal, but same tells them apart.
    EXPECT_EQ(float_::compare(&zero, &minus_zero, compare_code::strict_equal), 0);
    EXPECT_EQ(float_::compare(&zero, &minus_zero, compare_code::same), 1);
    Cell nan = flt(nan_), one = flt(1.0);
    // NaN is not equal to itself under equal, yet same answers 0 for it.
    EXPECT_EQ(float_::compare(&nan, &nan, compare_code::equal), 1);
    EXPECT_EQ(float_::compare(&nan, &nan, compare_code::same), 0);
    // NaN gives answers for ordering codes that read as false for both directions.
    EXPECT_EQ(float_::compare(&nan, &one, compare_code::lesser), 1); // lesser? is false
    EXPECT_EQ(float_::compare(&nan, &one, compare_code::greater), -1);
    EXPECT_EQ(float_::compare(&nan, &one, compare_code::find), 1);

    Cell two = integer(2), two_f = flt(2.0), half = pct(0.5), half_f = flt(0.5), sixty = tim(60.0),
         sixty_f = flt(60.0);
    // Integer 2 equals 2.0 under equal, but strict_equal fails because the types differ.
    EXPECT_EQ(float_::compare(&two_f, &two, compare_code::equal), 0);
    EXPECT_EQ(float_::compare(&two_f, &two, compare_code::strict_equal), 1);
    EXPECT_EQ(float_::compare(&half_f, &half, compare_code::equal), 0);
    // Time and float compare on the stored seconds, so 60.0 is greater or equal to 60 seconds.
    EXPECT_EQ(float_::compare(&sixty_f, &sixty, compare_code::greater_or_equal), 0);
    EXPECT_EQ(float_::compare(&one, &two, compare_code::lesser), -1);
    Cell s = text("1");
    // A string cannot be compared with a float.
    EXPECT_EQ(float_::compare(&one, &s, compare_code::equal), compare_code::not_comparable);
    // percent! compares through float!'s slot.
    EXPECT_EQ(actions::compare_values(&half, &half_f, compare_code::equal), 0);
}

// The result type depends on which operand is which: percent! on the left keeps percent!, while
// integer! on the left with percent! gives float!. time! wins in multiplication from either side.
TEST_F(FloatTest, MixedArithmeticResultTypes) {
    using namespace float_;
    Cell r = frame(add, integer(1), flt(0.5));
    EXPECT_EQ(cell_type(&r), type_id::float_);
    EXPECT_EQ(get(&r), 1.5);
    r = frame(add, pct(0.5), integer(1));
    EXPECT_EQ(cell_type(&r), type_id::percent);
    EXPECT_EQ(render(r), "150%");
    r = frame(add, integer(1), pct(0.5));
    EXPECT_EQ(cell_type(&r), type_id::float_);
    r = frame(multiply, tim(60.0), flt(1.5));
    EXPECT_EQ(cell_type(&r), type_id::time);
    EXPECT_EQ(get(&r), 90.0);
    r = frame(multiply, flt(2.0), tim(60.0));
    EXPECT_EQ(cell_type(&r), type_id::time);
    Cell ch;
    value::set_char(&ch, 'a');
    // A char takes part as its code point: 98 - 97 ('a') = 1.
    r = frame(subtract, flt(98.0), ch);
    EXPECT_EQ(get(&r), 1.0);

    // Division by zero gives infinity or NaN rather than raising an error.
    r = frame(divide, flt(1.0), flt(0.0));
    EXPECT_EQ(render(r), "1.#INF");
    r = frame(divide, flt(0.0), flt(0.0));
    EXPECT_EQ(render(r), "1.#NaN");
    r = frame(remainder, flt(5.0), flt(0.0));
    EXPECT_TRUE(std::isnan(get(&r)));
    // The remainder by infinity leaves the dividend, and the remainder takes the dividend's sign:
    // -7 rem 2 = -1.
    r = frame(remainder, flt(5.5), flt(inf));
    EXPECT_EQ(get(&r), 5.5);
    r = frame(remainder, flt(-7.0), flt(2.0));
    EXPECT_EQ(get(&r), -1.0);
}

TEST_F(FloatTest, MixedArithmeticWithCompoundsAndErrors) {
    using namespace float_;
    // Example: 2.5 added to 3x4 comes back as 5x6.
    Cell r = frame(add, flt(2.5), pr(3, 4)); // exchanged: the pair's arithmetic
    EXPECT_EQ(cell_type(&r), type_id::pair);
    EXPECT_EQ(render(r), "5x6");
    // Only addition is handed over to the pair, so subtract and divide with a pair raise
    // not-related.
    EXPECT_TRUE(script_error("not-related", [] { frame(subtract, flt(2.0), pr(3, 4)); }));
    EXPECT_TRUE(script_error("not-related", [] { frame(divide, flt(2.0), pr(3, 4)); }));
    // Example: 2 times 1.2.200 gives 2.4.400, shown as 2.4.255, so each tuple byte is capped at
    // 255.
    r = frame(multiply, flt(2.0), tup({1, 2, 200}));
    EXPECT_EQ(render(r), "2.4.255");

    Cell ch;
    value::set_char(&ch, 'a');
    // Only float! accepts a char; percent! and time! refuse one, as all three refuse a string.
    EXPECT_TRUE(script_error("invalid-type", [&] { frame(add, pct(0.5), ch); }));
    EXPECT_TRUE(script_error("invalid-type", [&] { frame(add, tim(1.0), ch); }));
    EXPECT_TRUE(script_error("invalid-type", [] { frame(add, flt(1.0), text("1")); }));
    EXPECT_TRUE(script_error("invalid-type", [] { frame(add, tim(1.0), pr(1, 1)); }));
    // and~, or~, xor~ reach the operation with codes 6, 5, 7.
    for (int code : {op::and_, op::or_, op::xor_}) {
        // do_math is called directly with each bitwise code in a frame and must refuse it.
        EXPECT_TRUE(script_error("cannot-use",
                                 [&] { frame([code] { do_math(code); }, integer(1), flt(1.0)); }));
    }
}

TEST_F(FloatTest, SimpleActions) {
    using namespace float_;
    // absolute reads its argument from the frame and turns -2.5 into 2.5.
    Cell r = frame(absolute, flt(-2.5));
    EXPECT_EQ(get(&r), 2.5);
    r = flt(0.0);
    // Negating 0.0 must not produce negative zero.
    EXPECT_FALSE(std::signbit(get(negate(&r))));
    r = flt(2.0);
    negate(&r);
    EXPECT_EQ(get(&r), -2.0);
    // Parity follows the integer part after truncation toward zero: 2.9 → 2 is even and -1.5 → -1
    // is odd. The check also holds beyond 32 bits, as with 4294967297. NaN counts as even.
    struct Parity {
        double x;
        bool even;
    } parities[] = {
        {3.7, false},       {-1.5, false}, {2.9, true},           {-0.5, true},
        {3e9, true},        {nan_, true},  {4294967297.0, false}, {-2147483649.5, false},
        {0x1p53 + 2, true}, {1e300, true}};
    for (const Parity& p : parities) {
        // is_even and is_odd must always disagree; each answers a logic whose data1 is 1 or 0.
        Cell even = frame(is_even, flt(p.x));
        Cell odd = frame(is_odd, flt(p.x));
        EXPECT_EQ(even.data1, p.even ? 1u : 0u) << p.x;
        EXPECT_EQ(odd.data1, p.even ? 0u : 1u) << p.x;
    }
    // 2.0 to the integer power 10 gives 1024.0.
    r = frame(power, flt(2.0), integer(10));
    EXPECT_EQ(get(&r), 1024.0);
    // A percent exponent is refused with expect-arg.
    EXPECT_TRUE(script_error("expect-arg", [] { frame(power, flt(2.0), pct(0.5)); }));
}

TEST_F(FloatTest, RoundSlot) {
    using namespace float_;
    // round works in place, so the helper rounds a copy and returns it.
    auto rounded = [](Cell value, const Cell* scale, uint32_t flags = 0) {
        round(&value, scale, flags);
        return value;
    };
    // With no scale a percent rounds to a whole percent: 12.5% becomes 13%.
    Cell r = rounded(pct(0.125), nullptr);
    EXPECT_EQ(render(r), "13%");
    Cell one = integer(1), two = integer(2);
    // An integer scale makes an integer result: 1.5 to 1 gives 2, and 7.3 to 2 gives 8.
    r = rounded(flt(1.5), &one);
    EXPECT_EQ(cell_type(&r), type_id::integer);
    EXPECT_EQ(value::integer_of(&r), 2);
    r = rounded(flt(7.3), &two);
    EXPECT_EQ(value::integer_of(&r), 8);
    Cell quarter = flt(0.25);
    // 0.125 is half of 0.25, so it rounds up to 0.25. With round_flag::even it goes to 0.0
    // instead.
    EXPECT_EQ(get(&(r = rounded(flt(0.125), &quarter))), 0.25);
    EXPECT_EQ(get(&(r = rounded(flt(0.125), &quarter, round_flag::even))), 0.0);
    Cell tiny = flt(1e-300);
    // When value over scale overflows, the value comes back unchanged.
    EXPECT_EQ(get(&(r = rounded(flt(1e300), &tiny))), 1e300);
    // A scale's type becomes the result's: a float rounded to a percent.
    Cell percent_scale = pct(0.01);
    // Example: 0.1234 rounded to 0.01 is 0.12, shown as percent 12%.
    r = rounded(flt(0.1234), &percent_scale);
    EXPECT_EQ(cell_type(&r), type_id::percent);
    EXPECT_EQ(render(r), "12%");
    // A percent value counts integer and float scales in whole percents (the
    // result taking the scale's type).
    r = rounded(pct(0.12345), &one);
    // Example: read as 1%, the scale rounds 0.12345 to 0.12, and the integer result is 0.
    EXPECT_EQ(value::integer_of(&r), 0);
    Cell tenth = flt(0.1);
    // A tenth read as 0.1% = 0.001 rounds 0.12345 to 0.123, as a float.
    r = rounded(pct(0.12345), &tenth);
    EXPECT_EQ(cell_type(&r), type_id::float_);
    EXPECT_EQ(get(&r), 0.123);
    r = rounded(pct(0.12345), &percent_scale);
    EXPECT_EQ(render(r), "12%");

    // A result beyond the 32-bit integer range, or a NaN, raises type-limit when the result must
    // be an integer.
    EXPECT_TRUE(script_error("type-limit", [&] { rounded(flt(3e9), &one); }));
    EXPECT_TRUE(script_error("type-limit", [&] { rounded(flt(nan_), &one); }));
    Cell money;
    // A money! scale is not accepted for a float value.
    value::set_cell(&money, type_id::money);
    EXPECT_TRUE(script_error("not-related", [&] { rounded(flt(1.0), &money); }));
    Cell big = flt(1e308);
    // Example: 1.7e308 rounded to a multiple of 1e308 would be 2e308, past the largest double, so
    // it raises overflow.
    EXPECT_TRUE(math_error("overflow", [&] { rounded(flt(1.7e308), &big); }));
}

TEST_F(FloatTest, MakeAndTo) {
    using namespace float_;
    // to writes into a new cell, and the target type defaults to float!.
    auto made = [](const Cell& spec, uint8_t type = type_id::float_) {
        Cell out;
        to(&out, &spec, type);
        return out;
    };
    // A two-value block is mantissa and power of ten: [5 2] gives 5 × 10^2 = 500.
    Cell r = made(block_of({integer(5), integer(2)}));
    EXPECT_EQ(get(&r), 500.0);
    r = made(block_of({integer(3), integer(-1)}));
    EXPECT_EQ(get(&r), 3 * 0.1);
    // Example: [1.5 2.9] gives 150, so the exponent 2.9 is used as 2.
    r = made(block_of({flt(1.5), flt(2.9)}));
    EXPECT_EQ(get(&r), 150.0);
    // Text accepts a comma as the decimal mark and an apostrophe as a digit group mark.
    EXPECT_EQ(get(&(r = made(text("1,5")))), 1.5);
    EXPECT_EQ(get(&(r = made(text("-1'000.25e1")))), -10002.5);
    EXPECT_EQ(get(&(r = made(text("1.#INF")))), inf);
    // Eight bytes are read as a big-endian IEEE double: 3F F0 00… is 1.0.
    EXPECT_EQ(get(&(r = made(binary_of({0x3F, 0xF0, 0, 0, 0, 0, 0, 0})))), 1.0);
    // Two bytes land in the low end of the stored bits, so 01 02 reads as 0x0102.
    EXPECT_EQ(made(binary_of({0x01, 0x02})).data2, 0x0102u); // fewer bytes fill the low end
    EXPECT_EQ(get(&(r = made(tim(90.0)))), 90.0);
    Cell ch;
    value::set_char(&ch, 'A');
    // A char converts to its code point: 'A' gives 65.
    EXPECT_EQ(get(&(r = made(ch))), 65.0);
    r = made(pct(0.5));
    EXPECT_EQ(cell_type(&r), type_id::float_);
    // Changing only the target type turns float 0.5 into 50%.
    r = made(flt(0.5), type_id::percent);
    EXPECT_EQ(render(r), "50%");

    // Text must be a whole number with nothing left over, and a block needs exactly two numbers.
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(text("abc")); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(text("")); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(text("1.5x")); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(block_of({flt(1.0)})); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(block_of({flt(1.0), text("2")})); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(pr(1, 2)); }));
    // percent! from text loads one value through the lexer.
    Cell half = made(text("50%"), type_id::percent);
    // Exact equality is not required here because the value comes from parsing "50%".
    EXPECT_DOUBLE_EQ(value::double_of(&half), 0.5);
    // Text holding more than one value is refused.
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(text("50% 1"), type_id::percent); }));
    // Percent text needs the scan_value hook; with the hook cleared, even "50%" is refused.
    word::scan_value = nullptr;
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made(text("50%"), type_id::percent); }));
    // A stub hook that always answers 50% shows the result comes from the hook.
    word::scan_value = [](const unsigned char*, uint32_t, Cell* out) {
        value::set_double(out, type_id::percent, 0.5);
        return true;
    };
    r = made(text("50%"), type_id::percent);
    // The hook is cleared again so later tests do not see the stub.
    word::scan_value = nullptr;
    EXPECT_EQ(cell_type(&r), type_id::percent);
    EXPECT_EQ(get(&r), 0.5);
}

TEST_F(FloatTest, LexerFloatReader) {
    // load_float takes the bytes, the unit count, the unit width in bytes, and an error flag to
    // set.
    auto read = [](const char* s, bool* error) {
        return number_scan::load_float(reinterpret_cast<const unsigned char*>(s),
                                       static_cast<uint32_t>(std::strlen(s)), 1, error);
    };
    bool error = false;
    // A comma decimal with an exponent: 2,5e-1 = 0.25.
    EXPECT_EQ(read("2,5e-1", &error), 0.25);
    EXPECT_FALSE(error);
    // A leading plus sign and an apostrophe group mark are both accepted.
    EXPECT_EQ(read("+1'234", &error), 1234.0);
    EXPECT_FALSE(error);
    // Empty or partial numbers, surrounding spaces, hex, and trailing characters all set the error
    // flag.
    for (const char* bad : {"", "-", ".", "1e", "1e+", "1.2.3", " 1", "1 ", "0x10", "1.#INF!"}) {
        read(bad, &error);
        EXPECT_TRUE(error) << bad;
    }
    // A 1 followed by 311 zeros, 312 characters in all, overflows to infinity without an error.
    std::string longest = "1" + std::string(311, '0');
    EXPECT_EQ(read(longest.c_str(), &error), inf);
    EXPECT_FALSE(error);
    // One more digit goes past the accepted length and sets the error flag.
    read((longest + "0").c_str(), &error);
    EXPECT_TRUE(error);
    // Wide units: 1.5 in 4-byte units, and a character beyond ASCII.
    uint32_t wide[] = {'1', '.', '5'};
    // Each character is one 4-byte unit, so 3 units read as 1.5.
    EXPECT_EQ(number_scan::load_float(reinterpret_cast<unsigned char*>(wide), 3, 4, &error), 1.5);
    EXPECT_FALSE(error);
    uint16_t other[] = {'1', 0x0661};
    // A non-ASCII digit in 2-byte units sets the error flag.
    number_scan::load_float(reinterpret_cast<unsigned char*>(other), 2, 2, &error);
    EXPECT_TRUE(error);
}

TEST_F(FloatTest, RandomAndSeed) {
    Cell value = flt(10.0);
    // With the seed flag set, random seeds the generator from the value and leaves the cell unset.
    float_::random(&value, true, false, false);
    EXPECT_EQ(cell_type(&value), type_id::unset);
    // The first number drawn after seeding from 10.0.
    uint32_t first = random::next();
    Cell again = flt(10.0);
    // Seeding again from the same value must give the same next number.
    float_::random(&again, true, false, false); // the same seed: low ^ high word
    EXPECT_EQ(random::next(), first);
    for (bool secure : {false, true}) {
        for (int i = 0; i < 50; ++i) {
            Cell r = flt(-3.0);
            // For a negative value, both the normal and the secure generator answer within [-3,
            // 0].
            float_::random(&r, false, secure, false);
            EXPECT_LE(float_::get(&r), 0.0);
            EXPECT_GE(float_::get(&r), -3.0);
        }
    }
    // A time! value keeps its type through random.
    Cell t = tim(60.0);
    float_::random(&t, false, false, false);
    EXPECT_EQ(cell_type(&t), type_id::time);
}

TEST_F(FloatTest, PercentInheritsFloatSlots) {
    // percent! uses float!'s entries for these action slots.
    for (int slot : {action_slot::make, action_slot::random, action_slot::to, action_slot::compare,
                     action_slot::add, action_slot::round, action_slot::is_odd}) {
        EXPECT_EQ(actions::slot_of(type_id::percent, slot),
                  actions::slot_of(type_id::float_, slot));
    }
    // form is the exception, since a percent prints with a percent sign.
    EXPECT_NE(actions::slot_of(type_id::percent, action_slot::form),
              actions::slot_of(type_id::float_, action_slot::form));
    // percent! has no append action.
    EXPECT_EQ(actions::slot_of(type_id::percent, action_slot::append), nullptr);
}

} // namespace
} // namespace zep
