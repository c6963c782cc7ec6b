"""The line editor in a real terminal (tmux): every editing key, history,
completion, wide characters and wrapping, hide mode, and the terminal put
back on every way out; and the plain line reader on redirected input.

    line_editor_check.py BUILD_DIR

A small script drives the editor: it asks for lines in a loop and prints
each answer molded, numbered, so that the test can wait for it.
"""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_terminal import TIME_SCALE, Terminal, available  # noqa: E402

build = os.path.abspath(sys.argv[1])
zep = os.path.join(build, "zep")
failures = []

DRIVER = """Zep []
hist: make block! 10
n: 0
forever [
	line: ask/history ">> " hist
	n: n + 1
	print rejoin ["=" n "[" mold line "]"]
	if line = "hide" [print rejoin ["=<" mold ask/hide "pw: " ">"]]
	if line = "err" [1 / 0]
	if line = "col" [prin "abc" print rejoin ["=c" mold ask "? "]]
	if line = "lf" [print rejoin ["=t" mold ask "first row^/? "]]
	if line = "q" [quit]
]
"""


def zep_string(text):
    """The molded form of a string of these tests (in braces from 50
    characters on)."""
    text = text.replace("\t", "^-").replace("\x1b", "^[")
    return "{" + text + "}" if len(text) >= 50 else '"' + text + '"'


class Session:
    def __init__(self, home, columns=60, rows=20, command=None):
        self.home = home
        self.answers = 0
        command = command or f"{zep} {os.path.join(home, 'driver.zep')}"
        self.term = Terminal(command, columns, rows,
                             env={"HOME": home, "TERM": "screen"})
        self.term.wait_text(">>")

    def act(self, steps):
        for step in steps:
            kind, value = step[0], step[1:]
            if kind == "type":
                self.term.type(value[0])
            elif kind == "keys":
                self.term.keys(*value)
            elif kind == "raw":
                self.term.raw(value[0])

    def answer(self, steps, expected, what):
        """Runs the steps, presses Enter and checks what ask returned."""
        self.act(steps)
        self.term.keys("Enter")
        self.answers += 1
        marker = f"={self.answers}["
        self.term.wait_for(lambda s: marker in s, f"answer {self.answers} ({what})")
        screen = self.term.screen(joined=True)
        line = next(l for l in screen.split("\n") if marker in l)
        got = line[line.index(marker) + len(marker):].rstrip()
        if got != zep_string(expected) + "]":
            failures.append(f"{what}: expected {zep_string(expected)}, got {got[:-1]}")
        self.term.wait_for(lambda s: s.rstrip().split("\n")[-1].startswith(">>"), "next prompt")

    def close(self):
        self.term.close()


