"""Independent hidden-line picture of a mesh surface for the mesh tests.

Usage: hidden_line_reference.py GRID PNG

GRID holds a line "W H NX NY" and then NX * NY lines "u v d", the pixel
position (x right, y down) and depth (smaller is nearer) of grid point
(i, j), i slowest. The surface is rasterised as two triangles per cell
into a depth map; every grid line (between neighbouring grid points) is
then sampled densely, and a sample counts as visible when some pixel
within one pixel of it has a surface depth not nearer than the sample's
(a small tolerance covers the line lying on the surface itself).

The PNG's mesh pixels are those that differ from its pixel (0, 0). Prints
"mesh N visible M reference R": the number of mesh pixels, how many of
them lie within one pixel of a visible sample, and the number of pixels
the visible samples cover.
"""
import sys

import numpy as np
from PIL import Image


def depth_map(w, h, pts):
    nx, ny = pts.shape[:2]
    best = np.full((h, w), np.inf)
    for i in range(nx - 1):
        for j in range(ny - 1):
            p00, p10, p11, p01 = pts[i, j], pts[i + 1, j], pts[i + 1, j + 1], pts[i, j + 1]
            for t in ((p00, p10, p11), (p11, p01, p00)):
                t = np.array(t)
                if not np.all(np.isfinite(t)):
                    continue
                i0 = int(max(0, np.floor(t[:, 0].min()) - 1))
                i1 = int(min(w, np.ceil(t[:, 0].max()) + 2))
                j0 = int(max(0, np.floor(t[:, 1].min()) - 1))
                j1 = int(min(h, np.ceil(t[:, 1].max()) + 2))
                if i0 >= i1 or j0 >= j1:
                    continue
                (x0, y0), (x1, y1), (x2, y2) = t[:, 0:2]
                den = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2)
                if abs(den) < 1e-12:
                    continue
                jj, ii = np.mgrid[j0:j1, i0:i1].astype(float)
                a = ((y1 - y2) * (ii - x2) + (x2 - x1) * (jj - y2)) / den
                b = ((y2 - y0) * (ii - x2) + (x0 - x2) * (jj - y2)) / den
                c = 1 - a - b
                inside = (a >= -1e-9) & (b >= -1e-9) & (c >= -1e-9)
                depth = a * t[0, 2] + b * t[1, 2] + c * t[2, 2]
                box = best[j0:j1, i0:i1]
                take = inside & (depth < box)
                box[take] = depth[take]
    return best


def grow(mask):
    """The pixels within one pixel (3 x 3) of the mask."""
    out = mask.copy()
    out[1:, :] |= mask[:-1, :]
    out[:-1, :] |= mask[1:, :]
    tmp = out.copy()
    out[:, 1:] |= tmp[:, :-1]
    out[:, :-1] |= tmp[:, 1:]
    return out


def main():
    with open(sys.argv[1]) as f:
        w, h, nx, ny = (int(v) for v in f.readline().split())
        pts = np.loadtxt(f).reshape(nx, ny, 3)
    best = depth_map(w, h, pts)
    # The farthest surface depth among each pixel's 3 x 3 neighbours.
    padded = np.pad(best, 1, constant_values=np.inf)
    far = np.max([padded[dj:dj + h, di:di + w] for dj in range(3) for di in range(3)], axis=0)
    finite = pts[np.isfinite(pts[:, :, 2])][:, 2]
    eps = 1e-3 * (finite.max() - finite.min() + 1e-12)
    visible = np.zeros((h, w), bool)
    segments = [(pts[i, j], pts[i + 1, j]) for i in range(nx - 1) for j in range(ny)]
    segments += [(pts[i, j], pts[i, j + 1]) for i in range(nx) for j in range(ny - 1)]
    for p, q in segments:
        if not (np.all(np.isfinite(p)) and np.all(np.isfinite(q))):
            continue
        n = int(np.ceil(4 * np.hypot(q[0] - p[0], q[1] - p[1]))) + 1
        t = np.linspace(0, 1, n)
        u = np.rint(p[0] + t * (q[0] - p[0])).astype(int)
        v = np.rint(p[1] + t * (q[1] - p[1])).astype(int)
        d = p[2] + t * (q[2] - p[2])
        ok = (u >= 0) & (u < w) & (v >= 0) & (v < h)
        u, v, d = u[ok], v[ok], d[ok]
        seen = far[v, u] >= d - eps
        visible[v[seen], u[seen]] = True
    png = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
    assert png.shape[:2] == (h, w), png.shape
    mesh = np.any(png != png[0, 0], axis=2)
    near = grow(visible)
    print("mesh %d visible %d reference %d" % (mesh.sum(), (mesh & near).sum(), visible.sum()))


if __name__ == "__main__":
    main()
