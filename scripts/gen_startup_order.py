#!/usr/bin/env python3
"""Writes the list of what an empty script's start touches in the executable.

    scripts/gen_startup_order.py [ZEP] [OUT] [LAYOUT]

ZEP defaults to build/zep, OUT to boot/startup_order.txt and LAYOUT to
boot/startup_layout.ld. The executable runs an empty script under valgrind's
lackey, which reports every instruction fetched and every load and store; each
address within the executable is named by the symbol holding it (functions,
tables, variables), and the names are written in the order of their first
touch, code first, then the data smaller than a page, then the larger tables
start-up uses most of (so that small variables share pages rather than sit
between tables of which start-up touches a part), then the markers that end
the part of the code, the read-only data and the zero-filled data start-up
maps at once, then the larger tables it touches only a few pages of. The
linker places them in that order at the start of their sections, so that
start-up's code and data share as few pages as they can.

String literals, constants and jump tables have no symbol to name them: the
link map beside the executable (ZEP.map) names the section of each object file
that holds an address start-up reads outside every symbol, and LAYOUT, a
linker script, gathers those sections just before the read-only data. It also
puts the small sections that start-up always touches beside their neighbours
(the procedure linkage table before the code, the global offset tables beside
the writable data's start) rather than across the large tables that lie
between. Run it again after larger changes to what start-up does; names and
sections no longer present are passed over by the link.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PAGE = 4096
# The markers after start-up's dense part of the zero-filled data, the
# read-only data and the code: start-up maps the pages before them at once
# (runtime/base/platform.cpp).
MARKERS = ["zep_startup_zero_end", "zep_startup_read_end", "zep_startup_code_end"]

LAYOUT_HEAD = """\
/* Made by scripts/gen_startup_order.py: places what an empty script's start
   touches in the executable together (applied with boot/startup_order.txt). */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .plt : { *(.plt) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
} INSERT BEFORE .text;
SECTIONS {
  .data.rel.ro : { *(.data.rel.ro.local .data.rel.ro.local.* .data.rel.ro .data.rel.ro.*) }
} INSERT AFTER .got;
SECTIONS {
  .got.plt : { *(.got.plt) }
} INSERT BEFORE .data;
"""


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


def read_only_sections(map_path):
    """Answers the input sections the link map places in the read-only data
    (.rodata, and .rodata.startup of an earlier layout), as sorted (start, end,
    file, section)."""
    found, output = [], None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = re.match(r"\s*([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\d+ (\s*)(\S.*)$", line)
            if not match:
                continue
            start, size, depth, rest = int(match[1], 16), int(match[2], 16), len(match[3]), match[4]
            if depth == 0:
                output = rest
                continue
            section = re.match(r"(.+):\((\S+)\)$", rest)
            if output in (".rodata", ".rodata.startup") and depth == 8 and section and size:
                found.append((start, start + size, section[1], section[2]))
    found.sort()
    return found


def script_pattern(file, section):
    """The linker-script input pattern naming one object file's section."""
    member = re.match(r"(.*)\((.*)\)$", file)
    name = f"{os.path.basename(member[1])}:{member[2]}" if member else file
    return f"*{name}({section})"


def touched_addresses(binary, trace):
    """Yields each address the run reads, writes or executes, in order."""
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "empty.zep")
        with open(script, "w", encoding="utf-8") as out:
            out.write("Zep []\n")
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", f"--log-file={trace}",
                        binary, script], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd=ROOT)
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
    layout_path = (sys.argv[3] if len(sys.argv) > 3 else
                   os.path.join(ROOT, "boot", "startup_layout.ld"))
    map_path = binary + ".map"
    if not os.path.exists(map_path):
        sys.exit(f"{map_path}: no link map beside the executable (the lld link writes one)")
    table = symbols(binary)
    starts = [entry[0] for entry in table]
    low, high = table[0][0], table[-1][1]
    sections = read_only_sections(map_path)
    section_starts = [entry[0] for entry in sections]
    code, small, large, pages_touched, unnamed = [], [], [], {}, {}
    with tempfile.TemporaryDirectory() as folder:
        for address in touched_addresses(binary, os.path.join(folder, "trace")):
            i = bisect.bisect_right(starts, address) - 1
            if low <= address < high and i >= 0 and address < table[i][1]:
                start, end, name, is_code = table[i]
                if name not in pages_touched:
                    pages_touched[name] = set()
                    (code if is_code else small if end - start < PAGE else large).append(
                        (name, end - start))
                pages_touched[name].add((address - start) // PAGE)
                continue
            j = bisect.bisect_right(section_starts, address) - 1
            if j >= 0 and address < sections[j][1]:
                unnamed.setdefault(script_pattern(sections[j][2], sections[j][3]), None)
    # A large table of which start-up touches fewer than a quarter of the
    # pages goes after the markers: its pages are faulted in one by one as
    # they are used. A zero-filled page made present ahead in the one call
    # costs about a tenth of a fault (measured on a virtual machine: 1.2-1.7
    # against 12-17 microseconds), freeing it at exit a little more.
    dense = [name for name, size in large if 4 * len(pages_touched[name]) >= -(-size // PAGE)]
    sparse = [name for name, size in large if 4 * len(pages_touched[name]) < -(-size // PAGE)]
    order = [name for name, _ in code + small] + dense + MARKERS + sparse
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(order) + "\n")
    with open(layout_path, "w", encoding="utf-8") as out:
        out.write(LAYOUT_HEAD)
        out.write("SECTIONS {\n  .rodata.startup : {\n")
        out.write("".join(f"    {pattern}\n" for pattern in unnamed))
        out.write("  }\n} INSERT BEFORE .rodata;\n")
    print(f"{len(order)} names written to {out_path}, {len(unnamed)} sections to {layout_path}")


if __name__ == "__main__":
    main()
