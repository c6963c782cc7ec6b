"""An image in a face at a real terminal (tmux): two pixel rows to a cell
as half blocks, transparent pixels showing the face's colour, and the image
scaled again when the face's size changes.

    pictures_check.py BUILD_DIR
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
RED, GREEN, BLUE, YELLOW = "196", "46", "21", "226"
LOWER, UPPER = "\u2584", "\u2580"


def cells(screen):
    """Rows of (character, foreground, background) from capture-pane -e:
    palette indexes as strings, None for the default."""
    rows = []
    fg = bg = None
    for line in screen.split("\n"):
        row = []
        for match in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
            if match.group(2) is not None:
                row.append((match.group(2), fg, bg))
                continue
            params = (match.group(1) or "0").split(";")
            i = 0
            while i < len(params):
                p = params[i]
                if p in ("38", "48") and i + 2 < len(params) and params[i + 1] == "5":
                    fg, bg = (params[i + 2], bg) if p == "38" else (fg, params[i + 2])
                    i += 3
                    continue
                if p in ("0", ""):
                    fg = bg = None
                elif p == "39":
                    fg = None
                elif p == "49":
                    bg = None
                i += 1
        rows.append(row)
    return rows


def face_cells(t, width, height):
    """The face's cells: it starts at the second row, second column."""
    grid = cells(t.screen(escapes=True))
    return [grid[1 + y][1:1 + width] for y in range(height)]


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    failures = []
    program = os.path.join(HERE, "pictures.zep")
    t = Terminal(f"sh -c 'clear; {zep} {program}; echo status $?; sleep 600'", columns=40,
                 rows=12, env=ENV)
    try:
        t.wait_text("Shrink")
        # Twice the image's size: each pixel covers 2 x 2 cells' halves.
        blank = (" ", None, YELLOW)
        red = (LOWER, RED, RED)
        green = (LOWER, GREEN, GREEN)
        blue = (LOWER, BLUE, BLUE)
        expected = [[red] * 4, [green, green, blank, blank], [blank] * 4, [blue, blue, blank, blank]]
        got = face_cells(t, 4, 4)
        if got != expected:
            failures.append(f"at 4x4: {got}")
        t.keys("Space")
        expected = [[(LOWER, GREEN, RED), (UPPER, RED, YELLOW)],
                    [(LOWER, BLUE, YELLOW), blank]]
        try:
            t.wait_for(lambda _: face_cells(t, 2, 2) == expected, "the image at 2x2")
        except AssertionError:
            failures.append(f"at 2x2: {face_cells(t, 2, 2)}")
        t.keys("Escape")
        screen = t.wait_text("status 0")
        if "closed" not in screen:
            failures.append(f"Esc did not close the window:\n{screen}")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        t.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
