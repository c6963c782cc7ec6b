"""decode-url and encode-url against Python's urllib.parse.

Several thousand URLs generated from a fixed seed (URL_SEED, URL_COUNT for
longer runs), RFC 3986's examples among them, go through decode-url as
strings. Where the generic syntax accepts a URL, urlsplit gives the
component boundaries and unquote the decoded text of each component; the
path is split into directory and target before decoding. Texts outside the
syntax (a space, a bad escape, a six-digit port, no scheme) must give none.
"""
import ipaddress
import os
import random
import re
import subprocess
import sys
import tempfile
from urllib.parse import quote, unquote, urlsplit

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(int(os.environ.get("URL_SEED", "3986")))
# The slow builds (sanitizers, a collection at every allocation) take fewer.
COUNT = int(os.environ.get("URL_COUNT", "3000" if TIME_SCALE == 1 else "300" if TIME_SCALE <= 5 else "100"))

ALPHA = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
DIGIT = "0123456789"
UNRESERVED = ALPHA + DIGIT + "-._~"
SUB_DELIMS = "!$&'()*+,;="
# Text that percent-encodes into valid UTF-8 escapes.
WIDE = "é/?#[]@ %ü€漢😀:^\"{}|<>"

RFC_EXAMPLES = [
    "ftp://ftp.is.co.za/rfc/rfc1808.txt",
    "http://www.ietf.org/rfc/rfc2396.txt",
    "ldap://[2001:db8::7]/c=GB?objectClass?one",
    "mailto:John.Doe@example.com",
    "news:comp.infosystems.www.servers.unix",
    "tel:+1-816-555-1212",
    "telnet://192.0.2.16:80/",
    "urn:oasis:names:tc:docbook:dtd:xml:4.1.2",
    "foo://example.com:8042/over/there?name=ferret#nose",
    "urn:example:animal:ferret:nose",
    "http://a/b/c/d;p?q",
    "http://a/b/c/g;x?y#s",
    "http://example.com/%7Esmith/home.html",
    "http://EXAMPLE.com:80/~smith/",
    "https://[v7.fe80::a+en1]/",
    "file:///etc/hosts",
]


def run_chars(chars, low, high, escapes=True):
    out = []
    for _ in range(rng.randint(low, high)):
        if escapes and rng.random() < 0.15:
            out.append(quote(rng.choice(WIDE), safe=""))
        else:
            out.append(rng.choice(chars))
    return "".join(out)


def gen_host():
    r = rng.random()
    if r < 0.1:
        return "[" + str(ipaddress.IPv6Address(rng.getrandbits(128))) + "]"
    if r < 0.15:
        return "[v1." + run_chars(UNRESERVED + SUB_DELIMS + ":", 1, 6, False) + "]"
    while True:
        # An escaped "[" would begin an IP literal, which reads on to "]".
        host = run_chars(UNRESERVED + SUB_DELIMS, 0, 12)
        if not host.upper().startswith("%5B"):
            return host


def gen_segments(low, high, first_nonempty=False):
    segments = []
    for i in range(rng.randint(low, high)):
        segments.append(run_chars(UNRESERVED + SUB_DELIMS + ":@", 1 if first_nonempty and i == 0 else 0, 6))
    return segments


def gen_valid():
    scheme = rng.choice(ALPHA) + run_chars(ALPHA + DIGIT + "+-.", 0, 5, False)
    r = rng.random()
    if r < 0.7:
        authority = "//"
        if rng.random() < 0.3:
            authority += run_chars(UNRESERVED + SUB_DELIMS + ":", 0, 8) + "@"
        authority += gen_host()
        if rng.random() < 0.3:
            authority += ":" + "".join(rng.choice(DIGIT) for _ in range(rng.randint(1, 5)))
        path = "".join("/" + s for s in gen_segments(0, 4))
        hier = authority + path
    elif r < 0.8:
        hier = "/" + "/".join(gen_segments(1, 4, True)) if rng.random() < 0.8 else "/"
    elif r < 0.95:
        # Rootless: the first segment may hold no ":" before a "/"? It may;
        # the scheme has already ended at the first ":".
        hier = "/".join(gen_segments(1, 4, True))
    else:
        hier = ""
    url = scheme + ":" + hier
    if rng.random() < 0.3:
        url += "?" + run_chars(UNRESERVED + SUB_DELIMS + ":@/?", 0, 10)
    if rng.random() < 0.3:
        url += "#" + run_chars(UNRESERVED + SUB_DELIMS + ":@/?", 0, 10)
    return url


def outside_brackets(url):
    """A position not inside an IP literal, where anything goes."""
    while True:
        i = rng.randrange(len(url) + 1)
        if url.rfind("[", 0, i) <= url.rfind("]", 0, i):
            return i


