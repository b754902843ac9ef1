#!/usr/bin/env python3
"""Writes the outline table of the Vexlar mark, charts/logo_outline.cpp, and
the logo images and icon that the library draws from it.

The mark is our own design, drawn in a square of 52 units (y downwards): a
letter X under a bar chart's first bars on the left, a hexagon and an
octagon as plot markers, and a letter V over the last bars on the right;
everything stands on or hangs from the middle line y = 26.

The outline is one list of 76 points, stored as signed 8-bit pairs:
  1-4    the corners of the square;
  5-7    from the left edge along the middle line to the first letter;
  8-76   the lettering: eight closed sub-polygons (first point, points)
         (8, 12) X, (21, 6) hexagon, (28, 4) bar, (35, 8) octagon,
         (44, 4) bar, (51, 12) V, (65, 4) bar, (71, 4) bar,
         each started on the middle line and followed by bridge points that
         go back to its first point and on along the middle line; the last
         bridge returns to the left edge.
Every bridge runs along the middle line and is passed once out and once
back, so an even-odd fill of points 8-76 is the lettering alone and of all
76 points the square without the lettering.

    /usr/bin/python3 tools/gen_logo.py           # write the table
    /usr/bin/python3 tools/gen_logo.py --check   # verify it

The images of zqtlogo (data/zqt/logo<size>.gif and logo<size>t.gif) and
the menu icon (data/icons/vexlar48.png) are drawn by the library itself:
tools/logo_images.cpp, built as the target logo_images, puts the vector
mark on a raster page of the image's size and writes it with the library's
GIF and PNG writers. This script runs it, checks the files with PIL (and
giflib's giftext where installed) and puts them in place:

    /usr/bin/python3 tools/gen_logo.py --images build/tests/logo_images
    /usr/bin/python3 tools/gen_logo.py --images build/tests/logo_images --check
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "charts", "logo_outline.cpp")
DATA = os.path.join(HERE, "..", "data")

# The logo images: size, (width, height) of the mark alone and with the word.
IMAGES = [(100, (100, 40), (100, 58)), (125, (124, 52), (124, 71)), (150, (149, 65), (148, 82)),
          (175, (176, 76), (176, 96)), (200, (200, 100), (200, 120)), (300, (300, 130), (300, 170))]
ICON = ("icons/vexlar48.png", (48, 48))

SIDE = 52
MIDDLE = 26
SUBPOLYGONS = [(8, 12), (21, 6), (28, 4), (35, 8), (44, 4), (51, 12), (65, 4), (71, 4)]

CORNERS = [(0, 0), (52, 0), (52, 52), (0, 52)]
LEAD_IN = [(0, 26), (1, 26), (2, 26)]
SHAPES = [
    # X, below the middle line
    [(3, 26), (6, 26), (9, 32), (12, 26), (15, 26), (11, 37), (15, 48), (12, 48), (9, 42), (6, 48), (3, 48),
     (7, 37)],
    # hexagon marker, above
    [(7, 26), (5, 22), (7, 18), (11, 18), (13, 22), (11, 26)],
    # bar, above
    [(16, 26), (16, 12), (19, 12), (19, 26)],
    # octagon marker, below
    [(20, 26), (24, 26), (26, 28), (26, 32), (24, 34), (20, 34), (18, 32), (18, 28)],
    # bar, above
    [(25, 26), (25, 8), (28, 8), (28, 26)],
    # V, above
    [(38, 26), (29, 6), (29, 3), (36, 3), (36, 6), (40, 17), (44, 6), (44, 3), (51, 3), (51, 6), (42, 26),
     (40, 26)],
    # bar, below
    [(44, 26), (47, 26), (47, 40), (44, 40)],
    # bar, below
    [(48, 26), (51, 26), (51, 46), (48, 46)],
]
# Bridge points after each shape: back to its first point, then along the
# middle line (the last ones back to the left edge).
BRIDGES = [
    [(3, 26)],
    [(7, 26)],
    [(16, 26), (18, 26), (19, 26)],
    [(20, 26)],
    [(25, 26), (30, 26), (35, 26)],
    [(38, 26), (43, 26)],
    [(44, 26), (46, 26)],
    [(48, 26), (0, 26)],
]


def outline():
    points = CORNERS + LEAD_IN
    for shape, bridge in zip(SHAPES, BRIDGES):
        points += shape + bridge
    return points


def verify(points):
    assert len(points) == 76, "%d points" % len(points)
    assert points[:4] == CORNERS
    for first, count in SUBPOLYGONS:
        shape = points[first - 1:first - 1 + count]
        assert shape[0][1] == MIDDLE, "sub-polygon at %d does not start on the middle line" % first
    starts = [points[first - 1][0] for first, _ in SUBPOLYGONS]
    assert starts == sorted(starts) and len(set(starts)) == len(starts), "starts out of order"
    inside = set()
    for first, count in SUBPOLYGONS:
        inside.update(range(first - 1, first - 1 + count))
    for i in range(4, 76):
        if i not in inside:
            assert points[i][1] == MIDDLE, "bridge point %d is off the middle line" % (i + 1)
    assert all(0 <= x <= SIDE and 0 <= y <= SIDE for x, y in points)
    try:
        from shapely.geometry import Polygon
    except ImportError:
        return
    shapes = [Polygon(points[f - 1:f - 1 + n]) for f, n in SUBPOLYGONS]
    for k, p in enumerate(shapes):
        assert p.is_valid and p.area > 0, "sub-polygon %d is not a simple polygon" % (k + 1)
        for q in shapes[k + 1:]:
            assert not p.intersects(q), "sub-polygon %d touches another" % (k + 1)


def table(points):
    rows = []
    for k in range(0, len(points), 8):
        rows.append("    " + " ".join("{%d, %d}," % p for p in points[k:k + 8]))
    return """// Generated by tools/gen_logo.py; do not edit by hand.
