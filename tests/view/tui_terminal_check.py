"""The renderer's frames in a real terminal (tmux): the probe renders its
sequence of frames (whole ones, then changes only) into a tmux pane, inline
and from the home position; the pane's contents with their colours and
attributes (capture-pane -e, read back through pyte) must equal the cells
of the last frame, and the cursor must be hidden (no caret)."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console"))
import tui_frames_check as model  # noqa: E402  (re-executes under the system Python for pyte)
from tmux_terminal import Terminal  # noqa: E402

BUILD = sys.argv[1]
PROBE = os.path.join(BUILD, "probes", "tui_frames_probe")


def check(mode, width, height):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        cells_file = os.path.join(folder, "cells")
        term = Terminal(f"{PROBE} {mode} {width} {height} {cells_file}", columns=width, rows=height + 2,
                        env={"TERM": "xterm-256color"})
        try:
            term.wait_for(lambda s: os.path.exists(cells_file) and os.path.getsize(cells_file) > 0, "the frames")
            lines = open(cells_file).read().split("\n")
            w, h, caret, _, _ = map(int, lines[0].split())
            expected_rows = [[tuple(map(int, lines[1 + y * w + x].split())) for x in range(w)] for y in range(h)]

            def matches(_):
                screen = model.Screen(width, height + 2)
                model.pyte.Stream(screen).feed(term.screen(escapes=True).rstrip("\n").replace("\n", "\r\n"))
                failures.clear()
                failures.extend(model.compare_rows(screen, expected_rows, f"tmux {mode}"))
                return not failures

            try:
                term.wait_for(matches, "the last frame")
            except AssertionError:
                pass
            if term._tmux("display-message", "-p", "-t", "t", "#{cursor_flag}").strip() != "0":
                failures.append(f"tmux {mode}: the cursor shows without a caret")
            term.type("\n")
        finally:
            term.close()
    return failures


def main():
    failures = []
    for mode in ("inline", "alternate"):
        failures += check(mode, 31, 5)
    for f in failures[:40]:
        print(f)
    if failures:
        print("%d differences" % len(failures))
        sys.exit(1)
    print("the terminal shows the cells")


main()
