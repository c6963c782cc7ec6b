"""The console at a real terminal: a tmux pane running a shell, HOME set to
a temporary folder. The check types into the pane and polls its screen for
what must show: banner and prompt, results after "==", errors, the
continuation prompt of an open block, quit back to the shell, the history
kept across a restart, Ctrl-C during a long loop, Ctrl-C and Ctrl-D in an
open block, and the terminal's settings unchanged afterwards."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(os.path.abspath(sys.argv[1]), "zep")
# A plain shell with a short prompt and no history file.
SHELL_COMMAND = "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"
if not shutil.which("tmux"):
    print("skipped: no tmux")
    sys.exit(0)


class Pane:
    def __init__(self, tmp, home):
        self.tmux = ["tmux", "-S", os.path.join(tmp, "tmux.sock"), "-f", "/dev/null"]
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm",
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "PS1": "$ "}
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "console", "-c", tmp, "-x", "80",
                                    "-y", "40", SHELL_COMMAND], check=True, env=env)
        self.wait(lambda s: s.rstrip().endswith("$"), "the shell prompt")

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "console"],
                              capture_output=True, check=True).stdout.decode("utf-8")

    def wait(self, ready, what):
        deadline = time.monotonic() + 20 * TIME_SCALE
        while time.monotonic() < deadline:
            screen = self.screen()
            if ready(screen):
                return screen
            time.sleep(0.02)
        raise AssertionError(f"waiting for {what}, the screen shows:\n{self.screen()}")

    def keys(self, *keys):
        subprocess.run(self.tmux + ["send-keys", "-t", "console", *keys], check=True)

    def clear(self):
        subprocess.run(self.tmux + ["clear-history", "-t", "console"], check=True)

    def type_line(self, text, shows):
        """Types a line and Enter, then waits until the screen ends with `shows`."""
        self.keys("-l", text)
        self.keys("Enter")
        return self.wait(lambda s: s.rstrip("\n").endswith(shows), repr(shows))

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


failures = []
with tempfile.TemporaryDirectory() as tmp:
    home = os.path.join(tmp, "home")
    os.mkdir(home)
    pane = Pane(tmp, home)
    try:
        pane.type_line("clear; stty -a > before.txt", "$")
        pane.type_line(ZEP, "Type HELP for starting information.\n\n>>")
        pane.type_line("1 + 2", "== 3\n>>")
        pane.type_line("foo", "*** Script Error: foo has no value\n*** Where: catch\n"
                              "*** Near : foo\n*** Stack: launch run eval-command do-command"
                              " try-do\n\n>>")
        pane.type_line("[1 2", "\n[")
        screen = pane.type_line("3]", "== [1 2\n3]\n>>")
        if ">> [1 2\n[    3]\n" not in screen:
            failures.append(f"continuation prompt:\n{screen}")
        # Tab with several candidates in a multi-line input: the candidates
        # show, the line goes on under them, and no empty line is gathered.
        pane.type_line("{abc", "\n{")
        pane.keys("-l", "pri")
        pane.keys("Tab")
        pane.wait(lambda s: s.rstrip("\n").endswith("{    prin print\n{    prin"),
                  "the candidates, then the completed line")
        pane.type_line("}", '== "abc^/prin"\n>>')
        # The prompt before the line ends the screen too until the line is
        # echoed: wait for the prompt after the echoed line.
        pane.keys("-l", 'append/dup copy "" "x" 100')
        pane.keys("Enter")
        screen = pane.wait(lambda s: '"x" 100\n' in s and s.rstrip("\n").endswith(">>"),
                           "the prompt after the long result")
        if "== {" + "x" * 72 + "...\n" not in screen:
            failures.append(f"a long result is not cut to the width:\n{screen}")
        pane.type_line("x: 42", "== 42\n>>")
        pane.type_line("q", "$")

        # The history typed in the first run is there in the second.
        pane.type_line("clear", "$")
        pane.type_line(ZEP, ">>")
        pane.type_line('print either find system/console/history "x: 42" ["kept"] ["lost"]',
                       "kept\n>>")

        # Ctrl-C during a long loop ends the process quietly, with status 0.
        pane.type_line("forever []", "forever []")
        pane.keys("C-c")
        pane.wait(lambda s: s.rstrip().endswith("$"), "the shell after Ctrl-C")
        pane.type_line("echo status=$?", "status=0\n$")
        # Ctrl-C, and Ctrl-D on an empty line, quit in the middle of a
        # multi-line input too (no "q" is gathered into it).
        for key in ["C-c", "C-d"]:
            pane.type_line("clear", "$")
            pane.type_line(ZEP, ">>")
            pane.type_line("[1 2", "\n[")
            pane.keys(key)
            pane.wait(lambda s: s.rstrip().endswith("$"), f"the shell after {key} in a block")
            pane.type_line("echo status=$?", "status=0\n$")
        pane.type_line("stty -a > after.txt; cmp before.txt after.txt && echo same", "same\n$")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        pane.close()

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
