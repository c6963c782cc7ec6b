// date!: zones and normalisation, field setters, make/to, text, comparison
// and arithmetic. The calendar itself is checked against Python's datetime
// by date_check.py.
#include "runtime/base/raise.h"
#include "tests/datatypes/scalar_fixture.h"

namespace zep {
namespace {

// day builds a plain date. made reads fields from a block through make (checking) or to
// (normalising). with sets one field on a copy.
class DateTest : public testing::ScalarTest {
  protected:
    static Cell day(int32_t y, int32_t m, int32_t d) {
        Cell c;
        // Time and zone parts are zero and the last flag is false, so the date molds without time
        // or zone.
        return *date::make_from_parts(&c, y, m, d, 0, 0, 0, false);
    }
    static Cell made(std::initializer_list<Cell> fields, bool checked = true) {
        Cell spec = block_of(fields), out;
        if (checked)
            date::make(&out, &spec, type_id::date);
        else
            date::to(&out, &spec, type_id::date);
        return out;
    }
    static Cell field(const Cell& d, int32_t n) {
        Cell out;
        return *date::get_field(&d, n, &out);
    }
    static double double_in(Cell c) { return value::double_of(&c); }
    static int32_t integer_in(Cell c) { return value::integer_of(&c); }
    static uint8_t type_in(Cell c) { return cell_type(&c); }
    static Cell with(Cell d, int32_t n, Cell value) {
        date::set_field(&d, n, &value);
        return d;
    }
};

TEST_F(DateTest, DayNumbersRoundTripThroughNegativeYears) {
    uint32_t first = date::pack(-9999, 1, 1, 0, false);
    int32_t start = date::date_to_days(first);
    int32_t end = date::date_to_days(date::pack(9999, 12, 31, 0, false));
    int32_t previous_day = 0;
    // Every day number from 1-Jan--9999 to 31-Dec-9999 must round-trip. Consecutive days must
    // never share a day of the month.
    for (int32_t g = start; g <= end; ++g) {
        uint32_t packed = date::days_to_date(g, 0, false);
        ASSERT_EQ(date::date_to_days(packed), g);
        ASSERT_NE(date::day_of(packed), previous_day) << g;
        previous_day = date::day_of(packed);
    }
    // Negative years follow the same leap rule: -4 is a leap year, -100 is not.
    EXPECT_TRUE(date::is_leap_year(-4));
    EXPECT_FALSE(date::is_leap_year(-100));
    // Negative years mold with slashes, and the year is padded to four digits in both forms.
    EXPECT_EQ(mold(day(-44, 3, 15)), "15/Mar/-0044");
    EXPECT_EQ(mold(day(99, 2, 1)), "1-Feb-0099");
    EXPECT_EQ(mold(day(2020, 12, 5)), "5-Dec-2020");
}

TEST_F(DateTest, ZonesUseTheExactSignedOffset) {
    Cell d;
    date::make_from_parts(&d, 2020, 5, 1, 3600, 2, 0, true); // 01:00 local at +02:00
    date::normalize(&d, date::time_of(&d), false);
    // The stored time becomes UTC: 01:00 at +02:00 is -3600 seconds, yet the day stays 1. The time
    // field still reads the local 3600.
    EXPECT_EQ(date::day_of(date::packed_of(&d)), 1);
    EXPECT_EQ(date::time_of(&d), -3600);
    EXPECT_EQ(double_in(field(d, date::field::time)), 3600);
    EXPECT_EQ(mold(d), "1-May-2020/1:00:00+02:00");

    // 23:50 at -05:30 is 05:20 UTC the next day; the local date stays.
    date::make_from_parts(&d, 2020, 1, 1, 23 * 3600 + 50 * 60, -5, 30, true);
    date::normalize(&d, date::time_of(&d), false);
    EXPECT_EQ(date::day_of(date::packed_of(&d)), 1);
    // The zone field reads in seconds: -(5*3600 + 1800) = -19800.
    EXPECT_EQ(double_in(field(d, date::field::zone)), -(5 * 3600 + 1800));
    EXPECT_EQ(integer_in(field(d, date::field::hour)), 23);
    EXPECT_EQ(mold(d), "1-Jan-2020/23:50:00-05:30");

    // timezone keeps the instant, zone keeps the wall clock.
    Cell moved = with(d, date::field::timezone, time(3600));
    // 23:50 at -05:30 is 05:20 UTC on 2-Jan. At +01:00 that becomes 06:20.
    EXPECT_EQ(mold(moved), "2-Jan-2020/6:20:00+01:00");
    Cell kept = with(d, date::field::zone, integer(1));
    EXPECT_EQ(mold(kept), "1-Jan-2020/23:50:00+01:00");
}

TEST_F(DateTest, SettersNormalise) {
    Cell jan31 = day(2020, 1, 31);
    // Month 14 of 2020 is February 2021. Day 31 overruns its 28 days by 3, giving 3-Mar-2021.
    // Month -1 is November 2019, and 31 November rolls to 1-Dec.
    EXPECT_EQ(mold(with(jan31, date::field::month, integer(14))), "3-Mar-2021");
    EXPECT_EQ(mold(with(jan31, date::field::month, integer(-1))), "1-Dec-2019");
    // Day 0 is the day before the 1st, so in leap 2020 it is 29 February.
    EXPECT_EQ(mold(with(day(2020, 3, 10), date::field::day, integer(0))), "29-Feb-2020");
    EXPECT_EQ(mold(with(day(2020, 2, 29), date::field::year, integer(2021))), "1-Mar-2021");
    EXPECT_EQ(mold(with(day(2020, 5, 20), date::field::yearday, integer(1))), "1-Jan-2020");
    // Gives 4-Jan-2021, the Monday of ISO week 1. Setting weekday 7 moves Thursday 20 May to
    // Sunday 23 May.
    EXPECT_EQ(mold(with(day(2021, 5, 20), date::field::isoweek, integer(1))), "4-Jan-2021");
    EXPECT_EQ(mold(with(day(2021, 5, 20), date::field::weekday, integer(7))), "23-May-2021");
    EXPECT_EQ(mold(with(day(2021, 5, 20), date::field::week, integer(2))), "3-Jan-2021");
    Cell timed = with(day(2021, 5, 20), date::field::hour, integer(25));
    // Hour 25 carries into the next day at 1:00. Setting the time to none then drops the time
    // part.
    EXPECT_EQ(mold(timed), "21-May-2021/1:00:00");
    EXPECT_EQ(mold(with(timed, date::field::time, Cell{type_id::none, 0, 0, 0})), "21-May-2021");

    // 1-Jan-2021 falls in ISO week 53 of 2020, and 1-Jan-2022 in week 52 of 2021.
    EXPECT_EQ(integer_in(field(day(2021, 1, 1), date::field::isoweek)), 53);
    EXPECT_EQ(integer_in(field(day(2022, 1, 1), date::field::isoweek)), 52);
    EXPECT_EQ(type_in(field(day(2021, 1, 1), date::field::zone)), type_id::none);

    Cell d = day(2021, 5, 20);
    EXPECT_TRUE(script_error("invalid-arg", [&] { with(d, date::field::year, time(1)); }));
    EXPECT_TRUE(script_error("out-of-range", [&] {
        Cell index = integer(15);
        date::pick(&d, 15, &index);
    }));
    EXPECT_TRUE(script_error("invalid-path", [&] {
        Cell bad = word_named("fortnight");
        date::eval_path(&d, &bad, nullptr, nullptr);
    }));
    EXPECT_TRUE(raises(error::Category::math, "overflow",
                       [&] { with(d, date::field::year, integer(20000)); }));
    EXPECT_EQ(mold(d), "20-May-2021"); // unchanged by the failed setters
    Cell month = word_named("MONTH");
    // Path words match field names in any case.
    EXPECT_EQ(value::integer_of(date::eval_path(&d, &month, nullptr, nullptr)), 5);
    EXPECT_EQ(cell_type(&d), type_id::date);
}

TEST_F(DateTest, MakeChecksAndToNormalises) {
    Cell i1 = integer(1), i2 = integer(2), y2020 = integer(2020);
    EXPECT_TRUE(script_error("bad-to-arg", [&] {
        // make rejects hour 25, while to normalises the same block to 1:00 on the next day.
        made({i1, i2, y2020, integer(25), integer(0)});
    }));
    EXPECT_EQ(mold(made({i1, i2, y2020, integer(25), integer(0)}, false)), "2-Feb-2020/1:00:00");
    // The block 2020 2 1 reads as year, month, day.
    EXPECT_EQ(mold(made({y2020, i2, i1})), "1-Feb-2020");
    EXPECT_EQ(mold(made({i1, i2, integer(99)})), "1-Feb-0099");
    EXPECT_EQ(mold(made({i1, i2, y2020, time(3600), integer(-5), integer(30)})),
              "1-Feb-2020/1:00:00-05:30");
    // The failing blocks hold month 13, too few fields, an integer where the time goes, and text.
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made({i1, integer(13), y2020}); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made({i1, i2}); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made({i1, i2, y2020, integer(1)}); }));
    EXPECT_TRUE(script_error("bad-to-arg", [&] { made({i1, i2, y2020, text("x")}); }));

    Cell out, seconds = integer(-1);
    date::to(&out, &seconds, type_id::date);
    // Integer seconds count from the epoch: -1 gives 23:59:59 the day before, and to_epoch_seconds
    // maps it back.
    EXPECT_EQ(mold(out), "31-Dec-1969/23:59:59");
    EXPECT_EQ(date::to_epoch_seconds(&out), -1);
    Cell late = day(2100, 1, 1);
    EXPECT_TRUE(script_error("out-of-range", [&] { date::to_epoch_seconds(&late); }));
}

