#!/usr/bin/env python3
"""Writes the seed corpus of the binary decoder's fuzz target.

    fuzz/zepbin_seeds.py [BUILD_DIR] [CORPUS_DIR]

Runs the built executable to encode a set of values of every type that has
a record form (compact and standard, shared series and cycles included) and
writes each encoding, with the library payload, as one seed file.
BUILD_DIR defaults to build, CORPUS_DIR to fuzz/corpus-zepbin.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

VALUES = r'''
[1 2 3] "hello" "h^(e9)llo" "wide ^(4e16)" 1.5 -7 100 50% 1:02:03 #"a" 1x2 1.2.3.4 1.2.3.4.5.6.7
$12.34 -$1 USD$5 'word #issue %file.txt http://x.y/z true false none 2026-12-12
2026-12-12/10:00:00+02:00 #{DEADBEEF} (make bitset! "abc") (complement make bitset! "a")
#[a: 1 b: "x"] (make object! [a: 1 b: [2 3] f: func [x /local y][y: x + a]]) integer!
[a [b [c]]] (to paren! [1 + 2]) <tag> me@here.com (to path! [a b c]) 'a/b (to get-path! [a b]) (to set-path! [a b])
(make hash! [a 1 b 2]) (make typeset! [integer! string!]) (make error! "boom")
(func [a [integer!] /r b][a + b]) :append :add :+ (next [1 2 3]) (next "abc")
(b: [1 2] reduce [b b]) (b: [x] append/only b b b) (s: "abc" reduce [s next s])
(o: make object! [x: none] o/x: o o) 1e300 -0.0 (to time! 1.5) 0.1 [set-word: :get-word 'lit-word /refine]
(make vector! [integer! 16 [1 -2 3]]) (make vector! [float! 32 [1.5]]) (next make vector! [#"a" #"b"])
(make image! [2x1 #{FF000000FF00} #{0080}]) (next make image! 3x1)
(m: #[a: 1] put m 'self m m) (h: make hash! [a 1] append/only h h reduce [h next h])
(make object! [a: 1 f: func [] [self/a]])
'''


def main(argv):
    build = argv[0] if argv else os.path.join(HERE, "..", "build")
    corpus = argv[1] if len(argv) > 1 else os.path.join(HERE, "corpus-zepbin")
    os.makedirs(corpus, exist_ok=True)
    script = ("Zep []\nc: system/codecs/zepbin\nforeach v reduce [" + VALUES +
              "][foreach flag reduce [true false][print mold c/encode* :v flag]]\n")
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        out = subprocess.run([os.path.join(build, "zep"), path], capture_output=True, text=True,
                             check=True).stdout
    finally:
        os.unlink(path)
    seeds = [bytes.fromhex(h) for h in re.findall(r"#\{([0-9A-F]*)\}", out)]
    with open(os.path.join(build, "generated", "library.zepbin"), "rb") as payload:
        seeds.append(payload.read())
    for i, seed in enumerate(seeds):
        with open(os.path.join(corpus, f"seed-{i:03d}"), "wb") as f:
            f.write(seed)
    print(f"{len(seeds)} seeds in {corpus}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
