"""Small VID programs at a real terminal (tmux), driven by keys and mouse
clicks: their screens and the values they leave (printed when their view
returns) are checked.

    vid_programs_check.py BUILD_DIR
"""
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "console"))
from tmux_terminal import Terminal, available  # noqa: E402

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
failures = []


def run(program, rows=16, env=None):
    command = f"sh -c 'clear; {zep} {os.path.join(HERE, program)}; echo status $?; sleep 600'"
    return Terminal(command, columns=72, rows=rows, env=dict(ENV, **(env or {})))


def click(t, text, what):
    """A left click (press and release, SGR reports) on the first cell of
    the text where the screen shows it."""
    lines = t.lines()
    for row, line in enumerate(lines):
        column = line.find(text)
        if column >= 0:
            report = f"<0;{column + 1};{row + 1}"
            t.raw(f"\x1b[{report}M\x1b[{report}m".encode())
            return
    raise AssertionError(f"{what}: {text!r} not on the screen:\n" + "\n".join(lines))


def highlighted(t):
    """The texts shown in reverse video."""
    return [text.strip() for text in
            re.findall(r"\x1b\[7m(?:\x1b\[[0-9;]*m)*([^\x1b]*)", t.screen(escapes=True))]


def expect(condition, message):
    if not condition:
        failures.append(message)


def form(_):
    # Typed into the focused field, Tab to the next field, Tab to OK,
    # Enter clicks the button.
    t = run("form.zep")
    t.wait_text("Cancel")
    t.type("Ann")
    t.wait_text("Ann")
    t.keys("Tab")
    t.type("42")
    t.wait_text("42")
    t.keys("Tab")
    t.keys("Enter")
    screen = t.wait_text("status 0")
    expect('answer: ok name: "Ann" age: 42' in screen, f"form, OK:\n{screen}")
    t.close()
    # Esc closes the window: nothing was answered.
    t = run("form.zep")
    t.wait_text("Cancel")
    t.type("Bob")
    t.wait_text("Bob")
    t.keys("Escape")
    screen = t.wait_text("status 0")
    expect('answer: none name: "Bob"' in screen, f"form, Esc:\n{screen}")
    return t


def text_list(_):
    t = run("list.zep")
    t.wait_text("damson")
    # The focused list selects its first item.
    t.wait_for(lambda _: highlighted(t) == ["apple"], "apple highlighted")
    t.keys("Down")
    t.keys("Down")
    t.wait_for(lambda _: highlighted(t) == ["cherry"], "cherry highlighted")
    t.keys("Up")
    t.wait_for(lambda _: highlighted(t) == ["banana"], "banana highlighted")
    click(t, "damson", "the list")
    t.wait_for(lambda _: highlighted(t) == ["damson"], "damson highlighted")
    click(t, "Done", "the list")
    screen = t.wait_text("status 0")
    expect("selected: 4 item: damson" in screen, f"list:\n{screen}")
    return t


def field_fill(_):
    # A clicked button whose actor focuses the field leaves the focus
    # there; the typed text goes after the text the actor put in.
    t = run("field-fill.zep")
    t.wait_text("Done")
    click(t, "Fill", "the form")
    t.wait_text("replaced")
    t.type("!")
    t.wait_text("replaced!")
    t.keys("Tab")
    t.keys("Enter")
    t.wait_for(lambda s: "replaced!" not in s and "replaced" in s, "the text put in again")
    t.type("?")
    t.wait_text("replaced?")
    click(t, "Done", "the form")
    screen = t.wait_text("status 0")
    expect('name: "replaced?"' in screen, f"field fill:\n{screen}")
    return t


def list_edit(_):
    # Items taken out of a shown list leave its screen at once.
    t = run("list-edit.zep")
    t.wait_text("cherry")
    shown = lambda s: [line.strip() for line in s.split("\n")[:5] if line.strip()]
    click(t, "Remove", "the list")
    t.wait_for(lambda s: shown(s)[:2] == ["banana", "cherry"], "banana and cherry left")
    # The list's last row, under no item.
    row = next(i for i, line in enumerate(t.lines()) if "cherry" in line) + 2
    t.raw(f"\x1b[<0;3;{row + 1}M\x1b[<0;3;{row + 1}m".encode())
    click(t, "Add", "the list")
    t.wait_for(lambda s: shown(s)[:3] == ["banana", "cherry", "damson"], "damson added")
    click(t, "Clear", "the list")
    t.wait_for(lambda s: "banana" not in s and "damson" not in s, "an empty list")
    click(t, "Add", "the list")
    t.wait_for(lambda s: shown(s)[:1] == ["damson"], "damson alone")
    click(t, "Done", "the list")
    screen = t.wait_text("status 0")
    expect('items: ["damson"] picked: none' in screen, f"list edit:\n{screen}")
    return t


