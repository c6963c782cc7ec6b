"""Random values of every datatype, checked through the real executable:
the text of `mold` (and `mold/all`) loads back as the same value, `save` and
`load` give it back, the binary value codec gives it back in both encodings,
`form` works, and the lexer answers molds with cut, doubled or flipped bytes
with a syntax error (never a crash or a hang). Floats are also checked from
outside: Python reads each float's mold back to the same bits."""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(sys.argv[1], "zep")
SEED = 48
COUNT = 12  # values of each kind

rng = random.Random(SEED)
failures = []

# Code points by class: controls, the ones mold escapes, Latin-1, wide,
# surrogates, astral, the last one.
CODE_POINTS = (list(range(0, 32)) + [127, 0x80, 0x9F, 0xA0, 0xFF, 0x100, 0x2028, 0x4E16,
                                     0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, 0xFFFE, 0xFFFF,
                                     0x10000, 0x1F600, 0x10FFFF] +
               [ord(c) for c in '"^{}[]()<>;%@:/\\\'#$ ,.-+=~`|'])


def zep_string(cps):
    """Source that makes a string of exactly these code points."""
    return "(text-of [" + " ".join(str(cp) for cp in cps) + "])"


def text_cps(n, pool=None):
    pool = pool or CODE_POINTS
    return [rng.choice(pool) if rng.random() < 0.5 else rng.randrange(32, 127) for _ in range(n)]


def word_text():
    first = rng.choice("abcxyzABC?!*&|~_")
    rest = "".join(rng.choice("abz09-?!*&|~_=.'+") for _ in range(rng.randrange(0, 6)))
    return first + rest


def ident():
    return rng.choice("abcxyz") + "".join(rng.choice("abz09-") for _ in range(rng.randrange(4)))


def float_bits():
    while True:
        x = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(64)))[0]
        if math.isfinite(x):
            return x


def float_literal(x):
    if math.isinf(x):
        return "1.#INF" if x > 0 else "-1.#INF"
    if math.isnan(x):
        return "1.#NaN"
    return repr(x)


# "-0.0" reads as +0.0 (negative zero is made by arithmetic, below).
FLOATS = [0.0, 5e-324, 2.2250738585072014e-308, 2.225073858507201e-308,
          1.7976931348623157e308, 0.1, 1e22, 1e-7, 123456789012345680.0, -1.5]


def gen_scalars():
    out = []
    for n in [-2147483648, 2147483647, 0, -1] + [rng.randrange(-2**31, 2**31) for _ in range(COUNT)]:
        out.append(("lit", str(n)))
    for x in FLOATS + [float_bits() for _ in range(COUNT)]:
        out.append(("float", float_literal(x)))
    for text in ("1.#INF", "-1.#INF", "1.#NaN", "0.0 * -1"):
        out.append(("lit", text))
    for cp in CODE_POINTS:
        out.append(("lit", f"to char! {cp}"))
    for x in [0.5, -0.0, 1e-310, 12.5, 1e300] + [rng.uniform(-1e6, 1e6) for _ in range(COUNT)]:
        out.append(("lit", f"to percent! {float_literal(x)}"))
    for _ in range(COUNT):
        whole = rng.randrange(10 ** rng.choice([1, 5, 12, 17]))
        cur = rng.choice(["", "", "USD", "EUR", "JPY"])
        sign = rng.choice(["", "-"])
        out.append(("lit", f'to money! "{sign}{cur}${whole}.{rng.randrange(100000):05d}"'))
    # A time molds its seconds with 6 significant digits: the random ones
    # keep to that, the large ones are whole seconds (every hour is written).
    times = [0, -1, 0.5, -0.25, 59.5, 86399, 1e10, -1e10, 1e15, 1e20, -1e20, 1e300]
    for _ in range(COUNT):
        whole = rng.randrange(-10**7, 10**7) * 60 + rng.randrange(60)
        times.append(whole + rng.randrange(1000) / 1000 * (1 if whole >= 0 else -1))
    for t in times:
        out.append(("lit", f"to time! {float_literal(float(t))}"))
    for _ in range(COUNT):
        out.append(("lit", f"as-pair {rng.randrange(-2**31, 2**31)} {rng.randrange(-2**31, 2**31)}"))
        n = rng.randrange(3, 13)
        out.append(("lit", ".".join(str(rng.randrange(256)) for _ in range(n))))
        out.append(("lit", f"as-point2D {rng.uniform(-1e6, 1e6)!r} {rng.choice(['-0.0', '1e-40', '3'])}"))
        out.append(("lit", f"as-point3D {rng.uniform(-1, 1)!r} 0 {rng.uniform(-1e30, 1e30)!r}"))
    for d in gen_dates():
        out.append(("lit", d))
    return out