// The outline of the Vexlar mark in its 52-unit square (y downwards): the
// corners, a lead-in along the middle line, then the lettering as eight
// closed sub-polygons joined by bridges along that line.
#include "charts/logo.h"

const signed char kLogoOutline[kLogoPoints][2] = {
%s
};
""" % "\n".join(rows)


def image_files():
    """(path below data/, (width, height), format) of every generated image."""
    files = []
    for size, note, text in IMAGES:
        files.append(("zqt/logo%d.gif" % size, note, "GIF"))
        files.append(("zqt/logo%dt.gif" % size, text, "GIF"))
    files.append(ICON + ("PNG",))
    return files


def read_problems(path, size, kind):
    """What an independent reader finds wrong with one image, or None."""
    from PIL import Image
    try:
        with Image.open(path) as im:
            im.load()
            if im.format != kind:
                return "%s is %s, not %s" % (path, im.format, kind)
            if im.size != size:
                return "%s is %dx%d, not %dx%d" % ((path,) + im.size + size)
            if len(set(im.convert("RGB").getdata())) < 2:
                return "%s shows no mark" % path
    except OSError as e:
        return "%s: %s" % (path, e)
    if kind == "GIF" and shutil.which("giftext"):
        r = subprocess.run(["giftext", path], capture_output=True, text=True)
        want = "Screen Size - Width = %d, Height = %d." % size
        if r.returncode != 0 or want not in r.stdout or "Image #1" not in r.stdout:
            return "giftext cannot read %s: %s" % (path, (r.stderr or r.stdout)[-300:])
    return None


def images(program, check):
    with tempfile.TemporaryDirectory(prefix="vexlar-logo-") as tmp:
        r = subprocess.run([program, tmp], capture_output=True, text=True)
        if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
            print("gen_logo: %s failed:\n%s%s" % (program, r.stdout, r.stderr), file=sys.stderr)
            return 1
        problems = []
        for name, size, kind in image_files():
            problems.append(read_problems(os.path.join(tmp, name), size, kind))
        problems = [p for p in problems if p]
        if problems:
            print("gen_logo: " + "\n".join(problems), file=sys.stderr)
            return 1
        if check:
            differ = []
            for name, _, _ in image_files():
                committed = os.path.join(DATA, name)
                with open(os.path.join(tmp, name), "rb") as f:
                    fresh = f.read()
                if not os.path.exists(committed) or open(committed, "rb").read() != fresh:
                    differ.append(name)
            if differ:
                print("gen_logo: differ from a fresh drawing: " + " ".join(differ), file=sys.stderr)
                return 1
            print("gen_logo: images as drawn")
            return 0
        for name, _, _ in image_files():
            target = os.path.join(DATA, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(tmp, name), target + ".tmp")
            os.replace(target + ".tmp", target)
        print("gen_logo: wrote %d images into %s" % (len(image_files()), os.path.normpath(DATA)))
        return 0


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--images", metavar="PROGRAM", help="draw the images with this build of tools/logo_images.cpp")
    args = ap.parse_args(argv)
    if args.images:
        return images(args.images, args.check)
    points = outline()
    verify(points)
    text = table(points)
    if args.check:
        with open(TABLE, "r", encoding="utf-8") as f:
            if f.read() != text:
                print("gen_logo: %s differs from a fresh generation" % TABLE, file=sys.stderr)
                return 1
        print("gen_logo: table as generated")
        return 0
    with open(TABLE, "w", encoding="utf-8") as f:
        f.write(text)
    print("gen_logo: wrote %s" % TABLE)
    return 0


if __name__ == "__main__":
    sys.exit(main())