def pointer(_):
    t = run("pointer.zep")
    t.wait_text("Done")
    # A press and release on the button whose on-down renames its window.
    click(t, "Hit", "the buttons")
    # The box: pointer over its second cell, press, one cell right, then far
    # past the window's bottom right corner, where the button is released.
    top = next(i for i, line in enumerate(t.lines()) if "Hit" in line) - 1
    sgr = lambda code, x, y, end="M": f"\x1b[<{code};{x + 1};{top + y + 1}{end}".encode()
    t.raw(sgr(35, 11, 2) + sgr(0, 11, 2) + sgr(32, 12, 2))
    t.raw(sgr(32, 70, 12) + sgr(0, 70, 12, "m"))
    click(t, "Done", "the window")
    screen = t.wait_text("status 0")
    expect("clicks: 1 box at: 36 8 drops: 1 flags: none" in screen, f"pointer:\n{screen}")
    return t


def resize(_):
    # The terminal moves the window with the lines above it when it grows
    # (rows come back from its history) or shrinks (they scroll away):
    # clicks still reach the button under the pointer.
    t = run("resize.zep", rows=12)
    t.wait_text("Done")
    for columns, rows, hits in [(50, 20, 1), (40, 8, 2), (72, 12, 3)]:
        t.resize(columns, rows)
        t.wait_text(f"{columns}x{rows}")
        click(t, "Hit", f"the window at {columns}x{rows}")
        t.wait_text(f"hits {hits}")
    click(t, "Done", "the window")
    screen = t.wait_text("status 0")
    expect("clicks: 3" in screen, f"resize:\n{screen}")
    return t


def emptied(_):
    t = run("emptied.zep")
    t.wait_text("Empty")
    click(t, "Empty", "the window")
    t.wait_for(lambda s: "Empty" not in s, "an empty window")
    t.type("x")
    t.keys("Escape")
    screen = t.wait_text("status 0")
    expect('keys: "x"' in screen, f"emptied:\n{screen}")
    return t


def progress(_):
    t = run("progress.zep")
    # The bar fills step by step, then the window closes by itself.
    t.wait_for(lambda s: re.search(r"\[#{4,18} +\] \d0%", s), "a bar partly filled")
    screen = t.wait_text("status 0")
    expect("ticks: 10 data: 1.0" in screen, f"progress:\n{screen}")
    return t


def tabs(_):
    t = run("tabs.zep")
    t.wait_text("first page")
    t.type("2")
    screen = t.wait_for(lambda s: "second page" in s and "first page" not in s, "the second page")
    t.keys("Escape")
    screen = t.wait_text("status 0")
    expect("selected: 2" in screen, f"tabs:\n{screen}")
    return t


def panels(_):
    t = run("panels.zep")
    screen = t.wait_text("Inner")
    lines = screen.split("\n")
    # Each panel's content starts one cell in from the panel's corner.
    outer = next(i for i, l in enumerate(lines) if "outer" in l)
    middle = next(i for i, l in enumerate(lines) if "middle" in l)
    inner = next(i for i, l in enumerate(lines) if "Inner" in l)
    expect((middle - outer, inner - middle) == (1, 1), f"panel rows:\n{screen}")
    expect(lines[inner].index("Inner") - lines[middle].index("middle") == 12, f"panel columns:\n{screen}")
    click(t, "Inner", "the inner button")
    screen = t.wait_text("status 0")
    expect("clicked: inner" in screen, f"panels:\n{screen}")
    return t


def alert(_):
    t = run("alert.zep")
    t.wait_text("Saved 3 files")
    t.wait_text("OK")
    t.keys("Enter")
    screen = t.wait_text("status 0")
    expect("alert returned" in screen, f"alert:\n{screen}")
    return t


