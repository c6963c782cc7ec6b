"""File names and the command line, against outside oracles.

- clean-path of generated paths against os.path.normpath, where the two
  agree: absolute and relative file! values under an active directory, and
  relative strings whose ".." never climb above their start. clean-path
  keeps a trailing "/" and cleans the root away to an empty path, where
  normpath drops the one and keeps the other.
- the command line at start-up, from the real argv of the executable:
  system/options/boot, system/options/args and system/script/args, which
  a script sees without its own name.
- clock's printed line: the time per run, its unit, a tab and the code.
- stats/show's report of the running system.
"""
import os
import posixpath
import random
import re
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(1105)
failures = []


def run_script(text, args=(), **kw):
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as f:
        f.write(text)
        path = f.name
    try:
        r = subprocess.run([zep, path, *args], capture_output=True, timeout=60 * TIME_SCALE, **kw)
    finally:
        os.unlink(path)
    if r.returncode != 0:
        failures.append(f"status {r.returncode}:\n{r.stdout.decode('utf-8', 'replace')[-1500:]}")
    return path, r.stdout.decode("utf-8")


def zep_text(text):
    return '"' + text.replace("^", "^^").replace('"', '^"') + '"'


# ---- clean-path against normpath ------------------------------------------------

def gen_path():
    parts = [rng.choice(["a", "b", "cd", ".", "..", "", "é"]) for _ in range(rng.randint(1, 6))]
    return "/".join(parts)


def climbs_above_start(path):
    depth = 0
    for part in path.split("/"):
        if part == "..":
            depth -= 1
            if depth < 0:
                return True
        elif part not in ("", "."):
            depth += 1
    return False


cwd = "/usr/share/"
cases = []
# The slow builds (sanitizers, a collection at every allocation) take fewer.
for _ in range(600 if TIME_SCALE == 1 else 100):
    path = gen_path()
    kind = rng.choice(["absolute", "relative", "string"])
    if kind == "absolute":
        path = "/" + path.lstrip("/")
        cases.append((kind, path, path))
    elif kind == "relative":
        path = path.lstrip("/") or "a"
        cases.append((kind, path, cwd + path))
    else:
        path = path.lstrip("/") or "a"
        # Strings keep runs of separators (the "//" after a scheme).
        if climbs_above_start(path) or "//" in path:
            continue
        cases.append((kind, path, path))

lines = ["Zep []", "system/options/path: %" + cwd, "foreach path reduce ["]
for kind, path, _ in cases:
    literal = zep_text(path)
    lines.append(f"\tto file! {literal}" if kind != "string" else f"\t{literal}")
lines.append("] [print mold/flat reduce [clean-path path]]")
_, out = run_script("\n".join(lines) + "\n")
got = out.splitlines()
if len(got) != len(cases):
    failures.append(f"clean-path: {len(got)} lines for {len(cases)} paths")
else:
    for (kind, path, full), line in zip(cases, got):
        cleaned = re.fullmatch(r'\[%?"?(.*?)"?\]', line).group(1)
        expected = posixpath.normpath(full)
        if expected == "/":
            ok = cleaned in ("", "/")
        elif expected == ".":
            ok = cleaned in ("", "/", "./")
        else:
            keeps_slash = full.endswith("/") or full.endswith("/.") or full.endswith("/..")
            ok = cleaned.rstrip("/") == expected and (not full.endswith("/") or cleaned.endswith("/"))
            ok = ok and (cleaned.endswith("/") <= keeps_slash)
        if not ok:
            failures.append(f"clean-path {kind} {path!r}: {cleaned!r}, normpath {expected!r}")

# ---- the command line from the real argv ---------------------------------------------

argv = ["-v", "a b", "c", "", "tab\there", "é€", "--", "x"]
script = """Zep []
foreach value reduce [system/options/boot system/script/args] [print value]
foreach arg system/options/args [print mold arg]
"""
path, out = run_script(script, argv)
lines = out.splitlines()
expected_args = argv
expected_raw = " ".join(f'"{a}"' if a == "" or " " in a or "\t" in a else a for a in expected_args)
if lines[:2] != [zep, expected_raw]:
    failures.append(f"boot and script/args: {lines[:2]}, expected {[zep, expected_raw]}")
