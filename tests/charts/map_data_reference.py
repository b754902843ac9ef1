# The polygons of one committed map file as the format's decoders in
# tools/mapdata/formats.py read it with struct: for an own-format file
# (map*.dat) "S id" and then "P lon lat" per point (3 decimals); for a
# GSHHS-format file "R id level n" and then "P lon lat" (6 decimals);
# "E" ends the list.
# Usage: map_data_reference.py FILE
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "mapdata"))
import formats  # noqa: E402

path = sys.argv[1]
with open(path, "rb") as f:
    data = f.read()
out = []
if path.endswith(".dat"):
    for pid, points in formats.decode_own(data):
        out.append("S %d" % pid)
        out += ["P %.3f %.3f" % p for p in points]
else:
    for pid, level, points in formats.decode_gshhs(data):
        out.append("R %d %d %d" % (pid, level, len(points)))
        out += ["P %.6f %.6f" % p for p in points]
out.append("E")
sys.stdout.write("\n".join(out) + "\n")