def file_requester(folder):
    top = os.path.join(folder, "top")
    os.makedirs(os.path.join(top, "sub", "deeper"))
    os.makedirs(os.path.join(top, "other"))
    for name in ["sub/one.txt", "sub/two.zep", "readme.txt"]:
        open(os.path.join(top, name), "w").write("x")
    env = {"REQUEST_DIR": os.path.join(top, "sub")}
    t = run("file-requester.zep", rows=36, env=env)
    screen = t.wait_text("Cancel")
    expect(top + "/sub/" in screen, f"requester: path not shown:\n{screen}")
    for name in ["deeper/", "one.txt", "two.zep"]:
        expect(name in screen, f"requester: {name} not listed:\n{screen}")
    expect(highlighted(t) == ["../"], f"requester: ../ not selected: {highlighted(t)}")
    # Enter on ../ goes up one folder; both lists start again at their top.
    t.keys("Enter")
    screen = t.wait_for(lambda s: "readme.txt" in s and "one.txt" not in s, "the folder above")
    expect(top + "/" in screen and top + "/sub/" not in screen, f"requester: path after ../:\n{screen}")
    for name in ["other/", "sub/"]:
        expect(name in screen, f"requester: {name} not listed above:\n{screen}")
    expect(highlighted(t) == ["../"], f"requester: folder list not at its top: {highlighted(t)}")
    # Right moves to the file list, Enter puts the file in the field.
    t.keys("Right")
    t.wait_for(lambda _: highlighted(t) == ["readme.txt"], "readme.txt selected")
    t.keys("Enter")
    t.wait_for(lambda s: re.search(r"Selected: +readme\.txt", s), "the file in the selection field")
    click(t, "Open", "the requester")
    screen = t.wait_text("status 0")
    expect(f'chosen: %{top}/readme.txt' in screen, f"requester, Open:\n{screen}")
    t.close()
    # Cancel answers none.
    t = run("file-requester.zep", rows=36, env=env)
    t.wait_text("Cancel")
    t.keys("Right")
    t.keys("Enter")
    t.wait_for(lambda s: re.search(r"Selected: +one\.txt", s), "one.txt in the selection field")
    click(t, "Cancel", "the requester")
    screen = t.wait_text("status 0")
    expect("chosen: none" in screen, f"requester, Cancel:\n{screen}")
    return t


def dir_requester(folder):
    top = os.path.join(folder, "top")
    os.makedirs(os.path.join(top, "sub", "deeper"))
    t = run("dir-requester.zep", rows=36, env={"REQUEST_DIR": os.path.join(top, "sub")})
    screen = t.wait_text("Cancel")
    expect("Pick a folder" in screen and "deeper/" in screen, f"folder requester:\n{screen}")
    # Enter on a folder goes into it (the folder was given without its
    # closing slash); Enter on ../ comes back. The path and the selection
    # field show the folder, which OK returns.
    t.keys("Down")
    t.wait_for(lambda _: highlighted(t) == ["deeper/"], "deeper/ selected")
    t.keys("Enter")
    t.wait_for(lambda s: re.search(r"Selected: +" + re.escape(top + "/sub/deeper/"), s), "the folder below")
    t.wait_for(lambda _: highlighted(t) == ["../"], "../ selected again")
    t.keys("Enter")
    screen = t.wait_for(lambda s: re.search(r"Selected: +" + re.escape(top + "/sub/") + " ", s),
                        "the folder above")
    expect("deeper/" in screen, f"folder requester after ../:\n{screen}")
    click(t, "OK", "the folder requester")
    screen = t.wait_text("status 0")
    expect(f"chosen: %{top}/sub/" in screen, f"folder requester, OK:\n{screen}")
    return t


def main():
    if not available():
        print("skipped: no tmux")
        return 0
    for test in [form, text_list, list_edit, field_fill, pointer, resize, emptied, progress, tabs, panels, alert, file_requester, dir_requester]:
        with tempfile.TemporaryDirectory() as folder:
            t = None
            try:
                t = test(folder)
            except Exception as e:  # a screen that never came
                failures.append(f"{test.__name__}: {e}")
            finally:
                if t:
                    t.close()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
