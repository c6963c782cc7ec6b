"""The profiler, the tracer and the debugger without a terminal.

    tools_check.py BUILD_DIR

Runs scripts through the executable and reads what they print: the
profiler's call counts are compared with counts worked out here, and its
report's order is checked under each sort option.
"""
import os
import re
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(os.path.abspath(sys.argv[1]), "zep")
failures = []


def run(code):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "script.zep")
        with open(path, "w") as f:
            f.write("Zep []\n" + code)
        done = subprocess.run([ZEP, path], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=60 * TIME_SCALE, env=dict(os.environ, HOME=tmp))
        return done.stdout + done.stderr


def check(condition, what, output):
    if not condition:
        failures.append(f"{what}; the output:\n{output}")


def fib_calls(n, counts):
    """The calls that fib n makes, by name, as the script's fib makes them."""
    counts["fib"] += 1
    counts["<"] += 1
    counts["either"] += 1
    if n >= 2:
        counts["-"] += 2
        counts["+"] += 1
        fib_calls(n - 1, counts)
        fib_calls(n - 2, counts)


ROW = re.compile(r"^#(\d+)\s+(\S+)\s+\| (\d+)\s+\| (\S+)\s*$")


def report(output):
    rows = [ROW.match(line) for line in output.splitlines()]
    return [(int(m.group(1)), m.group(2), int(m.group(3)), m.group(4)) for m in rows if m]


def seconds(text):
    hours, minutes, secs = text.split(":")
    return int(hours) * 3600 + int(minutes) * 60 + float(secs)


FIB = "fib: func [n] [either n < 2 [n] [(fib n - 1) + (fib n - 2)]]\n"

# One run profiles fib 10 in the default order and fib 6 under each sort
# option; a line of its own separates the reports.
ORDERS = [("", 10, 55, 2, True), ("/by 'count", 6, 8, 2, True),
          ("/by 'name", 6, 8, 1, False), ("/by 'time", 6, 8, 3, True)]
code = FIB
for option, n, _, _, _ in ORDERS:
    word = option.split(" ")
    code += f'print "~~~"\nprofile{word[0]} [fib {n}] {word[1] if option else ""}\n'
whole = run(code)
parts = whole.split("~~~\n")
check(len(parts) == 5, "four reports", whole)
for (option, n, result, key, descending), output in zip(ORDERS, parts[1:]):
    expected = {"fib": 0, "<": 0, "either": 0, "-": 0, "+": 0}
    fib_calls(n, expected)
    rows = report(output)
    check(output.startswith(f"== {result}\n"), f"profile{option}: the result first", output)
    check({name: count for _, name, count, _ in rows} == expected,
          f"profile{option}: the counts {expected}", output)
    check([rank for rank, _, _, _ in rows] == list(range(1, len(rows) + 1)),
          f"profile{option}: ranks from 1", output)
    values = {1: [r[1] for r in rows], 2: [r[2] for r in rows],
              3: [seconds(r[3]) for r in rows]}[key]
    check(values == sorted(values, reverse=descending), f"profile{option}: the order", output)
check(("fib", 177) in [(r[1], r[2]) for r in report(parts[1])], "fib 10 calls fib 177 times",
      parts[1] if len(parts) > 1 else whole)

# Anonymous functions are numbered from 1, across calls of profile; code
# that calls nothing prints its result and no table; an unknown sort order
# is refused.
output = run("profile [do reduce [func [x] [x] 1] do reduce [func [x] [x] 2]]\n"
             "profile [do reduce [func [x] [x] 3]]\n"
             "profile [42]\n"
             "print mold try [profile/by [1] 'size]\n")
names = [name for _, name, _, _ in report(output)]
check([n for n in names if n.startswith("<anon")] == ["<anon1>", "<anon2>", "<anon3>"],
      "anonymous functions numbered 1, 2, then 3", output)
check("== 42\nmake error!" in output, "profile of no call: the result and no table", output)
check("id: 'invalid-arg" in output, "profile/by of an unknown order is refused", output)

# A call left early (break, continue, throw, a caught error) still ends,
# and so do the calls around it: each has a duration and none is left open.
output = run("f: func [] [catch [loop 2 [throw 7]]]\n"
             "profile [loop 3 [break] foreach x [1 2] [continue] try [1 / 0] f]\n"
             "print [\"open:\" length? system/tools/fun-stk]\n")
rows = report(output)
check({name for _, name, _, _ in rows} ==
      {"loop", "break", "foreach", "continue", "try", "/", "f", "catch", "throw"},
      "calls left early: every call listed", output)
check(all(seconds(time) > 0 for _, _, _, time in rows), "calls left early: every duration counted",
      output)
check("open: 0\n" in output, "calls left early: none left open", output)

# The tracer shows each step, indented by depth; a return names the
# function called, not its result.
output, later = run("trace [x: 1 + 2 print x]\nprint \"~~~\"\n"
                    "debug/later [a: 1 @stop b: 2 @go c: 3]\nprint [a b c]\n").split("~~~\n")
for line in ["  SET x: 3", "    CALL + (action!)", "  RETURN + 3", "3", "  RETURN print unset"]:
    check(line in output.splitlines(), f"trace shows {line!r}", output)

# debug/later shows nothing until @stop, and @go ends the display. Commands
# are read from the redirected input, which has ended: each is empty, so
# evaluation goes on.
output = later
shown = [line for line in output.splitlines() if line.startswith("-----> ")]
check(shown == ["-----> EVAL @stop", "-----> PUSH @stop", "-----> EVAL b:", "-----> PUSH b:",
                "-----> EVAL 2", "-----> PUSH 2", "-----> SET b: 2"],
      "debug/later: the events between @stop and @go", output)
check(output.rstrip().endswith("1 2 3"), "debug/later: the code runs whole", output)

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("ok")
