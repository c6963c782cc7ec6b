"""The file layer against Python's own file I/O, and a write that fails midway.

    file_io_check.py BUILD_DIR

- Files Python writes (every byte value, CR LF text, UTF-8 names) are read
  by the executable and copied back; the copies equal the originals byte for
  byte, and its /lines equal Python's split of the text.
- Names that are not UTF-8, as a folder listing gives them, reach the same
  files again (read, write, rename, delete); a script in such a folder runs
  there, whether started from it or by its path.
- A named pipe (a file of unknown size) is read whole, once.
- Fault injection: a whole-file write that fails midway (the process may
  write at most 64 KiB per file, RLIMIT_FSIZE, with SIGXFSZ ignored so the
  write fails with EFBIG instead of killing the process) raises cannot-open
  with the file and leaves the old file and its permissions exactly as they
  were, with no temporary file left behind. Writes through links (one to a
  file, a dangling one, a loop) against Python's view of the links. The same under a folder made
  read-only, when not running as root (root ignores folder permissions).
- Permissions: in a folder anyone may write to, a file the process may not
  write is not replaced (cannot-open, the file as it was); a file of another
  user that it may write is written and keeps its owner (as root, the
  executable runs as nobody for this).
"""
import os
import random
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import threading

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(os.path.abspath(sys.argv[1]), "zep")
failures = []


def run(folder, code, limit=None):
    """Runs the code as a script in the folder; answers its output."""
    script = os.path.join(folder, "script.zep")
    with open(script, "w", encoding="utf-8") as f:
        f.write("Zep []\n" + code)

    def limit_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    result = subprocess.run([ZEP, script], cwd=folder, capture_output=True,
                            preexec_fn=limit_size if limit else None, timeout=60 * TIME_SCALE)
    os.unlink(script)
    return result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")


def check(condition, message):
    if not condition:
        failures.append(message)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def round_trips(folder):
    rng = random.Random(26)
    originals = {
        "all-bytes.bin": bytes(range(256)) * 300 + bytes(rng.randrange(256) for _ in range(70001)),
        "crlf.txt": "one\r\ntwo\nthree\r\n\r\nfour é€ 😀\n".encode(),
        "no-final-line-end.txt": b"a\nb",
        "empty.txt": b"",
        "ünïcödé name €.txt": "naïve text\n".encode(),
    }
    for name, data in originals.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for name, data in originals.items():
        copy = "copy-" + name
        out = run(folder, f'write/binary %"{copy}" read/binary %"{name}"\n')
        check(out == "", f"{name}: {out}")
        check(read_bytes(os.path.join(folder, copy)) == data, f"{name}: binary copy differs")
        if name.endswith(".bin"):
            # Not UTF-8: reading it as text is a clear error.
            out = run(folder, f'print mold get in try [read %"{name}"] \'id\n')
            check(out.strip() == "invalid-utf8", f"{name} as text: {out}")
            continue
        out = run(folder, f'write %"text-{copy}" read %"{name}"\n')
        check(read_bytes(os.path.join(folder, "text-" + copy)) == data,
              f"{name}: text copy differs {out}")
    # /lines against Python: split at LF, CR before LF dropped, no last empty line.
    for name in ("crlf.txt", "no-final-line-end.txt", "ünïcödé name €.txt"):
        text = originals[name].decode()
        expected = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
        if expected and expected[-1] == "":
            expected.pop()
        out = run(folder, f'foreach line read/lines %"{name}" [print mold line]\n')
        got = out.splitlines()
        want = ['"' + line.replace("\r", "^M") + '"' for line in expected]
        check(got == want, f"{name}: lines {got} != {want}")
    # What write/lines writes is what Python reads as those lines.
    run(folder, 'write/lines %lines.txt ["alpha" "beta é" ""]\n')
    with open(os.path.join(folder, "lines.txt"), encoding="utf-8", newline="") as f:
        check(f.read() == "alpha\nbeta é\n\n", "write/lines differs from LF-ended lines")


