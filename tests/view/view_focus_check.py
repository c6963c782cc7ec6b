"""Tab focus and actors in a real terminal (tmux): a window of a field and
a button shown with `view`; Tab and Shift-Tab move the focus between them
(the faces' on-focus actors say where it is), Enter on the button and a
mouse click on it run its on-click actor, Esc closes the window and `view`
returns.

    view_focus_check.py BUILD_DIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
fixture = os.path.join(HERE, "view_focus_fixture.zep")


def row(screen, n):
    lines = screen.split("\n")
    return lines[n] if n < len(lines) else ""


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    command = f"sh -c 'clear; {zep} {fixture}; echo status $?; sleep 600'"
    t = Terminal(command, columns=40, rows=8,
                 env={"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    failures = []
    try:
        # The first focusable face has the focus when the window shows.
        t.wait_text("focus: name")
        t.type("bob")
        t.wait_for(lambda s: row(s, 0).startswith("bob "), "the typed text in the field")
        steps = [
            (lambda: t.keys("Tab"), "focus: ok"),
            (lambda: t.keys("Enter"), "clicks: 1 name: bob"),
            (lambda: t.keys("Tab"), "focus: name"),        # from the last back to the first
            (lambda: t.type("!"), "bob!"),                 # keys still go to the field
            (lambda: t.keys("Tab"), "focus: ok"),
            (lambda: t.keys("BTab"), "focus: name"),
            # A press and release on the button (column 16, row 1).
            (lambda: t.raw(b"\x1b[<0;16;1M\x1b[<0;16;1m"), "clicks: 2 name: bob!"),
            (lambda: None, "focus: ok"),                   # the click focused the button
        ]
        for action, expected in steps:
            action()
            t.wait_text(expected)
        t.keys("Escape")
        screen = t.wait_text("status 0")
        if "DONE" not in screen:
            failures.append(f"view did not return when Esc closed its window:\n{screen}")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        t.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
