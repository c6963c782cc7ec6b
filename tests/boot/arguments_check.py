"""Command-line arguments reach a script exactly as the process got them.

A table of awkward arguments (double quotes inside, alone and doubled,
blanks, backslashes, empty ones, tabs and line feeds, non-ASCII, one near the
kernel's size limit) runs through both ways of starting a script, `zep FILE`
and `zep --catch FILE`, and through a program name holding a double quote
and a blank. Scripts with awkward names (quotes, blanks, tabs, non-ASCII,
names that look like switches) follow switches of every kind (with
backslashes and bytes that are no UTF-8 too), with and without "--", run
both ways. The script prints each value as base64 of its UTF-8, so that
Python's own bytes are the oracle: system/options/boot must be the program,
system/options/args the arguments given after the script's name,
system/options/script the name; system/script/args is the text of those
arguments, joined by blanks with double quotes around those that hold
blanks or are empty.
"""
import base64
import os
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
failures = []

AWKWARD = [
    '"q r"', '"', '""', '', 'a b', ' lead', 'trail ', 'a"b c"d', '"a', 'b"',
    'a\\b', '\\"', 'a\\\\" b', '\\', 'tab\there', 'line\nfeed', 'é€😀 ü',
    '--catch', '--', '^"', '{x}', "'single'",
]
LONG = ('"x y" \\' * 12000)[:100000]

SCRIPT = """Zep []
foreach value reduce [system/options/boot system/script/args form system/options/script] [
    print enbase to binary! value
]
print length? system/options/args
foreach arg system/options/args [print enbase to binary! arg]
print value? 'boot-arguments
"""


def text_of(args):
    return " ".join(f'"{a}"' if a == "" or " " in a or "\t" in a else a for a in args)


def run(argv, executable=zep, stdin=subprocess.DEVNULL, cwd=None):
    r = subprocess.run(argv, executable=executable, capture_output=True, stdin=stdin,
                       cwd=cwd, timeout=60 * TIME_SCALE)
    lines = r.stdout.decode("ascii", "replace").split("\n")
    if r.returncode != 0 or len(lines) < 5:
        return None, r
    decode = lambda line: base64.b64decode(line).decode("utf-8")
    if not lines[3].isdigit():
        return None, r
    count = int(lines[3])
    values = [decode(line) for line in lines[:3] + lines[4:4 + count]]
    if lines[4 + count:] != ["false", ""]:
        return None, r
    return values, r


def check(what, argv, executable, boot, script, args, cwd=None):
    got, r = run(argv, executable, cwd=cwd)
    want = [boot, text_of(args), script] + args
    if got != want:
        shown = [v if len(v) < 80 else v[:40] + "..." for v in (got or [])]
        failures.append(f"{what}: status {r.returncode}, got {shown}, "
                        f"stdout {r.stdout[:300]!r}, stderr {r.stderr[:300]!r}")


with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "s.zep")
    with open(script, "w") as f:
        f.write(SCRIPT)

    # Each awkward argument alone, between two plain ones, and all of them
    # together, after the script run straight and with --catch.
    tables = [[a] for a in AWKWARD] + [["x", a, "y"] for a in AWKWARD] + [AWKWARD, [LONG]]
    for args in tables:
        check(f"zep FILE {args!r}"[:200], [zep, script, *args], zep, zep, script, args)
    for args in [AWKWARD, ["x", '"q r"', ""]]:
        check(f"zep --catch FILE {args!r}", [zep, "--catch", script, *args], zep, zep, script,
              args)

    # A program name with a double quote and a blank, and no arguments.
    program = 'my "zep" x'
    check("program name", [program, script, '"q r"'], zep, program, script, ['"q r"'])
    check("script alone", [zep, script], zep, zep, script, [])

    # A script path with blanks and a double quote.
    odd = os.path.join(tmp, 'a "b" c.zep')
    with open(odd, "w") as f:
        f.write(SCRIPT)
    check("script path", [zep, odd, "x y"], zep, zep, odd, ["x y"])

    # The switches and the script name are taken out of the arguments and
    # out of the command-line text, which quotes those that hold blanks:
    # what is left of the text is the rest of the arguments as made. Script
    # names are given relative to the folder, so that the text holds them as
    # they are; bytes that are no UTF-8 reach the script as U+FFFD.
    names = ['a"b.zep', 'a "b.zep', '"q r".zep', '"', 'tab\tname.zep', 'é€😀 ü.zep',
             "'single'.zep", '"" "', '--catch', '--', '--x y']
    switch_sets = [[], ["--x"], ["--a b", '--"q', "--catch"], ['--"', "--catch", "--"],
                   ["--a\\b \\", b"--\xe2\x82 \xff", "--\t"]]
    rests = [[], ["x", '"q r"', "", "a\\b"], AWKWARD + [b"\xe2\x82", b"\xff z"]]
    as_text = lambda a: a.decode("utf-8", "replace") if isinstance(a, bytes) else a
    folder = os.path.join(tmp, "names")
    os.mkdir(folder)
    for i, name in enumerate(names):
        with open(os.path.join(os.fsencode(folder), os.fsencode(name)), "w") as f:
            f.write(SCRIPT)
        switches = switch_sets[i % len(switch_sets)]
        direct = [a for a in switches if a != "--catch"]
        for way, head in enumerate([["--catch"] + switches, switches + ["--catch"], direct]):
            if as_text(name).startswith("--") and "--" not in head:
                head = head + ["--"]
            if "--" in head[:-1] and head[-1] != "--":
                head = [a for a in head if a != "--"] + ["--"]
            rest = rests[(i + way) % len(rests)]
            given = [as_text(a) for a in rest]
            check(f"zep {head!r} {name!r} {rest!r}"[:200], [zep, *head, name, *rest], zep, zep,
                  name, given, cwd=folder)

if failures:
    print("\n".join(failures))
    sys.exit(1)