def test_editing_keys(home):
    s = Session(home)
    ESC = b"\x1b"
    cases = [
        ("cursor left, insert in the middle",
         [("type", "hello world")] + [("keys", "Left")] * 5 + [("type", "X")], "hello Xworld"),
        ("Ctrl-A, Ctrl-E", [("type", "bc"), ("keys", "C-a"), ("type", "a"), ("keys", "C-e"),
                            ("type", "d")], "abcd"),
        ("Home, End as tmux sends them",
         [("type", "bc"), ("keys", "Home"), ("type", "a"), ("keys", "End"), ("type", "d")], "abcd"),
        ("Home, End in the SS3 encoding",
         [("type", "bc"), ("raw", ESC + b"OH"), ("type", "a"), ("raw", ESC + b"OF"),
          ("type", "d")], "abcd"),
        ("Home, End in the CSI letter encoding",
         [("type", "bc"), ("raw", ESC + b"[H"), ("type", "a"), ("raw", ESC + b"[F"),
          ("type", "d")], "abcd"),
        ("Ctrl-B, Ctrl-F, Right",
         [("type", "abc"), ("keys", "C-b", "C-b", "C-b", "C-f", "Right"), ("type", "X")], "abXc"),
        ("Backspace at the tail", [("type", "abcd"), ("keys", "BSpace")], "abc"),
        ("Backspace in the middle and Ctrl-H",
         [("type", "abcd"), ("keys", "Left", "Left", "BSpace", "C-h")], "cd"),
        ("Delete", [("type", "abcd"), ("keys", "Home", "DC")], "bcd"),
        ("Ctrl-K", [("type", "abcdef"), ("keys", "Left", "Left", "Left", "C-k")], "abc"),
        ("Ctrl-D in the middle deletes, at the tail does nothing",
         [("type", "abc"), ("keys", "Left", "C-d", "End", "C-d")], "ab"),
        ("Ctrl-Left moves like Left", [("type", "ab"), ("raw", ESC + b"[1;5D"), ("type", "X")],
         "aXb"),
        ("Insert, Page Up, Page Down and F1 are ignored",
         [("type", "ab"), ("keys", "IC", "PPage", "NPage", "F1")], "ab"),
        ("UTF-8 text", [("type", "héllo 中文 😀")], "héllo 中文 😀"),
        ("Esc ends the line with the escape character", [("type", "abc"), ("keys", "Escape")],
         "abc\x1b"),
        ("Tab after a complete word inserts a tab", [("type", "recycle"), ("keys", "Tab")],
         "recycle\t"),
        ("Tab with one candidate completes", [("type", "recyc"), ("keys", "Tab")], "recycle"),
        ("Tab completes in the middle of the line",
         [("type", "x: recyc 1"), ("keys", "Left", "Left", "Tab")], "x: recycle 1"),
        ("Tab completes a path", [("type", "system/con"), ("keys", "Tab")], "system/console"),
    ]
    try:
        for what, steps, expected in cases:
            if what.startswith("Esc"):
                # Esc is told from a sequence by a pause: nothing follows it.
                s.act(steps)
                s.answers += 1
                marker = f"={s.answers}["
                screen = s.term.wait_for(lambda t: marker in t, what)
                line = next(l for l in screen.split("\n") if marker in l)
                if zep_string(expected) not in line:
                    failures.append(f"{what}: got {line}")
                s.term.wait_for(lambda t: t.rstrip().split("\n")[-1].startswith(">>"), "prompt")
                continue
            s.answer(steps, expected, what)
    finally:
        s.close()


def test_history(home):
    s = Session(home)
    try:
        for line in ["one", "two", "two", ""]:
            s.answer([("type", line)], line, f"enter {line!r}")
        # History: two, one.
        s.answer([("keys", "Up")], "two", "Up fetches the newest; a repeated line is kept once")
        s.answer([("keys", "Up", "Up")], "one", "Up Up: the empty line was not added")
        # History: one, two, one.
        s.answer([("keys", "C-p", "C-p", "C-p")], "one", "Ctrl-P walks back")
        s.answer([("keys", "Up")] * 4, "", "Up past the oldest clears the line")
        s.answer([("keys", "Up", "Up", "Down")], "two",
                 "the first Down fetches the entry on screen again")
        # History: two, one, two, one.
        s.answer([("keys", "Up", "Up", "Up", "C-n", "C-n")], "one", "Ctrl-N walks forward")
        s.answer([("type", "zz"), ("keys", "Down")], "", "Down with nothing fetched clears")
        # Pasted CR LF line ends: one line each, no empty line between.
        s.act([("raw", b"one\r\n")])
        s.answers += 1
        s.term.wait_text(f'={s.answers}["one"]')
        s.answer([("type", "two")], "two", "CR LF ends one line")
    finally:
        s.close()


def test_completion_lists(home):
    folder = os.path.join(home, "files")
    os.mkdir(folder)
    for name in ["alpha.txt", "alpine.txt", "beta.txt"]:
        open(os.path.join(folder, name), "w").close()
    # A script runs in its own folder: the driver sits beside the files.
    driver = os.path.join(folder, "driver.zep")
    with open(driver, "w") as f:
        f.write(DRIVER)
    s = Session(home, command=f"{zep} {driver}")
    try:
        # The candidates show on the prompt row; the same edit goes on with
        # the common part under the prompt on the next row: ask returns no
        # line before Enter.
        s.term.type("pri")
        s.term.keys("Tab")
        screen = s.term.wait_for(lambda t: t.rstrip().split("\n")[-1] == ">> prin",
                                 "the common part on the next row")
        if ">> prin print\n>> prin\n" not in screen or "=1[" in screen:
            failures.append(f"candidates of pri:\n{screen}")
        s.answer([("type", "t")], "print", "the edit goes on after the candidates")
        s.term.type("x: %al 1")
        s.term.keys("Left", "Left", "Tab")
        screen = s.term.wait_for(lambda t: t.rstrip().split("\n")[-1] == ">> x: %alp 1",
                                 "file candidates in the middle of the line")
        if ">> alpha.txt alpine.txt\n" not in screen:
            failures.append(f"file candidates not shown:\n{screen}")
        s.answer([("type", "X")], "x: %alpX 1", "the cursor stays after the completed part")
        s.answer([("type", "%alph"), ("keys", "Tab")], "%alpha.txt", "a file name completes")
        s.answer([("type", "%"), ("keys", "Tab")], "%\t", "% alone completes nothing")
    finally:
        s.close()


