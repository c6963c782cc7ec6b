#!/usr/bin/env python3
"""Instructions per use of the evaluator's common constructs, under callgrind.

    bench/constructs.py [--zep PATH] [--compiled] [--list] [NAME ...]

Each construct is a small piece of code run as the body of `loop` in a
script of its own, at two counts; the difference of the two runs' total
instructions over the difference of the counts is the cost of one pass,
start-up and set-up cancelling out. The table shows that cost and the cost
less the empty loop's pass (the construct alone). Zep runs with its compiled
integer forms off (ZEP_COMPILED_FORMS=off) unless --compiled is given, so the
general evaluation is measured. Instruction counts do not depend on the load
of the machine, so a change of a few instructions per construct shows. Needs
valgrind. Not part of ctest.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# A text of 1,000 characters: "x" repeated, then "end".
LONG_TEXT = 't: copy "" loop 997 [append t "x"] append t "end"'

# name, set-up code, loop body
CONSTRUCTS = [
    ("empty", "", ""),
    ("literal", "", "1"),
    ("word", "x: 1", "x"),
    ("two-words", "x: 1", "x x"),
    ("set-word", "", "x: 1"),
    ("add", "x: 1", "x + 1"),
    ("assign-add", "x: 1", "x: x + 1"),
    ("float-add", "x: 1.5", "x + 1.5"),
    ("paren", "x: 1", "(x + 1)"),
    ("op-paren-operand", "x: 1", "x + (x)"),
    ("call-empty-body", "f: func [] []", "f"),
    ("call-one-arg", "f: func [n] [n]", "f 1"),
    ("call-arg-expression", "f: func [n] [n] x: 1", "f x - 1"),
    ("call-typed-arg", "f: func [n [integer!]] [n]", "f 1"),
    ("assign-call", "f: func [n] [n]", "y: f 1"),
    ("native-pick", "b: [1 2]", "pick b 2"),
    ("assign-native", "b: [1 2]", "y: pick b 2"),
    ("assign-path", "o: make object! [a: 1]", "y: o/a"),
    ("assign-op-call", "f: func [] [1] x: 1", "y: x + (f)"),
    ("call-refinement-off", "f: func [n /r] [n]", "f 1"),
    ("call-refinement", "f: func [n /r] [n]", "f/r 1"),
    ("call-float-arg", "f: func [n [float!]] [n]", "f 1.5"),
    ("either-plain", "c: true", "either c [1] [2]"),
    ("either-call", "c: true f: func [] []", "either c [f] [2]"),
    ("either-condition", "x: 1", "either x < 2 [x] [2]"),
    ("if-taken", "c: true x: 0", "if c [x: x + 1]"),
    ("if-not-taken", "c: false x: 0", "if c [x: x + 1]"),
    ("if-call", "c: true f: func [] []", "if c [f]"),
    ("if-continue", "c: true", "if c [continue]"),
    ("native-clear", "b: make block! 10", "clear b"),
    ("native-append", "b: make block! 10", "append b 1 clear b"),
    ("object-field", "o: make object! [a: 1]", "o/a"),
    ("object-set", "o: make object! [a: 1]", "o/a: 1"),
    ("object-make", "p: make object! [x: 0 y: 0]", "make p [x: 1 y: 2]"),
    ("method", "o: make object! [t: 0 m: func [s] [t: t + s]]", "o/m 3"),
    ("call-refinement-alone", "f: func [/r] [r]", "f/r"),
    ("map-select", "m: make map! [\"k\" 1]", "select m \"k\""),
    ("map-put", "m: make map! [\"k\" 1]", "put m \"k\" 2"),
    ("map-select-words", "m: make map! [\"alpha\" 1 \"beta\" 2 \"gamma\" 3 \"delta\" 4]",
     "select m \"GAMMA\""),
    ("foreach-ten", "b: [1 2 3 4 5 6 7 8 9 10]", "foreach w b []"),
    ("fib-step", "fib: func [n] [either n < 2 [n] [(fib n - 1) + (fib n - 2)]]",
     "fib 1"),
    ("find-near-start", "s: \"http://example.com/a/b\"", "find s \"//\""),
    ("find-at-end", LONG_TEXT, "find t \"end\""),
    ("find-none", LONG_TEXT, "find t \"q\""),
    ("find-case", LONG_TEXT, "find/case t \"end\""),
    ("find-last", LONG_TEXT, "find/last t \"x\""),
    ("find-char", "s: \"http://example.com/a/b\"", "find s #\"e\""),
    ("find-wide-text", "t: copy \"\u03c9\" loop 996 [append t \"x\"] append t \"end\"",
     "find t \"end\""),
    ("find-bitset", LONG_TEXT + " c: charset \"dq\"", "find t c"),
    ("find-binary", "b: #{00010203040506070809}", "find b #{0708}"),
]

LOW, HIGH = 10000, 20000


def instructions(zep, setup, body, count, env):
    """Total instructions of a script running body count times."""
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False, encoding="utf-8") as f:
        f.write(f"Zep []\n{setup}\nloop {count} [{body}]\n")
        path = f.name
    try:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", zep, path],
            capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL)
    finally:
        os.unlink(path)
    found = re.search(r"Collected : (\d+)", run.stderr)
    if run.returncode != 0 or not found:
        sys.exit(f"failed: {body!r}\n{run.stdout}{run.stderr[-2000:]}")
    return int(found.group(1))


def per_pass(zep, setup, body, env):
    high = instructions(zep, setup, body, HIGH, env)
    low = instructions(zep, setup, body, LOW, env)
    return (high - low) / (HIGH - LOW)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zep", default=os.path.join(HERE, "..", "build", "zep"))
    parser.add_argument("--compiled", action="store_true",
                        help="keep the compiled integer forms on")
    parser.add_argument("--list", action="store_true", help="list the constructs")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        for name, setup, body in CONSTRUCTS:
            print(f"{name:22} {setup} | {body}")
        return
    env = dict(os.environ)
    if not args.compiled:
        env["ZEP_COMPILED_FORMS"] = "off"
    chosen = [c for c in CONSTRUCTS if not args.names or c[0] in args.names]
    unknown = set(args.names) - {c[0] for c in CONSTRUCTS}
    if unknown:
        sys.exit(f"unknown construct: {', '.join(sorted(unknown))}")
    empty = per_pass(args.zep, "", "", env)
    print(f"{'construct':22} {'per pass':>9} {'alone':>8}")
    for name, setup, body in chosen:
        cost = empty if name == "empty" else per_pass(args.zep, setup, body, env)
        print(f"{name:22} {cost:9.0f} {cost - empty:8.0f}")


if __name__ == "__main__":
    main()
