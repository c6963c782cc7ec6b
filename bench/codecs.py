#!/usr/bin/env python3
"""load-json and to-json of a 10 MB document and load-csv of a 100,000-row
file, beside python3's json and csv modules (whose readers are C).

Each side reads the file first and times only the call, best of five runs;
prints the seconds and the ratio Zep / python3.

    bench/codecs.py [BUILD_DIR]
"""
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
zep = os.path.join(os.path.abspath(build), "zep")
python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
rng = random.Random(1)
RUNS = 5


def record(i):
    return {
        "id": i,
        "name": f"user {i} é",
        "score": rng.uniform(-1000, 1000),
        "active": rng.random() < 0.5,
        "tags": [rng.choice(["a", "bb", "ccc", "quote\"d", "tab\t"]) for _ in range(rng.randint(0, 4))],
        "address": {"street": f"{rng.randint(1, 999)} Main St", "zip": f"{rng.randint(10000, 99999)}",
                    "geo": [rng.uniform(-90, 90), rng.uniform(-180, 180)]},
        "note": None,
    }


ZEP_SCRIPT = """Zep []
best: func [code /local t least][
    least: none
    loop %d [
        t: dt code
        if any [none? least t < least][least: t]
    ]
    to float! least
]
json-text: read %%"%s"
csv-text: read %%"%s"
value: load-json json-text
print ["load-json" best [load-json json-text]]
print ["to-json" best [to-json value]]
print ["load-csv" best [load-csv csv-text]]
"""

PY_SCRIPT = """import csv, io, json, time
def best(f):
    least = None
    for _ in range(%d):
        t = time.perf_counter(); f(); t = time.perf_counter() - t
        least = t if least is None or t < least else least
    return least
json_text = open(%r, encoding="utf-8").read()
csv_text = open(%r, encoding="utf-8", newline="").read()
value = json.loads(json_text)
print("load-json", best(lambda: json.loads(json_text)))
print("to-json", best(lambda: json.dumps(value, ensure_ascii=False)))
print("load-csv", best(lambda: list(csv.reader(io.StringIO(csv_text, newline="")))))
"""


def times(output):
    result = {}
    for line in output.decode().splitlines():
        name, seconds = line.rsplit(" ", 1)
        result[name] = float(seconds)
    return result


with tempfile.TemporaryDirectory() as tmp:
    json_path = os.path.join(tmp, "doc.json")
    records, size = [], 0
    while size < 10_000_000:
        r = record(len(records))
        records.append(r)
        size += len(json.dumps(r, ensure_ascii=False)) + 1
    with open(json_path, "w", encoding="utf-8") as f:
        json.dump({"records": records, "count": len(records)}, f, ensure_ascii=False)
    csv_path = os.path.join(tmp, "table.csv")
    with open(csv_path, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        for i in range(100_000):
            w.writerow([i, f"name {i}", f"{rng.uniform(0, 1e6):.3f}", rng.choice(["x", "y, z", 'q"t']),
                        "2024-01-01", f"note é {i}"])
    script_path = os.path.join(tmp, "bench.zep")
    with open(script_path, "w", encoding="utf-8") as f:
        f.write(ZEP_SCRIPT % (RUNS, json_path, csv_path))
    zep_run = subprocess.run([zep, script_path], capture_output=True)
    if zep_run.returncode != 0:
        sys.exit(zep_run.stdout.decode() + zep_run.stderr.decode())
    py_run = subprocess.run([python, "-c", PY_SCRIPT % (RUNS, json_path, csv_path)], capture_output=True)
    z, p = times(zep_run.stdout), times(py_run.stdout)
    print(f"JSON document {os.path.getsize(json_path) / 1e6:.1f} MB, CSV 100,000 rows "
          f"({os.path.getsize(csv_path) / 1e6:.1f} MB); best of {RUNS}")
    print(f"{'':10} {'zep s':>8} {'python3 s':>10} {'ratio':>6}")
    for name in ("load-json", "to-json", "load-csv"):
        print(f"{name:10} {z[name]:8.3f} {p[name]:10.3f} {z[name] / p[name]:6.2f}")