def test_wide_characters_and_wrapping(home):
    s = Session(home, columns=20, rows=10)
    t = s.term
    try:
        # ">> " and eight wide characters fill 19 cells: the ninth finds one
        # cell left and starts the next row.
        t.type("中文字符中文字符")
        t.wait_text("中文字符中文字符")
        t.type("测")
        t.wait_for(lambda x: x.split("\n")[1].startswith("测"), "wide character wrapped")
        if t.cursor() != (2, 1):
            failures.append(f"cursor after the wrapped wide character: {t.cursor()}")
        t.keys("Left")
        t.wait_for(lambda x: t.cursor() == (0, 1), "cursor on the wrapped wide character")
        t.keys("Home")
        t.wait_for(lambda x: t.cursor() == (3, 0), "Home on a wrapped line")
        # One more wide character at the head: the eighth of the first row
        # now finds one cell left and moves to the next row.
        t.type("中")
        t.wait_for(lambda x: x.split("\n")[0] == ">> 中中文字符中文字" and
                   x.split("\n")[1] == "符测", "insert redraws the wrapped rows")
        if t.cursor() != (5, 0):
            failures.append(f"cursor after inserting a wide character: {t.cursor()}")
        t.keys("End")
        t.wait_for(lambda x: t.cursor() == (4, 1), "End on the wrapped row")
        s.answer([], "中中文字符中文字符测", "wide characters")

        # Text that exactly fills the row puts the cursor at the next row's start.
        t.type("x" * 17)
        t.wait_for(lambda x: t.cursor() == (0, t.cursor()[1]) and "x" * 17 in x, "cursor wrapped")
        row = t.cursor()[1]
        t.type("y")
        t.wait_for(lambda x: x.split("\n")[row] == "y", "next character on the new row")
        t.keys("BSpace", "BSpace")
        t.wait_for(lambda x: x.split("\n")[row] == "" and t.cursor() == (19, row - 1),
                   "backspace across the row end")
        s.answer([], "x" * 16, "long line")

        # Enter after a line that fills its row: the output follows on the
        # next row, with no empty row between.
        t.type("z" * 17)
        t.wait_for(lambda x: "z" * 17 in x and t.cursor()[0] == 0, "the row filled")
        s.answer([], "z" * 17, "a line that fills its row")
        if f'>> {"z" * 17}\n={s.answers}["' not in t.screen():
            failures.append(f"an empty row after a full row:\n{t.screen()}")

        # A combining mark takes no cell, a tab four.
        t.type("e\u0301x")
        t.wait_for(lambda x: t.cursor()[0] == 5, "combining mark takes no cell")
        s.answer([], "e\u0301x", "combining mark")

        # A narrower window (SIGWINCH) is used from the next key on.
        t.resize(12, 10)
        t.type("0123456789abc")
        t.wait_for(lambda x: "0123456789a" not in x and ">> 012345678" in x,
                   "wrapping at the new width")
        s.answer([], "0123456789abc", "after resize")
    finally:
        s.close()


def last_line_drawn(screen):
    """The rows from the last one that begins with the prompt, joined."""
    rows = screen.rstrip("\n").split("\n")
    starts = [i for i, r in enumerate(rows) if r.startswith(">> ")]
    return "".join(rows[starts[-1]:]) if starts else ""


