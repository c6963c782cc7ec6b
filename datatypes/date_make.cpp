// make date! and to date!: from a block of fields or from epoch seconds.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datatypes/date.h"
#include "datatypes/date_internal.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::date {

namespace {

// The day count that days_to_date is given for the epoch; from_epoch_seconds adds whole days of
// seconds to it.
constexpr int64_t epoch_days = 719468; // 1 January 1970

// The fields a block names; each state of the reader stores one.
struct Fields {
    // Number of block items accepted; build treats a count above 3 as a date that carries a time,
    // since every item after the three date integers is a time or zone part.
    int32_t count = 0;
    // a and c are the first and third integers; build decides which is the day and which the year,
    // so neither is named here.
    int64_t a = 0, month = 0, c = 0;
    bool has_clock = false; // hour and minute fields given
    int64_t hour = 0, minute = 0;
    // A double, because state 9 accepts either an integer or a float for the seconds.
    double second = 0;
    bool has_time_value = false;
    // Seconds from a time! value given as the fourth item; clock_time uses it when no hour and
    // minute integers were given.
    double time = 0;
    // Only zone_hours & 15 and zone_minutes / 15 reach the packed date, so the checked path
    // refuses larger hours and out-of-range minutes first.
    int64_t zone_hours = 0, zone_minutes = 0;
    bool zone_negative = false;
    bool zone_wrapped = false;  // a zone time of 16 hours or more, taken modulo 16 hours
    bool zone_infinite = false; // an infinite or NaN zone time: no zone at all
};

// The enumerator values 0 to 3 are the column of step's transition table (state * 4 + kind), so
// their order must not change.
enum class Kind { integer, time, float_, other };

// Only integer!, time! and float! map to a usable kind; read_block refuses any other item before
// step sees it.
Kind kind_of(const Cell* value) {
    switch (cell_type(value)) {
    case type_id::integer:
        return Kind::integer;
    case type_id::time:
        return Kind::time;
    case type_id::float_:
        return Kind::float_;
    default:
        return Kind::other;
    }
}

// Raises script bad-to-arg with date! and the whole spec; it never returns, so callers need no
// value after it.
[[noreturn]] void refuse(const Cell* spec) {
    Cell type;
    value::set_datatype(&type, type_id::date);
    error::fire(error::Category::script, "bad-to-arg", &type, spec);
}

// Example: t = -19800 gives zone_negative, not wrapped, magnitude 19800, hours 5, minutes 30; t =
// 61200 is wrapped and fmod leaves 3600, so hours 1, minutes 0.
void take_zone_time(Fields& f, double t) {
    if (!std::isfinite(t)) {
        f.zone_infinite = true;
        return;
    }
    f.zone_negative = t < 0;
    f.zone_wrapped = std::fabs(t) >= 57600.0;
    // fmod keeps the sign of t, so the magnitude is taken after it.
    double magnitude = std::fabs(std::fmod(t, 57600.0));
    f.zone_hours = static_cast<int64_t>(magnitude / 3600.0);
    f.zone_minutes = static_cast<int64_t>(std::fmod(magnitude, 3600.0) / 60.0);
}

// One step of the reader: the next state, or -1 for no transition.
int step(int state, Kind kind, const Cell* value, Fields& f) {
    // For an integer, d holds the same value as a double; for a time or float, n is 0 and only d
    // is meaningful.
    int32_t n = kind == Kind::integer ? value::integer_of(value) : 0;
    double d = kind == Kind::integer ? n : value::double_of(value);
    // Accepted shapes: three integers (state 3); then a time (4) with a zone integer and minutes
    // (6, 7) or a zone time (5); or hour and minute integers (8, 9), seconds (10), and a zone as
    // integers (12, 13) or a time (11).
    switch (state * 4 + static_cast<int>(kind)) {
    case 0 * 4 + 0:
        f.a = n;
        return 1;
    case 1 * 4 + 0:
        f.month = n;
        return 2;
    case 2 * 4 + 0:
        f.c = n;
        return 3;
    case 3 * 4 + 0:
        f.has_clock = true;
        f.hour = n;
        return 8;
    case 3 * 4 + 1:
        f.has_time_value = true;
        f.time = d;
        return 4;
    case 4 * 4 + 0:
    case 10 * 4 + 0:
        // The sign goes into zone_negative and the magnitude into zone_hours; example -5 gives
        // hours 5, negative.
        f.zone_hours = std::llabs(int64_t{n});
        f.zone_negative = n < 0;
        // Both zone entries share this code; the current state picks which branch continues.
        return state == 4 ? 6 : 12;
    case 4 * 4 + 1:
    case 10 * 4 + 1:
        take_zone_time(f, d);
        return state == 4 ? 5 : 11;
    case 6 * 4 + 0:
    case 12 * 4 + 0:
        // The minutes keep their sign; the checked path refuses negative values.
        f.zone_minutes = n;
        return state == 6 ? 7 : 13;
    case 8 * 4 + 0:
        f.minute = n;
        return 9;
    case 9 * 4 + 0:
    case 9 * 4 + 2:
        f.second = d;
        return 10;
    default:
        return -1;
    }
}

// States 0 to 2 lack one of the three date integers, and state 8 has an hour without minutes;
// every other reachable state ends a valid block.
bool is_final(int state) {
    return state >= 3 && state != 8;
}

// Reads from the series head, clamped to 0..total, to the end; an empty block stays in state 0 and
// is refused.
Fields read_block(const Cell* spec) {
    Fields f;
    SeriesBuffer* b = node_buffer(value::series_node(spec));
    // The buffer span is in bytes; dividing by the cell size gives the number of cells.
    uint32_t total = (b->tail - b->head) / sizeof(Cell);
    uint32_t head =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(value::series_head(spec), 0)), total);
    const Cell* items = arena::at<Cell>(b->head);
    int state = 0;
    for (uint32_t i = head; i < total; ++i) {
        Kind kind = kind_of(&items[i]);
        if (kind == Kind::other) refuse(spec);
        state = step(state, kind, &items[i], f);
        if (state < 0) refuse(spec);
        ++f.count;
    }
    if (!is_final(state)) refuse(spec);
    return f;
}

