# Contour lines of a 1000 x 1000 matrix at 20 levels from Python, to PNG
# and to PDF: the matrix goes to the module as a list of rows.
import math
import resource
import sys
import time

import vexlar

N, LEVELS = 1000, 20
x = [-3.0 + 6.0 * i / (N - 1) for i in range(N)]
z = [[math.exp(-((u + 1) ** 2 + v ** 2)) + 0.8 * math.exp(-2 * ((u - 1.2) ** 2 + (v - 0.5) ** 2)) +
      0.05 * math.sin(5 * u) * math.cos(4 * v) for v in x] for u in x]

for fmt, name in (("PNG", "contour_py.png"), ("PDF", "contour_py.pdf")):
    path = sys.argv[1] + "/" + name if len(sys.argv) > 1 else name
    t0 = time.time()
    vexlar.metafl(fmt)
    vexlar.setfil(path)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.graf(-3.0, 3.0, -3.0, 1.0, -3.0, 3.0, -3.0, 1.0)
    for k in range(LEVELS):
        vexlar.contur(x, N, x, N, z, 0.05 * (k + 0.5))
    vexlar.endgrf()
    vexlar.vxlfin()
    t = time.time() - t0
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    sys.stdout.write("%-36s %9.3f s  %8.1f MiB peak\n"
                     % ("python%d.%d contour, %s" % (sys.version_info[0], sys.version_info[1], fmt), t, peak))