def test_resize_while_editing(home):
    """A resize while a line is edited: the terminal may rewrap the rows
    drawn (tmux does); the next key draws the line again at the new width,
    once, from its own first row, and never over the output above it."""
    long = "x: " + "1234567890" * 9
    cases = [
        # what, width before, steps before, the cursor then, width after,
        # steps after, answer
        ("wider: the wrapped rows join", 40, [("type", long), ("keys", "Home", "End")], (16, 4),
         100, [("keys", "Home"), ("type", "Q")], "Q" + long),
        ("wider after typing at the tail", 40, [("type", long)], (16, 4), 100,
         [("keys", "End"), ("type", "W")], long + "W"),
        ("narrower: the row is cut in three", 60, [("type", "y" * 44)], (47, 2), 20,
         [("keys", "Home"), ("type", "Q")], "Q" + "y" * 44),
        ("narrower with the cursor near the head", 60,
         [("type", "z" * 40), ("keys", "Home", "Right")], (4, 2), 30, [("type", "Q")],
         "zQ" + "z" * 39),
    ]
    for what, before, steps, at, after, then, expected in cases:
        s = Session(home, columns=before, rows=30)
        t = s.term
        t.set_option("scroll-on-clear", "off")
        try:
            s.answer([("type", "first")], "first", f"{what}: first line")
            s.act(steps)
            t.wait_for(lambda x: t.cursor() == at, f"{what}: the line typed")
            t.resize(after, 30)
            s.act(then)
            t.wait_for(lambda x: last_line_drawn(x) == ">> " + expected, f"{what}: redrawn")
            # A narrower terminal may scroll rows off the top. (tmux keeps a
            # screen that is cleared whole in its history unless told not to.)
            screen = t.screen(history=True)
            if '>> first\n=1["first"]\n' not in screen:
                failures.append(f"{what}: the output above the line was drawn over:\n{screen}")
            if sum(r.startswith(">> ") for r in screen.split("\n")) != 2:
                failures.append(f"{what}: rows of the old drawing are left:\n{screen}")
            s.answer([], expected, what)
        finally:
            s.close()


def test_hide(home):
    s = Session(home)
    t = s.term
    try:
        t.type("hide")
        t.keys("Enter")
        t.wait_text("pw:")
        t.type("se中")
        t.keys("Tab")  # never completes: inserted as a character
        t.wait_text("pw: ****")
        screen = t.screen()
        if "se" in screen.split("pw:")[-1] or "中" in screen:
            failures.append(f"hidden input shown:\n{screen}")
        t.keys("Enter")
        t.wait_text('=<"se中^-">')
        # The hidden line is not in the history: Up brings back "hide".
        t.keys("Up", "Enter")
        t.wait_text('=2["hide"]')
    finally:
        s.close()


def test_prompt_after_text(home):
    """A prompt that starts after other text on its row: the editor asks the
    terminal where it is and redraws from there."""
    s = Session(home)
    t = s.term
    try:
        t.type("col")
        t.keys("Enter")
        t.wait_text("abc?")
        t.type("hello")
        t.keys("Home")
        t.type("X")
        t.wait_for(lambda x: "abc? Xhello" in x and t.cursor()[0] == 6, "redraw after text")
        t.keys("Enter")
        t.wait_text('=c"Xhello"')
    finally:
        s.close()


def test_prompt_of_two_lines(home):
    """A prompt holding a line feed: the line starts on the prompt's second
    row, and redraws neither repeat the first row nor shift the line."""
    s = Session(home)
    t = s.term
    try:
        t.type("lf")
        t.keys("Enter")
        t.wait_text("first row\n?")
        t.type("hello")
        t.wait_for(lambda x: "\n? hello" in x and t.cursor()[0] == 7, "the line after the prompt")
        t.keys("Home")
        t.type("X")
        t.wait_for(lambda x: "first row\n? Xhello" in x and t.cursor()[0] == 3, "redraw")
        screen = t.screen()
        if screen.count("first row") != 1:
            failures.append(f"the prompt's first row is drawn again:\n{screen}")
        t.keys("Enter")
        t.wait_text('=t"Xhello"')
    finally:
        s.close()


def test_output_redirected(home):
    """Standard output to a file: the editor draws on standard error, and
    the line end after each line goes there too, not into the file."""
    out = os.path.join(home, "out.txt")
    t = Terminal(f"{zep} {os.path.join(home, 'driver.zep')} > {out}", 60, 20,
                 env={"HOME": home, "TERM": "screen"})
    try:
        t.wait_text(">>")
        shown = ">> "
        for line in ["one", "two"]:
            t.type(line)
            t.keys("Enter")
            # The next prompt, on a row of its own, before typing on.
            shown += line + "\n>>"
            t.wait_for(lambda s: s.startswith(shown), "each line on its own row")
            shown += " "
        t.type("q")
        t.keys("Enter")
        t.wait_for(lambda s: os.path.exists(out) and open(out).read().endswith('=3["q"]\n'),
                   "the answers in the file")
        with open(out) as f:
            got = f.read()
        if got != '=1["one"]\n=2["two"]\n=3["q"]\n':
            failures.append(f"the file of the output: {got!r}")
    finally:
        t.close()


