"""The console with redirected input: the loop fed line by line, the end of
the input, the command line (--catch, "--"), the configuration file that
keeps the history (saved by quit, read back, corrupt or hostile files,
atomic writes) and the shell words, each run in a temporary HOME."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(os.path.abspath(sys.argv[1]), "zep")
BANNER = re.compile(r"--== Zep [0-9.]+ ==-- \nType HELP for starting information\. \n\n")
failures = []


def zep(home, stdin, *args, cwd=None):
    env = dict(os.environ, HOME=home)
    run = subprocess.run([ZEP, *args], input=stdin.encode(), capture_output=True, env=env,
                         cwd=cwd, timeout=60 * TIME_SCALE)
    return run.returncode, run.stdout.decode(), run.stderr.decode()


def expect(name, got, want):
    if got != want:
        failures.append(f"{name}:\n  got:  {got!r}\n  want: {want!r}")


def without_banner(name, out):
    m = BANNER.match(out)
    if not m:
        failures.append(f"{name}: no banner in {out!r}")
        return out
    return out[m.end():]


def config_path(home):
    return os.path.join(home, ".zep", "Zep-Console", "console-cfg.zep")


with tempfile.TemporaryDirectory() as tmp:
    home = os.path.join(tmp, "home")
    os.mkdir(home)

    # The loop evaluates line by line and ends cleanly at the end of input.
    status, out, _ = zep(home, "x: 1\nprint x + 1\n")
    expect("redirected", (status, without_banner("redirected", out)), (0, "== 1\n2\n"))

    # What is pending at the end of input is evaluated, never waited on.
    status, out, _ = zep(home, "print [1\n2")
    rest = without_banner("pending", out)
    if status != 0 or not rest.startswith("*** Syntax Error: (line 3) missing ] at [1\n"):
        failures.append(f"pending at end: {status} {rest!r}")
    status, out, _ = zep(home, "print 1 +\n")
    rest = without_banner("pending error", out)
    if status != 0 or not rest.startswith("*** Script Error: + is missing its value2"):
        failures.append(f"pending evaluation error: {status} {rest!r}")

    # --catch runs the script, then the loop without banner; the script's
    # own arguments stay; "--" makes the next argument the script.
    script = os.path.join(tmp, "s.zep")
    with open(script, "w") as f:
        f.write('Zep [] print mold system/options/args print system/script/args probe x: 5\n')
    status, out, _ = zep(home, "print x * 2\n", "--catch", script, "a", "b c")
    expect("--catch", (status, out), (0, '["a" "b c"]\na "b c"\n5\n10\n'))
    status, out, _ = zep(home, "", "--catch", "--", "--x")
    report, _, rest = out.partition("\n--== Zep")
    if status != 0 or not report.startswith("*** Access Error: cannot open: %--x\n") \
            or not BANNER.fullmatch("--== Zep" + rest):
        failures.append(f"-- --x: {out!r}")
    # With --catch an error or a halt in the script is printed and the loop
    # goes on.
    for body, report in [("1 / 0", "*** Math Error: attempt to divide by zero\n"),
                         ("halt", "(halted)\n")]:
        with open(script, "w") as f:
            f.write(f'Zep [] print "before" {body} print "not reached"\n')
        status, out, _ = zep(home, "print 7\n", "--catch", script)
        if status != 0 or not out.startswith("before\n" + report) or not out.endswith("\n7\n"):
            failures.append(f"--catch with {body}: {status} {out!r}")
    headerless = os.path.join(tmp, "plain.zep")
    with open(headerless, "w") as f:
        f.write('print "run"\n')
    status, out, _ = zep(home, "", "--catch", headerless)
    expect("--catch without header", (status, out), (0, "*** Error: Zep header not found!\n"))
    system = os.path.join(tmp, "system.zep")
    with open(system, "w") as f:
        f.write("Zep/System []\n")
    status, out, _ = zep(home, "", "--catch", system)
    expect("--catch Zep/System", out,
           "*** Error: contains Zep/System code which requires compilation!\n")

    # quit saves the history, newest first, at most 100 entries, in a file
    # that a later run reads back; nothing else is left in the folder.
    lines = "".join(f'insert system/console/history "line {i}"\n' for i in range(150))
    status, out, _ = zep(home, lines + "quit\n")
    expect("quit status", status, 0)
    with open(config_path(home)) as f:
        saved = f.read()
    if not saved.startswith('Zep [\n\tPurpose: "Zep Console Configuration File"\n]\n'):
        failures.append(f"saved header: {saved!r}")
    if "buffer-lines: 10000\n" not in saved:
        failures.append(f"buffer-lines: {saved!r}")
    expect("folder after save", os.listdir(os.path.dirname(config_path(home))),
           ["console-cfg.zep"])
    status, out, _ = zep(home, "print length? system/console/history\n"
                               "print first system/console/history\n"
                               "print last system/console/history\n")
    expect("history read back", without_banner("read back", out), "100\nline 149\nline 50\n")

    # A corrupt or hostile file is data: nothing in it runs, wrong entries
    # fall back to the defaults.
    for text, history in [
        ("Zep [] history: [\"a\" (quit-return 7) 5 \"b\"] buffer-lines: do [quit-return 9]",
         '["a" "b"]'),
        ("Zep [] history: (quit-return 8)", "[]"),
        ('Zep [] history: ["unclosed', "[]"),
        ("\xff\xfe garbage", "[]"),
        ("no header here", "[]"),
        ("Zep [] history: " + "[" * 200000, "[]"),
    ]:
        with open(config_path(home), "wb") as f:
            f.write(text.encode("utf-8", "surrogateescape"))
        status, out, _ = zep(home, "print mold system/console/history\nprint mold select"
                                   " cli-console-ctx/settings/cfg 'buffer-lines\n")
        expect(f"config {text!r}", (status, without_banner("config", out)),
               (0, f"{history}\n10000\n"))

    # quit leaves a file it could not read back as it was: its history was
    # never loaded, so replacing it would lose it. Also a file the user may
    # not read (checked as another user when run as root).
    unreadable = [(b'Zep [] history: ["ok" "\xff\xfe"]', None), (b"no header here", None),
                  (b'Zep [] history: ["a" "b', None), (b'Zep [] history: ["ok"]', 0)]
    for text, mode in unreadable:
        if mode == 0 and os.geteuid() == 0 and not shutil.which("setpriv"):
            continue
        with open(config_path(home), "wb") as f:
            f.write(text)
        command = [ZEP]
        if mode == 0:
            os.chmod(config_path(home), 0)
            if os.geteuid() == 0:
                for folder in (tmp, home, os.path.dirname(config_path(home))):
                    os.chmod(folder, 0o777)
                command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", ZEP]
        run = subprocess.run(command, input=b'insert system/console/history "new"\nquit\n',
                             capture_output=True, env=dict(os.environ, HOME=home),
                             timeout=60 * TIME_SCALE)
        os.chmod(config_path(home), 0o644)
        with open(config_path(home), "rb") as f:
            kept = f.read()
        expect(f"unread file kept {text!r}", (run.returncode, kept), (0, text))

    # Each setting is written on its own line; values that follow no
    # set-word are kept as they stand and nothing is added to them.
    with open(config_path(home), "w") as f:
        f.write('Zep []\nhistory: ["a"] extra 1\nbuffer-lines: 10000 x: 1 2\n')
    status, out, _ = zep(home, 'insert system/console/history "b"\nquit\n')
    with open(config_path(home)) as f:
        expect("settings layout", (status, f.read().split("]\n\n", 1)[-1]),
               (0, 'history: ["b" "a"] extra 1\nbuffer-lines: 10000\nx: 1 2\n'))

    # quit ends the process even when the configuration cannot be saved.
    broken = os.path.join(tmp, "broken")
    os.makedirs(os.path.join(broken, ".zep"))
    with open(os.path.join(broken, ".zep", "Zep-Console"), "w") as f:
        f.write("a file where the folder should be")
    status, out, _ = zep(broken, "quit/return 3\nprint {not reached}\n")
    expect("quit with a broken configuration", (status, without_banner("broken", out)), (3, ""))

    # Shell words in a temporary folder.
    work = os.path.join(tmp, "work")
    os.makedirs(os.path.join(work, "sub"))
    for name in ["a.txt", "b.zep", "a-name-that-is-far-longer-than-a-column.txt"]:
        open(os.path.join(work, name), "w").close()
    status, out, _ = zep(home, "pwd\ncd sub\npwd\ncd %..\nll\nls %sub/\n"
                               "list-dir/col %. 2\nls\nlist-dir 1\nlist-dir/col %. 0\n", cwd=work)
    names = [n + "/" if os.path.isdir(os.path.join(work, n)) else n for n in os.listdir(work)]

    def rows(width):  # each name after a tab, padded, cut with "..." when too long
        return ["\t" + (n if len(n) < width else n[:width - 4] + "...").ljust(width) + " "
                for n in names]

    lines = without_banner("shell words", out).split("\n")
    expect("pwd and cd", lines[:4], [f"%{work}/", f"== %{work}/sub/", f"%{work}/sub/",
                                     f"== %{work}/"])
    # ll: one column of 80 - 13 - 1 cells; ls of an empty folder prints
    # nothing; two columns of (80 - 13) / 2 - 2 cells.
    expect("ll", sorted(lines[4:8]), sorted(rows(66)))
    two = rows(31)
    expect("list-dir/col", sorted(lines[8:10]),
           sorted(["".join(two[0:2]), "".join(two[2:4])]))
    # ls: rows of (80 - 13) / 22 names, whole, of 22 - 3 cells each.
    three = rows(19)
    expect("ls", sorted(lines[10:12]), sorted(["".join(three[0:3]), three[3]]))
    expect("list-dir 1", lines[12],
           "*** Script Error: list-dir does not allow integer! for its dir argument")
    # No columns is refused (it would divide by zero).
    expect("list-dir/col 0", [line for line in lines[13:] if line.startswith("*** Script")],
           ["*** Script Error: invalid argument: 0"])

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
