"""Runs a table of expressions through one script of the executable and
compares each printed line with what an outside oracle expects.

    run(zep, cases, line, time_scale, prelude="") -> exit status

cases holds (code, expected text) pairs; line(code) is the script line that
prints the code's result on one line; prelude, script text run before the
lines (functions they call). Trailing blanks of a line do not count.
"""
import os
import subprocess
import tempfile


def run(zep, cases, line, time_scale, prelude=""):
    script = "Zep []\n" + prelude + "\n".join(line(code) for code, _ in cases) + "\n"
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        r = subprocess.run([zep, path], capture_output=True, text=True, timeout=60 * time_scale)
    finally:
        os.unlink(path)
    lines = r.stdout.splitlines()
    failures = []
    if r.returncode != 0 or len(lines) != len(cases):
        failures.append(f"status {r.returncode}, {len(lines)} of {len(cases)} lines\n"
                        f"{r.stdout[-1500:]}{r.stderr[-1500:]}")
    else:
        for (code, expected), actual in zip(cases, lines):
            if actual.rstrip() != expected.rstrip():
                failures.append(f"{code}: expected {expected}, got {actual}")
    for failure in failures[:20]:
        print(failure)
    print(f"{len(cases)} cases, {len(failures)} failures")
    return 1 if failures else 0
