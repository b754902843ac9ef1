# The 1,000,000-point curve of bench_curve.c (smooth data) to a file from
# Python: x and y as numpy arrays where numpy is installed, else as lists.
# Usage: bench_curve.py FORMAT FILE
import math
import sys
import time

start = time.time()
import vexlar  # noqa: E402

N = 1000000
fmt = sys.argv[1] if len(sys.argv) > 1 else "PNG"
path = sys.argv[2] if len(sys.argv) > 2 else "curve_py.png"
try:
    import numpy
    x = 10.0 * numpy.arange(N, dtype=float) / (N - 1)
    y = numpy.sin(x * 7.0) * numpy.exp(-0.2 * x)
except ImportError:
    x = [10.0 * i / (N - 1) for i in range(N)]
    y = [math.sin(v * 7.0) * math.exp(-0.2 * v) for v in x]
# What the script spends on its own (imports, data) before the library.
sys.stdout.write("own %.6f\n" % (time.time() - start))
vexlar.metafl(fmt)
vexlar.setfil(path)
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.name("t", "X")
vexlar.name("signal", "Y")
vexlar.graf(0., 10., 0., 2., -1., 1., -1., 0.5)
vexlar.curve(x, y, N)
vexlar.endgrf()
vexlar.vxlfin()
