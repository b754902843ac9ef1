"""Measures the solid captured in a PLY file: read by meshio, checked
against a parser of its own (ply_reference.py), then measured with numpy
and scipy.

Usage: solid_reference.py FILE [--points]

Prints one line per measure:
  vertices N / faces M
  edges MIN MAX          face edge lengths (zero-length edges left out)
  radius MIN MAX         vertex distances from the middle of their box
  volume V               scipy ConvexHull volume of the vertices
  outward K              faces whose normal points away from that middle
  corners C              the corner counts of the faces, sorted and joined
  level Z RHO            per height Z (to 1e-6, upwards) the largest
                         distance RHO of its vertices from the Z axis
  colour R G B           each distinct vertex colour (0..255), sorted
  first R G B / last R G B   the colour of the first and of the last face
  point X Y Z            with --points: each corner of each face, face by
                         face
Exits with 1 when meshio and the own parser disagree, 2 without meshio.
"""
import contextlib
import io
import os
import runpy
import sys
import traceback

import numpy as np


def read_mesh(path):
    """A PLY file read by meshio, its vertices (an n x 3 array) and its faces
    (lists of vertex numbers); prints their counts."""
    import meshio

    mesh = meshio.read(path, file_format="ply")
    pts = np.asarray(mesh.points, dtype=float)
    faces = []
    for block in mesh.cells:
        faces += [list(map(int, c)) for c in block.data]
    print("vertices %d" % len(pts))
    print("faces %d" % len(faces))
    return mesh, pts, faces


def own_parser(path):
    """What ply_reference.py prints for the file, and its exit status: run
    in this interpreter, as it would run on its own, with numpy already
    loaded."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ply_reference.py")
    out = io.StringIO()
    status = 0
    argv = sys.argv
    sys.argv = [script, path]
    try:
        with contextlib.redirect_stdout(out):
            runpy.run_path(script, run_name="__main__")
    except SystemExit as e:
        status = e.code if isinstance(e.code, int) else (0 if e.code is None else 1)
    except Exception:
        traceback.print_exc()
        status = 1
    finally:
        sys.argv = argv
    return status, out.getvalue()


def main():
    status, own = own_parser(sys.argv[1])
    if status != 0:
        print(own.strip())
        sys.exit(status)
    if own.startswith("vertices 0\n"):
        print("vertices 0")
        print("faces 0")
        return
    from scipy.spatial import ConvexHull

    mesh, pts, faces = read_mesh(sys.argv[1])
    if len(pts) == 0:
        return
    # The middle of the bounding box: the centre of every symmetric solid,
    # however its vertices crowd (at the poles of a sphere, say).
    centre = (pts.min(axis=0) + pts.max(axis=0)) / 2
    edges = []
    outward = 0
    for f in faces:
        p = pts[f]
        for k in range(len(f)):
            d = np.linalg.norm(p[(k + 1) % len(f)] - p[k])
            if d > 1e-9:
                edges.append(d)
        # Newell's normal: well defined for any simple polygon, also with
        # coincident corners.
        n = np.zeros(3)
        for k in range(len(f)):
            a, b = p[k], p[(k + 1) % len(f)]
            n += np.array([(a[1] - b[1]) * (a[2] + b[2]), (a[2] - b[2]) * (a[0] + b[0]),
                           (a[0] - b[0]) * (a[1] + b[1])])
        if np.dot(n, p.mean(axis=0) - centre) > 0:
            outward += 1
    if edges:
        print("edges %.9g %.9g" % (min(edges), max(edges)))
    r = np.linalg.norm(pts - centre, axis=1)
    print("radius %.9g %.9g" % (r.min(), r.max()))
    try:
        print("volume %.9g" % ConvexHull(pts).volume)
    except Exception:  # flat or too few points
        print("volume 0")
    print("outward %d" % outward)
    print("corners %s" % ",".join(str(c) for c in sorted(len(f) for f in faces)))
    levels = {}
    for p in pts:
        z = round(p[2], 6) + 0.0
        levels[z] = max(levels.get(z, 0.0), float(np.hypot(p[0], p[1])))
    for z in sorted(levels):
        print("level %.6f %.6f" % (z, levels[z]))
    if "--points" in sys.argv[2:]:
        for f in faces:
            for p in pts[f]:
                print("point %.9g %.9g %.9g" % tuple(p))
    data = mesh.point_data
    if all(k in data for k in ("red", "green", "blue")):
        for c in sorted({(int(r), int(g), int(b)) for r, g, b in zip(data["red"], data["green"], data["blue"])}):
            print("colour %d %d %d" % c)
        if faces:
            for key, f in (("first", faces[0]), ("last", faces[-1])):
                print("%s %d %d %d" % (key, data["red"][f[0]], data["green"][f[0]], data["blue"][f[0]]))


if __name__ == "__main__":
    main()
