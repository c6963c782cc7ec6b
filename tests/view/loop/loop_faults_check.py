"""The event loop at a real terminal (tmux), for the faults it had:

- `view/no-wait` on the first window draws it and returns at once: the
  script goes on printing, `wait` keeps the window live, a key closes it
  and the terminal is given back as it was;
- a rate timer keeps its rate while keys arrive without pause (each key
  used to end the cycle's wait early and still count as a whole cycle),
  and is not starved by them;
- closing a window returns from its `view` once: nested views each return
  when their own window closes, a window that an actor closes and replaces
  returns when the last window closes, a window closed below another
  leaves the other's view running, and a later `view` runs again;
- a click read together with the answer to the cursor request made after
  output is read against the window's new place;
- a script that fails, quits, is ended by Ctrl-C or ends while a window
  shown without waiting is on the screen: its error report was written before the terminal was
  given back, and so partly erased (or lost with the alternate screen),
  and at the end a cursor position answer reached the shell.

    loop_faults_check.py BUILD_DIR
"""
import os
import pty
import re
import select
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import TIME_SCALE, Terminal, available  # noqa: E402

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
failures = []


def run(fixture, folder, rows=14):
    """A terminal running the fixture from a shell, which records the
    terminal settings before and after and the exit status."""
    command = (f"sh -c 'cd {folder}; stty -g > before; clear; {zep} {os.path.join(HERE, fixture)}; "
               f"echo status $?; stty -g > after; sleep 600'")
    return Terminal(command, columns=50, rows=rows, env=ENV)


def terminal_given_back(t, folder, what):
    t.wait_for(lambda _: os.path.exists(os.path.join(folder, "after")), "stty after")
    before = open(os.path.join(folder, "before")).read()
    after = open(os.path.join(folder, "after")).read()
    if before != after:
        failures.append(f"{what}: stty changed: {before.strip()} -> {after.strip()}")
    flags = t._tmux("display-message", "-p", "-t", "t", "#{alternate_on} #{mouse_any_flag} #{cursor_flag}")
    if flags.strip() != "0 0 1":
        failures.append(f"{what}: terminal modes after: {flags.strip()}")


def check(name, body):
    with tempfile.TemporaryDirectory() as folder:
        t = None
        try:
            t = body(folder)
        except Exception as e:  # a screen that never came
            failures.append(f"{name}: {e}")
        finally:
            if t:
                t.close()


def no_wait(folder):
    t = run("no_wait_fixture.zep", folder)
    screen = t.wait_for(lambda s: "shown without waiting" in s and "view returned window" in s,
                        "the window drawn and view returned")
    # What the script and a timer change while the script waits shows
    # without any key; so does what keys change, not only after the next.
    t.wait_for(lambda s: re.search(r"pass \d\d", s) and re.search(r"tick [3-9]", s),
               "the script's and the timer's changes")
    t.type("ab")
    t.wait_text("ab")
    t.keys("Enter")
    screen = t.wait_text("status 0")
    if "closed, windows left: 0" not in screen:
        failures.append(f"no-wait: the window did not close:\n{screen}")
    terminal_given_back(t, folder, "no-wait")
    return t


