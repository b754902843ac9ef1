#!/usr/bin/env python3
# An independent model of the floating horizon: which parts of polylines
# drawn one after the other on a page stay visible above and below the
# horizons of the lines drawn before, and in which side colour.
#
# Usage: horizon_reference.py PAGE_WIDTH SIDES COLOURS PHASES
#   SIDES    0 AUTO, 1 TOP, 2 BOTT, 3 BOTH
#   COLOURS  "-" for one colour, or "TOP,BOTTOM" colour indexes of the sides
#   PHASES   "MODE:POLYLINES#MODE:POLYLINES..." drawn in turn, where MODE is
#            0 draw without raising the horizons, 1 draw and raise, 2 raise
#            only, and POLYLINES "x,y x,y ...|x,y ..." integer plot
#            coordinates, y downwards
# Prints the strokes the pen draws, one a line: "colour x,y x,y ..." (the
# colour -1 while none was selected). A stroke is a move followed by draws;
# a colour change between draws ends a stroke and the next one starts at
# the same point.
import sys

page_width, sides = int(sys.argv[1]), int(sys.argv[2])
side_colours = None if sys.argv[3] == "-" else [int(c) for c in sys.argv[3].split(",")]
phases = []
for phase in sys.argv[4].split("#"):
    mode, lines = phase.split(":")
    phases.append((int(mode), [[tuple(int(v) for v in p.split(",")) for p in line.split()]
                               for line in lines.split("|")]))

TOP, BOTT = 1, 2
# Per column: the largest and smallest row reached so far (None: nothing yet).
lowest = {}
highest = {}


def positions(a, b):
    """The plot units from a to b, as Bresenham's walk visits them: along
    the longer axis one unit a step, the other coordinate the nearest unit
    (halves rounded away from the start)."""
    (x0, y0), (x1, y1) = a, b
    dx, dy = abs(x1 - x0), abs(y1 - y0)
    sx = 1 if x1 >= x0 else -1
    sy = 1 if y1 >= y0 else -1
    if dx >= dy:
        return [(x0 + sx * i, y0 + sy * ((2 * i * dy + dx) // (2 * dx) if dx else 0)) for i in range(dx + 1)]
    return [(x0 + sx * ((2 * i * dx + dy) // (2 * dy)), y0 + sy * i) for i in range(dy + 1)]


def side_of(x, y):
    """The side from which (x, y) is seen, or None when hidden."""
    if x < 0 or x > page_width:
        return None
    below = x not in lowest or y > lowest[x]
    above = x not in highest or y < highest[x]
    if above and sides != BOTT:
        return TOP
    if below and sides != TOP:
        return BOTT
    return None


class Pen:
    def __init__(self):
        self.strokes = []
        self.stroke = None
        self.at = None
        self.colour = -1

    def move(self, p):
        self.stroke = None
        self.at = p

    def draw(self, p):
        if self.stroke is None:
            self.stroke = [self.colour, self.at]
            self.strokes.append(self.stroke)
        self.stroke.append(p)
        self.at = p

    def select(self, colour):
        self.stroke = None
        self.colour = colour


pen = Pen()
applied = 0


def walk(a, b, mode):
    global applied
    ps = positions(a, b)
    if mode != 2:
        # The pen starts at the first unit; where the visibility changes it
        # draws to the last visible unit or moves to the first visible one.
        shown = None
        for i, (x, y) in enumerate(ps):
            side = side_of(x, y)
            if side is not None and side_colours is not None and side != applied:
                pen.select(side_colours[side - 1])
                applied = side
            if shown is not None and shown != (side is not None):
                if shown:
                    pen.draw(ps[i - 1])
                else:
                    pen.move(ps[i])
            shown = side is not None
        (pen.draw if shown else pen.move)(ps[-1])
    if mode != 0:
        # Along x every unit raises its column; along y only the unit where
        # the walk leaves a column. The end point is left to the next walk.
        for i in range(len(ps) - 1):
            (x, y), (nx, _) = ps[i], ps[i + 1]
            if (abs(b[0] - a[0]) >= abs(b[1] - a[1]) or nx != x) and 0 <= x <= page_width:
                lowest[x] = max(lowest.get(x, y), y)
                highest[x] = min(highest.get(x, y), y)


for mode, polylines in phases:
    for line in polylines:
        pen.move(line[0])
        for a, b in zip(line, line[1:]):
            walk(a, b, mode)

for s in pen.strokes:
    print(" ".join([str(s[0])] + ["%d,%d" % p for p in s[1:]]))
