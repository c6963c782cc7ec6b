#!/usr/bin/env python3
"""Date arithmetic as a script meets it, against Python's datetime.

Random dates with times and quarter-hour zones get days and times added and
subtracted, are compared with each other, and have their fields read; the
results the executable prints must match datetime's: the local date and
time keep the zone, the day counts and differences are those of the
instants or of the local dates.
Usage: date_math_check.py <build-dir>
"""
import datetime
import os
import random
import sys

import printed_cases

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(20261214)
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def zone_text(offset):
    minutes = int(offset.total_seconds()) // 60
    if minutes == 0:
        return ""
    sign = "-" if minutes < 0 else "+"
    return f"{sign}{abs(minutes) // 60:02}:{abs(minutes) % 60:02}"


def date_text(d):
    """The molded date! of an aware datetime with a whole second."""
    return (f"{d.day}-{MONTHS[d.month - 1]}-{d.year:04}/"
            f"{d.hour}:{d.minute:02}:{d.second:02}{zone_text(d.utcoffset())}")


def time_text(seconds):
    sign = "-" if seconds < 0 else ""
    s = abs(seconds)
    return f"{sign}{s // 3600}:{s % 3600 // 60:02}:{s % 60:02}"


def random_date():
    quarters = rng.randint(-63, 63)
    zone = datetime.timezone(datetime.timedelta(minutes=15 * quarters))
    # Leap days, month and year ends come up often.
    year = rng.choice([rng.randint(1600, 2400), 2000, 1900, 2020, 2021, 2100])
    month = rng.randint(1, 12)
    last = (datetime.date(year + month // 12, month % 12 + 1, 1) - datetime.timedelta(days=1)).day
    day = rng.choice([1, last, rng.randint(1, last)])
    return datetime.datetime(year, month, day, rng.randint(0, 23), rng.randint(0, 59),
                             rng.randint(0, 59), tzinfo=zone)


cases = []  # (expression, expected text)
for _ in range(400 if TIME_SCALE == 1 else 80):
    a, b = random_date(), random_date()
    n = rng.choice([1, -1, 29, 365, 366, rng.randint(-100000, 100000)])
    seconds = rng.choice([3600, -1, 86400, rng.randint(-10 ** 7, 10 ** 7)])
    da, db = date_text(a), date_text(b)
    if datetime.MINYEAR < (a + datetime.timedelta(days=n)).year < datetime.MAXYEAR:
        cases.append((f"{da} + {n}", date_text(a + datetime.timedelta(days=n))))
        cases.append((f"{da} - {n}", date_text(a - datetime.timedelta(days=n))))
    t = time_text(seconds)
    cases.append((f"{da} + {t}", date_text(a + datetime.timedelta(seconds=seconds))))
    cases.append((f"{t} + {da}", date_text(a + datetime.timedelta(seconds=seconds))))
    cases.append((f"{da} - {t}", date_text(a - datetime.timedelta(seconds=seconds))))
    # Subtracting dates counts local calendar days; difference is the
    # time between the instants.
    cases.append((f"{da} - {db}", str((a.date() - b.date()).days)))
    cases.append((f"difference {da} {db}", time_text(int((a - b).total_seconds()))))
    cases.append((f"{da} < {db}", "true" if a < b else "false"))
    cases.append((f"{db} = {date_text(b.astimezone(a.tzinfo))}", "true"))
    if -2 ** 31 <= a.timestamp() < 2 ** 31:
        cases.append((f"to integer! {da}", str(int(a.timestamp()))))
    iso = a.isocalendar()
    fields = [a.year, a.month, a.day, a.hour, a.minute, iso[2], a.timetuple().tm_yday, iso[1]]
    cases.append((f"d: {da} reduce [d/year d/month d/day d/hour d/minute d/weekday"
                  f" d/yearday d/isoweek]", "[" + " ".join(map(str, fields)) + "]"))

sys.exit(printed_cases.run(zep, cases, lambda code: f"print mold do [{code}]", TIME_SCALE))
