"""The executable: a script that cannot be read, running from another folder
(the library is embedded) and the development folder for the library."""
import os
import subprocess
import sys
import tempfile

# Time-outs grow with the build's slowness: ctest passes the factor of the
# sanitizer and torture builds.
TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))

build = sys.argv[1]
zep = os.path.join(os.path.abspath(build), "zep")
root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
failures = []


def run(args, **kw):
    return subprocess.run([zep] + args, capture_output=True, stdin=subprocess.DEVNULL,
                          timeout=60 * TIME_SCALE, **kw)


def check(what, condition, run_result):
    if not condition:
        failures.append(f"{what}: status {run_result.returncode & 0xFF}, output:\n"
                        + run_result.stdout.decode("utf-8", "replace"))


with tempfile.TemporaryDirectory() as tmp:
    missing = os.path.join(tmp, "missing.zep")
    r = run([missing])
    check("missing script", r.returncode & 0xFF == 254 and r.stdout.decode().startswith(
        f"*** Access Error: cannot open: %{missing}\n"), r)

    script = os.path.join(tmp, "s.zep")
    with open(script, "w") as f:
        f.write('Zep [] print system/version\n')
    r = run([script], cwd="/")
    check("run from another folder", r.returncode == 0 and r.stdout == b"0.6.6\n", r)

    # Options before the script are passed over; "--" ends them.
    r = run(["--catch", "--", script])
    check("options before the script", r.returncode == 0 and r.stdout == b"0.6.6\n", r)

    env = dict(os.environ, ZEP_LIBRARY_DIR=os.path.join(root, "library"))
    r = run([script], env=env)
    check("library from its folder", r.returncode == 0 and r.stdout == b"0.6.6\n", r)

    env = dict(os.environ, ZEP_LIBRARY_DIR=tmp)
    r = run([script], env=env)
    check("library folder without the files",
          r.returncode & 0xFF == 254 and b"*** Access Error: cannot open:" in r.stdout, r)

# A script runs in its own folder, so system/options/script names it from
# there: as given without a folder, else absolute. Both ways of starting it.
with tempfile.TemporaryDirectory() as tmp:
    os.makedirs(os.path.join(tmp, "w", "sub"))
    for folder in (tmp, os.path.join(tmp, "w", "sub")):
        with open(os.path.join(folder, "own.zep"), "w") as f:
            f.write('Zep [] print [mold system/options/script exists? system/options/script]\n')
    work = os.path.join(tmp, "w")
    for given, name in [("../own.zep", f"%{tmp}/own.zep"), ("sub/own.zep", f"%{work}/sub/own.zep"),
                        ("./sub/../sub/own.zep", f"%{work}/sub/own.zep")]:
        for head in ([], ["--catch"]):
            r = run(head + [given], cwd=work)
            check(f"system/options/script of {head} {given}",
                  r.returncode == 0 and r.stdout.decode() == f"{name} true\n", r)
    r = run(["own.zep"], cwd=os.path.join(work, "sub"))
    check("system/options/script without a folder", r.stdout == b"%own.zep true\n", r)

# The cache folder comes from HOME: unset or empty it is /tmp; a relative
# one is taken from the folder the process starts in, and stays there when
# the script changes directory.
with tempfile.TemporaryDirectory() as tmp:
    script = os.path.join(tmp, "cache.zep")
    with open(script, "w") as f:
        f.write('Zep [] change-dir %/ print system/options/cache\n')
    base = {k: v for k, v in os.environ.items() if k != "HOME"}
    for home, cache in [(None, "/tmp/.zep/"), ("", "/tmp/.zep/"), ("/", "/.zep/"),
                        ("/h/", "/h/.zep/"), ("rel", f"{tmp}/rel/.zep/"),
                        ("a b/é", f"{tmp}/a b/é/.zep/")]:
        env = dict(base) if home is None else dict(base, HOME=home)
        r = run([script], env=env, cwd=tmp)
        check(f"cache with HOME={home!r}",
              r.returncode == 0 and r.stdout.decode() == cache + "\n", r)

if failures:
    print("\n".join(failures))
    sys.exit(1)
