"""A window of faces shown with `view` at a real terminal (tmux): a change
of a face's text, of a text face's data, of a face's size and an append to
the window's pane each reach the screen, each with one update of the
widget (or one new widget for the pane), and `unview` ends `view` and
returns to the shell with the terminal as it was.

    view_show_check.py BUILD_DIR
"""
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
fixture = os.path.join(HERE, "view_show_fixture.zep")
failures = []


def modes(t):
    return t._tmux("display-message", "-p", "-t", "t",
                   "#{alternate_on} #{mouse_any_flag} #{cursor_flag}").strip()


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    with tempfile.TemporaryDirectory() as folder:
        calls = os.path.join(folder, "calls.txt")
        command = (f"sh -c 'cd {folder}; VIEW_CALLS={calls} export VIEW_CALLS; stty -g > before; clear; {zep} {fixture}; "
                   f"echo status $?; stty -g > after; sleep 600'")
        t = Terminal(command, columns=40, rows=12,
                     env={"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})

        def step(number, key, shown, what):
            """Types the key, waits for the screen to show the change and
            for the fixture's count of backend calls for that step."""
            t.type(key)
            screen = t.wait_for(shown, what)
            t.wait_for(lambda _: os.path.exists(calls) and
                       len(open(calls).read().splitlines()) >= number, f"the calls of step {number}")
            line = open(calls).read().splitlines()[number - 1]
            return screen, [int(n) for n in line.split()[1:]]

        try:
            screen = t.wait_for(lambda s: "hello" in s and " 1" in s, "the window drawn")
            bar = re.compile(r"\x1b\[48;5;160m( +)")
            match = bar.search(t.screen(escapes=True))
            if not match or len(match.group(1)) != 5:
                failures.append(f"the bar is not 5 cells wide:\n{t.screen(escapes=True)!r}")
            if modes(t) != "0 0 0":
                failures.append(f"modes while the window is shown: {modes(t)}")

            screen, counts = step(1, "a", lambda s: "changed" in s and "hello" not in s, "the new text")
            if counts != [1, 0]:
                failures.append(f"text: {counts[0]} updates, {counts[1]} new widgets")
            screen, counts = step(2, "b", lambda s: " 42" in s, "the data shown as text")
            if counts != [1, 0]:
                failures.append(f"data: {counts[0]} updates, {counts[1]} new widgets")
            screen, counts = step(3, "c", lambda s: (m := bar.search(t.screen(escapes=True)))
                                  and len(m.group(1)) == 10, "the bar 10 cells wide")
            if counts != [1, 0]:
                failures.append(f"size: {counts[0]} updates, {counts[1]} new widgets")
            screen, counts = step(4, "d", lambda s: "added" in s, "the appended face")
            if counts[1] != 1 or counts[0] > 1:
                failures.append(f"pane: {counts[0]} updates, {counts[1]} new widgets")
            lines = screen.split("\n")
            if not (lines[1].startswith(" changed") and lines[2].startswith(" 42")
                    and lines[5].startswith(" added")):
                failures.append(f"faces not where their offsets put them:\n{screen}")

            t.type("e")
            screen = t.wait_text("status 0")
            if "back from view, windows left: 0" not in screen:
                failures.append(f"view did not return once its window closed:\n{screen}")
            if modes(t) != "0 0 1":
                failures.append(f"modes after: {modes(t)}")
            t.wait_for(lambda _: os.path.exists(os.path.join(folder, "after")), "stty after")
            before = open(os.path.join(folder, "before")).read()
            after = open(os.path.join(folder, "after")).read()
            if before != after:
                failures.append(f"stty changed: {before.strip()} -> {after.strip()}")
        except Exception as e:  # a screen that never came
            failures.append(f"{e}\n{t.screen()}")
        finally:
            t.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
