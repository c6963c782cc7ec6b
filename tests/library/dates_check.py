"""to-local-date and to-UTC-date against Python's datetime with zoneinfo.

The executable runs under several TZ settings (whole, half and
three-quarter hour offsets, both signs); to-local-date gives a date the
zone of now/zone, which must be the zone's offset now, at the same moment;
to-UTC-date gives the same moment with zone 0.
"""
import datetime
import os
import random
import subprocess
import sys
import tempfile
from zoneinfo import ZoneInfo

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(20261212)
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

ZONES = ["UTC", "America/New_York", "Asia/Kolkata", "Australia/Adelaide",
         "Pacific/Chatham", "America/St_Johns", "Pacific/Kiritimati", "Europe/Paris"]

# Dates with zones on a quarter-hour grid, as date! literals and as
# Python aware datetimes.
cases = []
# The slow builds (sanitizers, a collection at every allocation) take fewer.
for _ in range(200 if TIME_SCALE == 1 else 40):
    moment = datetime.datetime(rng.randint(1900, 2100), rng.randint(1, 12), rng.randint(1, 28),
                               rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
    quarters = rng.randint(-48, 56)
    zone = datetime.timezone(datetime.timedelta(minutes=15 * quarters))
    sign = "-" if quarters < 0 else "+"
    literal = (f"{moment.day}-{MONTHS[moment.month - 1]}-{moment.year}/"
               f"{moment.hour}:{moment.minute:02}:{moment.second:02}"
               f"{sign}{abs(quarters) // 4}:{abs(quarters) % 4 * 15:02}")
    cases.append((literal, moment.replace(tzinfo=zone)))

script = "Zep []\nshow: func [d] [print [d/year d/month d/day d/hour d/minute d/second to float! d/zone]]\n"
script += "print to float! now/zone\nforeach d [\n"
script += "\n".join("\t" + literal for literal, _ in cases)
script += "\n] [show to-local-date d show to-UTC-date d show d]\n"


def fields(d):
    return [d.year, d.month, d.day, d.hour, d.minute, float(d.second),
            d.utcoffset().total_seconds()]


failures = []
with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as f:
    f.write(script)
    path = f.name
try:
    for name in ZONES:
        r = subprocess.run([zep, path], capture_output=True, env=dict(os.environ, TZ=name),
                           timeout=60 * TIME_SCALE)
        lines = r.stdout.decode().splitlines()
        if r.returncode != 0 or len(lines) != 1 + 3 * len(cases):
            failures.append(f"{name}: status {r.returncode}\n{r.stdout.decode()[-1000:]}")
            continue
        before = datetime.datetime.now(ZoneInfo(name)).utcoffset().total_seconds()
        zone = float(lines[0])
        after = datetime.datetime.now(ZoneInfo(name)).utcoffset().total_seconds()
        if zone not in (before, after):
            failures.append(f"{name}: now/zone {zone} s, Python {before} s")
            continue
        local = datetime.timezone(datetime.timedelta(seconds=zone))
        for i, (literal, moment) in enumerate(cases):
            got = [[float(v) for v in line.split()] for line in lines[1 + 3 * i:4 + 3 * i]]
            expected = [fields(moment.astimezone(local)),
                        fields(moment.astimezone(datetime.timezone.utc)), fields(moment)]
            if got != expected:
                failures.append(f"{name} {literal}: got {got}, expected {expected}")
finally:
    os.unlink(path)

if failures:
    print("\n".join(failures[:20]))
    sys.exit(f"{len(failures)} failures")
print(f"{len(cases)} dates in {len(ZONES)} zones agree")
