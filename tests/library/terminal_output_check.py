"""What clock, transcode-trace and stats/show print, seen in a real terminal.

The executable runs in a tmux pane; the check polls the pane until the
script's last line shows, then reads the screen: clock's time with its unit
(the "μs" sign included) and the tab before the code, the tracer's columns,
and the memory report's frames.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
if not shutil.which("tmux"):
    print("skipped: no tmux")
    sys.exit(0)

script = """Zep []
clock [1 + 2]
clock/times [wait 0.002] 2
transcode-trace "a [1]"
stats/show
print "END-OF-SCRIPT"
"""
session = f"zep-terminal-{os.getpid()}"
failures = []
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "t.zep")
    with open(path, "w") as f:
        f.write(script)
    socket = os.path.join(tmp, "tmux.sock")
    tmux = ["tmux", "-S", socket]
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm-256color")
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", session, "-x", "100",
                           "-y", "60", f"{zep} {path}; sleep 600"], check=True, env=env)
    try:
        screen = ""
        deadline = time.monotonic() + 30 * TIME_SCALE
        while time.monotonic() < deadline:
            screen = subprocess.run(tmux + ["capture-pane", "-p", "-t", session],
                                    capture_output=True, check=True).stdout.decode("utf-8")
            if "END-OF-SCRIPT" in screen:
                break
            time.sleep(0.05)
        else:
            failures.append(f"the script did not finish:\n{screen}")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)

lines = screen.splitlines()
if not failures:
    if not re.fullmatch(r"\d+(\.\d+)? (μs|ms) +\[1 \+ 2\]", lines[0]):
        failures.append(f"clock: {lines[0]!r}")
    m = re.fullmatch(r"(\d+(?:\.\d+)?) ms +\[wait 0\.002\]", lines[1])
    if not m or not 1.5 <= float(m.group(1)) < 100:
        failures.append(f"clock/times: {lines[1]!r}")
    expected = [
        "PRESCAN  word!        1x2          1    \"a [1]\"",
        "SCAN     word!        1x2          1    \"a [1]\"",
        "LOAD     word!        a            1    \"a [1]\"",
        "PRESCAN  block!       3x4          1    \"[1]\"",
        "OPEN     block!       3x4          1    \"[1]\"",
    ]
    if lines[2:7] != expected:
        failures.append(f"tracer: {lines[2:7]}")
    report = "\n".join(lines)
    for pattern in (r"\[ Nodes  \] -- Free ----- Used ----- Total --\n   1: +\d+ +\d+ +\d+",
                    r"\[ Series \] -- Free ----- Used ----- Total --\n   1: +\d+ +\d+ +\d+",
                    r"\[ Big    \]", r"Total allocated from OS \(virtual\): *\d+"):
        if not re.search(pattern, report):
            failures.append(f"stats/show lacks {pattern!r}:\n{report}")

if failures:
    print("\n".join(failures))
    sys.exit(f"{len(failures)} failures")
print("the terminal shows the expected lines")
