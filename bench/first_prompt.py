#!/usr/bin/env python3
"""Measures the time to the first prompt at a terminal: Zep's console beside
`python3 -q`, both in a tmux pane.

    bench/first_prompt.py [--zep PATH] [--runs N]

Each run types the command into a shell in the pane and polls the screen
until the prompt shows (">> " for Zep, ">>> " for Python), then quits back
to the shell. The two are run in turn, one run of each a round; the median
of N runs (default 20) counts. The polling is the same for both, so its cost
falls on both alike. HOME is a temporary folder, so Zep reads no history.
Not part of ctest.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# A plain shell with a short prompt and no history file.
SHELL_COMMAND = "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"


class Pane:
    def __init__(self, folder):
        self.tmux = ["tmux", "-S", os.path.join(folder, "tmux.sock"), "-f", "/dev/null"]
        env = {"HOME": folder, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "TERM": "xterm", "LANG": "C.UTF-8"}
        subprocess.run(self.tmux + ["new-session", "-d", "-s", "b", "-c", folder, "-x", "100",
                                    "-y", "30", SHELL_COMMAND],
                       check=True, env=env)
        self.wait_for_tail("$")

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "b"],
                              capture_output=True, check=True).stdout.decode()

    def wait_for_tail(self, tail):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.screen().rstrip().endswith(tail):
                return time.perf_counter()
            time.sleep(0.001)
        raise SystemExit(f"no {tail!r} on the screen:\n{self.screen()}")

    def send(self, text):
        subprocess.run(self.tmux + ["send-keys", "-t", "b", "-l", text], check=True)
        subprocess.run(self.tmux + ["send-keys", "-t", "b", "Enter"], check=True)

    def time_to_prompt(self, command, prompt, leave):
        subprocess.run(self.tmux + ["send-keys", "-t", "b", "clear", "Enter"], check=True)
        self.wait_for_tail("$")
        self.send(command)
        start = time.perf_counter()
        seen = self.wait_for_tail(prompt)
        self.send(leave)
        self.wait_for_tail("$")
        return seen - start

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zep", default=os.path.join(HERE, "..", "build", "zep"))
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
    commands = [("zep", os.path.abspath(args.zep), ">>", "q"),
                ("python3 -q", f"{python} -q", ">>>", "exit()")]
    times = {name: [] for name, *_ in commands}
    with tempfile.TemporaryDirectory() as folder:
        pane = Pane(folder)
        try:
            for _ in range(args.runs):
                for name, command, prompt, leave in commands:
                    times[name].append(pane.time_to_prompt(command, prompt, leave))
        finally:
            pane.close()
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, median in medians.items():
        print(f"{name:12} {median * 1000:7.1f} ms to the first prompt (median of {args.runs})")
    print(f"zep / python3 -q: {medians['zep'] / medians['python3 -q']:.2f}")


if __name__ == "__main__":
    main()