def names_not_utf8(folder):
    """A listed name that is not UTF-8 names the same file again: it can be
    read, written, renamed and deleted."""
    folder_b = os.fsencode(folder)
    names = [b"bad\xffname.txt", b"\xe9t\xe9.txt", b"cut\xe2\x82"]
    for i, name in enumerate(names):
        with open(os.path.join(folder_b, name), "wb") as f:
            f.write(b"content %d" % i)
    code = ('foreach f read %. [if f <> %script.zep [\n'
            '  prin [read f size? f exists? f ""]\n'
            '  write/append f "+"\n'
            '  g: append copy f ".moved"\n'
            '  prin [rename f g ""]\n'
            '  if find f "cut" [prin [delete g ""]]\n'
            ']]\n')
    out = run(folder, code)
    check(out.count("true") == 7 and "content" in out, f"names not UTF-8: {out!r}")
    after = sorted(os.listdir(folder_b))
    check(after == sorted(n + b".moved" for n in names[:2]), f"names not UTF-8: {after}")
    for i, name in enumerate(names[:2]):
        moved = os.path.join(folder_b, name + b".moved")
        check(os.path.exists(moved) and read_bytes(moved) == b"content %d+" % i,
              f"{name!r}: content differs")


def folder_not_utf8(folder):
    """A script in a folder whose name is not UTF-8, run from there or named
    by its path, runs in that folder: what it writes lands there."""
    inner = os.path.join(os.fsencode(folder), b"d\xffir")
    os.mkdir(inner)
    script = os.path.join(inner, b"s.zep")
    with open(script, "wb") as f:
        f.write(b'Zep []\nwrite %x.txt "ok"\nprint exists? what-dir\n')
    for cwd, name in ((inner, b"s.zep"), (folder, script)):
        result = subprocess.run([os.fsencode(ZEP), name], cwd=cwd, capture_output=True,
                                timeout=60 * TIME_SCALE)
        out = (result.stdout + result.stderr).decode("utf-8", "replace")
        check(out.strip() == "true", f"folder not UTF-8 ({name!r}): {out!r}")
        written = os.path.join(inner, b"x.txt")
        check(os.path.exists(written), f"folder not UTF-8 ({name!r}): x.txt not written there")
        if os.path.exists(written):
            os.unlink(written)


def named_pipe(folder):
    fifo = os.path.join(folder, "pipe")
    os.mkfifo(fifo)
    payload = b"through a pipe\n" * 10000  # larger than a pipe buffer

    def feed():
        with open(fifo, "wb") as f:
            f.write(payload)

    feeder = threading.Thread(target=feed)
    feeder.start()
    out = run(folder, "write/binary %copy.bin read/binary %pipe\n")
    feeder.join(timeout=10)
    check(out == "", f"pipe: {out}")
    check(read_bytes(os.path.join(folder, "copy.bin")) == payload, "pipe: bytes differ")


