"""Compares vector! arithmetic with a Python model on random data: signed
8-, 16- and 32-bit integer elements (results that do not fit overflow,
division truncates, the remainder takes the dividend's sign), 32-bit float
elements rounded through struct, 64-bit floats as Python floats; with a
scalar on either side and with a second vector."""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
ZEP = os.path.join(sys.argv[1], "zep")
OPS = ["+", "-", "*", "/", "%", "and", "or", "xor"]


class Refused(Exception):
    pass


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def int_op(op, a, b, bits):
    if op in "/%" and b == 0:
        raise Refused("zero-divide")
    if op == "/":
        q = abs(a) // abs(b)
        r = q if (a < 0) == (b < 0) else -q
    elif op == "%":
        r = abs(a) % abs(b)
        r = -r if a < 0 else r
    else:
        r = {"+": a + b, "-": a - b, "*": a * b, "and": a & b, "or": a | b, "xor": a ^ b}[op]
    if not -2 ** (bits - 1) <= r < 2 ** (bits - 1):
        raise Refused("overflow")
    return r


def float_op(op, a, b, bits):
    if op in ("and", "or", "xor"):
        raise Refused("cannot-use")
    if op == "%" and b == 0:
        r = math.nan
    elif op == "/" and b == 0:
        r = math.nan if a == 0 else math.copysign(math.inf, a) * math.copysign(1.0, b)
    elif op == "%":
        r = math.fmod(a, b)
    elif op == "/":
        r = a / b
    else:
        r = {"+": a + b, "-": a - b, "*": a * b}[op]
    return f32(r) if bits == 32 else r


# How the float form writes the values Python spells inf and nan.
TEXTS = {"1.#INF": "inf", "-1.#INF": "-inf", "1.#NaN": "nan"}


def same_number(x, y):
    if math.isnan(y) or math.isinf(y):
        return math.isnan(x) if math.isnan(y) else x == y
    return abs(x - y) <= 1e-12 * max(1.0, abs(y))


def literal(x):
    return repr(float(x)) if isinstance(x, float) else str(x)


def case(rng):
    kind = rng.choice(["integer", "float"])
    bits = rng.choice([8, 16, 32]) if kind == "integer" else rng.choice([32, 64])
    n = rng.randint(1, 6)
    if kind == "integer":
        lim = 2 ** (bits - 1)
        xs = [rng.randint(-lim, lim - 1) for _ in range(n)]
    else:
        xs = [rng.choice([round(rng.uniform(-1000, 1000), 3), float(rng.randint(-9, 9))])
              for _ in range(n)]
        if bits == 32:
            xs = [f32(x) for x in xs]
    op = rng.choice(OPS)
    shape = rng.choice(["vector-scalar", "scalar-vector", "vector-vector"])
    if shape == "vector-vector":
        if kind == "integer":
            other = [rng.randint(-lim, lim - 1) for _ in range(n)]
        else:
            other = [f32(x) if bits == 32 else x for x in
                     (float(rng.randint(-50, 50)) for _ in range(n))]
    else:
        other = rng.randint(-20, 20) if kind == "integer" else float(rng.randint(-20, 20))
    vec = f"make vector! [{kind}! {bits} [{' '.join(literal(x) for x in xs)}]]"
    if shape == "vector-scalar":
        code = f"({vec}) {op} {literal(other)}"
    elif shape == "scalar-vector":
        code = f"{literal(other)} {op} ({vec})"
    else:
        code = f"({vec}) {op} make vector! [{kind}! {bits} [{' '.join(literal(x) for x in other)}]]"
    try:
        out = []
        for i, x in enumerate(xs):
            y = other[i] if shape == "vector-vector" else other
            a, b = (y, x) if shape == "scalar-vector" else (x, y)
            if op in ("and", "or", "xor") and shape == "scalar-vector" and kind == "float":
                raise Refused("cannot-use")
            out.append(int_op(op, a, b, bits) if kind == "integer" else float_op(op, a, b, bits))
        expected = ("ok", out)
    except Refused as refused:
        expected = ("error", str(refused))
    return code, expected


def main():
    rng = random.Random(20261212)
    cases = [case(rng) for _ in range(400)]
    lines = ["Zep []"]
    for code, _ in cases:
        lines.append(f"either error? set/any 'r try [{code}] [print [\"error\" r/id]] "
                     f"[print mold to block! r]")
    with tempfile.NamedTemporaryFile("w", suffix=".zep", delete=False) as script:
        script.write("\n".join(lines) + "\n")
    try:
        run = subprocess.run([ZEP, script.name], capture_output=True, text=True,
                             timeout=120 * TIME_SCALE)
    finally:
        os.unlink(script.name)
    got = run.stdout.splitlines()
    if len(got) != len(cases):
        print(f"status {run.returncode}, {len(got)} lines for {len(cases)} cases")
        print(run.stdout[-2000:], run.stderr[-2000:])
        sys.exit(1)
    failures = []
    for (code, (status, value)), line in zip(cases, got):
        if status == "error":
            ok = line.split() == ["error", value] or (
                # Bitwise ops on floats: the float arithmetic refuses them itself.
                value == "cannot-use" and line.startswith("error"))
        else:
            words = line.strip("[]").split()
            try:
                numbers = [float(TEXTS.get(w, w)) for w in words]
            except ValueError:
                numbers = None
            ok = numbers is not None and len(numbers) == len(value) and all(
                same_number(x, y) for x, y in zip(numbers, value))
        if not ok:
            failures.append(f"{code}\n  expected {status} {value}\n  got {line}")
    if failures:
        print(f"{len(failures)} of {len(cases)} differ:")
        print("\n".join(failures[:20]))
        sys.exit(1)


main()
