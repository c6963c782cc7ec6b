#!/usr/bin/env python3
"""round on money! amounts against Python's decimal rounding modes.

Random amounts with up to 5 decimals and scales of every kind (money!,
integer!, float!, percent!) go through each refinement of round in one run
of the executable; the expected amount is the exact quotient rounded to an
integral multiple of the scale by the matching decimal mode.
Usage: money_round_check.py <build-dir>
"""
import decimal
import os
import random
import sys
from decimal import Decimal

import printed_cases

TIME_SCALE = float(os.environ.get("ZEP_TEST_TIME_SCALE", "1"))
zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
rng = random.Random(20261214)
decimal.getcontext().prec = 60

MODES = {
    "": decimal.ROUND_HALF_UP,  # halves away from zero
    "/even": decimal.ROUND_HALF_EVEN,
    "/down": decimal.ROUND_DOWN,
    "/half-down": decimal.ROUND_HALF_DOWN,
    "/floor": decimal.ROUND_FLOOR,
    "/ceiling": decimal.ROUND_CEILING,
    "/half-ceiling": None,  # halves toward positive infinity
}


def rounded(amount, unit, mode):
    q = amount / unit
    if mode is None:
        floor = q.to_integral_value(rounding=decimal.ROUND_FLOOR)
        n = floor + 1 if q - floor >= Decimal("0.5") else floor
    else:
        n = q.to_integral_value(rounding=mode)
    return n * unit


def money_text(d):
    """The molded amount: sign, "$", at least two decimals."""
    d = d.quantize(Decimal("0.00001"))
    sign = "-" if d < 0 else ""
    text = f"{abs(d):f}"
    whole, frac = text.split(".")
    frac = frac.rstrip("0").ljust(2, "0")
    return f"{sign}${whole}.{frac}"


def random_amount():
    digits = rng.choice([1, 3, 6, 12])
    units = rng.randint(0, 10 ** (digits + 5))
    # Ties are where the modes differ: make a good share of them.
    if rng.random() < 0.3:
        units -= units % 500 or 0
    d = Decimal(units).scaleb(-5)
    return -d if rng.random() < 0.5 else d


def random_scale():
    """The scale as written in the script and its value."""
    kind = rng.choice(["money", "integer", "float", "percent"])
    if kind == "integer":
        n = rng.choice([1, 2, 5, 10, 25, 100, 1000])
        return str(rng.choice([n, -n])), Decimal(n)
    decimals = rng.randint(0, 4)
    d = Decimal(rng.randint(1, 999)).scaleb(-decimals)
    if kind == "money":
        return money_text(d), d
    if kind == "percent":
        return f"{d * 100:f}%", d
    return f"{d:f}" + ("" if decimals else ".0"), d


cases = []
for _ in range(300 if TIME_SCALE == 1 else 60):
    amount = random_amount()
    for refinement, mode in MODES.items():
        if rng.random() < 0.5:
            cases.append((f"round{refinement} {money_text(amount)}",
                          rounded(amount, Decimal(1), mode)))
        written, scale = random_scale()
        cases.append((f"round/to{refinement} {money_text(amount)} {written}",
                      rounded(amount, scale, mode)))

cases = [(code, money_text(expected)) for code, expected in cases]
sys.exit(printed_cases.run(zep, cases, lambda code: f"print mold {code}", TIME_SCALE))
