# The logo's raster against PIL's even-odd fill of its outline. Reads a PNG
# holding one logo on a plain page (background and lettering in two colours
# of their own, the background the more frequent), finds the box, fills the
# outline's points 8-76 (the lettering) and all 76 points (the background)
# with ImageDraw at the box's scale, and prints per colour "NAME pixels
# interior-mismatches": a mismatch is interior when no pixel within 2 of it
# has the reference's other value (the edges of two rasterisations differ).
# Usage: logo_reference.py PNG
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import gen_logo  # noqa: E402

im = Image.open(sys.argv[1]).convert("RGB")
w, h = im.size
px = im.load()
page = px[0, 0]
counts = {}
for y in range(h):
    for x in range(w):
        c = px[x, y]
        if c != page:
            counts[c] = counts.get(c, 0) + 1
(bg, _), (fg, _) = sorted(counts.items(), key=lambda kv: -kv[1])[:2]
xs = [x for y in range(h) for x in range(w) if px[x, y] in (bg, fg)]
ys = [y for y in range(h) for x in range(w) if px[x, y] in (bg, fg)]
x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
sx, sy = (x1 - x0) / 52.0, (y1 - y0) / 52.0
points = [(x0 + p[0] * sx, y0 + p[1] * sy) for p in gen_logo.outline()]


def reference(pts):
    ref = Image.new("1", (w, h), 0)
    ImageDraw.Draw(ref).polygon(pts, fill=1)
    return ref.load()


for name, colour, pts in (("lettering", fg, points[7:]), ("background", bg, points)):
    ref = reference(pts)
    bad = 0
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            want = ref[x, y]
            if (px[x, y] == colour) == bool(want):
                continue
            near = [ref[i, j] for i in range(max(0, x - 2), min(w, x + 3)) for j in range(max(0, y - 2), min(h, y + 3))]
            if all(bool(v) == bool(want) for v in near):
                bad += 1
    print("%s %d %d" % (name, counts[colour], bad))
