"""The record of the source the executable was built from: system/build/git
holds the checkout's commit, its date and subject, system/build/date the
same date, and `about` shows them. Outside a checkout the record is empty
(start-up then leaves system/build/git none)."""
import os
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))

build = sys.argv[1]
zep = os.path.join(os.path.abspath(build), "zep")
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
generator = os.path.join(root, "scripts", "gen_build_record.py")
failures = []


def git(*args):
    done = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


SCRIPT = """Zep []
print system/build/git/commit
print to integer! system/build/git/date
print to integer! system/build/date
print system/build/git/message
about
"""

head = git("log", "-1", "--format=%H%n%ct%n%s")
with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "record.zep")
    with open(script, "w") as f:
        f.write(SCRIPT)
    if head:
        commit, stamp, subject = (head.split("\n") + [""] * 3)[:3]
        done = subprocess.run([zep, script], capture_output=True, text=True,
                              timeout=60 * TIME_SCALE)
        lines = done.stdout.split("\n")
        want = [commit, stamp, stamp, subject]
        if lines[:4] != want:
            failures.append(f"record (rebuild after a commit): {lines[:4]!r}, want {want!r}")
        about = lines[4] if len(lines) > 4 else ""
        if not (about.startswith("Zep 0.6.6 for Linux built ")
                and about.endswith(" commit #" + commit[:7])):
            failures.append(f"about: {about!r}")

    # A folder that is no checkout gives an empty record.
    out = os.path.join(tmp, "record.cpp")
    subprocess.run([sys.executable, generator, tmp, out], check=True)
    with open(out) as f:
        text = f.read()
    if 'build_record = "";' not in text:
        failures.append("record outside a checkout: " + text)

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
