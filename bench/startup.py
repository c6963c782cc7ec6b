#!/usr/bin/env python3
"""Measures start-up: Zep running an empty script beside Lua and Python.

    bench/startup.py [--zep PATH] [--runs N]

--zep defaults to build/zep. Each command runs N times (default 20) and the
median counts, of the whole process's wall-clock time and of its CPU time
(user + system). The commands are run in turn, one run of each a round, so
that a change in the machine's load touches all of them alike, and each
round starts one command further on: the run that follows Python's was
measured 0.6-1 ms slower than the same run after another command (Python's
exit leaves the machine work to finish), and with a fixed order that was
always the same command's. Python is the
system's /usr/bin/python3 when there is one. Not part of ctest.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_once(command):
    """Runs the command; answers its wall-clock and CPU seconds."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(command)} failed")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zep", default=os.path.join(HERE, "..", "build", "zep"))
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, "empty.zep")
        with open(empty, "w", encoding="utf-8") as script:
            script.write("Zep []\n")
        commands = [("zep", [args.zep, empty]), ("lua5.4", ["lua5.4", "-e", ""]),
                    ("python3", [python, "-c", "pass"])]
        walls = {name: [] for name, _ in commands}
        cpus = {name: [] for name, _ in commands}
        for round_number in range(args.runs):
            shift = round_number % len(commands)
            for name, command in commands[shift:] + commands[:shift]:
                wall, cpu = run_once(command)
                walls[name].append(wall)
                cpus[name].append(cpu)
    zep_wall = statistics.median(walls["zep"])
    zep_cpu = statistics.median(cpus["zep"])
    print(f"{'command':<10}{'wall ms':>9}{'cpu ms':>9}{'zep/it wall':>13}{'zep/it cpu':>12}")
    for name, _ in commands:
        wall = statistics.median(walls[name])
        cpu = statistics.median(cpus[name])
        cpu_ratio = f"{zep_cpu / cpu:12.2f}" if cpu > 0 else f"{'-':>12}"
        print(f"{name:<10}{wall * 1000:9.2f}{cpu * 1000:9.2f}{zep_wall / wall:13.2f}{cpu_ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
