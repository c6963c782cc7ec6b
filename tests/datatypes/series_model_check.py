"""Compares the series actions with Python's list, str and bytes on random
cases: copy/part (counts, negative counts, positions), find with /last,
/reverse, /match, /tail, /case, /skip and /part (counts and positions),
reverse/part, sort (/reverse, /case), take/part (/last), remove/part,
insert, append and change with /part and /dup, at, skip and pick, and the
set operations (/case). Texts mix ASCII with two- and three-byte
characters and come as string!, file!, tag! and email!; binaries hold
bytes above 127; blocks come as block!, paren! and hash!."""
import os
import random
import sys

import printed_cases

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(sys.argv[1], "zep")
rng = random.Random(20261215)

ALPHA = "aAbBcé€"


def zstr(s):
    out = '"'
    for c in s:
        if c in '"^':
            out += "^" + c
        elif ord(c) < 128:
            out += c
        else:
            out += "^(%X)" % ord(c)
    return out + '"'


def zbin(b):
    return "#{" + "".join("%02X" % x for x in b) + "}"


def zblock(b):
    return "[" + " ".join(str(x) for x in b) + "]"


# How each case makes its text and block literals: the type it tests.
WRAP = {"s": "copy ", "b": "copy ", "k": "copy "}


def lit(kind, seq):
    if kind == "s":
        return WRAP["s"] + zstr("".join(seq))
    if kind == "b":
        return "copy " + zbin(seq)
    return WRAP["k"] + zblock(seq)


def codes(kind, seq):
    return " ".join(str(ord(c)) if kind == "s" else str(c) for c in seq)


def showser(kind, seq, idx):
    return "S %d %s" % (idx + 1, codes(kind, seq))


def rand_seq(kind, n):
    if kind == "s":
        return [rng.choice(ALPHA) for _ in range(n)]
    if kind == "b":
        return [rng.choice([1, 2, 3, 200, 255]) for _ in range(n)]
    return [rng.choice([1, 2, 3, 4]) for _ in range(n)]


def fold(kind, seq, case):
    if kind == "s" and not case:
        return [c.upper() for c in seq]
    return list(seq)


cases = []


def add(code, expected):
    cases.append((code, expected))


def gen_copy(kind):
    n = rng.randint(0, 6)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    part = rng.randint(-8, 8)
    if part >= 0:
        r = s[h:h + part]
    else:
        r = s[max(0, h + part):h]
    add("copy/part skip %s %d %d" % (lit(kind, s), h, part), showser(kind, r, 0))
    # a position in the same series as the end
    e = rng.randint(0, n)
    a, b = min(h, e), max(h, e)
    add("(x: %s copy/part skip x %d skip x %d)" % (lit(kind, s), h, e), showser(kind, s[a:b], 0))


def gen_find(kind):
    n = rng.randint(0, 8)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    m = rng.randint(1, 2)
    pat = rand_seq(kind, m)
    if rng.random() < 0.5 and n:
        p0 = rng.randint(0, n - 1)
        pat = s[p0:p0 + m] or pat
        m = len(pat)
    case = rng.random() < 0.3 and kind == "s"
    mode = rng.choice(["", "last", "reverse", "match"])
    tail = rng.random() < 0.3
    part = None
    partpos = None
    r = rng.random()
    if r < 0.3:
        part = rng.randint(-1, 9)
    elif r < 0.5:
        partpos = rng.randint(0, n)
    step = 1
    if mode != "match" and rng.random() < 0.25:
        step = rng.randint(1, 3)
    fs, fp = fold(kind, s, case), fold(kind, pat, case)
    if mode == "reverse":
        low, high = 0, h
        cnt = part if part is not None else (h - partpos if partpos is not None else None)
        if cnt is not None:
            low = max(0, h - cnt)
    else:
        low, high = h, n
        cnt = part if part is not None else (partpos - h if partpos is not None else None)
        if cnt is not None:
            high = min(n, h + cnt)
    ok = lambda p: p + m <= high and p >= low and fs[p:p + m] == fp
    res = None
    if cnt is not None and cnt < 1:
        res = None
    elif mode == "match":
        if ok(h):
            res = h
    elif mode == "":
        for p in range(h, high, step):
            if ok(p):
                res = p
                break
    else:
        # Backward, /skip records stay whole records from the head.
        start = high - m
        start -= (start - h) % step
        for p in range(start, low - 1, -step):
            if ok(p):
                res = p
                break
    if kind == "s":
        pv = zstr("".join(pat)) if m > 1 or rng.random() < 0.5 else "#" + zstr(pat[0])
    elif kind == "b":
        pv = zbin(pat) if m > 1 or rng.random() < 0.5 else str(pat[0])
    else:
        pv = zblock(pat) if m > 1 or rng.random() < 0.5 else str(pat[0])
    refs = "".join("/" + r for r in [mode, "case" if case else "", "tail" if tail else "",
                                       "part" if cnt is not None else "", "skip" if step > 1 else ""] if r)
    args = ""
    if part is not None:
        args += " %d" % part
    elif partpos is not None:
        args += " at x %d" % (partpos + 1)
    if step > 1:
        args += " %d" % step
    if h == n and mode in ("", "last", "match"):
        res = None
    if res is None:
        exp = "none"
    else:
        exp = showser(kind, s, res + m if tail else res)
    add("(x: %s find%s skip x %d %s%s)" % (lit(kind, s), refs, h, pv, args), exp)


