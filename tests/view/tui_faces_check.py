"""Faces, images and text-box metrics painted into cells (tui_faces_probe)."""
import os
import subprocess
import sys

probe = os.path.join(sys.argv[1], "probes", "tui_faces_probe")
env = dict(os.environ)
env.pop("ZEP_LIBRARY_DIR", None)
run = subprocess.run([probe], capture_output=True, text=True, timeout=120 * int(os.environ.get("ZEP_TEST_TIME_SCALE", "1")), env=env)
print(run.stdout, run.stderr)
if run.returncode != 0 or run.stdout.strip().splitlines()[-1:] != ["ok"]:
    sys.exit(1)
