# Map files written by the encoders of tools/mapdata/formats.py into DIR:
# map/map1.dat (own format, a window of lon 10..11, lat 20..21, points on
# thousandths of a degree) and map/gshhs_l.b (GSHHS format, version 7, a
# window of lon 10..10.001, lat 20..20.001, points on micro-degrees). Each
# file is decoded again and must give back its polygons. Prints, per file,
# "F name" and then per polygon "L" and its points "lon lat".
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "mapdata"))
import formats  # noqa: E402

out = sys.argv[1]
rng = random.Random(54)


def ring(n, lon0, lat0, span, unit):
    steps = int(round(span / unit))
    return [(round(lon0 + rng.randint(0, steps) * unit, 9), round(lat0 + rng.randint(0, steps) * unit, 9))
            for _ in range(n)]


own = [(2, ring(7, 10, 20, 1, 0.001)), (8, ring(30, 10.1, 20.1, 0.8, 0.001))]
gshhs = [(1, 1, ring(9, 10, 20, 0.001, 1e-6)), (2, 2, ring(4, 10.0002, 20.0002, 0.0006, 1e-6))]

data = formats.encode_own(own)
assert len(data) % 80 == 0
back = formats.decode_own(data)
assert [p[0] for p in back] == [p[0] for p in own]
for (_, a), (_, b) in zip(own, back):
    assert all(abs(x - u) < 1e-9 and abs(y - v) < 1e-9 for (x, y), (u, v) in zip(a, b)), "own round trip"

shore = formats.encode_gshhs(gshhs)
back_shore = formats.decode_gshhs(shore)
for (_, _, a), (_, _, b) in zip(gshhs, back_shore):
    assert all(abs(x - u) < 1e-12 and abs(y - v) < 1e-12 for (x, y), (u, v) in zip(a, b)), "gshhs round trip"

os.makedirs(os.path.join(out, "map"), exist_ok=True)
with open(os.path.join(out, "map", "map1.dat"), "wb") as f:
    f.write(data)
with open(os.path.join(out, "map", "gshhs_l.b"), "wb") as f:
    f.write(shore)

print("F map1.dat")
for _, points in own:
    print("L")
    for lon, lat in points:
        print("%.9f %.9f" % (lon, lat))
print("F gshhs_l.b")
for _, _, points in gshhs:
    print("L")
    for lon, lat in points:
        print("%.9f %.9f" % (lon, lat))
