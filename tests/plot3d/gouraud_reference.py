#!/usr/bin/python3
"""Smooth colour plots of triangles against matplotlib's tripcolor with
Gouraud shading, rendered at the same pixel size, and against numpy's
linear interpolant, for the tests.
Usage: gouraud_reference.py FILE

FILE holds, one item per line (numbers separated by blanks):
  res x0 y0 x1 y1     resolution (pixels per plot unit) and the pixel block
                      x0..x1, y0..y1 that shows the user square -2.5..2.5,
                      user (x, y) at plot (1100 + 200 x, 1000 - 200 y)
  x, y                the points
  colours             the colour index of each point
  i1 i2 i3 ...        the triangles, point numbers from 1
  then one line of colour indices per pixel row of the block

matplotlib draws the triangles with the point colour indices as values on
a grey ramp (value v gives grey level v) into an image of the block's
size whose pixel centres lie where the block's do. Its renderer blends
neighbouring triangles along their edges and rounds its colours on the
way, so only pixels at least 2 pixels from every triangle edge are
compared with it; the linear interpolant of the colour indices is
compared at every pixel. Pixels within 3 pixels of the block's border are
left out. Prints "checked N worst D exact E": D the largest difference of
colour level from matplotlib over N pixels, E from the interpolant.
"""
import sys

import numpy as np

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit(1)


def read(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    res = float(lines[0][0])
    block = [int(v) for v in lines[0][1:]]
    x, y = (np.array(lines[k], float) for k in (1, 2))
    colours = np.array(lines[3], float)
    tris = np.array(lines[4], int).reshape(-1, 3) - 1
    ours = np.array([[int(v) for v in line] for line in lines[5:]])
    return res, block, x, y, colours, tris, ours


def matplotlib_block(res, block, x, y, colours, tris):
    x0, y0, x1, y1 = block
    w, h = x1 - x0 + 1, y1 - y0 + 1

    # Pixel u covers plot (u - 0.5) / res .. (u + 0.5) / res.
    def user_x(u):
        return ((u - 0.5) / res - 1100) / 200

    def user_y(v):
        return (1000 - (v - 0.5) / res) / 200

    dpi = 100
    fig = plt.figure(figsize=(w / dpi, h / dpi), dpi=dpi, facecolor=(1, 0, 0))
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ax.set_xlim(user_x(x0), user_x(x1 + 1))
    ax.set_ylim(user_y(y1 + 1), user_y(y0))
    ax.tripcolor(x, y, tris, colours, shading="gouraud", cmap="gray", vmin=0, vmax=255)
    fig.canvas.draw()
    rgb = np.asarray(fig.canvas.buffer_rgba())[:, :, :3].astype(int)
    plt.close(fig)
    assert rgb.shape[:2] == (h, w), rgb.shape
    return rgb


def main(path):
    res, block, x, y, colours, tris, ours = read(path)
    x0, y0, x1, y1 = block
    h, w = ours.shape
    assert (h, w) == (y1 - y0 + 1, x1 - x0 + 1)
    rgb = matplotlib_block(res, block, x, y, colours, tris)

    # Pixel centres in pixels and in user units.
    pu, pv = np.meshgrid(np.arange(x0, x1 + 1, dtype=float), np.arange(y0, y1 + 1, dtype=float))
    ux, uy = (pu / res - 1100) / 200, (1000 - pv / res) / 200
    exact = np.full((h, w), np.nan)
    for a, b, c in tris:
        det = (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a])
        wb = ((ux - x[a]) * (y[c] - y[a]) - (uy - y[a]) * (x[c] - x[a])) / det
        wc = ((x[b] - x[a]) * (uy - y[a]) - (y[b] - y[a]) * (ux - x[a])) / det
        inside = (wb >= -1e-9) & (wc >= -1e-9) & (wb + wc <= 1 + 1e-9)
        exact[inside] = ((1 - wb - wc) * colours[a] + wb * colours[b] + wc * colours[c])[inside]

    # Distance of each pixel centre from the nearest triangle edge.
    ex, ey = (x * 200 + 1100) * res, (1000 - 200 * y) * res
    edges = {tuple(sorted((t[i], t[(i + 1) % 3]))) for t in tris for i in range(3)}
    dist = np.full((h, w), np.inf)
    for a, b in edges:
        dx, dy = ex[b] - ex[a], ey[b] - ey[a]
        t = np.clip(((pu - ex[a]) * dx + (pv - ey[a]) * dy) / (dx * dx + dy * dy), 0, 1)
        dist = np.minimum(dist, np.hypot(pu - ex[a] - t * dx, pv - ey[a] - t * dy))

    inner = np.zeros((h, w), bool)
    inner[3:h - 3, 3:w - 3] = True
    grey = (rgb[:, :, 0] == rgb[:, :, 1]) & (rgb[:, :, 1] == rgb[:, :, 2])
    compared = inner & grey & (dist >= 2)
    diff = np.abs(ours - rgb[:, :, 0])
    worst = diff[compared].max() if compared.any() else -1
    off = np.abs(ours - exact)[inner & ~np.isnan(exact)]
    print("checked %d worst %d exact %.3f" % (compared.sum(), worst, off.max() if off.size else -1))
    for v, u in np.argwhere(compared & (diff > 3))[:10]:
        print("pixel %d %d ours %d matplotlib %d" % (x0 + u, y0 + v, ours[v, u], rgb[v, u, 0]))


main(sys.argv[1])
