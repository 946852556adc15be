#!/usr/bin/env python3
"""Prints the polynomial table of J0 and J1 below 48 that ground/bessel.cpp evaluates.

On each interval [i, i + 1), i = 0 .. 47, the Chebyshev interpolant of degree 11 is built at
40 digits with mpmath, converted to powers of t = 2 (x - i) - 1 and rounded to double. On
[0, 1) the second polynomial is J1(x)/x, so that J1 keeps its relative accuracy as x -> 0.
The script checks the rounded polynomials, evaluated in double by Horner's rule, against
mpmath at 200 points per interval and prints the largest error to standard error.
"""
import sys

import mpmath as mp

mp.mp.dps = 40
INTERVALS, DEGREE = 48, 11


def monomials(f, a, b):
    n = DEGREE + 1
    theta = [mp.pi * (k + mp.mpf(1) / 2) / n for k in range(n)]
    fx = [f((a + b) / 2 + (b - a) / 2 * mp.cos(t)) for t in theta]
    c = [2 * mp.fsum(fx[k] * mp.cos(j * theta[k]) for k in range(n)) / n for j in range(n)]
    c[0] /= 2
    cheb = [[mp.mpf(1)], [mp.mpf(0), mp.mpf(1)]]
    for j in range(2, n):
        p = [mp.mpf(0)] + [2 * v for v in cheb[j - 1]]
        for i, v in enumerate(cheb[j - 2]):
            p[i] -= v
        cheb.append(p)
    m = [mp.mpf(0)] * n
    for j in range(n):
        for i, v in enumerate(cheb[j]):
            m[i] += c[j] * v
    return [float(v) for v in m]


def main():
    worst = 0.0
    rows = {0: [], 1: []}
    for i in range(INTERVALS):
        a, b = mp.mpf(i), mp.mpf(i + 1)
        for nu in (0, 1):
            scaled = nu == 1 and i == 0
            f = (lambda x: mp.besselj(1, x) / x if x != 0 else mp.mpf(1) / 2) if scaled else (lambda x, nu=nu: mp.besselj(nu, x))
            m = monomials(f, a, b)
            rows[nu].append(m)
            for k in range(200):
                x = i + (k + 0.5) / 200
                s = 0.0
                for v in reversed(m):
                    s = s * (2 * (x - i) - 1) + v
                want = mp.besselj(nu, x)
                got = s * x if scaled else s
                worst = max(worst, float(abs(got - want)))
    print(f"largest error {worst:.3g}", file=sys.stderr)
    for nu in (0, 1):
        print(f"constexpr double kJ{nu}Poly[{INTERVALS}][{DEGREE + 1}] = {{")
        for m in rows[nu]:
            print("    {" + ", ".join(repr(v) for v in m) + "},")
        print("};")


if __name__ == "__main__":
    main()
