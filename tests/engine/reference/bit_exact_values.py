#!/usr/bin/env python3
"""Re-derives the bit-exact constants of the engine tests.

A second, independent writing of the significance formulas in Python, each
in the grouping the analysis fixes, one IEEE double operation per step.
Python floats are IEEE doubles and its arithmetic rounds like C++ compiled
without contraction; math.sqrt is correctly rounded like std::sqrt; atan and
erf are taken from the C library through ctypes, as the C++ code calls them.
The null distribution's counts come from a different method (the Gaussian
binomial coefficient, in exact whole numbers) than the AS 62 recursion of
the engine.

    python3 tests/engine/reference/bit_exact_values.py           # prints them
    python3 tests/engine/reference/bit_exact_values.py --check FILE...

With --check, every value must appear as a number literal in one of the
FILEs (the engine tests); the exit status is 1 otherwise. Standard library
only.
"""

import ctypes
import ctypes.util
import math
import re
import sys

_libm = ctypes.CDLL(ctypes.util.find_library("m"))
for _name in ("atan", "erf"):
    getattr(_libm, _name).restype = ctypes.c_double
    getattr(_libm, _name).argtypes = [ctypes.c_double]
atan = _libm.atan
erf = _libm.erf
sqrt = math.sqrt


def ieee_div(a, b):
    """a / b as IEEE 754 divides: Python raises where a zero divisor gives
    an infinity (or NaN for 0 / 0)."""
    if b != 0.0:
        return a / b
    if a == 0.0 or math.isnan(a):
        return math.nan
    return math.copysign(math.inf, a) * math.copysign(1.0, b)


# k-ellipse formulas. Whole numbers meet doubles as float(); P·Q and 4·P·Q
# are whole-number products first.

def calc_k(x, y, p, q):
    dp, dq, four_pq = float(p), float(q), float(4 * p * q)
    xv = x - 0.5
    yv = y - 0.5
    a = (2.0 * ((dp * (yv * yv)) + (dq * (xv * xv)))) - (0.5 * float(p + q))
    d = xv - yv
    return a + sqrt((a * a) + (four_pq * (d * d)))


def calc_x1(k, p, q):
    dp, dq, pq = float(p), float(q), float(p * q)
    return 0.5 + ((pq - (k * sqrt(dq * ((k + dq) + dp)))) / ((2.0 * dq) * (dp + k)))


def calc_auc_of_k(k, p, q):
    dp, dq, four_q = float(p), float(q), float(4 * q)
    sqrt_q = sqrt(dq)
    x1 = calc_x1(k, p, q)
    r = sqrt(k + (four_q * (x1 - (x1 * x1))))
    r0 = sqrt(k)
    t2 = (2.0 * x1) - 1.0
    t = (1.0 - (x1 / 2.0)) + ((((dq / (dq + k)) * (x1 - 1.0)) * x1) / 2.0)
    f = sqrt((k * ((k + dq) + dp)) / dp) / (2.0 * (k + dq))
    # At k = 0 both divisors are 0: the quotients are +inf and atan gives pi/2.
    b1 = ((k + dq) * atan(ieee_div(sqrt_q * t2, r))) / (4.0 * sqrt_q)
    b2 = (t2 * r) / 4.0
    b3 = ((k + dq) * atan(ieee_div(sqrt_q, r0))) / (4.0 * sqrt_q)
    b4 = r0 / 4.0
    return t + (f * (((b1 + b2) + b3) + b4))


def calc_ellipse_y(x, k, p, q):
    dp, dq = float(p), float(q)
    root = sqrt(((k * ((k + dq) + dp)) * (k + ((4.0 * dq) * (x - (x * x))))) / dp)
    return (0.5 + ((dq / (dq + k)) * (x - 0.5))) + ((0.5 / (k + dq)) * root)


def calc_auc(x, y, p, q):
    return calc_auc_of_k(calc_k(x, y, p, q), p, q)


def calc_k_for_auc(y0, p, q, pass_limit=200):
    """Newton's iteration from k = 0 with a forward-difference slope (step 0.001)."""
    know = 0.0
    for _ in range(pass_limit):
        kold = know
        aucold = calc_auc_of_k(kold, p, q)
        auc = calc_auc_of_k(kold + 0.001, p, q)
        dauc = (auc - aucold) / 0.001
        know = kold - ((aucold - y0) / dauc)
        if abs(know - kold) < 0.001 * kold or know == kold:
            return know
    raise ArithmeticError("no convergence")


# The null distribution of the AUC.

def u_counts(p, q):
    """Orderings per Mann-Whitney U: the coefficients of the Gaussian binomial
    [p + q choose p], built as prod (1 - x^(q+i)) / (1 - x^i), i = 1 .. p."""
    pq = p * q
    c = [1] + [0] * pq
    for i in range(1, p + 1):
        for u in range(pq, q + i - 1, -1):  # times (1 - x^(q+i))
            c[u] -= c[u - q - i]
        for u in range(i, pq + 1):  # divided by (1 - x^i)
            c[u] += c[u - i]
    return c


