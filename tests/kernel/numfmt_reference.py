#!/usr/bin/python3
"""Reference number texts for the formatter tests.

Written from the formatting rules alone (string building, no shared code
with the library): prints random cases with their expected texts, one per
line, for the C++ test to compare with qqfcha, flen, qqicha, intlen and
gnustr. Usage: numfmt_reference.py SEED COUNT

Line forms (the expected text is bracketed so that blanks survive):
  F <x bits, hex> <ndig> <width> <size> [text]
  L <x bits, hex> <ndig> <length>
  I <n> <width> <size> <zero> [text]
  N <n> <length>
  G <mode> <size> [input] [output]
"""
import math
import random
import struct
import sys
from fractions import Fraction


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def scaled_beyond_doubles(m, ndig):
    """Whether m times 10^ndig (in doubles, as the formatter scales) reaches
    2^52, from where adding the half for the rounding is no longer exact."""
    return m != 0 and not (m * 10.0 ** ndig if ndig > 0 else m) < 2.0 ** 52


def digit_list(m, ndig):
    """Significant digits of m rounded to ndig decimals, as a string."""
    if scaled_beyond_doubles(m, ndig):
        # The exact binary value, scaled and rounded half up as a fraction.
        return str(math.floor(Fraction(m) * 10 ** max(ndig, 0) + Fraction(1, 2)))
    if ndig > 0:
        v = float(math.floor(m * 10.0 ** ndig + 0.5))
    else:
        v = float(math.floor(m + 0.5))
    if v <= 0.5:
        return "0"
    digits = ""
    while v > 0.5:
        digits = str(int(math.fmod(v, 10.0) + 0.5)) + digits
        v = float(math.floor((v + 0.5) / 10.0))
    return digits


def real_text(x, ndig, width):
    if math.isnan(x):
        text = "NaN"
    elif math.isinf(x):
        text = "Inf" if x > 0 else "-Inf"
    else:
        digits = digit_list(abs(x), ndig)
        i = len(digits)
        if ndig >= i:
            body = "0." + "0" * (ndig - i) + digits
        elif ndig > 0:
            body = digits[: i - ndig] + "." + digits[i - ndig:]
        elif ndig == 0:
            body = digits + "."
        else:
            body = digits
        text = ("-" if x < 0 else "") + body
        # A negative value that rounds to zero keeps its sign only in a field.
        if width <= 0 and text.startswith("-") and set(text[1:]) <= set("0."):
            text = text[1:]
    if width > 0:
        text = text.rjust(width)
    return text


def qqfcha(x, ndig, size, width):
    return real_text(x, ndig, width)[: max(size - 1, 0)]


def flen(x, ndig):
    """The length rule: integer digits of the rounded value, the decimals,
    the point and the sign. Like the text it measures: no sign when the value
    rounds to zero, and every ndig below -1 counts as -1 (no point)."""
    if math.isnan(x) or math.isinf(x):
        return len(real_text(x, ndig, 0))
    ndig = max(ndig, -1)
    m = abs(x)
    if scaled_beyond_doubles(m, ndig):
        # Beyond the exact integers of a double the rule's division is not
        # exact: measure the text itself.
        return len(real_text(x, ndig, 0))
    if ndig > 0:
        r = math.floor(m * 10.0 ** ndig + 0.5)
        a = math.floor(r / 10.0 ** ndig)
    else:
        r = a = math.floor(m + 0.5)
    k = next(k for k in range(1, 101) if 10.0 ** k - 0.5 > a)
    return k + ndig + 1 + (1 if x < 0 and r != 0 else 0)


def qqicha(n, size, width, zero):
    text = ("-" if n < 0 else "") + str(abs(n))
    if width > 0:
        total = min(width, size - 1)
        fill = "0" if zero == 1 and n >= 0 else " "
        text = fill * max(total - len(text), 0) + text
    return text[: max(size - 1, 0)]


def gnustr(text, size, mode):
    p = text.find(".")
    if p >= 0:
        text = text[:p] + mode[0] + text[p + 1:]
    if mode[1] != "0":
        whole, frac = (text, None) if p < 0 else (text[:p], text[p + 1:])
        sign = ""
        if whole[:1] in ("-", "+"):
            sign, whole = whole[0], whole[1:]
        groups = []
        while len(whole) > 3:
            groups.insert(0, whole[-3:])
            whole = whole[:-3]
        if whole:
            groups.insert(0, whole)
        text = sign + mode[1].join(groups)
        if frac is not None:
            text += mode[0] + mode[1].join(frac[i:i + 3] for i in range(0, len(frac), 3))
        text = text[:size].rstrip(" ")
    if mode[2] != "0" and not text.startswith("-"):
        text = (mode[2] + text)[:size]
    return text


def random_real(rng):
    kind = rng.randrange(7)
    sign = -1.0 if rng.random() < 0.4 else 1.0
    if kind == 0:
        return sign * 10.0 ** rng.uniform(-8, 14)
    if kind == 1:  # near rounding ties
        return sign * (rng.randrange(0, 10 ** 6) + 0.5) / 10.0 ** rng.randrange(0, 6)
    if kind == 2:  # just below powers of ten
        return sign * (10.0 ** rng.randrange(-4, 10) - 10.0 ** rng.uniform(-9, -1))
    if kind == 3:
        return sign * float(rng.randrange(0, 10 ** rng.randrange(1, 15)))
    if kind == 4:  # values that round to zero
        return sign * rng.uniform(0, 0.01)
    if kind == 6:  # beyond the exact integers of a double, up to the largest
        return sign * 10.0 ** rng.uniform(14, 308)
    return rng.choice([0.0, -0.0, float("nan"), float("inf"), float("-inf"), 1e15, -999999.5])


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        x = random_real(rng)
        ndig = rng.randrange(-2, 11)
        width = rng.choice([0, 0, rng.randrange(1, 26)])
        size = rng.choice([81, 81, rng.randrange(0, 30)])
        out.append("F %x %d %d %d [%s]" % (bits(x), ndig, width, size, qqfcha(x, ndig, size, width)))
        out.append("L %x %d %d" % (bits(x), ndig, flen(x, ndig)))

        n = rng.choice([rng.randrange(-2 ** 31, 2 ** 31), rng.randrange(-1000, 1000),
                        -2 ** 31, 2 ** 31 - 1, 0])
        width = rng.choice([0, rng.randrange(1, 16)])
        size = rng.choice([41, rng.randrange(1, 20)])
        zero = rng.randrange(2)
        out.append("I %d %d %d %d [%s]" % (n, width, size, zero, qqicha(n, size, width, zero)))
        out.append("N %d %d" % (n, len(str(n))))

        mode = rng.choice(".,") + rng.choice("0 .,") + rng.choice("0 +") + "0"
        mantissa = qqfcha(random_real(rng), rng.randrange(-1, 8), 51, 0)
        gsize = rng.choice([50, rng.randrange(len(mantissa), len(mantissa) + 8)])
        out.append("G %s %d [%s] [%s]" % (mode.replace(" ", "_"), gsize, mantissa, gnustr(mantissa, gsize, mode)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
