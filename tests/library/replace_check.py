"""replace against Python's str.replace and re.sub on generated series.

Texts over a small alphabet (upper and lower case, a non-ASCII letter) get
one or every match of a text pattern replaced by a shorter, equal or
longer text, with and without /case, from the head or from a later
position; a few texts are long and hold thousands of matches. Blocks of
words get a one-word or two-word pattern replaced by a block spliced in.
The returned position must be the one given.
"""
import json
import os
import random
import re
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(int(os.environ.get("REPLACE_SEED", "4307")))
COUNT = 300 if TIME_SCALE == 1 else 40
LONG = 40000 if TIME_SCALE == 1 else 1000


def text(alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def expected_text(case):
    s, start, p, r = case["text"], case["start"], case["pattern"], case["value"]
    count = 0 if case["all"] else 1
    head, rest = s[:start], s[start:]
    if case["case"]:
        rest = rest.replace(p, r, -1 if count == 0 else 1)
    else:
        rest = re.sub(re.escape(p), lambda m: r, rest, count=count, flags=re.IGNORECASE)
    return head + rest


def expected_block(case):
    items, p, r = case["items"], case["pattern"], case["value"]
    out, i, done = [], 0, False
    while i < len(items):
        if not done and items[i:i + len(p)] == p:
            out += r
            i += len(p)
            done = not case["all"]
        else:
            out.append(items[i])
            i += 1
    return out


cases = []
for i in range(COUNT):
    long = i % 50 == 0
    s = text("abAB-é", LONG, LONG) if long else text("abAB-é", 0, 30)
    cases.append({
        "kind": "text",
        "text": s,
        "start": rng.randint(0, min(len(s), 5)),
        "pattern": text("abAB-é", 1, 3),
        "value": text("xyZ", 0, 5),
        "all": long or rng.random() < 0.6,
        "case": rng.random() < 0.5,
    })
for i in range(COUNT // 2):
    long = i % 25 == 0
    cases.append({
        "kind": "block",
        "items": [rng.choice("abc") for _ in range(LONG if long else rng.randint(0, 20))],
        "pattern": [rng.choice("abc") for _ in range(rng.randint(1, 2))],
        "value": [rng.choice("xyz") for _ in range(rng.randint(0, 3))],
        "all": long or rng.random() < 0.6,
    })

SCRIPT = """Zep []
words: func [b] [collect [foreach w b [keep to word! w]]]
results: collect [
    foreach c load-json to string! read/binary %cases.json [
        either c/kind = "text" [
            s: skip copy c/text c/start
            r: case [
                all [c/all c/case] [replace/all/case s c/pattern c/value]
                c/all [replace/all s c/pattern c/value]
                c/case [replace/case s c/pattern c/value]
                true [replace s c/pattern c/value]
            ]
            keep/only reduce [head r index? r]
        ][
            b: words c/items
            pattern: words c/pattern
            r: either c/all [replace/all b pattern words c/value] [replace b pattern words c/value]
            keep/only reduce [collect [foreach w r [keep form w]] index? r]
        ]
    ]
]
write %results.json to-json results
"""

failures = []
with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "cases.json"), "w", encoding="utf-8") as f:
        json.dump(cases, f, ensure_ascii=False)
    with open(os.path.join(tmp, "run.zep"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    done = subprocess.run([zep, "run.zep"], cwd=tmp, capture_output=True,
                          timeout=300 * TIME_SCALE)
    if done.returncode != 0:
        print(done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace"))
        sys.exit(1)
    with open(os.path.join(tmp, "results.json"), encoding="utf-8") as f:
        results = json.load(f)

if len(results) != len(cases):
    failures.append(f"{len(results)} results for {len(cases)} cases")
for case, (got, index) in zip(cases, results):
    if case["kind"] == "text":
        want, want_index = expected_text(case), case["start"] + 1
    else:
        want, want_index = expected_block(case), 1
    if got != want or index != want_index:
        shown = {k: (v[:60] if isinstance(v, (str, list)) else v) for k, v in case.items()}
        failures.append(f"{shown}: got {str(got)[:80]} at {index}, want {str(want)[:80]}")

for line in failures[:20]:
    print(line)
print(f"{len(cases)} cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