def gen_reverse(kind):
    n = rng.randint(0, 7)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    if rng.random() < 0.5:
        part = rng.randint(-2, 9)
        r = list(s)
        if part > 0:
            e = min(n, h + part)
            r[h:e] = r[h:e][::-1]
        add("head reverse/part skip %s %d %d" % (lit(kind, s), h, part), showser(kind, r, 0))
    else:
        r = list(s)
        r[h:] = r[h:][::-1]
        add("head reverse skip %s %d" % (lit(kind, s), h), showser(kind, r, 0))


def gen_sort(kind):
    n = rng.randint(0, 9)
    s = rand_seq(kind, n)
    if kind == "s":
        s = [rng.choice("aAbBcCd") for _ in range(n)]
    h = rng.randint(0, n)
    rev = rng.random() < 0.3
    case = rng.random() < 0.3
    key = (lambda c: c) if case or kind != "s" else (lambda c: c.lower())
    body = s[h:]
    keyed = sorted(body, key=lambda c: (key(c), c), reverse=rev)
    # Equal keys may land in any order: compare keys only for folded sorts.
    refs = ("/reverse" if rev else "") + ("/case" if case else "")
    code = "head sort%s skip %s %d" % (refs, lit(kind, s), h)
    if kind == "s" and not case:
        exp = "S 1 " + " ".join(str(ord(key(c))) for c in s[:h] + keyed)
        code = "lowercase " + code
    else:
        exp = showser(kind, s[:h] + keyed, 0)
    add(code, exp.rstrip())


def gen_take(kind):
    n = rng.randint(0, 6)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    last = rng.random() < 0.5
    part = rng.randint(1, 8)
    L = n - h
    if L <= 0:
        add("take/part%s skip %s %d %d" % ("/last" if last else "", lit(kind, s), h, part), "none")
        return
    k = min(part, L)
    if last:
        r, rest = s[n - k:], s[:n - k]
    else:
        r, rest = s[h:h + k], s[:h] + s[h + k:]
    add("(x: %s y: take/part%s skip x %d %d reduce [y head x 'pair])" % (lit(kind, s), "/last" if last else "", h, part),
        "B " + showser(kind, r, 0) + " | " + showser(kind, rest, 0))


def gen_remove(kind):
    n = rng.randint(0, 6)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    part = rng.randint(-1, 8)
    r = list(s)
    if part > 0:
        del r[h:h + part]
    add("head remove/part skip %s %d %d" % (lit(kind, s), h, part), showser(kind, r, 0))


def gen_insert(kind):
    n = rng.randint(0, 5)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    v = rand_seq(kind, rng.randint(0, 3))
    part = rng.choice([None, 0, 1, 2, 5])
    dup = rng.choice([None, 1, 2, 3])
    op = rng.choice(["insert", "append", "change"])
    vv = v if part is None or op == "change" else v[:part]
    ins = vv * (dup or 1)
    if op == "insert":
        r = s[:h] + ins + s[h:]
        pos = h + len(ins)
    elif op == "append":
        r = s + ins
        pos = 0 if ins else h
    else:
        if part is None:
            rem = len(ins)
        else:
            rem = part
        r = s[:h] + ins + s[h + rem:]
        pos = min(h + len(ins), len(r))
    refs = ("/part" if part is not None else "") + ("/dup" if dup is not None else "")
    args = ("" if part is None else " %d" % part) + ("" if dup is None else " %d" % dup)
    if kind == "s":
        val = zstr("".join(v))
    elif kind == "b":
        val = zbin(v)
    else:
        val = zblock(v)
    add("%s%s skip %s %d %s%s" % (op, refs, lit(kind, s), h, val, args), showser(kind, r, pos))


