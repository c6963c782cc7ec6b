"""The math library is loaded by the first math call, not at every start: the
executable (but for the sanitizer builds, whose runtime needs it) does not
name it among the libraries it needs, and the math natives, which call into
it, give the values of Python's math module."""
import math
import os
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
BUILD = sys.argv[1]
ZEP = os.path.join(BUILD, "zep")
failures = []

with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache:
    sanitized = "ZEP_SANITIZE:BOOL=ON" in cache.read()
if not sanitized:
    dynamic = subprocess.run(["readelf", "-d", ZEP], capture_output=True, text=True,
                             check=True).stdout
    needed = [line.split()[-1] for line in dynamic.splitlines() if "(NEEDED)" in line]
    if any(name.startswith("[libm.") for name in needed):
        failures.append(f"the executable needs the math library at start: {needed}")

# Expression, Python's value.
CASES = [
    ("sine/radians 1.0", math.sin(1.0)),
    ("cosine/radians 1.0", math.cos(1.0)),
    ("tangent/radians 1.0", math.tan(1.0)),
    ("arcsine/radians 0.5", math.asin(0.5)),
    ("arccosine/radians 0.5", math.acos(0.5)),
    ("arctangent/radians 0.5", math.atan(0.5)),
    ("arctangent2/radians 1.0 2.0", math.atan2(1.0, 2.0)),
    ("power 2.0 0.5", math.pow(2.0, 0.5)),
    ("power 10.0 -3.5", math.pow(10.0, -3.5)),
    ("log-10 1000.0", math.log10(1000.0)),
    ("log-2 8.0", math.log2(8.0)),
    ("log-e 10.0", math.log(10.0)),
    ("exp 1.5", math.exp(1.5)),
    ("square-root 2.0", math.sqrt(2.0)),
    ("round 2.5", 3.0),
    ("round/down -2.5", -2.0),
    ("round/floor -2.5", -3.0),
    ("mod 7.5 2.0", math.fmod(7.5, 2.0)),
]
with tempfile.TemporaryDirectory() as folder:
    script = os.path.join(folder, "math.zep")
    with open(script, "w", encoding="utf-8") as out:
        out.write("Zep []\n")
        for expression, _ in CASES:
            out.write(f"print {expression}\n")
    result = subprocess.run([ZEP, script], capture_output=True, text=True,
                            timeout=60 * TIME_SCALE)
    lines = result.stdout.splitlines()
    if result.returncode != 0 or len(lines) != len(CASES):
        failures.append(f"status {result.returncode}: {result.stdout!r} {result.stderr!r}")
    else:
        for (expression, expected), line in zip(CASES, lines):
            if not math.isclose(float(line), expected, rel_tol=1e-14):
                failures.append(f"{expression}: {line}, expected {expected!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
