"""load-csv and to-csv against Python's csv module, both ways.

Tables generated from a fixed seed (quotes, delimiters inside values, CR LF
and LF line ends, line ends and bare CRs inside values, empty fields,
UTF-8, one to five columns) are written by csv.writer and read by load-csv,
and written by to-csv from the same rows and read by csv.reader; both must
give the rows.
Comma, semicolon and tab delimiters; some texts lack the final line end.
"""
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(int(os.environ.get("CSV_SEED", "4180")))
COUNT = 150 if TIME_SCALE == 1 else 30
DELIMITERS = {"comma": ",", "semi": ";", "tab": "\t"}
PIECES = ["a", "bc", "1.5", " ", ",", ";", "\t", '"', '""', "\n", "\r\n", "\r", "é", "漢",
          "\U0001F600", "x y", "'"]


def field(pieces):
    if rng.random() < 0.15:
        return ""
    return "".join(rng.choice(pieces) for _ in range(rng.randint(1, 4)))


SCRIPT = """Zep []
dir: %s
foreach file read dir [
    name: form file
    delimiter: case [find name "semi" [#";"] find name "tab" [#"^-"] true [#","]]
    text: to string! read/binary dir/:file
    case [
        find name ".csv" [write rejoin [dir file %%.json] to-json load-csv/with text delimiter]
        find name ".rows" [write rejoin [dir file %%.out] to-csv/with load-json text delimiter]
    ]
]
"""

failures = []
with tempfile.TemporaryDirectory() as tmp:
    tables = {}
    for i in range(COUNT):
        width = rng.randint(1, 5)
        kind = list(DELIMITERS)[i % 3]
        ending = "\r\n" if i % 2 else "\n"
        # csv.writer quotes only the characters of its line end: with LF
        # ends a bare CR would be ambiguous, so those tables quote every
        # field or hold no CR.
        quote_all = i % 4 == 0
        pieces = PIECES if ending == "\r\n" or quote_all else [p for p in PIECES if "\r" not in p]
        rows = [[field(pieces) for _ in range(width)] for _ in range(rng.randint(1, 8))]
        out = io.StringIO(newline="")
        csv.writer(out, delimiter=DELIMITERS[kind], lineterminator=ending,
                   quoting=csv.QUOTE_ALL if quote_all else csv.QUOTE_MINIMAL).writerows(rows)
        written = out.getvalue()
        assert list(csv.reader(io.StringIO(written, newline=""), delimiter=DELIMITERS[kind])) == rows
        if i % 5 == 0:
            written = written[: -len(ending)]
        name = f"t{i}-{kind}"
        with open(os.path.join(tmp, name + ".csv"), "w", encoding="utf-8", newline="") as f:
            f.write(written)
        with open(os.path.join(tmp, name + ".rows"), "w", encoding="utf-8") as f:
            json.dump(rows, f)
        tables[name] = (kind, rows, written)
    script = os.path.join(tmp, "run.zep")
    with open(script, "w") as f:
        f.write(SCRIPT % ("%" + '"' + tmp + '/"'))
    run = subprocess.run([zep, script], capture_output=True, timeout=120 * TIME_SCALE)
    if run.returncode != 0 or run.stdout:
        failures.append(f"status {run.returncode}: {run.stdout[-2000:]!r} {run.stderr[-2000:]!r}")
    for name, (kind, rows, written) in tables.items():
        try:
            with open(os.path.join(tmp, name + ".csv.json"), encoding="utf-8") as f:
                read = json.load(f)
            if read != rows:
                failures.append(f"load-csv {name}: {written!r}\n  gave {read!r}\n  expected {rows!r}")
            with open(os.path.join(tmp, name + ".rows.out"), encoding="utf-8", newline="") as f:
                text = f.read()
            back = list(csv.reader(io.StringIO(text, newline=""), delimiter=DELIMITERS[kind]))
            if back != rows:
                failures.append(f"to-csv {name}: {text!r}\n  reads as {back!r}\n  expected {rows!r}")
        except (OSError, ValueError) as e:
            failures.append(f"{name}: {e}")
if failures:
    print("\n".join(failures[:10]))
    sys.exit(1)
print(f"{COUNT} tables")
