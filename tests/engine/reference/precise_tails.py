#!/usr/bin/env python3
"""Exact references for the engine's precise p-value tails.

The tail of each (P, Q, AUC) case, computed independently of the engine:
P(AUC' > k/(P Q)) for the no-skill AUC', where k/(P Q) is the grid value the
AUC stands for (within min(1e-9, 1/(4 P Q)) of it: that value; otherwise the
smallest grid value above it), found in exact rational arithmetic.

The count K of correctly ordered pairs has the distribution of the
coefficients of the Gaussian binomial coefficient [P+Q choose P]_q, divided
by C(P+Q, P). They are built here as whole numbers, one factor
(1 - q^(n+j)) / (1 - q^j) at a time and cut at the degree needed (the smaller
tail, by symmetry), and checked first against the plain recursion over the
last element of an ordering for every P, Q <= 8. The quotient and its
logarithm are taken in mpmath at 40 digits.

    python3 tests/engine/reference/precise_tails.py            # prints the C++ table rows
    python3 tests/engine/reference/precise_tails.py --check FILE

With --check, every row of FILE's reference table (between the lines holding
"exact reference table begins" and "ends") must hold the log10 of its case's
tail to 12 significant digits; the exit status is 1 otherwise. Needs mpmath
(Debian package python3-mpmath).
"""

import itertools
import math
import re
import sys
from fractions import Fraction
from functools import lru_cache

try:
    from mpmath import mp, mpf, log10
except ImportError:
    sys.exit("precise_tails.py: needs mpmath (Debian package python3-mpmath; scripts/setup installs it)")

mp.dps = 40

# (P, Q, AUC): tails from 1 down to 1e-360, exact and normal regime.
CASES = [
    # exact regime
    (3, 4, 0.75), (10, 10, 0.99), (10, 10, 0.9), (10, 10, 0.5), (10, 10, 1.0), (10, 10, 0.0), (10, 10, -0.3),
    (29, 29, 1.0 - (1.0 / 841.0)), (29, 29, 0.95), (29, 29, 0.6), (38, 1, 0.99), (9, 30, 0.95), (1, 1, 0.5),
    # normal regime, small
    (15, 35, 0.51), (15, 35, 0.9), (15, 35, 0.99), (15, 35, 1.0), (15, 35, 0.3), (15, 35, 0.0),
    (40, 60, 0.95), (1, 39, 1.0), (1, 39, 0.7), (30, 10, 0.1), (30, 5000, 0.99), (100, 2000, 0.9),
    # a typed AUC a few units in the last place above a grid value
    (100, 100, 0.7), (100, 100, 0.1),
    # far tails
    (300, 300, 78566 / 90000), (300, 300, 0.873), (300, 300, 0.9), (300, 300, 0.99),
    (700, 600, 0.8), (700, 600, 0.9), (700, 600, 0.97),
    (1000, 1000, 0.95),
    # upper tails, above one half
    (300, 300, 0.45),
    # moderate tails of larger counts, where the saddle point is used
    (300, 300, 0.55), (300, 300, 0.58), (400, 400, 0.6),
]


def normal_regime(p, q):
    return max(p, q) >= 30 and p + q >= 40


@lru_cache(maxsize=None)
def by_last_element(m, n):
    """Orderings of m positives and n negatives by U, the pairs in which a
    negative comes before a positive: a last positive follows all n."""
    if m == 0 or n == 0:
        return (1,)
    with_positive_last = by_last_element(m - 1, n)
    with_negative_last = by_last_element(m, n - 1)
    counts = [0] * (m * n + 1)
    for u, c in enumerate(with_positive_last):
        counts[u + n] += c
    for u, c in enumerate(with_negative_last):
        counts[u] += c
    return tuple(counts)


def lower_counts(m, n, v):
    """Coefficients 0 ... v of [m+n choose m]_q as whole numbers."""
    c = [0] * (v + 1)
    c[0] = 1
    for j in range(1, m + 1):
        a = n + j
        if a <= v:  # times (1 - q^a)
            c = c[:a] + [x - y for x, y in zip(c[a:], c[: v + 1 - a])]
        for r in range(min(j, v + 1)):  # divided by (1 - q^j): running sums with stride j
            c[r::j] = list(itertools.accumulate(c[r::j]))
    return c


def self_check():
    for m in range(1, 9):
        for n in range(1, 9):
            if list(by_last_element(m, n)) != lower_counts(m, n, m * n):
                sys.exit("precise_tails.py: the product of factors disagrees with the recursion at %d, %d" % (m, n))


def grid_count(p, q, a):
    pq = p * q
    if a > 1:
        return pq + 1
    if a <= 0:
        return 0
    x = Fraction(a) * pq
    nearest = round(x)
    if abs(x - nearest) <= min(Fraction(1, 10**9) * pq, Fraction(1, 4)):
        return nearest
    return math.ceil(x)


def tail(p, q, a):
    """P(AUC' > grid value) = P(U <= P Q - k - 1), U the wrongly ordered pairs."""
    pq = p * q
    v = pq - grid_count(p, q, a) - 1
    if v < 0:
        return mpf(0)
    m, n = min(p, q), max(p, q)
    total = math.comb(m + n, m)
    if 2 * v + 1 < pq:
        return mpf(sum(lower_counts(m, n, v))) / total
    return mpf(total - sum(lower_counts(m, n, pq - v - 1))) / total


def log10_text(x):
    return "-HUGE_VAL" if x == 0 else mp.nstr(log10(x), 17, min_fixed=-1, max_fixed=1)


def row(p, q, a):
    return "{%d, %d, %s, %s}," % (p, q, repr(a), log10_text(tail(p, q, a)))


ROW = re.compile(r"\{\s*(\d+),\s*(\d+),\s*([-+0-9.eE/ ]+?),\s*(-HUGE_VAL|[-+0-9.eE]+)\s*\}")


def check(paths):
    self_check()
    rows = []
    for path in paths:
        text = open(path, encoding="utf-8").read()
        begin = text.find("exact reference table begins")
        end = text.find("exact reference table ends")
        if begin < 0 or end < begin:
            continue
        rows += ROW.findall(text[begin:end])
    if not rows:
        print("precise_tails.py: found no reference rows")
        return 1
    bad = 0
    for p, q, a, given in rows:
        want = tail(int(p), int(q), float(a))
        if given == "-HUGE_VAL" or want == 0:
            ok = given == "-HUGE_VAL" and want == 0
        else:
            ok = abs(mpf(given) - log10(want)) <= mpf("1e-12") * max(1, abs(log10(want)))
        if not ok:
            print("P=%s Q=%s AUC=%s: table has %s, exact counts give %s" % (p, q, a, given, log10_text(want)))
            bad += 1
    print("precise_tails.py: %d rows checked, %d wrong" % (len(rows), bad))
    return 1 if bad else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--check":
        return check(argv[2:])
    self_check()
    for p, q, a in CASES:
        print(row(p, q, a))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
