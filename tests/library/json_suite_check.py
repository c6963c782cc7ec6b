"""The JSON reader against the JSONTestSuite parsing cases, all in one run.

Every y_ file must load (and, written back by to-json, give what Python's
json module reads from the original), every n_ file must give the codec's
error value, and every i_ file must end without a crash or a hang. The
cases are kept in json-test-suite/ beside this file (see its SOURCE.md; set
JSON_SUITE to use another copy).
"""
import json
import math
import os
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
here = os.path.dirname(os.path.abspath(__file__))
suite = os.environ.get("JSON_SUITE", os.path.join(here, "json-test-suite", "test_parsing"))
if not os.path.isdir(suite):
    print(f"missing test cases: {suite}")
    sys.exit(1)
names = sorted(n for n in os.listdir(suite) if n.endswith(".json"))
# The torture build collects at every allocation, a full collection per
# value read: there it reads the cases of up to 100 bytes (most of them).
SKIPPED = ({n for n in names if os.path.getsize(os.path.join(suite, n)) > 100}
           if TIME_SCALE >= 20 else set())

SCRIPT = """Zep []
dir: %s
foreach file sort read dir [
    if find [%s] file [continue]
    result: system/codecs/json/decode read/binary dir/:file
    prin rejoin [file #"^-"]
    either error? :result [print "error"][print rejoin ["ok" #"^-" to-json :result]]
]
print "done"
"""


def normal(value):
    """Numbers compared as floats (too-big integers load as floats)."""
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, list):
        return [normal(v) for v in value]
    if isinstance(value, dict):
        return {k: normal(v) for k, v in value.items()}
    return value


with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "suite.zep")
    with open(script, "w") as f:
        skipped = " ".join('%"' + n + '"' for n in SKIPPED)
        f.write(SCRIPT % ("%" + '"' + suite.rstrip("/") + '/"', skipped))
    run = subprocess.run([zep, script], capture_output=True, timeout=120 * TIME_SCALE)

out = run.stdout.decode("utf-8", "replace").split("\n")
failures = []
if run.returncode != 0 or "done" not in out:
    failures.append(f"status {run.returncode}: {run.stderr.decode('utf-8', 'replace')[-2000:]}")
seen = {}
for line in out:
    parts = line.split("\t", 2)
    if len(parts) >= 2:
        seen[parts[0]] = parts[1:]
for name in names:
    if name in SKIPPED:
        continue
    got = seen.get(name)
    if got is None:
        failures.append(f"{name}: no result")
        continue
    if name.startswith("n_") and got[0] != "error":
        failures.append(f"{name}: accepted invalid JSON")
    if name.startswith("y_"):
        if got[0] != "ok":
            failures.append(f"{name}: refused valid JSON")
            continue
        with open(os.path.join(suite, name), "rb") as f:
            expected = normal(json.loads(f.read().decode("utf-8")))
        actual = normal(json.loads(got[1]))
        if expected != actual and not (isinstance(expected, float) and math.isclose(expected, actual)):
            failures.append(f"{name}: wrote {got[1]!r}, expected {expected!r}")
if failures:
    print("\n".join(failures[:30]))
    sys.exit(1)
print(f"{len(names) - len(SKIPPED)} cases")