def failing_write(folder):
    target = os.path.join(folder, "keep.txt")
    old = b"the old content\n" * 100
    with open(target, "wb") as f:
        f.write(old)
    os.chmod(target, 0o640)
    # 200 KB against a 64 KiB limit: the write fails partway through.
    code = ('big: copy #{} loop 200000 [append big #{41}]\n'
            'error: try [write/binary %keep.txt big]\n'
            'print mold reduce [error/id error/arg1]\n')
    out = run(folder, code, limit=65536)
    check(out.strip() == "[cannot-open %keep.txt]", f"failing write reported {out!r}")
    check(read_bytes(target) == old, "failing write changed the old file")
    check(stat.S_IMODE(os.stat(target).st_mode) == 0o640, "failing write changed permissions")
    check(sorted(os.listdir(folder)) == ["keep.txt"],
          f"failing write left files behind: {os.listdir(folder)}")
    # A write within the limit replaces the content and keeps the permissions.
    out = run(folder, 'write %keep.txt "new"\n', limit=65536)
    check(out == "" and read_bytes(target) == b"new", f"small write: {out!r}")
    check(stat.S_IMODE(os.stat(target).st_mode) == 0o640, "replacing write lost permissions")
    # Through a link: the file it names is replaced, the link stays a link.
    os.symlink("keep.txt", os.path.join(folder, "link.txt"))
    out = run(folder, 'write %link.txt "via link"\n')
    check(os.path.islink(os.path.join(folder, "link.txt")), "write replaced the link")
    check(read_bytes(target) == b"via link", f"write through a link: {out!r}")
    # A dangling link: the file it names is made, the link stays. A loop of
    # links cannot be written and stays as it is.
    os.symlink("made.txt", os.path.join(folder, "dangling"))
    os.symlink("loop-b", os.path.join(folder, "loop-a"))
    os.symlink("loop-a", os.path.join(folder, "loop-b"))
    out = run(folder, 'write %dangling "made"\nprint mold get in try [write %loop-a "x"] \'id\n')
    check(os.path.islink(os.path.join(folder, "dangling")), "write replaced a dangling link")
    made = os.path.join(folder, "made.txt")
    check(os.path.exists(made) and read_bytes(made) == b"made", f"dangling link: {out!r}")
    check(out.strip() == "cannot-open", f"loop of links: {out!r}")
    check(os.path.islink(os.path.join(folder, "loop-a")), "write replaced a loop of links")
    for name in ("dangling", "loop-a", "loop-b", "made.txt"):
        if os.path.lexists(os.path.join(folder, name)):
            os.unlink(os.path.join(folder, name))
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        os.chmod(target, 0o444)
        try:
            out = run(folder, 'print mold try [write %keep.txt "x"]\n')
            check("cannot-open" in out, f"read-only folder: {out!r}")
            check(read_bytes(target) == b"via link", "read-only folder: file changed")
        finally:
            os.chmod(folder, 0o755)


def as_other_user():
    """Runs the executable as nobody when this runs as root (root may write
    any file): answers the preexec function and whether another user is
    involved, or None when the check cannot be made."""
    if os.geteuid() != 0:
        return None, False

    def drop():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)

    return drop, True


def permissions(folder):
    """A folder open to everyone does not let write replace a file the
    process may not write; a file it may write but does not own keeps its
    owner and group."""
    drop, other_user = as_other_user()
    os.chmod(folder, 0o777)
    locked = os.path.join(folder, "locked.txt")
    with open(locked, "wb") as f:
        f.write(b"kept")
    os.chmod(locked, 0o444)
    script = os.path.join(folder, "script.zep")
    with open(script, "w", encoding="utf-8") as f:
        f.write('Zep []\nset/any \'e try [write %locked.txt "x"]\n'
                'print mold reduce [either error? :e [e/id] [\'written]]\n'
                'if exists? %shared.txt [write %shared.txt "changed"]\n')
    os.chmod(script, 0o644)
    if other_user:
        shared = os.path.join(folder, "shared.txt")
        with open(shared, "wb") as f:
            f.write(b"old")
        os.chmod(shared, 0o666)
    result = subprocess.run([ZEP, script], cwd=folder, capture_output=True, preexec_fn=drop,
                            timeout=60 * TIME_SCALE)
    out = result.stdout.decode("utf-8", "replace") + result.stderr.decode("utf-8", "replace")
    check(out.startswith("[cannot-open]"), f"write to a read-only file: {out!r}")
    check(read_bytes(locked) == b"kept", "a read-only file was replaced")
    check(stat.S_IMODE(os.stat(locked).st_mode) == 0o444, "a read-only file changed mode")
    if other_user:
        check(read_bytes(shared) == b"changed", f"another user's writable file: {out!r}")
        info = os.stat(shared)
        check((info.st_uid, info.st_gid) == (0, 0), "another user's file changed owner")
    check(sorted(os.listdir(folder)) == sorted(["locked.txt", "script.zep"] +
                                               (["shared.txt"] if other_user else [])),
          f"files left behind: {os.listdir(folder)}")


for test in (round_trips, names_not_utf8, folder_not_utf8, named_pipe, failing_write, permissions):
    with tempfile.TemporaryDirectory() as tmp:
        test(tmp)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
