"""The GUI event loop at a real terminal (tmux): while the loop runs, mouse
reporting is on, the alternate screen is entered for a fullscreen window and
the cursor is hidden; keys, SGR mouse reports and size changes reach the
script, also while a handler waits; and after every way out (the loop's end, quit, an error escaping a
cycle, Ctrl-C, SIGTERM, a fatal signal) the terminal's modes and settings
are as they were. Also: with standard input not a terminal, the loop writes
no cursor position request and never waits for an answer.

    gui_terminal_check.py BUILD_DIR
"""
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import TIME_SCALE, Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
probe = os.path.join(build, "probes", "gui_terminal_probe")
fixture = os.path.join(HERE, "gui_loop_fixture.zep")
failures = []

NORMAL = "0 0 1"


def modes(t):
    return t._tmux("display-message", "-p", "-t", "t",
                   "#{alternate_on} #{mouse_any_flag} #{cursor_flag}").strip()


def sgr(button, column, row, release=False):
    return f"\x1b[<{button};{column};{row}{'m' if release else 'M'}".encode()


class Run:
    """The fixture run by the probe in a fresh tmux pane, with the
    terminal's settings saved before and after."""

    def __init__(self, tmp, fullscreen):
        self.before = os.path.join(tmp, "before")
        self.after = os.path.join(tmp, "after")
        for p in (self.before, self.after):
            if os.path.exists(p):
                os.remove(p)
        flag = "--fullscreen " if fullscreen else ""
        command = (f"sh -c 'stty -g > {self.before}; clear; {probe} {flag}{fixture}; "
                   f"echo status $?; stty -g > {self.after}; sleep 600'")
        self.t = Terminal(command, columns=60, rows=15,
                          env={"TERM": "xterm", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        self.t.wait_text("READY", timeout=30)

    def pid(self):
        shell = self.t.pane_pid()
        out = subprocess.run(["pgrep", "-P", str(shell), "-f", "gui_terminal_probe"],
                             capture_output=True, text=True).stdout
        return int(out.split()[0])

    def finish(self, what, status):
        t = self.t
        screen = t.wait_text("status")
        t.wait_for(lambda s: os.path.exists(self.after) and os.path.getsize(self.after) > 0,
                   "stty after")
        if f"status {status}" not in screen:
            failures.append(f"{what}: expected status {status}:\n{screen}")
        if modes(t) != NORMAL:
            failures.append(f"{what}: modes after: {modes(t)}")
        with open(self.before) as b, open(self.after) as a:
            if b.read() != a.read():
                failures.append(f"{what}: terminal settings not restored")
        # No answer to a cursor position request leaks to the shell.
        if "^[" in screen or "\x1b" in screen:
            failures.append(f"{what}: stray input echoed:\n{screen}")
        return screen

    def close(self):
        self.t.close()


def test_fullscreen_ways_out(tmp):
    ways = [
        ("loop's end", lambda r: r.t.type("q"), 0, True),
        ("quit", lambda r: r.t.type("x"), 3, False),
        ("error escaping a cycle", lambda r: r.t.type("e"), 0, True),
        ("Ctrl-C", lambda r: r.t.keys("C-c"), 0, False),
        ("SIGTERM", lambda r: os.kill(r.pid(), signal.SIGTERM), 128 + 15, False),
        ("fatal signal", lambda r: os.kill(r.pid(), signal.SIGSEGV), 1, False),
    ]
    for what, way, status, done in ways:
        r = Run(tmp, fullscreen=True)
        try:
            if modes(r.t) != "1 1 0":
                failures.append(f"{what}: modes while the loop runs: {modes(r.t)}")
            if what == "loop's end":
                # Keys and a click; the UI's top is the screen's top row.
                r.t.type("a")
                r.t.raw(sgr(0, 5, 3) + sgr(0, 5, 3, release=True))
                r.t.wait_text("UP 4x2")
                screen = r.t.screen()
                for seen in ('KEY #"a"', "DOWN 4x2"):
                    if seen not in screen:
                        failures.append(f"{what}: {seen} missing:\n{screen}")
            way(r)
            screen = r.finish(what, status)
            if done != ("DONE" in screen):
                failures.append(f"{what}: the script {'did not go' if done else 'went'} on:\n"
                                f"{screen}")
        finally:
            r.close()


def test_inline(tmp):
    r = Run(tmp, fullscreen=False)
    try:
        if modes(r.t) != "0 1 0":
            failures.append(f"inline: modes while the loop runs: {modes(r.t)}")
        # A lone Esc is a key of its own once no more bytes follow it.
        r.t.keys("Escape")
        r.t.wait_text('KEY #"^["')
        # Mouse rows count from the cursor's row, asked for after each print.
        r.t.type("a")
        r.t.wait_text('KEY #"a"')
        x, y = r.t.cursor()
        r.t.raw(sgr(64, 7, y + 3))
        r.t.wait_text("WHEEL 1.0")
        x, y = r.t.cursor()
        r.t.raw(sgr(0, 7, y + 3))
        r.t.wait_text("DOWN 6x2")
        # Keys typed while a handler waits are read during the wait.
        r.t.type("w")
        r.t.wait_text('KEY #"w"')
        r.t.type("b")
        screen = r.t.wait_text("WAITED")
        if not 0 <= screen.find('KEY #"b"') < screen.find("WAITED"):
            failures.append(f"inline: the loop was not live during wait:\n{screen}")
        # The size is the window's, read again on SIGWINCH.
        r.t.resize(70, 12)
        r.t.wait_text("RESIZE 70x12")
        # The UI is erased before each print and drawn again below it.
        screen = r.t.wait_for(lambda s: s.rstrip().endswith("[UI]"), "the UI below the output")
        if screen.count("[UI]") != 1:
            failures.append(f"inline: the UI was not erased before output:\n{screen}")
        r.t.type("q")
        screen = r.finish("inline", 0)
        # The shell goes on below the UI, on a line of its own.
        if "DONE" not in screen.split("\n"):
            failures.append(f"inline: the output after the loop is not below the UI:\n{screen}")
    finally:
        r.close()


def test_input_not_a_terminal(tmp):
    script = os.path.join(tmp, "no-tty.zep")
    with open(script, "w") as f:
        f.write("""Zep []
platform: system/view/platform
platform/mouse-event?: true
n: 0
win: make face! [type: 'window size: 10x1 rate: 50]
win/state: reduce [platform/make-view win null-handle 0 none false]
platform/show-window win/state/1
system/view/awake: func [e] [n: n + 1 if n = 3 [platform/exit-event-loop]]
platform/do-event-loop false
wait 0.1
print "ended"
""")
    master, slave = pty.openpty()
    start = time.monotonic()
    p = subprocess.Popen([zep, script], stdin=subprocess.PIPE, stdout=slave, stderr=slave)
    os.close(slave)
    out = b""
    while True:
        ready, _, _ = select.select([master], [], [], 30 * TIME_SCALE)
        if not ready:
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    p.stdin.close()
    status = p.wait(timeout=30 * TIME_SCALE)
    os.close(master)
    if status != 0 or b"ended" not in out:
        failures.append(f"no terminal input: status {status}, output {out!r}")
    if b"\x1b" in out:
        failures.append(f"no terminal input: escape sequences written: {out!r}")
    if time.monotonic() - start > 20 * TIME_SCALE:
        failures.append("no terminal input: the loop waited")


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        test_input_not_a_terminal(tmp)
        test_inline(tmp)
        test_fullscreen_ways_out(tmp)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
