"""The library payload: booting from it and from the source files gives the
same system (the mold/all of the system object and of the global words'
values), library function bodies read on first use show what the source
files give, and the first stage writes the payload byte for byte the same at
every run, as the build embedded it. A library folder that lacks a file
fails start-up with the file named; a payload without the magic ends it with
"Error: Not a Zepbin file!" and status 1, a corrupt one with the decoder's
error and status -2."""
import os
import subprocess
import sys
import tempfile

# Time-outs grow with the build's slowness: ctest passes the factor of the
# sanitizer and torture builds.
TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))

BUILD = sys.argv[1]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ZEP = os.path.join(BUILD, "zep")
STAGE1 = os.path.join(BUILD, "zep-stage1")
PAYLOAD = os.path.join(BUILD, "generated", "library.zepbin")
failures = []

# system/words is the global context, whose words come in the order each way
# of loading meets them: its set words are compared by name instead.
SCRIPT = """Zep []
globals: system/words
set-quiet in system 'words none
print mold/all system
set-quiet in system 'words globals
names: sort collect [
	foreach word words-of globals [
		if all [value? word not find [globals names word name system] word] [keep form word]
	]
]
foreach name names [print [name mold/all get to word! name]]
set-quiet in system 'words none
foreach word [make append system set-quiet if func typeset! any-type! + series!][
	print mold/all get word
]
; Bindings that molds do not show: math's helpers live in a context that
; no word names; the start-up file's work is done at this run.
print ["checks:" math [1 + 2 * 3] value? 'boot-command-line system/options/path = what-dir]
; Which functions are the library's (their bodies do not trace), which molds
; do not show either: a global function, an op!, an object's function, one
; the library's code makes per call.
system/tools/options/trace/indent?: false
trace [rejoin ["a"] 7 // 2 help-ctx/dot-str "a" collect [keep 1]]
"""

# Start-up leaves most library functions (spec and body) unread until first
# needed: each line reaches one first another way (mold, body-of, spec-of,
# words-of, an op! made from it, help, an object's copy of its function or
# its change handler, the codec, a call), and must show what booting from
# the source files shows.
FIRST_USE = """Zep []
print mold :ellipsize-at
print mold body-of :a-an
o: make object! [f: :average g: 1]
p: make o [g: 2]
print mold body-of get in p 'f
print p/f [1 2 3]
print mold system/codecs/zepbin/decode system/codecs/zepbin/encode* :alter true
print mold split "a,b,c" ","
print sum [1 2 3]
print mold body-of :sum
print mold spec-of :dirize
print mold words-of :split-path
also-op: make op! :also
print 1 also-op 2
print help-string :clean-path
q: make object! [x: 1 on-change*: :also]
q/x: 2
print q/x
"""


def run(args, env=None):
    return subprocess.run(args, capture_output=True, timeout=120 * TIME_SCALE, env=env)


with tempfile.TemporaryDirectory() as folder:
    script = os.path.join(folder, "system.zep")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    env = {k: v for k, v in os.environ.items() if k != "ZEP_LIBRARY_DIR"}
    from_payload = run([ZEP, script], env)
    from_source = run([ZEP, script], dict(env, ZEP_LIBRARY_DIR=os.path.join(ROOT, "library")))
    for name, r in (("payload", from_payload), ("source", from_source)):
        if r.returncode != 0 or r.stderr:
            failures.append(f"boot from {name}: status {r.returncode}, {r.stderr!r}")
    if from_payload.stdout != from_source.stdout:
        failures.append("mold/all system differs between the payload and the source files")
    if b"checks: 7 false true\n" not in from_payload.stdout:
        failures.append("booted from the payload, the library's bindings or start-up file fail")
    traced = from_payload.stdout[from_payload.stdout.find(b"checks:"):]
    if b"CALL keep (function!)" not in traced or b"FETCH either" in traced:
        failures.append("booted from the payload, library functions trace their bodies")
    if b"Zepbin codec" not in from_payload.stdout:
        failures.append("the system object holds no zepbin codec")

    first_use = os.path.join(folder, "first-use.zep")
    with open(first_use, "w", encoding="utf-8") as f:
        f.write(FIRST_USE)
    first_payload = run([ZEP, first_use], env)
    first_source = run([ZEP, first_use], dict(env, ZEP_LIBRARY_DIR=os.path.join(ROOT, "library")))
    if first_payload.returncode != 0 or first_payload.stdout != first_source.stdout:
        failures.append(f"bodies read on first use differ: {first_payload.stdout!r} "
                        f"against {first_source.stdout!r}")

    with open(PAYLOAD, "rb") as f:
        built = f.read()
    if built[:8] != b"ZEPBIN\x01\x05":
        failures.append(f"payload header {built[:8]!r}")
    for i in range(2):
        out = os.path.join(folder, f"payload-{i}.zepbin")
        r = run([STAGE1, out], env)
        if r.returncode != 0:
            failures.append(f"zep-stage1: status {r.returncode}, {r.stderr!r}")
            continue
        with open(out, "rb") as f:
            if f.read() != built:
                failures.append(f"run {i + 1} of zep-stage1 wrote another payload")

    # The environment names a folder without the library: the file that
    # cannot be read is reported and start-up fails.
    missing = run([ZEP, script], dict(env, ZEP_LIBRARY_DIR=folder))
    if missing.returncode == 0 or b"cannot open" not in missing.stdout:
        failures.append(f"missing library folder: status {missing.returncode}, {missing.stdout!r}")

PROBE = os.path.join(BUILD, "probes", "payload_probe")
for mode, status, text in (("foreign", 1, b"Error: Not a Zepbin file!\n"),
                           ("corrupt", 254, b"*** Script Error: ZEPBIN - invalid record at index")):
    r = run([PROBE, mode])
    if r.returncode != status or not r.stdout.startswith(text):
        failures.append(f"payload_probe {mode}: status {r.returncode}, {r.stdout!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