// Seconds since midnight; example 13:45:30 gives 3600*13 + 60*45 + 30 = 49530. Without a clock the
// time! value is used, or 0 when none was given.
double clock_time(const Fields& f) {
    if (!f.has_clock) return f.time;
    return 3600.0 * static_cast<double>(f.hour) + 60.0 * static_cast<double>(f.minute) + f.second;
}

// Minute of a time of day, after normalisation.
int64_t minute_of(double t) {
    // Example t = 49530: fmod gives 2730, /60 gives 45.5, floor gives minute 45.
    return static_cast<int64_t>(std::floor(std::fmod(t, 3600.0) / 60.0));
}

Cell* build(Cell* result, const Cell* spec, bool checked) {
    Fields f = read_block(spec);
    int64_t year = f.c, day = f.a;
    // The default is day first and year third; [2024 3 15] has a = 2024 > 99 and c = 15 < a, so
    // year 2024 and day 15.
    if (f.a > 99 && f.c < f.a) std::swap(year, day);
    if (year < min_year || year > max_year) refuse(spec);
    bool timed = f.count > 3;
    double time = clock_time(f);

    // The local date and time first, in zone 0: 1 January, the month with
    // carry into the year, the day added to day 0 of the month.
    int64_t m = f.month - 1;
    // The month carries into the year: month 13 gives m = 12, year + 1 and January; month 0 gives
    // m = -1, year - 1 and December.
    int64_t y = year + floor_div(m, 12);
    if (y < min_year || y > max_year) refuse(spec);
    // The day is added to the day count of the 1st minus one, so day 0 or day 32 rolls into the
    // next or previous month instead of failing here.
    int64_t days = date_to_days(pack(static_cast<int32_t>(y),
                                     static_cast<int32_t>(floor_mod(m, 12) + 1), 1, 0, false)) +
                   day - 1;
    // Non-finite times and zones are refused before normalize_time sees them.
    if (!std::isfinite(time) || f.zone_infinite) refuse(spec);
    double local = time;
    // normalize_time answers the adjusted day count, and local is left as the time within that
    // day.
    days = normalize_time(days, &local, 0);
    Cell date;
    // An untimed date stores time 0 even when normalisation moved the day.
    set_cell(&date, days_to_date(days, 0, timed), timed ? local : 0.0);

    // make date! refuses any spec that normalisation changed: [31 2 2024] becomes 2 March, the
    // month differs, and it is refused, while to date! keeps the rolled date.
    if (checked) {
        uint32_t packed = packed_of(&date);
        bool same_day =
            year_of(packed) == year && month_of(packed) == f.month && day_of(packed) == day;
        int64_t given_minute = f.has_clock ? f.minute : minute_of(f.time);
        bool clock_ok;
        // A nonzero time must lie inside one day and keep its minute; a zero time needs hour and
        // minute both 0, which refuses something like hour 1 minute -60.
        if (time != 0.0)
            clock_ok = time >= 0.0 && time < 86400.0 && minute_of(local) == given_minute;
        else
            clock_ok = f.hour == 0 && f.minute == 0;
        bool zone_ok =
            f.zone_hours <= 15 && f.zone_minutes >= 0 && f.zone_minutes < 60 && !f.zone_wrapped;
        if (!same_day || !clock_ok || !zone_ok) refuse(spec);
    }

    // Then the zone, with the local time moved to UTC.
    uint32_t zone = (static_cast<uint32_t>(f.zone_hours & 15) << 2) |
                    static_cast<uint32_t>((f.zone_minutes / 15) & 3);
    // A zero zone gets no sign bit, so -0:00 packs the same as +0:00.
    if (f.zone_negative && zone != 0) zone |= zone_sign;
    set_cell(&date, (packed_of(&date) & ~zone_mask) | zone, time_of(&date));
    // An untimed date keeps its zone but its day is not shifted.
    if (timed) normalize(&date, time_of(&date), true);
    *result = date;
    return result;
}