def exact_distribution(p, q):
    """auc1 and cdf (1-based, as in the engine) and the critical AUCs."""
    freq = u_counts(p, q)
    total = sum(freq)
    pq = p * q
    auc1 = [0.0] * (pq + 2)
    cdf = [0.0] * (pq + 3)
    auccr = [0.0] * 4
    cdf[1] = 1.0
    for i in range(1, pq + 2):
        pdf = float(freq[i - 1]) / float(total)
        auc1[i] = 1.0 - (float(i - 1) / float(pq))
        cdf[i + 1] = cdf[i] - pdf
        for level, threshold in ((1, 0.9), (2, 0.95), (3, 0.99)):
            if cdf[i] >= threshold:
                auccr[level] = auc1[i]
    return freq, total, auc1, cdf, auccr


def exact_ties(p, q):
    """Levels whose cumulative probability meets the level exactly in whole
    numbers and where the doubles, accumulated by repeated subtraction, pick
    another grid AUC than the whole numbers do: (level, AUC the doubles pick)."""
    freq, total, auc1, _, auccr = exact_distribution(p, q)
    ties = []
    for level, percent in ((1, 90), (2, 95), (3, 99)):
        below = 0
        for i in range(p * q + 1, 0, -1):
            below += freq[i - 1]
            if below * 100 >= percent * total:
                if below * 100 == percent * total and auccr[level] != auc1[i]:
                    ties.append((level, auccr[level]))
                break
    return ties


def normal_distribution(p, q):
    dp, dq, pq = float(p), float(q), float(p * q)
    s = sqrt(((1.0 / dq) + (1.0 / dp)) + (1.0 / pq)) / sqrt(12.0)
    return s, [0.0, 0.5 + (1.2816 * s), 0.5 + (1.6449 * s),
               min(0.5 + (2.3264 * s), 0.99999999999999)]


def normal_p_value(s, a):
    valy = (erf(((a - 0.5) / sqrt(2.0)) / s) + 1.0) / 2.0
    return 1.0 - valy


def uses_normal_approximation(p, q):
    return max(p, q) >= 30 and p + q >= 40


def derive():
    """(name, value) of every constant the engine tests pin bit for bit."""
    out = []
    k = 0.4818519
    for p, q in ((15, 35), (1, 39), (1000, 7)):
        tag = "P = %d, Q = %d: " % (p, q)
        out += [
            (tag + "calc_k(0.65, 0.75)", calc_k(0.65, 0.75, p, q)),
            (tag + "calc_k(0.9, 0.1)", calc_k(0.9, 0.1, p, q)),
            (tag + "calc_x1(0.4818519)", calc_x1(k, p, q)),
            (tag + "calc_auc_of_k(0.4818519)", calc_auc_of_k(k, p, q)),
            (tag + "calc_ellipse_y(0.3, 0.4818519)", calc_ellipse_y(0.3, k, p, q)),
            (tag + "calc_auc(0.2, 0.7)", calc_auc(0.2, 0.7, p, q)),
        ]
    out.append(("P = 15, Q = 35: calc_k(0, 1)", calc_k(0.0, 1.0, 15, 35)))

    s, auccr = normal_distribution(15, 35)
    out += [("P = 15, Q = 35: s", s)]
    out += [("P = 15, Q = 35: auccr[%d]" % level, auccr[level]) for level in (1, 2, 3)]
    out.append(("P = 15, Q = 35: p-value of 0.51", normal_p_value(s, 0.51)))
    out += [("P = 15, Q = 35: calc_k_for_auc(auccr[%d])" % level,
             calc_k_for_auc(auccr[level], 15, 35)) for level in (1, 2, 3)]

    _, _, _, _, exact = exact_distribution(10, 10)
    out += [("P = 10, Q = 10: auccr[%d]" % level, exact[level]) for level in (1, 2, 3)]
    out += [("P = 10, Q = 10: calc_k_for_auc(auccr[%d])" % level,
             calc_k_for_auc(exact[level], 10, 10)) for level in (1, 2, 3)]

    for p in range(1, 41):
        for q in range(1, 41):
            if uses_normal_approximation(p, q):
                continue
            for level, value in exact_ties(p, q):
                out.append(("tie P = %d, Q = %d, level %d: auccr" % (p, q, level), value))
    return out


NUMBER = re.compile(r"(?<![\w.])\d+\.\d+(?:[eE][-+]?\d+)?")


def main(argv):
    values = derive()
    if len(argv) > 1 and argv[1] == "--check":
        literals = set()
        for path in argv[2:]:
            with open(path, encoding="utf-8") as f:
                literals.update(float(m) for m in NUMBER.findall(f.read()))
        missing = [(n, v) for n, v in values if v not in literals]
        for name, value in missing:
            print("not in the tests: %s = %r" % (name, value))
        print("%d values, %d not found" % (len(values), len(missing)))
        return 1 if missing else 0
    for name, value in values:
        print("%-48s %r" % (name, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
