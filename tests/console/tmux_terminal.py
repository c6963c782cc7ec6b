"""A real terminal for tests: a tmux session on a private server.

Keys are typed with send-keys and the screen is read with capture-pane,
polling until what is expected shows (never a blind sleep).
"""
import fcntl
import os
import shutil
import struct
import subprocess
import termios
import time

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))


def tty_size(path):
    """The (columns, rows) the terminal device at path reports."""
    fd = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        rows, columns, _, _ = struct.unpack(
            "HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8)))
    finally:
        os.close(fd)
    return columns, rows


class Terminal:
    count = 0

    def __init__(self, command, columns=60, rows=20, env=None):
        Terminal.count += 1
        self.socket = f"zep-test-{os.getpid()}-{Terminal.count}"
        self.env = dict(os.environ, **(env or {}))
        self.env.pop("TMUX", None)
        self._tmux("-f", "/dev/null", "new-session", "-d", "-s", "t",
                   "-x", str(columns), "-y", str(rows), command)
        self._tmux("set-option", "-t", "t", "remain-on-exit", "on")

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], env=self.env,
                              capture_output=True, text=True, check=check).stdout

    def set_option(self, name, value):
        """A tmux option, for every window of the session."""
        self._tmux("set-option", "-g", name, value)

    def keys(self, *names):
        """Keys by tmux name (Left, C-a, Enter, ...)."""
        self._tmux("send-keys", "-t", "t", *names)

    def type(self, text):
        """Text typed literally."""
        self._tmux("send-keys", "-t", "t", "-l", text)

    def raw(self, data):
        """Bytes sent as they are (an escape sequence of another terminal)."""
        self._tmux("send-keys", "-t", "t", "-H", *[f"{b:02x}" for b in data])

    def resize(self, columns, rows):
        """Resizes the window, then waits until the program's terminal has
        the new size: tmux applies it after the command returns, and keys
        sent before then would be read at the old size."""
        self._tmux("resize-window", "-t", "t", "-x", str(columns), "-y", str(rows))
        tty = self._tmux("display-message", "-p", "-t", "t", "#{pane_tty}").strip()
        deadline = time.monotonic() + 10.0 * TIME_SCALE
        while tty_size(tty) != (columns, rows):
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for a {columns}x{rows} terminal")
            time.sleep(0.005)

    def screen(self, escapes=False, joined=False, history=False):
        """The screen's text; joined: rows that wrapped joined into lines;
        history: with the rows scrolled off the top before it."""
        args = ["capture-pane", "-p", "-t", "t"] + (["-e"] if escapes else [])
        return self._tmux(*args, *(["-J"] if joined else []), *(["-S", "-"] if history else []))

    def lines(self):
        return self.screen().rstrip("\n").split("\n")

    def cursor(self):
        x, y = self._tmux("display-message", "-p", "-t", "t",
                          "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def wait_for(self, predicate, what, timeout=10.0):
        """Polls the screen until predicate(screen text) holds."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        delay = 0.005
        while True:
            text = self.screen()
            if predicate(text):
                return text
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n{text}")
            time.sleep(delay)
            delay = min(delay * 2, 0.1)

    def wait_text(self, text, timeout=10.0):
        return self.wait_for(lambda s: text in s, repr(text), timeout)

    def pane_pid(self):
        return int(self._tmux("display-message", "-p", "-t", "t", "#{pane_pid}"))

    def close(self):
        """Ends the session, then waits until the program that ran in it has
        exited: what it writes on its way out (the console history under
        HOME) is then written before the caller removes that folder."""
        try:
            pid = self.pane_pid()
        except (subprocess.CalledProcessError, ValueError):
            pid = None
        self._tmux("kill-server", check=False)
        if pid is None:
            return
        deadline = time.monotonic() + 10.0 * TIME_SCALE
        while _running(pid) and time.monotonic() < deadline:
            time.sleep(0.005)


def _running(pid):
    """Whether the process lives (a zombie counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False
    return state != "Z"


def available():
    return shutil.which("tmux") is not None
