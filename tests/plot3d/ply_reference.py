"""Reads a PLY file twice, with meshio and with a parser of its own, and
prints what both agree on.

Usage: ply_reference.py FILE

Prints "vertices N", then one line "x y z r g b" per vertex (numbers as
read), then "faces M" and one line per face with its vertex numbers.
Exits with 1 when the two readings differ, 2 when meshio is missing.
"""
import sys

import numpy as np


def own(path):
    with open(path, "rb") as f:
        data = f.read().decode("ascii")
    assert data.endswith("\n"), "no final line feed"
    lines = data.split("\n")[:-1]
    assert lines[0] == "ply" and lines[1] == "format ascii 1.0", lines[:2]
    end = lines.index("end_header")
    nv = nf = None
    for line in lines[:end]:
        if line.startswith("element vertex "):
            nv = int(line.split()[2])
        if line.startswith("element face "):
            nf = int(line.split()[2])
    body = lines[end + 1:]
    assert len(body) == nv + nf, (len(body), nv, nf)
    verts = np.array([[float(v) for v in l.split()] for l in body[:nv]]).reshape(-1, 6)
    faces = []
    for l in body[nv:]:
        v = [int(a) for a in l.split()]
        assert v[0] == len(v) - 1, l
        faces.append(v[1:])
    return verts, faces


def main():
    verts, faces = own(sys.argv[1])
    try:
        import meshio
    except ImportError:
        print("meshio is missing")
        sys.exit(2)
    if len(verts) > 0:
        mesh = meshio.read(sys.argv[1], file_format="ply")
        if not np.allclose(mesh.points, verts[:, :3]):
            print("points differ")
            sys.exit(1)
        got = []
        for block in mesh.cells:
            got += [list(map(int, c)) for c in block.data]
        if sorted(got) != sorted(faces):
            print("faces differ", got, faces)
            sys.exit(1)
        for k, name in enumerate(("red", "green", "blue")):
            if not np.array_equal(np.asarray(mesh.point_data[name]), verts[:, 3 + k]):
                print("colours differ")
                sys.exit(1)
    print("vertices %d" % len(verts))
    for v in verts:
        print("%g %g %g %d %d %d" % tuple(v))
    print("faces %d" % len(faces))
    for f in faces:
        print(" ".join(map(str, f)))


main()
