"""An HTTP and HTTPS server on 127.0.0.1 for the url! tests.

start() runs the server on free ports in threads and answers the
environment a test passes to the executable: ZEP_TEST_HTTP and
ZEP_TEST_HTTPS (base urls), ZEP_CA_BUNDLE (a certificate made here with
openssl, trusted for that run only) and ZEP_HTTP_TIMEOUT (short, for the
stalling endpoint). stop() ends it and removes the certificate.

Endpoints (any method):
  /echo        the method, some request headers and the body, "|"-separated
  /status/N    status N with the body "status N"
  /redirect    302 to /echo
  /repeat      Set-Cookie twice, X-One once
  /binary      the 256 byte values
  /chunked     a chunked body "part1part2part3"
  /lines       "a CR LF b LF"
  /utf8        "é€" in UTF-8
  /stall       a partial body, then silence
  /many        300 distinct header names and some malformed header lines
  /odd         header lines spelt unusually
  /code        the code "1 + 2"
  /script      a script with a Zep header that answers its title
"""
import http.server
import os
import shutil
import ssl
import subprocess
import tempfile
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path
        if path.startswith("/echo"):
            fields = [self.command, self.headers.get("Content-Type", "-"),
                      self.headers.get("User-Agent", "-"), self.headers.get("Accept-Charset", "-"),
                      self.headers.get("X-Custom", "-"), self.headers.get("X-Other", "-")]
            out = "|".join(fields).encode() + b"|" + body
            self.send_body(200, out, [("Content-Type", "text/plain")])
        elif path.startswith("/status/"):
            code = int(path.split("/")[2])
            self.send_body(code, f"status {code}".encode())
        elif path == "/redirect":
            self.send_body(302, b"", [("Location", "/echo")])
        elif path == "/repeat":
            self.send_body(200, b"ok", [("Set-Cookie", "a=1"), ("X-One", "single"),
                                        ("Set-Cookie", "b=2")])
        elif path == "/binary":
            self.send_body(200, bytes(range(256)), [("Content-Type", "application/octet-stream")])
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for part in (b"part1", b"part2", b"part3"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/lines":
            self.send_body(200, b"a\r\nb\n")
        elif path == "/code":
            self.send_body(200, b"1 + 2", [("Content-Type", "text/x-zep")])
        elif path == "/script":
            self.send_body(200, b'Zep [Title: "remote"]\nsystem/script/header/Title',
                           [("Content-Type", "text/x-zep")])
        elif path == "/utf8":
            self.send_body(200, "é€".encode())
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(30)
        elif path == "/many":
            self.send_response(200)
            for i in range(300):
                self.send_header(f"X-H{i}", str(i))
            # Lines that name no header: a blank in the name, an empty name.
            self._headers_buffer.append(b"Bad Name: x\r\n: empty\r\n")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/odd":
            self.send_response(200)
            # No blank after the colon, colons in the value, one name in two cases.
            self._headers_buffer.append(b"X-Tight:value\r\nX-Colon: a:b:c \r\n"
                                        b"x-case: 1\r\nX-CASE: 2\r\n")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_body(404, b"no such endpoint")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def _serve(context=None):
    server = Server(("127.0.0.1", 0), Handler)
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Fixture:
    def __init__(self):
        self.folder = tempfile.mkdtemp()
        cert = os.path.join(self.folder, "cert.pem")
        key = os.path.join(self.folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=localhost", "-addext",
                        "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.servers = [_serve(), _serve(context)]
        http_port = self.servers[0].server_address[1]
        https_port = self.servers[1].server_address[1]
        self.env = {
            "ZEP_TEST_HTTP": f"http://127.0.0.1:{http_port}",
            "ZEP_TEST_HTTPS": f"https://127.0.0.1:{https_port}",
            "ZEP_CA_BUNDLE": cert,
            "ZEP_HTTP_TIMEOUT": "2",
            # Nothing may go through a proxy: the server is local.
            "no_proxy": "*", "NO_PROXY": "*",
        }

    def stop(self):
        for server in self.servers:
            server.shutdown()
            server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)


def start():
    return Fixture()