def gen_dates():
    out = ["to date! [2024 2 29]", "to date! [2000 2 29 12:00 0:00]", "to date! [1 1 1]",
           "to date! [9999 12 31 23:59:59 14:00]", "to date! [1970 1 1 0:00 -12:00]",
           "to date! [2026 12 15 23:59:59.5 -0:15]"]
    for _ in range(COUNT):
        y, m, d = rng.randrange(1, 10000), rng.randrange(1, 13), rng.randrange(1, 29)
        if rng.random() < 0.3:
            out.append(f"to date! [{y} {m} {d}]")
        else:
            zone = f"{rng.choice(['', '-'])}{rng.randrange(15)}:{rng.choice(['00', '15', '30', '45'])}"
            t = f"{rng.randrange(24)}:{rng.randrange(60):02d}:{rng.randrange(60):02d}"
            if rng.random() < 0.3:
                t += f".{rng.randrange(1, 10**4)}"
            out.append(f"to date! [{y} {m} {d} {t} {zone}]")
    return out


# Texts each type's notation can carry: the delimiters of a type's token are
# left out of its texts (they have no escape in that notation).
def gen_texts():
    out = []
    for _ in range(COUNT * 2):
        cps = text_cps(rng.randrange(0, 12))
        out.append(("lit", zep_string(cps)))
        out.append(("lit", f"to file! {zep_string([c for c in cps if c])}"))
    out.append(("lit", zep_string([ord("x")] * 300 + [10] + [ord("y")] * 200)))
    safe = [cp for cp in CODE_POINTS if cp > 32 and cp not in (0x7F, 0xFEFF, 0x2028) and
            not 0x80 <= cp <= 0xA0 and not 0xD800 <= cp <= 0xDFFF and chr(cp) not in '"\'<>[]();{}'] + \
        [ord(c) for c in "abcXYZ019=-_/.:"]
    no_surrogates = [cp for cp in CODE_POINTS if not 0xD800 <= cp <= 0xDFFF]
    for _ in range(COUNT):
        out.append(("lit", f"to tag! {zep_string([ord('a')] + [rng.choice(safe) for _ in range(rng.randrange(6))])}"))
        out.append(("lit", f"to email! {zep_string([ord('a'), ord('@'), ord('b')] + [ord(rng.choice('az09.-_'))])}"))
        out.append(("lit", f"to url! {zep_string([ord(c) for c in 'http://a.b/'] + text_cps(rng.randrange(8), no_surrogates))}"))
        out.append(("lit", f"to issue! {zep_string([ord(c) for c in word_text()])}"))
        out.append(("lit", f"to ref! {zep_string([ord(c) for c in ident()])}"))
        w = word_text()
        for kind in ("word!", "set-word!", "get-word!", "lit-word!", "refinement!"):
            out.append(("lit", f'to {kind} "{w}"'))
        bits = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 40)))
        out.append(("lit", f"#{{{bits.hex().upper()}}}"))
    return out


