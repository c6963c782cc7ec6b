"""A small form of widgets at a real terminal (tmux): typing into a field
and a password field; clicks (SGR mouse reports) on a check box, a radio
button, a text-list line and buttons; space on a focused button; a group
box and a progress bar in their colours. The screen shows each change, and
the faces' fields printed when OK ends the loop hold what was done.

    widgets_terminal_check.py BUILD_DIR
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
fixture = os.path.join(HERE, "widgets_form_fixture.zep")
failures = []


def click(t, column, row):
    """A left press and release at a 0-based cell of the form, whose top row
    is the screen's second (the fixture prints one line first)."""
    for end in "Mm":
        t.raw(f"\x1b[<0;{column + 1};{row + 2}{end}".encode())


def expect_row(t, row, text, what):
    try:
        t.wait_for(lambda s: t.lines()[row + 1].startswith(text), what)
    except Exception:
        failures.append(f"{what}: row {row} is {t.lines()[row + 1]!r}, expected {text!r}")


def main():
    if not available():
        print("tmux not available: skipped")
        return
    t = Terminal(f"sh -c 'clear; {zep} {fixture}; echo status $?; sleep 600'", columns=50,
                 rows=14, env={"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    try:
        t.wait_text("Cancel", timeout=30)
        # A group box with round corners in its border colour; a progress bar.
        if "\x1b[38;5;196m\u256d\x1b[39mBox" not in t.screen(escapes=True):
            failures.append("group box:\n" + t.screen(escapes=True))
        expect_row(t, 7, "[###       ]", "progress bar")
        # The first field has the focus: its hint shows until text is typed.
        expect_row(t, 0, "name", "hint")
        t.type("Anx")
        t.keys("BSpace")
        t.type("n")
        expect_row(t, 0, "Ann", "typed text")
        t.wait_for(lambda s: t.cursor() == (3, 1), "caret after the text")
        # The field's background is drawn with its colour (palette 18).
        if "\x1b[48;5;18mAnn" not in t.screen(escapes=True):
            failures.append("field colour:\n" + t.screen(escapes=True))
        click(t, 15, 0)
        t.type("pw")
        t.wait_text("**")
        t.wait_for(lambda s: t.cursor() == (16, 1), "caret in the password field")
        if "pw" in t.screen():
            failures.append("password shown:\n" + t.screen())
        click(t, 1, 2)
        expect_row(t, 2, "\U0001F795 Agree", "check box set")
        click(t, 1, 4)
        expect_row(t, 4, "\u25c9 Coffee", "second radio set")
        expect_row(t, 3, "\u25cb Tea", "first radio cleared")
        # A click on a line of the list selects it, shown in reverse video.
        click(t, 15, 4)
        t.wait_for(lambda s: "\x1b[7mblue" in t.screen(escapes=True), "selected line reversed")
        # A focused button is shown in reverse video; space clicks it. Its
        # clicks fill the progress bar.
        click(t, 1, 6)
        expect_row(t, 7, "[#####     ]", "progress after a click")
        t.wait_for(lambda s: "\x1b[7mHi" in t.screen(escapes=True), "focused button reversed")
        t.type(" ")
        expect_row(t, 7, "[##########]", "progress after space")
        click(t, 27, 6)
        screen = t.wait_text("status")
        for line in ['NAME "Ann" SECRET "pw" AGREE true',
                     "TEA false COFFEE true LIST 3 CHANGES 7 HI 2", "DONE", "status 0"]:
            if line not in screen:
                failures.append(f"expected {line!r}:\n{screen}")
    except Exception as e:  # a wait that timed out
        failures.append(f"{e}:\n{t.screen()}")
    finally:
        t.close()
    for f in failures:
        print("FAIL", f)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    sys.exit(1 if failures else 0)


main()
