#!/usr/bin/env python3
"""Measures image decoding: Zep's codecs beside Python with PIL on the same
4000x3000 PNG and JPEG files.

    bench/image_decode.py [--zep PATH] [--runs N] [--folder DIR]

--zep defaults to build/zep; --folder (default: a new temporary folder) is
where the two files go (a photograph-like picture: gradients with noise;
the JPEG at quality 90). Each language decodes the file from bytes already
in memory, once and then five times in one process; the cost of one decode
is the difference of the two CPU times (user + system) divided by four, so
that start-up and reading the file cancel out. The best of N runs (default
3) counts. Python is the system's /usr/bin/python3 (Debian's python3-pil).
Not part of ctest.
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else "python3"
WIDTH, HEIGHT = 4000, 3000


def make_files(folder):
    script = f"""
from PIL import Image
w, h = {WIDTH}, {HEIGHT}
r = Image.linear_gradient("L").resize((w, h))
g = Image.linear_gradient("L").rotate(90).resize((w, h))
noise = Image.effect_noise((w, h), 24)
b = Image.blend(noise, r, 0.5)
img = Image.merge("RGB", (r, g, b))
img.save({os.path.join(folder, "photo.png")!r})
img.save({os.path.join(folder, "photo.jpg")!r}, quality=90)
"""
    subprocess.run([PYTHON, "-c", script], check=True)


def cpu_time(command):
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"failed: {' '.join(command)}: {child.stderr.read().decode()}")
    return usage.ru_utime + usage.ru_stime


def zep_command(zep, folder, path, count):
    script = os.path.join(folder, f"decode{count}.zep")
    with open(script, "w") as f:
        f.write(f"Zep []\ndata: read/binary %{path}\n"
                f"loop {count} [img: system/codecs/png/decode data]\n")
    return [zep, script]


def python_command(path, count):
    code = (f"import io\nfrom PIL import Image\ndata = open({path!r}, 'rb').read()\n"
            f"for _ in range({count}):\n    Image.open(io.BytesIO(data)).load()\n")
    return [PYTHON, "-c", code]


def per_decode(make_command, runs):
    best = None
    for _ in range(runs):
        one = cpu_time(make_command(1))
        five = cpu_time(make_command(5))
        cost = (five - one) / 4
        best = cost if best is None else min(best, cost)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zep", default=os.path.join(HERE, "..", "build", "zep"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--folder")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        folder = args.folder or scratch
        if not os.path.exists(os.path.join(folder, "photo.jpg")):
            make_files(folder)
        print(f"{'file':<12}{'Zep ms':>10}{'PIL ms':>10}{'ratio':>8}")
        for name in ("photo.png", "photo.jpg"):
            path = os.path.join(folder, name)
            zep = per_decode(lambda n: zep_command(os.path.abspath(args.zep), folder, path, n), args.runs)
            pil = per_decode(lambda n: python_command(path, n), args.runs)
            print(f"{name:<12}{zep * 1000:>10.1f}{pil * 1000:>10.1f}{zep / pil:>8.2f}")


if __name__ == "__main__":
    sys.exit(main())