def gen_at(kind):
    n = rng.randint(0, 5)
    s = rand_seq(kind, n)
    h = rng.randint(0, n)
    k = rng.randint(-7, 7)
    op = rng.choice(["at", "skip", "pick"])
    if op == "skip":
        add("skip skip %s %d %d" % (lit(kind, s), h, k), showser(kind, s, max(0, min(n, h + k))))
    elif op == "at":
        i = h + k - 1 if k >= 1 else h + k
        add("at skip %s %d %d" % (lit(kind, s), h, k), showser(kind, s, max(0, min(n, i))))
    else:
        i = h + k - 1 if k > 0 else h + k
        if k == 0 or i < 0 or i >= n:
            exp = "none"
        else:
            exp = ("C %d" % ord(s[i])) if kind == "s" else ("I %d" % s[i])
        add("pick skip %s %d %d" % (lit(kind, s), h, k), exp)


def gen_sets(kind):
    a = rand_seq(kind, rng.randint(0, 6))
    b = rand_seq(kind, rng.randint(0, 6))
    if kind == "b":
        return
    case = rng.random() < 0.4
    op = rng.choice(["unique", "union", "intersect", "exclude", "difference"])
    f = (lambda c: c) if case or kind != "s" else (lambda c: c.upper())
    fa, fb = set(map(f, a)), set(map(f, b))
    out, seen = [], set()
    def keep(seq, cond):
        for c in seq:
            if cond(f(c)) and f(c) not in seen:
                seen.add(f(c))
                out.append(c)
    if op == "unique":
        keep(a, lambda k: True)
    elif op == "union":
        keep(a, lambda k: True)
        keep(b, lambda k: True)
    elif op == "intersect":
        keep(a, lambda k: k in fb)
    elif op == "exclude":
        keep(a, lambda k: k not in fb)
    else:
        keep(a, lambda k: k not in fb)
        keep(b, lambda k: k not in fa)
    refs = "/case" if case else ""
    second = "" if op == "unique" else " " + lit(kind, b)
    add("%s%s %s%s" % (op, refs, lit(kind, a), second), showser(kind, out, 0))


GENS = [gen_copy, gen_find, gen_reverse, gen_sort, gen_take, gen_remove, gen_insert, gen_at,
        gen_sets]

# Prints each result in one form: a series as its index and the codes of its
# values from the head, a char or integer as its number, an error by its id.
SHOW = r"""
codes: func [s /local o] [o: copy "" foreach c s [append o " " append o to integer! c] o]
show: func [v] [
	case [
		error? :v [rejoin ["E " v/id " " mold/flat v/arg1]]
		none? :v ["none"]
		char? :v [rejoin ["C " to integer! v]]
		integer? :v [rejoin ["I " v]]
		all [block? :v 3 = length? v 'pair = third v] [rejoin ["B " show first v " | " show second v]]
		series? :v [rejoin ["S " index? v codes head v]]
		true [mold :v]
	]
]
"""


def main():
    for _ in range(120):
        for gen in GENS:
            # Any text or block type reaches the same actions; file! has no sort.
            WRAP["s"] = rng.choice(["copy ", "to file! ", "to tag! ", "to email! "])
            WRAP["k"] = rng.choice(["copy ", "to paren! ", "to hash! "])
            if gen is gen_sort:
                WRAP["s"] = rng.choice(["copy ", "to tag! "])
            if gen is gen_sets:
                WRAP["s"] = "copy "
                WRAP["k"] = rng.choice(["copy ", "to hash! "])
            gen(rng.choice("sbk"))
    return printed_cases.run(ZEP, cases, lambda code: f"print show try [{code}]", TIME_SCALE,
                             prelude=SHOW)


sys.exit(main())