// Example: 90000 seconds gives time 3600 and epoch_days + 1; the result is always timed with zone
// 0.
Cell* from_epoch_seconds(Cell* result, int32_t seconds) {
    // % and / truncate toward zero, so -1 gives time -1 on the epoch day and normalize_time
    // handles the negative remainder.
    double time = seconds % 86400;
    int64_t days = epoch_days + seconds / 86400;
    days = normalize_time(days, &time, 0);
    set_cell(result, days_to_date(days, 0, true), time);
    return result;
}

// Any list builds a date, a date is copied unchanged, an integer is taken as epoch seconds only
// for to date!, and every other type is refused.
Cell* convert(Cell* result, const Cell* spec, bool checked) {
    uint8_t type = cell_type(spec);
    if (type_set::is_any_list(type)) return build(result, spec, checked);
    switch (type) {
    case type_id::date:
        *result = *spec;
        return result;
    case type_id::integer:
        // make date! of an integer falls through to refuse.
        if (!checked) return from_epoch_seconds(result, value::integer_of(spec));
        refuse(spec);
    default:
        refuse(spec);
    }
}

} // namespace

// make date! runs the checked build.
Cell* make(Cell* result, const Cell* spec, uint8_t) {
    return convert(result, spec, true);
}

// to date! accepts rolled-over fields and epoch seconds.
Cell* to(Cell* result, const Cell* spec, uint8_t) {
    return convert(result, spec, false);
}

} // namespace zep::date
