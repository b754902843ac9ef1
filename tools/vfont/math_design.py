"""The mathematical alphabet: symbols under the Latin keys A..Z, a..z and
the internal codes 127..162, in a 20 x 21 cell with the mathematical axis
at y = 9 (relations span y = 0..18).

Symbols that the Hershey mathematics files hold are taken from there; the
others are drawn here from lines, circles and those symbols.
"""

import math

from . import glyph as G
from . import hershey

AXIS = 9


def circle(cx, cy, r, n=16):
    pts = []
    for i in range(n + 1):
        t = 2 * math.pi * i / n
        pts.append((G._round(cx + r * math.cos(t)), G._round(cy + r * math.sin(t))))
    return [pts]


def line(*pts):
    return [list(pts)]


def tilde(y, x0=0, x1=16):
    w = x1 - x0
    f = [(0, -1), (2, 1), (5, 2), (8, 0), (11, -2), (14, -1), (16, 1)]
    return [[(x0 + G._round(x * w / 16), y + d) for (x, d) in f]]


def slash():
    return line((3, -1), (13, 19))


def build():
    m = hershey.load("mathupp")

    def h(ch):
        return m[ord(ch)]

    lt = line((16, 16), (0, 9), (16, 2))
    gt = line((0, 16), (16, 9), (0, 2))
    prec = [[(16, 16), (10, 13), (4, 11), (0, 9), (4, 7), (10, 5), (16, 2)]]
    succ = G.move([[(16 - x, y) for (x, y) in prec[0]]], 0, 0)
    subset = [[(16, 16), (7, 16), (4, 15), (2, 13), (1, 11), (1, 7), (2, 5), (4, 3), (7, 2), (16, 2)]]
    supset = [[(16 - x, y) for (x, y) in subset[0]]]
    sqsub = line((16, 16), (1, 16), (1, 2), (16, 2))
    sqsup = line((0, 16), (15, 16), (15, 2), (0, 2))
    eq_low = line((0, -2), (16, -2))
    leq_slant = line((16, 2), (0, -4))
    geq_slant = line((0, 2), (16, -4))

    def raised(g, dy=3):
        return G.move(g, 0, dy)

    def arrow_right(y=AXIS):
        return line((0, y), (18, y)) + line((13, y + 4), (18, y), (13, y - 4))

    def double_arrow(left, right):
        g = []
        x0 = 3 if left else 0
        x1 = 15 if right else 18
        g += line((x0, AXIS + 3), (x1, AXIS + 3)) + line((x0, AXIS - 3), (x1, AXIS - 3))
        if right:
            g += line((12, AXIS + 7), (18, AXIS), (12, AXIS - 7))
        if left:
            g += line((6, AXIS + 7), (0, AXIS), (6, AXIS - 7))
        return g

    ring = circle(8, AXIS, 8)
    big_int = h("p")
    sym = {
        "A": h("w"),                                   # aleph
        "B": h("@"),                                   # identical to
        "C": h("~"),                                   # therefore
        "D": h("#"),                                   # times
        "E": h("x"),                                   # divided by
        "F": h("!"),                                   # plus-minus
        "G": h('"'),                                   # minus-plus
        "H": h("&"),                                   # less or equal
        "I": h("?"),                                   # not equal
        "J": h("'"),                                   # greater or equal
        "K": h("z"),                                   # perpendicular
        "L": h("g"),                                   # intersection
        "M": h("e"),                                   # union
        "N": subset,
        "O": supset,
        "P": h("`"),                                   # degree
        "Q": G.rotate180(h("~")),                      # because
        "R": raised(subset) + eq_low,
        "S": raised(supset) + eq_low,
        "T": h("y"),                                   # parallel
        "U": h("v"),                                   # there exists
        "V": ring + line((2, 3), (14, 15)) + line((2, 15), (14, 3)),   # circled times
        "W": subset + line((1, 9), (13, 9)),           # element of
        "X": subset + line((1, 9), (13, 9)) + slash(),  # not element of
        "Y": supset + line((3, 9), (15, 9)),           # contains
        "Z": h("y") + line((-2, 4), (4, 14)),          # not parallel
        "a": h("i"), "b": h("j"), "c": h("k"), "d": h("l"),   # arrows
        "e": double_arrow(False, True),
        "f": double_arrow(True, False),
        "g": double_arrow(True, True),
        "h": ring + line((8, 1), (8, 17)) + line((0, 9), (16, 9)),     # circled plus
        "i": ring + line((0, 9), (16, 9)),             # circled minus
        "j": ring + circle(8, AXIS, 1, 8),             # circled dot
        "k": line((0, 21), (8, 0), (16, 21)) + line((4, 11), (12, 11)),   # for all
        "l": h("_"),                                   # infinity
        "m": h("m"),                                   # partial
        "n": h("n"),                                   # nabla
        "o": ring + line((2, 3), (14, 15)),            # circled slash
        "p": line((0, 16), (8, 2), (16, 16)),          # or
        "q": line((0, 2), (8, 16), (16, 2)),           # and
        "r": h(";"),                                   # sum
        "s": h(":"),                                   # product
        "t": line((0, 16), (16, 16)) + line((8, 16), (8, 2)),   # top
        "u": line((1, 16), (1, 2)) + line((1, 9), (15, 9)),     # proves
        "v": big_int,                                  # integral
        "w": big_int + circle(G.bbox(big_int)[0] + (G.bbox(big_int)[2] - G.bbox(big_int)[0]) // 2, AXIS, 4),
        "x": h("b"),                                   # square root
        "y": circle(8, AXIS, 7) + line((1, -1), (15, 19)),     # empty set
        "z": tilde(14) + line((0, 8), (16, 8)) + line((0, 3), (16, 3)),   # congruent
        127: circle(2, AXIS, 1, 8),                    # centred dot
        128: tilde(12) + tilde(6),                     # approximately
        129: lt + leq_slant,
        130: gt + geq_slant,
        131: lt + slash(),
        132: gt + slash(),
        133: h("&") + slash(),
        134: h("'") + slash(),
        135: lt + leq_slant + slash(),
        136: gt + geq_slant + slash(),
        137: prec,
        138: succ,
        139: prec + slash(),
        140: succ + slash(),
        141: raised(prec) + line((0, 1), (16, -2)),
        142: raised(succ) + line((0, -2), (16, 1)),
        143: raised(prec) + line((0, 1), (16, -2)) + slash(),
        144: raised(succ) + line((0, -2), (16, 1)) + slash(),
        145: line((10, 16), (0, 9), (10, 2)) + line((18, 16), (8, 9), (18, 2)),
        146: line((0, 16), (10, 9), (0, 2)) + line((8, 16), (18, 9), (8, 2)),
        147: line((8, 16), (0, 9), (8, 2)) + line((15, 16), (7, 9), (15, 2)) + line((22, 16), (14, 9), (22, 2)),
        148: line((0, 16), (8, 9), (0, 2)) + line((7, 16), (15, 9), (7, 2)) + line((14, 16), (22, 9), (14, 2)),
        149: slash(),
        150: raised(subset) + eq_low + slash(),
        151: raised(supset) + eq_low + slash(),
        152: sqsub,
        153: sqsup,
        154: raised(sqsub) + eq_low,
        155: raised(sqsup) + eq_low,
        156: line((0, 11), (16, 11)) + line((0, 5), (16, 5)) + circle(8, 16, 1, 8),   # dot equal
        157: tilde(12) + line((0, 5), (16, 5)),        # similar or equal
        158: h("^"),                                   # proportional
        159: h("|"),                                   # angle
        160: h("|") + arc_of(G.bbox(h("|"))[0], 0, 10),   # measured angle
        161: line((16, 2), (0, 9), (16, 16)) + [[(9, 3), (10, 6), (10, 12), (9, 15)]],   # spherical angle
        162: circle(4, AXIS, 3, 12),                    # ring operator
    }
    out = {}
    for key, g in sym.items():
        code = ord(key) if isinstance(key, str) else key
        out[code] = G.merge(G.left_align(g))
    return out


def arc_of(x0, y0, r):
    """A quarter arc around (x0, y0) from the base line upwards, marking an
    angle."""
    pts = []
    for i in range(5):
        t = (math.pi / 4) * i / 4
        pts.append((G._round(x0 + r * math.cos(t)), G._round(y0 + r * math.sin(t))))
    return [pts]
