"""A VID window with a rich-text face laid out from a rich-text dialect
block, at a real terminal (tmux): the styles of its runs are read back from
the escape sequences of `capture-pane -e`, and Esc closes it.

    rich_text_check.py BUILD_DIR
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def palette(r, g, b):
    """The xterm-256 index of a colour on the 6x6x6 cube or the grey ramp
    (the program's colours lie exactly on one of them)."""
    levels = [0, 95, 135, 175, 215, 255]
    if r == g == b and (r - 8) % 10 == 0 and 8 <= r <= 238:
        return 232 + (r - 8) // 10
    return 16 + 36 * levels.index(r) + 6 * levels.index(g) + levels.index(b)


def styled_lines(screen):
    """Each row as a list of (character, style) where style holds the
    attributes and colours in effect: bold, italic, underline, strike,
    fg and bg (palette indexes, None for the default)."""
    rows = []
    for line in screen.split("\n"):
        style = {"fg": None, "bg": None}
        row, at = [], 0
        while at < len(line):
            m = SGR.match(line, at)
            if m:
                codes = [int(c) if c else 0 for c in re.split("[;:]", m.group(1))]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        style = {"fg": None, "bg": None}
                    elif c in (1, 3, 4, 9):
                        style[{1: "bold", 3: "italic", 4: "underline", 9: "strike"}[c]] = True
                    elif c in (22, 23, 24, 29):
                        style.pop({22: "bold", 23: "italic", 24: "underline", 29: "strike"}[c], None)
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        style["fg" if c == 38 else "bg"] = codes[i + 2]
                        i += 2
                    elif c == 39:
                        style["fg"] = None
                    elif c == 49:
                        style["bg"] = None
                    i += 1
                at = m.end()
            else:
                row.append((line[at], dict(style)))
                at += 1
        rows.append(row)
    return rows


def style_of(rows, text):
    """The one style every character of the text has where it shows."""
    for row in rows:
        chars = "".join(c for c, _ in row)
        column = chars.find(text)
        if column >= 0:
            styles = [s for _, s in row[column:column + len(text)]]
            if any(s != styles[0] for s in styles):
                raise AssertionError(f"{text!r} is not one run: {styles}")
            return styles[0]
    raise AssertionError(f"{text!r} not on the screen")


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    program = os.path.join(HERE, "rich-text.zep")
    t = Terminal(f"sh -c 'clear; {zep} {program}; echo status $?; sleep 600'",
                 columns=72, rows=10, env=ENV)
    failures = []
    try:
        t.wait_text("gold")
        rows = styled_lines(t.screen(escapes=True))
        face = palette(38, 38, 38)
        for text, expected in [
            ("Bold", {"bold": True}),
            ("italic", {"italic": True}),
            ("underlined", {"underline": True}),
            ("struck", {"strike": True}),
            (", ", {}),
            ("coral", {"fg": palette(255, 95, 95)}),
            ("leaf", {"fg": palette(95, 215, 95)}),
            ("on sky", {"bg": palette(0, 0, 175)}),
            (" and ", {}),
            ("gold", {"bold": True, "italic": True, "fg": palette(255, 215, 0)}),
        ]:
            want = dict({"fg": None, "bg": face}, **expected)
            got = style_of(rows, text)
            if got != want:
                failures.append(f"{text!r}: {got}, expected {want}")
        t.keys("Escape")
        screen = t.wait_text("status 0")
        data = ("data: [1x4 bold 7x6 italic 15x10 underline 30x6 strike 37x5 255.95.95 "
                "44x4 95.215.95 50x6 backdrop 0.0.175 61x4 255.215.0 italic bold]")
        if data not in t.screen(joined=True):
            failures.append(f"data not printed:\n{screen}")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        t.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
