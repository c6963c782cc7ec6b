"""unique, union, intersect, exclude and difference on blocks and hash!es
against Python sets and dicts.

Generated series of integers and short texts (mixed case, so that /case
matters, and texts of digits beside the integers they spell) are combined
with and without /case, in records of one or two values (/skip 2), from
the head or a later position, as block! or hash!. A few series hold tens of
thousands of values. The result's values, their order and its datatype
must match the oracle: the first occurrence of a key wins, a record counts
as present when its first value is, a text matches another ignoring case
unless /case, and values of different types never match.
"""
import json
import os
import random
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(int(os.environ.get("SETS_SEED", "4308")))
COUNT = 240 if TIME_SCALE == 1 else 40
LONG = 30000 if TIME_SCALE == 1 else 3000
OPS = ["unique", "union", "intersect", "exclude", "difference"]


def value(spread):
    n = rng.randint(0, spread)
    kind = rng.random()
    if kind < 0.5:
        return n
    if kind < 0.6:
        return str(n)
    return "".join(rng.choice("aAbB") for _ in range(1 + n % 3))


def series(length, spread):
    return [value(spread) for _ in range(length)]


def key(v, case):
    if isinstance(v, str):
        return ("s", v if case else v.upper())
    return ("i", v)


def records(items, start, size):
    return [items[i:i + size] for i in range(start, len(items), size)]


def expected(c):
    size, case = c["skip"], c["case"]
    a = records(c["a"], c["start"], size)
    b = records(c["b"], 0, size)
    keys_a = {key(r[0], case) for r in a}
    keys_b = {key(r[0], case) for r in b}
    op = c["op"]
    passes = {
        "unique": [(a, lambda k: True)],
        "union": [(a, lambda k: True), (b, lambda k: True)],
        "intersect": [(a, lambda k: k in keys_b)],
        "exclude": [(a, lambda k: k not in keys_b)],
        "difference": [(a, lambda k: k not in keys_b), (b, lambda k: k not in keys_a)],
    }[op]
    seen, out = set(), []
    for recs, keep in passes:
        for r in recs:
            k = key(r[0], case)
            if keep(k) and k not in seen:
                seen.add(k)
                out += r
    hashed = c["hash_a"] or (op != "unique" and c["hash_b"])
    return out, "hash" if hashed else "block"


cases = []
for i in range(COUNT):
    long = i % 40 == 0
    length = LONG if long else rng.randint(0, 25)
    spread = length if long else rng.choice([3, 10, 40])
    cases.append({
        "op": OPS[i % len(OPS)],
        "a": series(length, spread),
        "b": series(LONG if long else rng.randint(0, 25), spread),
        "start": 0 if long else rng.randint(0, 3),
        "skip": rng.choice([1, 1, 2]),
        "case": rng.random() < 0.4,
        "hash_a": rng.random() < 0.25,
        "hash_b": rng.random() < 0.25,
    })

SCRIPT = """Zep []
results: collect [
    foreach c load-json to string! read/binary %cases.json [
        a: skip either c/hash_a [make hash! c/a] [c/a] c/start
        b: either c/hash_b [make hash! c/b] [c/b]
        name: to word! c/op
        call: make path! compose [(name)]
        if c/case [append call 'case]
        if c/skip > 1 [append call 'skip]
        code: compose [(call) a]
        unless name = 'unique [append code 'b]
        if c/skip > 1 [append code c/skip]
        r: do code
        keep/only reduce [to block! r form type? r]
    ]
]
write %results.json to-json results
"""

failures = []
with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "cases.json"), "w", encoding="utf-8") as f:
        json.dump(cases, f)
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
for c, (got, kind) in zip(cases, results):
    want, want_kind = expected(c)
    if got != want or kind != want_kind:
        shown = {k: (v[:30] if isinstance(v, list) else v) for k, v in c.items()}
        failures.append(f"{shown}: got {kind} {got[:30]}, want {want_kind} {want[:30]}")

for line in failures[:20]:
    print(line)
print(f"{len(cases)} cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