got_args = lines[2:]
want_args = ['"' + a.replace("\t", "^-") + '"' for a in expected_args]
if got_args != want_args:
    failures.append(f"system/options/args: {got_args}, expected {want_args}")

_, out = run_script("Zep [] print mold reduce [system/options/args system/script/args]\n")
if out != '[[] ""]\n':
    failures.append(f"script alone: {out!r}")

# Arguments that are no UTF-8: each bad sequence reads as U+FFFD.
with tempfile.TemporaryDirectory() as tmp:
    script_path = os.path.join(tmp, "s.zep")
    with open(script_path, "w") as f:
        f.write("Zep [] foreach arg system/options/args [print arg]\n")
    r = subprocess.run([zep.encode(), script_path.encode(), b"a\xffb", b"\xe2\x82", "é".encode()],
                       capture_output=True, timeout=60 * TIME_SCALE)
    if r.returncode != 0 or r.stdout.decode("utf-8") != "a\ufffdb\n\ufffd\né\n":
        failures.append(f"arguments that are no UTF-8: status {r.returncode}, {r.stdout!r}")

# A current directory removed before start: the path is the root (the
# line comes through the console on standard input, since a script file runs
# in its own folder).
with tempfile.TemporaryDirectory() as tmp:
    gone = os.path.join(tmp, "gone")
    os.mkdir(gone)
    script_path = os.path.join(tmp, "s.zep")
    with open(script_path, "w") as f:
        f.write("print mold what-dir\n")
    r = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && exec "$2" < "$3"', "sh", gone, zep,
                        script_path], capture_output=True, timeout=60 * TIME_SCALE)
    if r.returncode != 0 or b"\n%/\n" not in r.stdout:
        failures.append(f"removed current directory: status {r.returncode}, {r.stdout!r}")

# ---- clock ----------------------------------------------------------------------

long_code = " ".join(f"x{i}: {i}" for i in range(40))
_, out = run_script(f"""Zep []
print mold clock/times [wait 0.01 'done] 3
print mold clock [{long_code} 42]
""")
lines = out.splitlines()
m = re.fullmatch(r"(\d+(?:\.\d+)?) (ms|μs)\t ?\[wait 0\.01 'done\]", lines[0]) if lines else None
if not m or m.group(2) != "ms" or not 9.0 <= float(m.group(1)) < 200.0:
    failures.append(f"clock/times: {lines[:1]}")
elif len(m.group(1).replace(".", "")) > 3 and "." in m.group(1):
    failures.append(f"clock keeps more than three digits: {lines[0]}")
if lines[1:2] != ["done"]:
    failures.append(f"clock's result: {lines[1:2]}")
m = re.fullmatch(r"(\d+(?:\.\d+)?) (ms|μs)\t ?(.*)", lines[2]) if len(lines) > 2 else None
if not m or m.group(3) != "[" + long_code[:69]:
    failures.append(f"clock's label: {lines[2:3]}")
if lines[3:4] != ["42"]:
    failures.append(f"clock's result: {lines[3:4]}")

# ---- stats/show -----------------------------------------------------------------

_, out = run_script("Zep [] stats/show\n")
pattern = (r"\n\[ Nodes  \] -- Free ----- Used ----- Total --\n"
           r"(   \d+:  +\d+ +\d+ +\d+\n)+  --\n  Used     :  \d+ nodes\n  Allocated:  \d+ nodes\n"
           r"\n\[ Series \] -- Free ----- Used ----- Total --\n"
           r"(   \d+:  +\d+ +\d+ +\d+\n)+  --\n  Used     :  \d+ bytes\n  Allocated:  \d+ bytes\n"
           r"\n\[ Big    \]\n(   \d+: +\d+\n)*  --\n  Allocated:  \d+ bytes\n--\n"
           r"Total allocated from OS \(virtual\): *\d+\nTotal allocated on heap \(malloc\): *\d+\n\n")
if not re.fullmatch(pattern, out):
    failures.append(f"stats/show:\n{out}")

if failures:
    print("\n".join(failures[:20]))
    sys.exit(f"{len(failures)} failures")
print(f"{len(cases)} paths, the command line, clock and stats/show agree")
