# Contour lines of a 1000 x 1000 matrix at 20 levels from Python, to PNG
# and to PDF: the matrix goes to the module as a list of rows. The data are
# those of the peer tools' contour workload (W3).
import math
import resource
import sys
import time

import vexlar

N, LEVELS = 1000, 20
x = [10.0 * i / (N - 1) for i in range(N)]
z = [[math.sin(u) * math.cos(v) for v in x] for u in x]

for fmt, name in (("PNG", "contour_py.png"), ("PDF", "contour_py.pdf")):
    path = sys.argv[1] + "/" + name if len(sys.argv) > 1 else name
    t0 = time.time()
    vexlar.metafl(fmt)
    vexlar.setfil(path)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.graf(0.0, 10.0, 0.0, 2.0, 0.0, 10.0, 0.0, 2.0)
    for k in range(LEVELS):
        vexlar.contur(x, N, x, N, z, -0.95 + 0.1 * k)
    vexlar.endgrf()
    vexlar.vxlfin()
    t = time.time() - t0
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    sys.stdout.write("%-36s %9.3f s  %8.1f MiB peak\n"
                     % ("python%d.%d contour, %s" % (sys.version_info[0], sys.version_info[1], fmt), t, peak))
