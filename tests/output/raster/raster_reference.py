"""Independent rasterisations for the raster drawing tests.

Usage: raster_reference.py WIDTH HEIGHT SHAPES_FILE

Each line of SHAPES_FILE is one shape; pixel (x, y) has its centre at the
integer point (x, y):
  poly x0 y0 x1 y1 ...                  PIL's polygon fill (even-odd)
  line x0 y0 x1 y1                      PIL's one-pixel line
  stroke W CAP JOIN CLOSED x0 y0 ...    the outline of a line of width W
                                        (shapely's buffer; CAP 0 butt,
                                        1 round, 2 square; JOIN 0 miter,
                                        1 round, 2 bevel; CLOSED 1 for a
                                        closed line without caps)
For each shape one output line: the shape's pixels and the pixels whose
centre lies within 1 pixel of its boundary (where rounding rules may
differ), each as W x H bits packed row by row, in hexadecimal.
"""
import sys

import numpy as np
from PIL import Image, ImageDraw
from shapely import vectorized
from shapely.geometry import LineString


def pack(mask):
    return np.packbits(mask.astype(np.uint8).ravel()).tobytes().hex()


def near(geom, xs, ys):
    # Just over one pixel, so that pixels at exactly one pixel count too.
    return vectorized.contains(geom.buffer(1.01), xs, ys)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    ys, xs = np.mgrid[0:height, 0:width]
    xs = xs.astype(float)
    ys = ys.astype(float)
    with open(sys.argv[3]) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            kind = words[0]
            if kind == "poly":
                v = [float(w) for w in words[1:]]
                pts = list(zip(v[0::2], v[1::2]))
                img = Image.new("1", (width, height), 0)
                ImageDraw.Draw(img).polygon(pts, fill=1)
                inside = np.array(img, dtype=bool)
                band = near(LineString(pts + [pts[0]]), xs, ys)
            elif kind == "line":
                v = [float(w) for w in words[1:5]]
                img = Image.new("1", (width, height), 0)
                ImageDraw.Draw(img).line([(v[0], v[1]), (v[2], v[3])], fill=1, width=1)
                inside = np.array(img, dtype=bool)
                band = np.zeros_like(inside)
            else:
                w, cap, join, closed = int(words[1]), int(words[2]), int(words[3]), int(words[4])
                v = [float(x) for x in words[5:]]
                pts = list(zip(v[0::2], v[1::2]))
                caps = {0: 2, 1: 1, 2: 3}[cap]
                joins = {0: 2, 1: 1, 2: 3}[join]
                path = LineString(pts)
                shape = path.buffer(w / 2.0, cap_style=caps, join_style=joins, mitre_limit=20.0)
                inside = vectorized.contains(shape, xs, ys)
                band = near(shape.boundary, xs, ys)
            print(pack(inside), pack(band))


if __name__ == "__main__":
    main()