def gen_paths():
    out = []
    for _ in range(COUNT):
        parts = [ident()] + [rng.choice([ident(), str(rng.randrange(1, 99)), "(1 + 2)"])
                             for _ in range(rng.randrange(1, 4))]
        text = "/".join(parts)
        out += [("lit", f"first [{text}]"), ("lit", f"first [{text}:]"),
                ("lit", f"first [:{text}]"), ("lit", f"first ['{text}]")]
    return out


def gen_value(depth):
    """Source of a nested value that has a literal notation."""
    choice = rng.randrange(10 if depth < 4 else 7)
    if choice == 0:
        return str(rng.randrange(-2**31, 2**31))
    if choice == 1:
        return float_literal(float_bits())
    if choice == 2:
        return zep_string(text_cps(rng.randrange(6)))
    if choice == 3:
        return f"to char! {rng.choice(CODE_POINTS)}"
    if choice == 4:
        return f"'{word_text()}"
    if choice == 5:
        return rng.choice(["to time! 1.5", "$1.25", "1.2.3", "3x4", "50%", "to date! [2024 2 29]"])
    if choice == 6:
        return "#{" + bytes(rng.randrange(256) for _ in range(3)).hex() + "}"
    inner = " ".join(gen_value(depth + 1) for _ in range(rng.randrange(0, 4)))
    if choice == 7:
        return f"reduce [{inner}]"
    if choice == 8:
        return f"to paren! reduce [{inner}]"
    return f"reduce [reduce [{inner}] first [#(none)] first [#(true)]]"


def gen_containers():
    out = []
    for _ in range(COUNT):
        out.append(("lit", f"reduce [{gen_value(0)} {gen_value(0)}]"))
        out.append(("lit", f"reduce [{gen_value(0)} #(none) #(false) integer!]"))
        key = rng.choice(["1", "quote a", '#"x"'])
        out.append(("lit", f'make map! reduce [{key} {gen_value(2)} "k" {gen_value(2)}]'))
        out.append(("make", f"make hash! reduce [{gen_value(1)} {gen_value(1)}]"))
        out.append(("make", f"make object! compose/only [a: (reduce [{gen_value(2)}]) b: 'c c: [1 2]]"))
        chars = "".join(rng.choice("abc~xyz01") for _ in range(rng.randrange(0, 6)))
        out.append(("make", f'make bitset! "{chars}"'))
        out.append(("make", f'complement make bitset! "{chars}"'))
        w = rng.randrange(1, 4)
        h = rng.randrange(1, 3)
        rgb = bytes(rng.randrange(256) for _ in range(3 * w * h)).hex()
        alpha = bytes(rng.randrange(256) for _ in range(w * h)).hex()
        out.append(("make", f"make image! [{w}x{h} #{{{rgb}}} #{{{alpha}}}]"))
    for spec in ("integer! 8 [-128 127]", "integer! 16 [-32768 32767]",
                 "integer! 32 [-2147483648 2147483647]", "float! 32 [1.5 -0.0 1e38]",
                 "float! 64 [5e-324 -1.7976931348623157e308]", "char! 8 [#\"a\" #\"^(FF)\"]",
                 "char! 16 [#\"^(4E16)\"]", "char! 32 [#\"^(10FFFF)\"]", "percent! [5% -0.5%]"):
        out.append(("make", f"make vector! [{spec}]"))
    for spec in ("[integer! string!]", "[any-string! number!]", "[]", "[none! block! image!]"):
        out.append(("make", f"make typeset! {spec}"))
    for v in ("integer!", "#(none)", "#(true)", "#(false)", "#(unset)"):
        out.append(("lit", v))
    return out


