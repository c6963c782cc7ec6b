#!/usr/bin/env python3
"""Measures file reading and writing: Zep beside Python on the same files.

    bench/io.py [--zep PATH] [--runs N] [--folder DIR]

--zep defaults to build/zep; --folder (default: a new temporary folder) is
where the files go: a 200 MB binary file and a text of one million lines.
Each case is a whole program run N times (default 5) in each language, in
turn; the median wall-clock time counts (start-up included; the files are
in the page cache after the first run). Cases:

  read/binary   read the 200 MB file into one value
  write/binary  read it, then write it to another file; the table also
                shows the write alone (this case minus read/binary)
  read/lines    read the text as a block (list) of its lines

Python is the system's /usr/bin/python3 when there is one. Not part of ctest.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY_SIZE = 200 * 1000 * 1000
LINE_COUNT = 1000 * 1000

CASES = {
    "read/binary": (
        "Zep [] data: read/binary %big.bin print length? data",
        "data = open('big.bin', 'rb').read(); print(len(data))",
    ),
    "write/binary": (
        "Zep [] data: read/binary %big.bin write/binary %copy.bin data print length? data",
        "data = open('big.bin', 'rb').read()\n"
        "with open('copy.bin', 'wb') as f: f.write(data)\n"
        "print(len(data))",
    ),
    "read/lines": (
        "Zep [] lines: read/lines %lines.txt print length? lines",
        "lines = open('lines.txt', encoding='utf-8').read().splitlines(); print(len(lines))",
    ),
}


def python_command():
    system = "/usr/bin/python3"
    return system if os.access(system, os.X_OK) else "python3"


def make_files(folder):
    big = os.path.join(folder, "big.bin")
    if not os.path.exists(big) or os.path.getsize(big) != BINARY_SIZE:
        block = os.urandom(1 << 20)
        with open(big, "wb") as f:
            written = 0
            while written < BINARY_SIZE:
                piece = block[: min(len(block), BINARY_SIZE - written)]
                f.write(piece)
                written += len(piece)
    lines = os.path.join(folder, "lines.txt")
    if not os.path.exists(lines):
        with open(lines, "w", encoding="utf-8") as f:
            for i in range(LINE_COUNT):
                f.write(f"line {i} of the text, with some words: é{i % 97}\n")


def run_once(command, folder):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=folder, capture_output=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit(f"{command[0]} failed: {result.stdout!r} {result.stderr!r}")
    return elapsed, result.stdout.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zep", default=os.path.join(HERE, "..", "build", "zep"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--folder")
    args = parser.parse_args()
    zep = os.path.abspath(args.zep)
    folder = args.folder or tempfile.mkdtemp(prefix="zep-io-bench-")
    make_files(folder)
    with open(os.path.join(folder, "bench.zep"), "w") as f:
        f.write("")
    medians = {}
    for name, (zep_code, python_code) in CASES.items():
        script = os.path.join(folder, "bench.zep")
        with open(script, "w", encoding="utf-8") as f:
            f.write(zep_code)
        commands = {"zep": [zep, script], "python": [python_command(), "-c", python_code]}
        times = {language: [] for language in commands}
        outputs = {}
        for _ in range(args.runs):
            for language, command in commands.items():
                elapsed, out = run_once(command, folder)
                times[language].append(elapsed)
                outputs[language] = out
        if outputs["zep"] != outputs["python"]:
            print(f"{name}: the languages disagree: {outputs}")
        medians[name] = {language: statistics.median(t) for language, t in times.items()}
    medians["write alone"] = {
        language: medians["write/binary"][language] - medians["read/binary"][language]
        for language in ("zep", "python")
    }
    print(f"{'case':<14}{'zep s':>9}{'python s':>10}{'ratio':>8}")
    for name, m in medians.items():
        print(f"{name:<14}{m['zep']:>9.3f}{m['python']:>10.3f}{m['zep'] / m['python']:>8.2f}")
    if not args.folder:
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    sys.exit(main())
