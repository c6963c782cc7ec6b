"""load-json and to-json against Python's json module, both ways.

Documents generated from a fixed seed (nesting, every kind of character
and escape, numbers at the edges of integer! and float!) are written by
Python (compact, indented, ASCII-only) and read by load-json; what to-json,
to-json/ascii and to-json/pretty write back must read, in Python, as the
original document. Integers beyond integer! come back as floats.
"""
import json
import os
import random
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(int(os.environ.get("JSON_SEED", "8259")))
COUNT = 200 if TIME_SCALE == 1 else 40

CHARS = ("abcXYZ019 _-+.é漢\u00a0\u2028\U0001F600\U0010FFFF\"\\/\b\f\n\r\t\x00\x01\x1f\x7f"
         ":[]{},#%$@'<>")
NUMBERS = [0, -0.0, 1, -1, 2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**53 + 1, 10**30,
           0.1, 0.30000000000000004, 1e308, -1e-308, 5e-324, 1.7976931348623157e308,
           123456.789, 1e21, 1e-7]


def text(limit=12):
    return "".join(rng.choice(CHARS) for _ in range(rng.randint(0, limit)))


def document(depth=0):
    kind = rng.randint(0, 9 if depth < 5 else 5)
    if kind == 0:
        return None
    if kind == 1:
        return rng.choice([True, False])
    if kind in (2, 3):
        return rng.choice(NUMBERS + [rng.randint(-2**40, 2**40), rng.uniform(-1e6, 1e6)])
    if kind in (4, 5):
        return text()
    if kind in (6, 7):
        return [document(depth + 1) for _ in range(rng.randint(0, 5))]
    members, folded = {}, set()
    for _ in range(rng.randint(0, 5)):
        # Words and texts alike are case-insensitive map keys.
        key = rng.choice(["a", "name", "b c", "x1", "é", "+1", "a/b", "x'", ""]) + text(4)
        if key.casefold() not in folded:
            folded.add(key.casefold())
            members[key] = document(depth + 1)
    return members


def normal(value):
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, list):
        return [normal(v) for v in value]
    if isinstance(value, dict):
        return {k: normal(v) for k, v in value.items()}
    return value


SCRIPT = """Zep []
dir: %s
foreach file read dir [
    if %%.json = suffix? file [
        value: load-json read dir/:file
        if error? :value [print [file "refused:" value/arg1]]
        write rejoin [dir file %%.compact] to-json :value
        write rejoin [dir file %%.ascii] to-json/ascii :value
        write rejoin [dir file %%.pretty] to-json/pretty :value "  "
    ]
]
"""

failures = []
with tempfile.TemporaryDirectory() as tmp:
    docs = {}
    for i in range(COUNT):
        doc = document()
        name = f"d{i}.json"
        style = i % 3
        dumped = json.dumps(doc, ensure_ascii=(style == 1), indent=(2 if style == 2 else None))
        with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
            f.write(dumped)
        docs[name] = doc
    script = os.path.join(tmp, "run.zep")
    with open(script, "w") as f:
        f.write(SCRIPT % ("%" + '"' + tmp + '/"'))
    run = subprocess.run([zep, script], capture_output=True, timeout=120 * TIME_SCALE)
    if run.returncode != 0 or run.stdout:
        failures.append(f"status {run.returncode}: {run.stdout[-2000:]!r} {run.stderr[-2000:]!r}")
    for name, doc in docs.items():
        for style in ("compact", "ascii", "pretty"):
            path = os.path.join(tmp, f"{name}.{style}")
            if not os.path.exists(path):
                failures.append(f"{name}.{style}: not written")
                continue
            with open(path, "rb") as f:
                written = f.read().decode("utf-8")
            if style == "ascii" and not written.isascii():
                failures.append(f"{name}.ascii: not ASCII")
            try:
                back = json.loads(written)
            except ValueError as e:
                failures.append(f"{name}.{style}: {e}: {written[:200]!r}")
                continue
            if normal(back) != normal(doc):
                failures.append(f"{name}.{style}: {written[:300]!r}\n  expected {json.dumps(doc)[:300]}")
if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
print(f"{COUNT} documents")
