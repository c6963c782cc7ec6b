"""The thru-cache against a local HTTP server and hashlib.

A server of Python's http.server on 127.0.0.1 serves a folder; HOME points
at a fresh folder, so the cache is HOME/.zep/cache/. The cached copy of a
URL must sit under the first two digits of the URL's MD5 digest (upper-case
hexadecimal, hashlib's), hold the bytes served, be read instead of the URL
until /update, and a URL that fails must raise. Skipped (with a line saying
so) while the executable has no file layer.
"""
import functools
import hashlib
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
failures = []


def run(script, home):
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as f:
        f.write("Zep []\n" + script)
        path = f.name
    try:
        env = dict(os.environ, HOME=home)
        for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(name, None)
        return subprocess.run([zep, path], capture_output=True, env=env, timeout=60 * TIME_SCALE)
    finally:
        os.unlink(path)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


with tempfile.TemporaryDirectory() as tmp:
    served = os.path.join(tmp, "served")
    home = os.path.join(tmp, "home")
    os.mkdir(served)
    os.mkdir(home)
    probe = run(f'write %{tmp}/probe "x" print read %{tmp}/probe\n', home)
    if probe.returncode != 0 or probe.stdout != b"x\n":
        print("skipped: no file layer")
        sys.exit(0)

    handler = functools.partial(Quiet, directory=served)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/"
    try:
        text_url, binary_url = base + "page.txt", base + "data.bin"
        with open(os.path.join(served, "page.txt"), "w") as f:
            f.write("first é\n")
        data = bytes(range(256)) * 3
        with open(os.path.join(served, "data.bin"), "wb") as f:
            f.write(data)

        def cached(url):
            digest = hashlib.md5(url.encode()).hexdigest().upper()
            return os.path.join(home, ".zep", "cache", digest[:2], digest)

        r = run(f"""
url: {text_url}
print path-thru url
print exists-thru? url
print mold read-thru url
print exists-thru? url
print mold read-thru/binary {binary_url}
print mold system/options/thru-cache
""", home)
        lines = r.stdout.decode().splitlines()
        expected = [cached(text_url), "false", '"first é^/"', "true",
                    "#{" + data.hex().upper() + "}", "%" + os.path.join(home, ".zep", "cache") + "/"]
        if r.returncode != 0 or lines != expected:
            failures.append(f"first reads: {lines}, expected {expected}")
        for url, content in ((text_url, "first é\n".encode()), (binary_url, data)):
            try:
                with open(cached(url), "rb") as f:
                    if f.read() != content:
                        failures.append(f"cached copy of {url} differs")
            except OSError as e:
                failures.append(f"no cached copy of {url}: {e}")

        # A URL that cannot be read raises, and nothing is cached.
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            closed = f"http://127.0.0.1:{s.getsockname()[1]}/"

        # The cache answers until /update reads the URL again.
        with open(os.path.join(served, "page.txt"), "w") as f:
            f.write("second")
        r = run(f"""
print mold read-thru {text_url}
print mold read-thru/update {text_url}
print mold read-thru {text_url}
print exists-thru? %{cached(text_url)}
print exists-thru? %{os.path.join(tmp, "missing")}
print mold get in try [read-thru {closed}page.txt] 'type
print exists-thru? {closed}page.txt
""", home)
        lines = r.stdout.decode().splitlines()
        expected = ['"first é^/"', '"second"', '"second"', "true", "false", "access", "false"]
        if r.returncode != 0 or lines != expected:
            failures.append(f"cache and update: {lines}, expected {expected}")

        # do-thru runs a script: its header is passed over, the code after it
        # runs, from the URL and then from the cache.
        script_url = base + "script.zep"
        with open(os.path.join(served, "script.zep"), "w") as f:
            f.write('Zep [Title: "remote"]\nprint "ran" 6 * 7\n')
        r = run(f"""
print do-thru {script_url}
print do-thru {script_url}
print mold load-thru {script_url}
""", home)
        lines = r.stdout.decode().splitlines()
        expected = ["ran", "42", "ran", "42", '[Zep [Title: "remote"]', 'print "ran" 6 * 7]']
        if r.returncode != 0 or lines != expected or not os.path.exists(cached(script_url)):
            failures.append(f"do-thru: {r.stdout!r}, expected {expected}")

        # A cache folder that cannot be made is passed over: the URL is read
        # all the same; path-thru itself reports it.
        blocked = os.path.join(tmp, "blocked")
        open(blocked, "w").close()
        r = run(f"""
print mold read-thru {text_url}
print mold load-thru {script_url}
print mold get in try [path-thru {text_url}] 'id
print mold system/options/thru-cache
""", blocked)
        lines = r.stdout.decode().splitlines()
        expected = ['"second"', '[Zep [Title: "remote"]', 'print "ran" 6 * 7]', "cannot-open", "none"]
        if r.returncode != 0 or lines != expected:
            failures.append(f"no cache folder: {r.stdout!r}, expected {expected}")
    finally:
        server.shutdown()

if failures:
    print("\n".join(failures))
    sys.exit(f"{len(failures)} failures")
print("the thru-cache agrees")
