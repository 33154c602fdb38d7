#!/usr/bin/env python3
"""High-precision references for the engine's precise p-value tails.

The tail of each (P, Q, AUC) case, computed independently of the engine:

- normal regime (max(P, Q) >= 30 and P + Q >= 40): erfc((a - 1/2) / (sqrt(2) s)) / 2
  with s = sqrt((P + Q + 1) / (12 P Q)), all in mpmath at 60 digits, a taken
  as the exact value of its double;
- exact regime: the Mann-Whitney U counts from the recursion over the last
  element (an ordering of m positives and n negatives ends in a positive or a
  negative), in exact whole numbers, summed over the orderings whose AUC lies
  above the grid AUC the engine looks up, and divided in mpmath.

    python3 tests/engine/reference/precise_tails.py            # prints the C++ table rows
    python3 tests/engine/reference/precise_tails.py --check FILE

With --check, every row of FILE's reference table (between the lines holding
"mpmath reference table begins" and "ends") must hold the reference of its
case to 15 significant digits; the exit status is 1 otherwise. Needs mpmath
(Debian package python3-mpmath).
"""

import re
import sys
from functools import lru_cache

try:
    from mpmath import mp, mpf, erfc, sqrt
except ImportError:
    sys.exit("precise_tails.py: needs mpmath (Debian package python3-mpmath; scripts/setup installs it)")

mp.dps = 60

# (P, Q, AUC): tails from about 0.5 down to 1e-305 and up to almost 1.
CASES = [
    (15, 35, 0.51), (15, 35, 0.9), (15, 35, 0.99), (15, 35, 1.0), (15, 35, 0.3), (15, 35, 0.0),
    (40, 60, 0.95), (1, 39, 1.0), (30, 10, 0.1),
    (1000, 1000, 0.6), (1000, 1000, 0.75), (1000, 1000, 0.9),
    (10000, 10000, 0.6), (10000, 10000, 0.65),
    (100000, 250000, 0.52), (100000, 250000, 0.53),
    (1000000, 1000000, 0.51), (1000000, 1000000, 0.515), (1000000, 1000000, 0.5151), (1000000, 1000000, 0.5152),
    (2000, 3000, 0.8), (1000000000, 1000000000, 0.5001),
    (10, 10, 0.99), (10, 10, 0.9), (10, 10, 0.5), (10, 10, 1.0), (10, 10, 0.0),
    (29, 29, 1.0 - (1.0 / 841.0)), (29, 29, 0.95), (29, 29, 0.9), (29, 29, 0.6),
    (38, 1, 0.99), (9, 30, 0.95), (1, 1, 0.5), (3, 4, 0.75),
]


def normal_regime(p, q):
    return max(p, q) >= 30 and p + q >= 40


@lru_cache(maxsize=None)
def u_counts(m, n):
    """Orderings of m positives and n negatives by U, the pairs in which a
    negative comes before a positive: a last positive follows all n."""
    if m == 0 or n == 0:
        return (1,)
    with_positive_last = u_counts(m - 1, n)
    with_negative_last = u_counts(m, n - 1)
    counts = [0] * (m * n + 1)
    for u, c in enumerate(with_positive_last):
        counts[u + n] += c
    for u, c in enumerate(with_negative_last):
        counts[u] += c
    return tuple(counts)


def grid_index(p, q, a):
    """The index the engine's lookup finds: the largest i >= 2 whose grid AUC
    1.0 - (i - 1)/(P Q), in doubles, is at least a; 1 when there is none."""
    pq = float(p * q)
    found = 1
    for i in range(2, p * q + 2):
        if 1.0 - (float(i - 1) / pq) >= a:
            found = i
    return found


def reference(p, q, a):
    if normal_regime(p, q):
        s = sqrt(mpf(p + q + 1) / (12 * mpf(p) * mpf(q)))
        return erfc((mpf(a) - mpf(1) / 2) / (sqrt(2) * s)) / 2
    counts = u_counts(min(p, q), max(p, q))
    above = sum(counts[: grid_index(p, q, a) - 1])  # U = 0 ... i - 2: AUC above the grid AUC
    return mpf(above) / mpf(sum(counts))


def row(p, q, a):
    return "{%d, %d, %s, %s}," % (p, q, repr(a), mp.nstr(reference(p, q, a), 17, min_fixed=0, max_fixed=0))


ROW = re.compile(r"\{\s*(\d+),\s*(\d+),\s*([-+0-9.eE]+),\s*([-+0-9.eE]+)\s*\}")


def check(paths):
    rows = []
    for path in paths:
        text = open(path, encoding="utf-8").read()
        begin = text.find("mpmath reference table begins")
        end = text.find("mpmath reference table ends")
        if begin < 0 or end < begin:
            continue
        rows += ROW.findall(text[begin:end])
    if len(rows) < 20:
        print("precise_tails.py: found only %d reference rows" % len(rows))
        return 1
    bad = 0
    for p, q, a, given in rows:
        want = reference(int(p), int(q), float(a))
        got = mpf(given)
        if abs(got - want) > mpf("1e-15") * abs(want):
            print("P=%s Q=%s AUC=%s: table has %s, mpmath gives %s" % (p, q, a, given, mp.nstr(want, 17)))
            bad += 1
    print("precise_tails.py: %d rows checked, %d wrong" % (len(rows), bad))
    return 1 if bad else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--check":
        return check(argv[2:])
    for p, q, a in CASES:
        print(row(p, q, a))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
