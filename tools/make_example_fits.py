#!/usr/bin/env python3
# Writes examples/nebula.fits, the FITS image of the example gallery: a
# synthetic spiral galaxy of 64 x 48 16-bit values (a bright core, two
# spiral arms, faint noise and a few field stars). Plain Python: the same
# bytes on every run.
#
#     /usr/bin/python3 tools/make_example_fits.py [OUT]
import math
import os
import struct
import sys

WIDTH, HEIGHT = 64, 48
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples", "nebula.fits")


def noise():
    # A small linear congruential generator: fixed, portable numbers.
    state = 12345
    while True:
        state = (1103515245 * state + 12345) % (1 << 31)
        yield state / float(1 << 31)


rand = noise()
cx, cy = 31.5, 23.5
values = []
for j in range(HEIGHT):          # FITS rows run upwards: row 0 is the bottom
    for i in range(WIDTH):
        x, y = (i - cx) / 1.2, j - cy
        r = math.hypot(x, y) + 1e-9
        core = 22000 * math.exp(-(r / 3.0) ** 2)
        # Two arms winding out as a logarithmic spiral.
        arm_phase = 2 * (math.atan2(y, x) - 1.6 * math.log(r))
        arms = 8000 * math.exp(-r / 14.0) * (0.5 + 0.5 * math.cos(arm_phase)) ** 3
        values.append(core + arms + 400 * next(rand))
for (sx, sy, peak) in ((6, 40, 20000), (55, 8, 26000), (50, 41, 14000), (10, 6, 9000), (44, 29, 7000)):
    for j in range(HEIGHT):
        for i in range(WIDTH):
            values[j * WIDTH + i] += peak * math.exp(-((i - sx) ** 2 + (j - sy) ** 2) / 1.2)
data = [min(32767, int(v)) for v in values]

cards = [
    "SIMPLE  =                    T / conforms to FITS standard",
    "BITPIX  =                   16 / 16-bit integers",
    "NAXIS   =                    2",
    "NAXIS1  = %20d / columns" % WIDTH,
    "NAXIS2  = %20d / rows" % HEIGHT,
    "OBJECT  = 'Synthetic spiral galaxy'",
    "BUNIT   = 'counts  '",
    "DATAMIN = %20d" % min(data),
    "DATAMAX = %20d" % max(data),
    "COMMENT   Made by tools/make_example_fits.py for the example gallery.",
    "END",
]
header = b"".join(c.ljust(80).encode("ascii") for c in cards)
header += b" " * (-len(header) % 2880)
body = struct.pack(">%dh" % len(data), *data)
body += b"\0" * (-len(body) % 2880)
with open(out, "wb") as f:
    f.write(header + body)
