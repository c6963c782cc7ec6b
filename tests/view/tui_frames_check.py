"""The screen renderer's frames against an outside terminal model (pyte).

A probe renders a sequence of frames (attributes, palette, 16-colour and
true colours, wide characters, clipping, partial changes, an unchanged frame,
a caret, random changes) inline and on the alternate screen. Each frame's
bytes are fed to one pyte screen of the window's size, whose contents,
colours and attributes must then equal the cell buffer the frame was made
from, and nothing may be written below the window.
"""
import os
import sys

try:
    import pyte
    from pyte import graphics
except ImportError:  # pyte is a Debian package, for the system's interpreter
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import subprocess
import unicodedata


BASIC_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
DIM, REVERSE, BOLD, UNDERLINE, STRIKE, ITALIC, COVERED, MASKED = 0x4, 0x8, 0x2, 0x10, 0x40, 0x100, 0x400, 0x800


class Screen(pyte.Screen):
    """pyte's screen, keeping the bright colours (90-97, 100-107) apart from
    bold as terminals do; pyte turns them into bold plain colours."""

    def select_graphic_rendition(self, *attrs):
        if len(attrs) == 1 and attrs[0] in graphics.FG_AIXTERM:
            self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + graphics.FG_AIXTERM[attrs[0]])
        elif len(attrs) == 1 and attrs[0] in graphics.BG_AIXTERM:
            self.cursor.attrs = self.cursor.attrs._replace(bg="bright" + graphics.BG_AIXTERM[attrs[0]])
        else:
            super().select_graphic_rendition(*attrs)


def model_color(word):
    """A cell's colour word as the model names it."""
    kind, value = word >> 24, word & 0xFFFFFF
    if kind == 0:
        return "default"
    if kind == 1:
        if value < 8:
            return BASIC_NAMES[value]
        if value == 9:
            return "default"
        if 10 <= value <= 17:
            return "bright" + BASIC_NAMES[value - 10]
    if kind == 2:
        return graphics.FG_BG_256[value & 0xFF]
    if kind == 4:
        return "%06x" % value
    raise AssertionError("unexpected colour word %x" % word)


def is_wide(cp):
    return unicodedata.east_asian_width(chr(cp)) in "WF"


def glyph(row, x):
    """What the terminal must show in column x: the screen keeps the grid,
    so a wide character whose right half was painted over shows as a space."""
    cp, _, _, attributes = row[x]
    if attributes & MASKED:
        return "*"
    if cp == 0:
        return " "
    if cp < 0x20 or 0x7F <= cp < 0xA0:
        return "\ufffd"
    if is_wide(cp) and not (x + 1 < len(row) and row[x + 1][3] & COVERED):
        return " "
    return chr(cp)


def compare_rows(screen, rows, label):
    """Differences between the model's screen and the cells' rows."""
    failures = []
    for y, row in enumerate(rows):
        for x in range(len(row)):
            cp, bg, fg, attributes = row[x]
            got = screen.buffer[y][x]
            where = "%s cell %d,%d" % (label, x, y)
            if attributes & COVERED and x > 0 and glyph(row, x - 1) != " " and is_wide(row[x - 1][0]) \
                    and not row[x - 1][3] & MASKED:
                if got.data != "":
                    failures.append("%s: covered cell shows %r" % (where, got.data))
                continue
            shown = " " if attributes & COVERED else glyph(row, x)
            if got.data != shown:
                failures.append("%s: %r, expected %r" % (where, got.data, shown))
            fg_name = model_color(fg)
            bg_name = model_color(bg)
            expected = {
                "fg": fg_name,
                "bg": bg_name,
                "bold": bool(attributes & BOLD),
                "italics": bool(attributes & ITALIC),
                "underscore": bool(attributes & UNDERLINE),
                "strikethrough": bool(attributes & STRIKE),
                "reverse": bool(attributes & REVERSE),
            }
            for key, value in expected.items():
                if getattr(got, key) != value:
                    failures.append("%s: %s %r, expected %r" % (where, key, getattr(got, key), value))
    return failures


def check(mode, width, height):
    probe = os.path.join(sys.argv[1], "probes", "tui_frames_probe")
    out = subprocess.run([probe, mode, str(width), str(height)], capture_output=True, timeout=60, check=True).stdout
    parts = out.split(b"\0")
    screen = Screen(width, height + 2)
    stream = pyte.ByteStream(screen)
    failures = []
    for n in range(0, len(parts) - 1, 2):
        frame, cells = parts[n], parts[n + 1].decode().split("\n")
        frame_index = n // 2
        stream.feed(frame)
        w, h, caret, cx, cy = map(int, cells[0].split())
        if frame_index == 6 and frame:
            failures.append("%s: an unchanged frame wrote %r" % (mode, frame))
        rows = [[tuple(map(int, cells[1 + y * w + x].split())) for x in range(w)] for y in range(h)]
        failures += compare_rows(screen, rows, "%s frame %d" % (mode, frame_index))
        for y in range(h, height + 2):  # nothing below the window
            line = "".join(screen.buffer[y][x].data for x in range(width))
            if line.strip():
                failures.append("%s frame %d: row %d below the window holds %r" % (mode, frame_index, y, line))
        if caret:
            if (screen.cursor.x, screen.cursor.y) != (cx, cy) or screen.cursor.hidden:
                failures.append("%s frame %d: cursor at %d,%d hidden=%s, expected %d,%d shown" % (
                    mode, frame_index, screen.cursor.x, screen.cursor.y, screen.cursor.hidden, cx, cy))
        elif not screen.cursor.hidden:
            failures.append("%s frame %d: the cursor shows without a caret" % (mode, frame_index))
    return failures


def main():
    failures = []
    for mode in ("inline", "alternate"):
        for width, height in ((24, 3), (31, 5)):
            failures += check(mode, width, height)
    for f in failures[:40]:
        print(f)
    if failures:
        print("%d differences" % len(failures))
        sys.exit(1)
    print("frames match the terminal model")


if __name__ == "__main__":
    main()