def gen_invalid():
    url = gen_valid()
    choice = rng.randrange(6)
    if choice == 0:
        i = outside_brackets(url)
        return url[:i] + " " + url[i:]
    if choice == 1:
        return url + "%zz"
    if choice == 2:
        rest = url.split(":", 1)[1]
        return rest if rest.startswith("/") else "/" + rest
    if choice == 3:
        return "1" + url
    if choice == 4:
        return "s://h:" + "".join(rng.choice(DIGIT) for _ in range(6)) + "/p"
    i = outside_brackets(url)
    return url[:i] + rng.choice('"<>\\^`{|}') + url[i:]


def split_path(path):
    """Directory and target of a path, as the library splits one."""
    if path in ("/", ".", "..", "./", "../"):
        return (path if path.endswith("/") else path + "/"), None
    end = len(path) - 1 if path.endswith("/") else len(path)
    slash = path.rfind("/", 0, end)
    directory, target = path[:slash + 1], path[slash + 1:]
    if target in (".", ".."):
        target += "/"
    return directory or "./", target


def expected_fields(url):
    parts = urlsplit(url)
    rest = url.split(":", 1)[1]
    before_fragment = rest.split("#", 1)[0]
    user = host = port = None
    if rest.startswith("//"):
        netloc = parts.netloc
        if "@" in netloc:
            user, netloc = netloc.rsplit("@", 1)
            user = unquote(user)
        if netloc.startswith("["):
            end = netloc.index("]") + 1
            host, after = netloc[:end], netloc[end:]
        else:
            host, _, after = netloc.partition(":")
            after = ":" + after if _ else ""
        host = unquote(host)
        if after:
            port = str(int(after[1:]))
    directory = target = None
    if parts.path:
        directory, target = split_path(parts.path)
        directory = unquote(directory)
        target = unquote(target) if target is not None else None
    query = unquote(parts.query) if "?" in before_fragment else None
    fragment = unquote(parts.fragment) if "#" in rest else None
    return [parts.scheme, user, host, port, directory, target, query, fragment]


def zep_string(text):
    return '"' + text.replace("^", "^^").replace('"', '^"') + '"'


def main():
    urls = [(u, True) for u in RFC_EXAMPLES]
    while len(urls) < COUNT:
        if rng.random() < 0.8:
            urls.append((gen_valid(), True))
        else:
            urls.append((gen_invalid(), False))
    script = ["Zep []", "foreach url ["]
    script += ["\t" + zep_string(u) for u, _ in urls]
    script.append("""][
	either o: decode-url url [
		foreach v reduce [o/scheme o/user-info o/host o/port o/path o/target o/query o/fragment] [
			prin either v [rejoin ["=" v]] ["~"]
			prin "^-"
		]
		prin rejoin ["=" form encode-url o]
	][
		prin "NONE"
	]
	print ""
]""")
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False, encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
        path = f.name
    try:
        r = subprocess.run([zep, path], capture_output=True, timeout=120 * TIME_SCALE)
    finally:
        os.unlink(path)
    lines = r.stdout.decode("utf-8").split("\n")
    if r.returncode != 0 or len(lines) != len(urls) + 1:
        print(r.stdout.decode("utf-8", "replace")[-2000:])
        sys.exit(f"zep ended with status {r.returncode}, {len(lines) - 1} lines for {len(urls)} URLs")
    failures = 0
    for (url, valid), line in zip(urls, lines):
        got = [None if v == "~" else v[1:] for v in line.split("\t")] if line != "NONE" else None
        if not valid:
            if got is not None:
                failures += 1
                print(f"{url!r}: expected none, got {got}")
            continue
        if got is None and re.fullmatch(r"[0-9A-Fa-f]*[hH]", url.split(":", 1)[0]):
            continue  # the scheme reads as a hexadecimal integer, not a word
        expected = expected_fields(url)
        if got is None or [g.lower() if i == 0 and g else g for i, g in enumerate(got[:8])] != expected:
            failures += 1
            print(f"{url!r}:\n  expected {expected}\n  got      {got}")
            continue
        scheme, user, host, port, directory, target, query, fragment = got[:8]
        encoded = scheme + ":"
        if host is not None:
            encoded += "//" + (user + "@" if user is not None else "") + host
            encoded += ":" + port if port is not None else ""
        encoded += directory if directory not in (None, "./") else ""
        encoded += target or ""
        encoded += "?" + query if query is not None else ""
        encoded += "#" + fragment if fragment is not None else ""
        if got[8] != encoded:
            failures += 1
            print(f"{url!r}: encode-url gave {got[8]!r}, expected {encoded!r}")
        if failures > 20:
            break
    if failures:
        sys.exit(f"{failures} URLs differ")
    print(f"{len(urls)} URLs agree")


main()