def stty_state(path):
    with open(path) as f:
        return f.read()


def test_terminal_restored(home):
    """Every way out leaves the terminal as it was."""
    def zep_pid(t):
        shell = t.pane_pid()
        out = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout
        return int(out.split()[0])

    ways = [
        ("Ctrl-D", lambda t: t.keys("C-d")),
        ("Ctrl-C", lambda t: t.keys("C-c")),
        ("uncaught error", lambda t: (t.type("err"), t.keys("Enter"))),
        ("SIGTERM", lambda t: os.kill(zep_pid(t), signal.SIGTERM)),
        ("SIGINT", lambda t: os.kill(zep_pid(t), signal.SIGINT)),
        ("fatal signal", lambda t: os.kill(zep_pid(t), signal.SIGSEGV)),
    ]
    for what, way in ways:
        before = os.path.join(home, "before")
        after = os.path.join(home, "after")
        for p in (before, after):
            if os.path.exists(p):
                os.remove(p)
        command = (f"sh -c 'stty -g > {before}; {zep} {os.path.join(home, 'driver.zep')}; "
                   f"echo status $?; stty -g > {after}'")
        s = Session(home, command=command)
        try:
            # The editor has the terminal in raw mode while it waits.
            tty = os.readlink(f"/proc/{zep_pid(s.term)}/fd/0")
            raw = subprocess.run(["stty", "-F", tty, "-g"], capture_output=True, text=True).stdout
            if raw == stty_state(before):
                failures.append(f"{what}: the terminal was not in raw mode while editing")
            way(s.term)
            s.term.wait_text("status")
            s.term.wait_for(lambda x: os.path.exists(after) and os.path.getsize(after) > 0,
                            "stty after")
            if stty_state(before) != stty_state(after):
                failures.append(f"{what}: terminal not restored:\n{stty_state(before)}"
                                f"{stty_state(after)}")
        finally:
            s.close()


def test_redirected_input(home):
    driver = os.path.join(home, "lines.zep")
    with open(driver, "w") as f:
        f.write('Zep [] loop 5 [print mold ask ">> "] probe input-stdin\n')

    def run(data):
        return subprocess.run([zep, driver], input=data, capture_output=True,
                              timeout=60 * TIME_SCALE).stdout.decode("utf-8")

    out = run(b"a\r\nb\xffc\n\xe4\xb8\xad\n")
    expected = '"a^M"\n"b\ufffdc"\n"\u4e2d"\n""\n""\n""\n'
    if out != expected:
        failures.append(f"redirected lines: {out!r}, expected {expected!r}")
    # No prompt, no echo; the last line needs no line feed; input-stdin
    # reads on after ask.
    out = run(b"x\ny\nz")
    if out != '"x"\n"y"\n"z"\n""\n""\n""\n':
        failures.append(f"redirected lines without a final line feed: {out!r}")
    with open(driver, "w") as f:
        f.write('Zep [] print mold ask "" b: make binary! 10 read-stdin b 4 probe b\n')
    out = run(b"one\ntwo\n")
    if out != '"one"\n#{74776F0A}\n':
        failures.append(f"read-stdin after ask: {out!r}")


def main():
    tests = [test_redirected_input]
    if available():
        tests += [test_editing_keys, test_history, test_completion_lists,
                  test_wide_characters_and_wrapping, test_resize_while_editing, test_hide, test_prompt_after_text,
                  test_prompt_of_two_lines, test_output_redirected,
                  test_terminal_restored]
    else:
        failures.append("tmux is not installed (scripts/setup installs it)")
    for test in tests:
        with tempfile.TemporaryDirectory() as home:
            with open(os.path.join(home, "driver.zep"), "w") as f:
                f.write(DRIVER)
            try:
                test(home)
            except AssertionError as e:
                failures.append(f"{test.__name__}: {e}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


main()