TEST_F(DateTest, CompareAndMath) {
    Cell a = day(2020, 3, 1), b = day(2020, 2, 28);
    // a comes after b, so lesser gives 1.
    EXPECT_EQ(date::compare(&a, &b, compare_code::lesser), 1);
    EXPECT_EQ(date::compare(&a, &a, compare_code::equal), 0);
    Cell one = integer(1);
    EXPECT_EQ(date::compare(&a, &one, compare_code::equal), compare_code::not_comparable);

    Cell diff = a;
    date::math(&diff, &b, 1);
    EXPECT_EQ(cell_type(&diff), type_id::integer);
    // Subtraction (op 1) counts days. 2020 is a leap year, so 28 Feb to 1 Mar is 2 days.
    EXPECT_EQ(value::integer_of(&diff), 2);
    Cell span = a;
    date::difference(&span, &b);
    EXPECT_EQ(cell_type(&span), type_id::time);
    EXPECT_EQ(value::double_of(&span), 2 * 86400.0);
    // Adding (op 0) two dates raises not-related.
    EXPECT_TRUE(script_error("not-related", [&] { date::math(&a, &b, 0); }));
    EXPECT_TRUE(script_error("invalid-type", [&] {
        Cell bad = text("x");
        date::math(&a, &bad, 0);
    }));

    Cell later = b;
    date::math(&later, &one, 0);
    // Adding the integer 1 adds a day, giving 29 February in 2020.
    EXPECT_EQ(mold(later), "29-Feb-2020");
    Cell hours = time(-3600);
    date::math(&later, &hours, 0);
    EXPECT_EQ(mold(later), "28-Feb-2020/23:00:00");
    Cell far = integer(2147483647);
    EXPECT_TRUE(raises(error::Category::math, "overflow", [&] { date::math(&later, &far, 0); }));

    // A list without the month's name raises; with no list installed yet the
    // default English names serve.
    Cell dated = a;
    // The lambda has no captures, so the list it returns is static to outlive the call.
    static Cell short_list;
    short_list = block_of({});
    date::set_months_source([] { return static_cast<const Cell*>(&short_list); });
    EXPECT_TRUE(script_error("invalid-months", [&] { mold(dated); }));
    // Passing nullptr removes the installed list, so the default names serve again.
    date::set_months_source(nullptr);
    EXPECT_EQ(mold(dated), "1-Mar-2020");
}

} // namespace
} // namespace zep
