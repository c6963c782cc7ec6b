"""A VID window whose base face has a draw block, at a real terminal
(tmux): the drawing's cells (characters, foreground and background colours
as capture-pane -e reports them) land at the face, and Esc closes it.

    drawing_check.py BUILD_DIR
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}

# The face's characters (drawing.zep): the box border, the two crossed
# lines, the circle (its lower left covered by the triangle's fill), the
# text. Spaces are cells the drawing fills or leaves.
EXPECTED = [
    "┌──────────────────────────────┐",
    "│                  ███████     │",
    "│ █      █       ██       ██   │",
    "│  ██  ██       █           █  │",
    "│    ██         █           █  │",
    "│    ██         █           █  │",
    "│  ██  ██        ██       ██   │",
    "│ █      █         ███████     │",
    "│                       draw   │",
    "└──────────────────────────────┘",
]


def cells(screen):
    """Rows of (character, foreground, background) from capture-pane -e:
    colours as the SGR parameters that set them ("38;5;220"), None for the
    default."""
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
                    value = f"{p};5;{params[i + 2]}"
                    fg, bg = (value, bg) if p == "38" else (fg, value)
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


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    failures = []
    program = os.path.join(HERE, "drawing.zep")
    t = Terminal(f"sh -c 'clear; {zep} {program}; echo status $?; sleep 600'", columns=50,
                 rows=16, env=ENV)
    try:
        t.wait_text("Close")
        screen = t.wait_for(lambda s: "draw" in s and "┘" in s, "the drawing")
        lines = screen.split("\n")
        top = next(i for i, line in enumerate(lines) if "┌" in line)
        left = lines[top].index("┌")
        shown = [line[left:left + 32] for line in lines[top:top + 10]]
        if shown != EXPECTED:
            failures.append("characters:\n" + "\n".join(shown))
        grid = cells(t.screen(escapes=True))

        def at(x, y):
            return grid[top + y][left + x]

        for (x, y), (char, fg, bg), what in [
            ((0, 0), ("┌", "38;5;220", "48;5;17"), "border in the pen colour on the fill"),
            ((5, 3), (" ", None, "48;5;17"), "inside the box, the fill"),
            ((2, 2), ("█", "38;5;203", "48;5;17"), "the crossed lines"),
            ((22, 1), ("█", "38;5;231", "48;5;28"), "the circle's outline on its fill"),
            ((22, 4), (" ", None, "48;5;28"), "the circle's fill"),
            ((13, 6), (" ", None, "48;5;170"), "the triangle's fill"),
            ((24, 8), ("d", "38;5;226", "48;5;17"), "the text in the pen colour"),
        ]:
            got = at(x, y)
            if got != (char, fg, bg):
                failures.append(f"{what} at {x}x{y}: {got}, expected {(char, fg, bg)}")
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
