#!/usr/bin/env python3
"""Expected schedule rows for amortization_rows_test.cpp, worked out independently of the program.

Every step is computed exactly with fractions and then rounded the way the x87 unit and the store
round it: to a 64-bit significand (extended) and, when a quantity is stored, to a 53-bit one
(double), both to nearest with ties to even. Prints each row as C++ hexadecimal literals.
"""
from fractions import Fraction
import math
import sys


def round_to(x: Fraction, bits: int) -> Fraction:
    if x == 0:
        return x
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = math.floor(math.log2(x))
    while Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scale = Fraction(2) ** (bits - 1 - e)
    scaled = x * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * Fraction(whole) / scale


def ext(x):
    return round_to(Fraction(x), 64)


def dbl(x):
    return round_to(Fraction(x), 53)


def rows(principal, rate, payment, balloon):
    principal, rate, payment, balloon = (Fraction(v) for v in (principal, rate, payment, balloon))
    cent = ext(Fraction(1, 100))
    end_at_balloon = ext(balloon + cent)
    balance, n = principal, Fraction(0)
    while balance > cent and balance > end_at_balloon:
        interest = dbl(ext(balance * rate))
        owed = ext(balance + interest)
        paid = dbl(owed) if owed < payment else payment
        part = dbl(ext(paid - interest))
        closing = dbl(ext(balance - part))
        n = dbl(ext(n + 1))
        yield n, balance, interest, paid, part, closing
        balance = closing


def literal(x: Fraction) -> str:
    return float(x).hex()


CASES = {
    "WorkedExample": (1000.0, 0.01, 172.55, 0.0),
    "BalloonWithPaymentShort": (1000.0, 0.01, 175.00, 500.0),
    "PaymentAboveBalance": (1000.0, 0.01, 1000.0, 0.0),
    "ClosingAtDoubleCent": (0.02, 0.0, 0.01, 0.0),
    # Row 21 is the first whose steps, done in double alone, would round differently.
    "TwoYearsAtThreePercent": (2500.0, 3 / 100 / 12, 107.45, 0.0),
}

if __name__ == "__main__":
    for name, args in CASES.items():
        print(f"// {name}")
        for row in rows(*args):
            assert all(float(v) == v for v in row)
            print("{" + ", ".join(literal(v) for v in row) + "},")
