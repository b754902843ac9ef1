#!/usr/bin/env python3
"""Glyph outlines of a TrueType font as python3-fonttools reads them.

    ttf_reference.py FONT CODE...

For each character code (through the platform 3, encoding 1 cmap) one line:

    CODE GID KIND N x0 y0 on0 x1 y1 on1 ... | e0 e1 ...

KIND is "simple", "composite" (every component simple), "nested" (a
component is itself composite) or "empty"; the points are the outline in
font units with the components placed, and e0.. the last point of each
contour.
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    cmap = font["cmap"].getcmap(3, 1).cmap
    glyf = font["glyf"]
    for arg in sys.argv[2:]:
        code = int(arg)
        name = cmap.get(code, ".notdef")
        gid = font.getGlyphID(name)
        g = glyf[name]
        if g.numberOfContours == 0:
            print(code, gid, "empty", 0, "|")
            continue
        kind = "simple"
        if g.isComposite():
            kind = "composite"
            if any(glyf[c.glyphName].isComposite() for c in g.components):
                kind = "nested"
        coords, ends, flags = g.getCoordinates(glyf)
        values = []
        for (x, y), f in zip(coords, flags):
            values += ["%.4f" % x, "%.4f" % y, str(f & 1)]
        print(code, gid, kind, len(coords), " ".join(values), "|", " ".join(str(e) for e in ends))


if __name__ == "__main__":
    main()
