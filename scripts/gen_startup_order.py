#!/usr/bin/env python3
"""Writes the list of what an empty script's start touches in the executable.

    scripts/gen_startup_order.py [ZEP] [OUT]

ZEP defaults to build/zep, OUT to boot/startup_order.txt. The executable runs
an empty script under valgrind's lackey, which reports every instruction
fetched and every load and store; each address within the executable is
named by the symbol holding it (functions, tables, variables), and the names
are written in the order of their first touch, code first, then the data
smaller than a page, then the larger tables (so that small variables share
pages rather than sit between tables of which start-up touches a part). The
linker places them in that order at the start of their sections, so that
start-up's code and data share as few pages as they can. Run it again after larger changes to what
start-up does; names no longer present are passed over by the link.
"""
import bisect
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def symbols(binary):
    """Answers the executable's sized symbols as sorted (start, end, name)."""
    listing = subprocess.run(["nm", "--defined-only", "-n", "-S", binary], capture_output=True,
                             text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) != 4 or parts[2] in "aAUwvN":
            continue
        start, size = int(parts[0], 16), int(parts[1], 16)
        if size:
            found.append((start, start + size, parts[3], parts[2] in "tTW"))
    found.sort()
    return found


def touched_addresses(binary, trace):
    """Yields each address the run reads, writes or executes, in order."""
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "empty.zep")
        with open(script, "w", encoding="utf-8") as out:
            out.write("Zep []\n")
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", f"--log-file={trace}",
                        binary, script], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("=="):
                continue
            parts = line.split()
            if len(parts) == 2 and parts[0] in ("I", "L", "S", "M"):
                yield int(parts[1].split(",")[0], 16)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "zep")
    out_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "boot", "startup_order.txt")
    table = symbols(binary)
    starts = [entry[0] for entry in table]
    low, high = table[0][0], table[-1][1]
    code, small, large, seen = [], [], [], set()
    with tempfile.TemporaryDirectory() as folder:
        for address in touched_addresses(binary, os.path.join(folder, "trace")):
            if address < low or address >= high:
                continue
            i = bisect.bisect_right(starts, address) - 1
            if i < 0 or address >= table[i][1]:
                continue
            start, end, name, is_code = table[i]
            if name not in seen:
                seen.add(name)
                (code if is_code else small if end - start < 4096 else large).append(name)
    order = code + small + large
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(order) + "\n")
    print(f"{len(order)} names written to {out_path}")


if __name__ == "__main__":
    main()