def start_in_pty(fixture, folder):
    """The fixture run in a pseudo-terminal of our own: its process id and
    the terminal's descriptor."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execv(zep, [zep, os.path.join(HERE, fixture)])
    return pid, fd


def timer(folder):
    """Keys come every 3 ms, faster than tmux can type them, so the timer
    runs in a pseudo-terminal of our own, which also answers the loop's
    cursor position requests."""
    pid, fd = start_in_pty("timer_fixture.zep", folder)
    output = b""
    deadline = time.monotonic() + 20 * TIME_SCALE
    try:
        while b"keys " not in output and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.003)
            if not ready:
                if b"ticks 0" in output:
                    os.write(fd, b"x")
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                break
            output += data
            if b"\x1b[6n" in data:
                os.write(fd, b"\x1b[1;1R")
    finally:
        os.close(fd)
        os.waitpid(pid, 0)
    m = re.search(rb"ticks (\d+) ms (\d+) keys (\d+)", output)
    if not m:
        failures.append(f"timer: no counts: {output[-300:]!r}")
        return None
    ticks, ms, keys = map(int, m.groups())
    print(f"timer: {ticks} ticks in {ms} ms while {keys} keys arrived")
    # Every 100 ms: one tick per 100 ms at most, and not starved either
    # (a loaded machine may stretch cycles, hence the loose lower bound;
    # the slow builds spend seconds on each tick's own work, so there the
    # lower bound says nothing and is left out).
    if keys < 100 // int(TIME_SCALE):
        failures.append(f"timer: only {keys} keys arrived")
    if ticks > ms // 100 + 1:
        failures.append(f"timer: {ticks} ticks in {ms} ms: it ran fast")
    if TIME_SCALE == 1 and ticks < ms // 100 // 3:
        failures.append(f"timer: {ticks} ticks in {ms} ms: it starved")
    return None


def close_once(folder):
    t = run("close_fixture.zep", folder, rows=40)
    t.wait_text("window A")
    t.type("n")  # A opens B with a nested view
    t.wait_text("window B")
    t.type("c")  # B closes: only B's view returns
    screen = t.wait_text("B returned")
    t.wait_for(lambda s: "window A" in s, "window A again")
    if "A returned" in t.screen():
        failures.append(f"close: closing B returned from A's view too:\n{t.screen()}")
    t.type("r")  # A closes and D opens in its place, from A's actor
    t.wait_text("window D")
    if "A returned" in t.screen():
        failures.append(f"close: A's view returned while D is open:\n{t.screen()}")
    t.type("c")  # D, the last window, closes: D's view, then A's return
    t.wait_text("A returned")
    t.wait_text("window C")  # a later view runs its loop again
    t.type("c")
    t.wait_text("window E")
    t.type("f")  # E opens F with a nested view
    t.wait_text("window F")
    t.type("a")  # F closes E, below it: F stays, and so does its loop
    t.wait_for(lambda s: "window F" in s, "window F alone")
    t.type("x")  # a key handled after the close
    t.wait_text("still here")
    if "F returned" in t.screen() or "E returned" in t.screen():
        failures.append(f"close: closing E ended F's view:\n{t.screen()}")
    t.type("c")  # F closes: its view returns, then E's
    screen = t.wait_text("status 0")
    for line in ["B returned 1", "D returned 1", "A returned 1", "C returned 1", "F returned 1",
                 "E returned 1"]:
        if screen.count(line) != 1:
            failures.append(f"close: {line!r} not printed once:\n{screen}")
    terminal_given_back(t, folder, "close")
    return t


def click(t, text):
    """A left click (press and release, SGR reports) on the first cell of
    the text where the screen shows it."""
    for row, line in enumerate(t.lines()):
        column = line.find(text)
        if column >= 0:
            report = f"<0;{column + 1};{row + 1}"
            t.raw(f"\x1b[{report}M\x1b[{report}m".encode())
            return
    raise AssertionError(f"{text!r} not on the screen:\n{t.screen()}")


def output_then_click(folder):
    t = run("output_fixture.zep", folder, rows=20)
    t.wait_text("count 0")
    click(t, "Count")
    t.wait_text("count 1")
    click(t, "Print")
    # The window comes back below the four lines; a click on Count must
    # still reach Count, twice (the second after a redraw of its own).
    t.wait_for(lambda s: re.search(r"four\n(.*\n)*.*Count", s), "the window below the output")
    click(t, "Count")
    t.wait_text("count 2")
    click(t, "Print")
    t.wait_for(lambda s: s.count("four") == 2 and "Count" in s.split("four")[-1],
               "the window below the second output")
    click(t, "Count")
    t.wait_text("count 3")
    # A draw block that fails while its face is drawn: the error is shown
    # and the view returns.
    click(t, "Break")
    screen = t.wait_text("status 0")
    if "invalid Draw dialect input" not in screen or "view returned, count 3" not in screen:
        failures.append(f"output: the draw error was not reported:\n{screen}")
    terminal_given_back(t, folder, "output")
    return t


def report_with_click(folder):
    """The answer to the cursor request made after output and a click on
    the window come in one read (a slow cycle, a loaded machine): the click
    is read against the window's new top row. The terminal is a
    pseudo-terminal of our own, which answers the requests as it likes:
    the window starts on the first row and, after Print's four lines, on
    the fifth; Count stands on the window's fifth row, from column 8."""
    pid, fd = start_in_pty("output_fixture.zep", folder)
    output = b""
    deadline = time.monotonic() + 20 * TIME_SCALE

    def read_until(done):
        nonlocal output
        while not done() and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    output += os.read(fd, 4096)
                except OSError:
                    return

    def click(row, column):
        report = f"\x1b[<0;{column};{row}"
        return f"{report}M{report}m".encode()

    try:
        read_until(lambda: b"\x1b[6n" in output and b"count 0" in output)
        os.write(fd, b"\x1b[1;1R" + click(5, 8) + click(5, 2))  # Count, then Print
        read_until(lambda: output.count(b"\x1b[6n") >= 2)
        os.write(fd, b"\x1b[5;1R" + click(9, 8))  # the answer and Count, at once
        os.write(fd, click(9, 14))  # Break: the view returns with the count
        read_until(lambda: b"view returned" in output and b"\n" in output.split(b"view returned")[-1])
    finally:
        os.close(fd)
        os.waitpid(pid, 0)
    m = re.search(rb"view returned, count (\d+)", output)
    if not m or m.group(1) != b"2":
        failures.append(f"report with click: {m.group(0) if m else output[-300:]!r}")


