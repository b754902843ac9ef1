"""The triangulation of triang, step by step as a plain list scan: slow,
but short enough to check by reading. Used by the triangulation tests to
check the library's faster search element for element.

Input file (one argument): first line "n nmax", then n lines "x y" (the
values as repr of Python floats, so that they are read back exactly).
Output: "status ntri", then the nmax entries of i1, i2 and i3 (one line
each, the arrays start as zeros), then the 3 corners of the enclosing
triangle as "x y" lines.
"""
import struct
import sys

TOL = 1e-8
COS30 = struct.unpack("f", struct.pack("f", 0.866))[0]


def qquick_order(keys):
    """Ascending keys, equal keys by descending index."""
    return sorted(range(len(keys)), key=lambda i: (keys[i], -i))


def triangulate(x, y, nmax):
    n = len(x)
    i1, i2, i3 = [0] * nmax, [0] * nmax, [0] * nmax
    x, y = list(x) + [0.0] * 3, list(y) + [0.0] * 3
    if nmax < 2 * n + 1:
        return 1, 0, i1, i2, i3, x, y
    m = max(n, 100)
    order = qquick_order(x[:n])
    xmin, xmax, ymin, ymax = min(x[:n]), max(x[:n]), min(y[:n]), max(y[:n])
    d = 3 * max(xmax - xmin, ymax - ymin)
    cx, cy = (xmin + xmax) / 2, (ymin + ymax) / 2
    x[n], y[n] = cx - COS30 * d, cy - 0.5 * d
    x[n + 1], y[n + 1] = cx + COS30 * d, cy - 0.5 * d
    x[n + 2], y[n + 2] = cx, cy + d
    i1[0], i2[0], i3[0] = n + 1, n + 2, n + 3
    done = [False] * (nmax + 1)
    count = 1

    def fail(status):
        return status, 0, i1, i2, i3, x, y

    for k in range(1, n + 1):
        p = order[k - 1]
        px, py = x[p], y[p]
        # Duplicates: the first of coincident points in sorted order wins.
        if k >= 2:
            q = order[k - 2]
            if abs(px - x[q]) < TOL:
                if abs(py - y[q]) < TOL:
                    continue
                skip = False
                j = k - 2
                while j >= 0 and abs(px - x[order[j]]) < TOL:
                    if abs(py - y[order[j]]) < TOL:
                        skip = True
                        break
                    j -= 1
                if skip:
                    continue
        # Cavity: every triangle that is not complete, in slot order.
        ea, eb = [], []
        slot = 0
        while slot < count:
            if done[slot]:
                slot += 1
                continue
            a, b, c = i1[slot] - 1, i2[slot] - 1, i3[slot] - 1
            xa, ya = x[a], y[a]
            dx2, dy2 = x[b] - xa, y[b] - ya
            dx3, dy3 = x[c] - xa, y[c] - ya
            det = dx2 * dy3 - dy2 * dx3
            if abs(det) < TOL:
                return fail(4)
            f = 0.5 / det
            s2 = dx2 * dx2 + dy2 * dy2
            s3 = dx3 * dx3 + dy3 * dy3
            ux = (dy3 * s2 - dy2 * s3) * f
            uy = (dx2 * s3 - dx3 * s2) * f
            r2 = ux * ux + uy * uy
            ex = (xa + ux - px) * (xa + ux - px)
            if ex >= r2 - TOL:
                done[slot] = True
            elif ex + (ya + uy - py) * (ya + uy - py) + TOL < r2:
                if len(ea) + 3 >= m:
                    return fail(3)
                ea += [a + 1, b + 1, c + 1]
                eb += [b + 1, c + 1, a + 1]
                last = count - 1
                i1[slot], i2[slot], i3[slot] = i1[last], i2[last], i3[last]
                done[slot] = done[last]
                count -= 1
                continue
            slot += 1
        # Shared edges.
        for e in range(len(ea)):
            if ea[e] == 0:
                continue
            a, b = ea[e], eb[e]
            for g in range(e + 1, len(ea)):
                if ea[g] == 0:
                    continue
                if a == eb[g] and b == ea[g]:
                    ea[e] = 0
                    ea[g] = 0
        # New triangles.
        for e in range(len(ea)):
            if ea[e] == 0:
                continue
            if count >= nmax:
                return fail(5)
            i1[count], i2[count], i3[count] = ea[e], eb[e], p + 1
            done[count] = False
            count += 1
    slot = 0
    while slot < count:
        if i1[slot] > n or i2[slot] > n or i3[slot] > n:
            last = count - 1
            i1[slot], i2[slot], i3[slot] = i1[last], i2[last], i3[last]
            done[slot] = done[last]
            count -= 1
        else:
            slot += 1
    return 0, count, i1, i2, i3, x, y


def main():
    with open(sys.argv[1]) as f:
        head = f.readline().split()
        n, nmax = int(head[0]), int(head[1])
        x, y = [], []
        for _ in range(n):
            u, v = f.readline().split()
            x.append(float(u))
            y.append(float(v))
    status, ntri, i1, i2, i3, xs, ys = triangulate(x, y, nmax)
    out = ["%d %d" % (status, ntri)]
    for arr in (i1, i2, i3):
        out.append(" ".join(str(v) for v in arr))
    for k in range(n, n + 3):
        out.append("%r %r" % (xs[k], ys[k]))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
