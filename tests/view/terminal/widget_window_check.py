"""A window made of faces through system/view/platform at a real terminal
(tmux): the real executable draws its faces inline, a click on one face and
keys to the focused one reach system/view/awake and change what is shown,
and closing the window ends the loop with the terminal as it was; inline
and, for a fullscreen window, on the alternate screen.

    widget_window_check.py BUILD_DIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
fixture = os.path.join(HERE, "widget_window_fixture.zep")
failures = []


def modes(t):
    return t._tmux("display-message", "-p", "-t", "t",
                   "#{alternate_on} #{mouse_any_flag} #{cursor_flag}").strip()


def sgr(button, column, row, release=False):
    return f"\x1b[<{button};{column};{row}{'m' if release else 'M'}".encode()


def run(fullscreen):
    what = "fullscreen" if fullscreen else "inline"
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    if fullscreen:
        env["FIXTURE_FULLSCREEN"] = "1"
    command = f"sh -c 'clear; {zep} {fixture}; echo status $?; sleep 600'"
    t = Terminal(command, columns=40, rows=10, env=env)
    try:
        screen = t.wait_for(lambda s: "[ OK ]" in s and "waiting" in s, "the window drawn")
        lines = screen.split("\n")
        # The fixture prints a line first: the inline UI starts below it, a
        # fullscreen one at the top of the alternate screen.
        top = 0 if fullscreen else 1
        if not lines[top].startswith("[ OK ]") or not lines[top + 2].startswith("waiting"):
            failures.append(f"{what}: faces not where their offsets put them:\n{screen}")
        # The OK face's green background: palette colour 28.
        if "\x1b[48;5;28m" not in t.screen(escapes=True):
            failures.append(f"{what}: no background colour:\n{t.screen(escapes=True)!r}")
        expected = "1 1 0" if fullscreen else "0 1 0"
        if modes(t) != expected:
            failures.append(f"{what}: modes while the window is shown: {modes(t)}")
        # A click on OK (the UI's first row).
        t.raw(sgr(0, 3, top + 1) + sgr(0, 3, top + 1, release=True))
        t.wait_text("clicked OK")
        # Keys go to the focused face (the focusable status face).
        t.type("a")
        t.wait_text("key a to status")
        # Closing the window ends the loop.
        t.type("q")
        screen = t.wait_text("status 0")
        if "DONE" not in screen:
            failures.append(f"{what}: the loop did not end with its window:\n{screen}")
        if modes(t) != "0 0 1":
            failures.append(f"{what}: modes after: {modes(t)}")
    except Exception as e:  # a screen that never came
        failures.append(f"{what}: {e}\n{t.screen()}")
    finally:
        t.close()


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    run(fullscreen=False)
    run(fullscreen=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