# How the fixture ends, whether its window is fullscreen, the status and the
# report that must show whole after it.
WAYS_OUT = [
    ("error", False, 254, ["*** Math Error: attempt to divide by zero", "*** Where: /",
                           "*** Near : 1 / 0", "*** Stack:", "*** Files:"]),
    ("error", True, 254, ["*** Math Error: attempt to divide by zero", "*** Where: /",
                          "*** Near : 1 / 0", "*** Stack:", "*** Files:"]),
    ("throw", False, 254, ["*** Throw Error: no catch for throw: 1", "*** Where:", "*** Near :"]),
    ("quit", False, 3, []),
    ("wait", False, 0, []),  # ended by Ctrl-C
    ("end", False, 0, ["script ends"]),
]


def way_out(fault, fullscreen, status, report):
    """The script leaves with its window still shown: the terminal is given
    back before anything is written on the way out, the shell goes on below
    what was written, in cooked mode (a line typed echoes), and no answer
    the terminal owed reaches it."""
    name = f"way out {fault}{' fullscreen' if fullscreen else ''}"

    def body(folder):
        env = f"FIXTURE_FAULT={fault}" + (" FIXTURE_FULLSCREEN=1" if fullscreen else "")
        fixture = os.path.join(HERE, "uncaught_fixture.zep")
        command = (f"sh -c 'cd {folder}; stty -g > before; clear; {env} {zep} {fixture}; "
                   f"echo status $?; stty -g > after; read line; echo got $line; sleep 600'")
        t = Terminal(command, columns=60, rows=20, env=ENV)
        if fault == "wait":
            t.wait_text("the window before it")
            t.keys("C-c")
        screen = t.wait_text(f"status {status}")
        terminal_given_back(t, folder, name)
        t.type("typed")
        t.keys("Enter")
        screen = t.wait_text("got typed")
        lines = screen.rstrip("\n").split("\n")
        expected = report + [f"status {status}", "typed", "got typed"]
        missing = [line for line in expected if not any(row.startswith(line) for row in lines)]
        if missing:
            failures.append(f"{name}: missing {missing}:\n{screen}")
        # The report comes whole and in order, each line from the left edge.
        starts = [next((i for i, row in enumerate(lines) if row.startswith(line)), -1)
                  for line in expected]
        if starts != sorted(starts):
            failures.append(f"{name}: out of order:\n{screen}")
        if "^[" in screen or re.search(r"\d+;\d+R", screen):
            failures.append(f"{name}: a terminal answer reached the shell:\n{screen}")
        if not fullscreen and "the window before it" not in screen:
            failures.append(f"{name}: the window was erased:\n{screen}")
        return t

    check(name, body)


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    check("no-wait", no_wait)
    check("timer", timer)
    check("close", close_once)
    check("output", output_then_click)
    check("report with click", report_with_click)
    for case in WAYS_OUT:
        way_out(*case)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
