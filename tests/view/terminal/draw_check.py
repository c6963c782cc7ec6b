"""Draw blocks of faces rendered into cells, compared with expected grids
(draw_probe)."""
import os
import subprocess
import sys

probe = os.path.join(sys.argv[1], "probes", "draw_probe")
env = dict(os.environ)
env.pop("ZEP_LIBRARY_DIR", None)
scale = int(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
run = subprocess.run([probe], capture_output=True, text=True, timeout=120 * scale, env=env)
print(run.stdout, run.stderr)
if run.returncode != 0 or run.stdout.strip().splitlines()[-1:] != ["ok"]:
    sys.exit(1)
