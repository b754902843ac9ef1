# Intermediate points of the great circle between two points of the unit
# sphere: lon1 lat1 lon2 lat2 n -> n lines "lon lat" (degrees), evenly spaced
# between the ends, the ends excluded.
import sys

from pyproj import Geod

lon1, lat1, lon2, lat2 = (float(v) for v in sys.argv[1:5])
n = int(sys.argv[5])
for lon, lat in Geod(a=1, b=1).npts(lon1, lat1, lon2, lat2, n):
    print("%.17g %.17g" % (lon, lat))