HARNESS = r'''Zep []
text-of: func [cps [block!] /local s][
	s: make string! length? cps
	foreach cp cps [append s to char! cp]
	s
]
; Same value and type; values holding NaN (not equal to themselves) compare
; by their full mold.
same-value?: func [a [any-type!] b [any-type!]][
	all [
		equal? type? :a type? :b
		any [
			strict-equal? :a :b
			all [find mold/all :a "#NaN"  equal? mold/all :a mold/all :b]
		]
	]
]
load-one: func [text /local b][
	b: transcode rejoin ["[" text "]"]
	if 1 <> length? b/1 [return make error! rejoin ["gives " length? b/1 " values"]]
	first first b
]
codec: system/codecs/zepbin
fail: func [what src v][
	print ["FAIL" what "|" mold src "|" either error? :v [v/id][mold/all/flat :v]]
]
random/seed 48
mutate: func [bytes [binary!] /local b i][
	b: copy bytes
	if empty? b [return b]
	i: random length? b
	switch random 3 [
		1 [clear at b i]
		2 [insert at b i pick b i]
		3 [poke b i (pick b i) xor (shift 1 (random 8) - 1)]
	]
	b
]
foreach [kind src] cases [
	set/any 'v try src
	either error? :v [fail "make" src :v][
		m: mold :v
		ma: mold/all :v
		if kind = 'float [print ["FLOAT" m]]
		either kind = 'make [
			set/any 'r try [do load ma]
			if any [error? :r not same-value? :v :r] [fail rejoin ["do mold/all " ma] src :r]
		][
			; Where mold and mold/all differ, mold has left out what only
			; mold/all writes (none, logic and datatype values, positions).
			plain?: m == ma
			set/any 'r try [load-one ma]
			if any [error? :r not same-value? :v :r] [fail rejoin ["mold " ma] src :r]
			want: either block? :v [:v][reduce [:v]]
			foreach all? [#(true) #(false)][
				if any [all? plain?][
					set/any 'r try [load/all either all? [save/all none :v][save none :v]]
					if any [error? :r not same-value? :want :r] [fail rejoin ["save " all?] src :r]
				]
			]
		]
		foreach compact? [#(true) #(false)][
			set/any 'r try [codec/decode codec/encode* :v compact?]
			if any [error? :r not same-value? :v :r] [fail rejoin ["zepbin " compact?] src :r]
		]
		set/any 'r try [form :v]
		if error? :r [fail "form" src :r]
		loop 3 [
			b: mutate to binary! ma
			set/any 'r try [transcode b]
			if all [error? :r r/type <> 'syntax] [fail rejoin ["mutated " mold b] src :r]
		]
	]
]
print "DONE"
'''


def main():
    cases = gen_scalars() + gen_texts() + gen_paths() + gen_containers()
    body = "\n".join(f"{kind} [{src}]" for kind, src in cases)
    script = HARNESS + "\n"
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "roundtrip.zep")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script.replace("foreach [kind src] cases", "cases: [\n" + body + "\n]\nforeach [kind src] cases"))
        try:
            out = subprocess.run([ZEP, path], capture_output=True, timeout=120 * TIME_SCALE)
        except subprocess.TimeoutExpired:
            print("FAIL: the run did not end")
            return 1
    text = out.stdout.decode("utf-8", "replace")
    if out.returncode != 0 or "DONE" not in text:
        failures.append(f"status {out.returncode}: {out.stderr.decode('utf-8', 'replace')[-2000:]}")
    float_sources = [src for kind, src in cases if kind == "float"]
    float_molds = [line[6:] for line in text.splitlines() if line.startswith("FLOAT ")]
    for src, m in zip(float_sources, float_molds):
        want = float(src.replace("1.#INF", "inf").replace("1.#NaN", "nan"))
        have = float(m.replace("1.#INF", "inf").replace("1.#NaN", "nan"))
        if struct.pack("<d", want) != struct.pack("<d", have):
            failures.append(f"float {src} molds as {m}")
    if len(float_molds) != len(float_sources):
        failures.append(f"{len(float_molds)} float molds for {len(float_sources)} floats")
    failures.extend(line for line in text.splitlines() if line.startswith("FAIL"))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
