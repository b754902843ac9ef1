# The intersection of polygons with the window 0..1 x 0..1: one polygon per
# input line ("x y x y ..."); per polygon "A area" and then "V x y" for each
# vertex of the intersection's outline (the closing vertex left out).
import sys

from shapely.geometry import Polygon, box

window = box(0, 0, 1, 1)
with open(sys.argv[1]) as f:
    for line in f:
        v = [float(t) for t in line.split()]
        if not v:
            continue
        cut = Polygon(list(zip(v[0::2], v[1::2]))).intersection(window)
        print("A %.17g" % cut.area)
        for x, y in list(cut.exterior.coords)[:-1]:
            print("V %.17g %.17g" % (x, y))
