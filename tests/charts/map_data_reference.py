# The polygons of one committed map file as the format's decoders in
# tools/mapdata/formats.py read it with struct: for an own-format file
# (map*.dat) "S id" and then "P lon lat" per point (3 decimals); for a
# GSHHS-format file "R id level n" and then "P lon lat" (6 decimals);
# "E" ends the list.
# Usage: map_data_reference.py FILE
import os
import sys

import numpy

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
    # The records as formats.decode_gshhs finds them, and each record's
    # points by its arithmetic (micro-degrees times 1e-6, longitudes above
    # 180 less 360) on all of them at once: the shoreline files hold
    # hundreds of thousands of points, which one at a time cost seconds.
    for pid, level, offset, count in formats.gshhs_spans(data):
        out.append("R %d %d %d" % (pid, level, count))
        if count:
            values = numpy.frombuffer(data, ">i4", 2 * count, offset) * 1e-6
            lon = values[0::2]
            lon[lon > 180] -= 360
            out.append(("\nP %.6f %.6f" * count)[1:] % tuple(values.tolist()))
out.append("E")
sys.stdout.write("\n".join(out) + "\n")
