# The whole-process time of the 1,000,000-point curve on PNG from C
# (bench_curve), from Python (bench_curve.py, numpy arrays where the
# interpreter has numpy) and from Perl (bench_curve.pl), best of three runs
# each, and what each script costs over the C program. The goal: at most
# 0.1 s more than C. The scripts report the time they spend on their own
# before the first library call (interpreter modules, computing the values
# in the language); the rest over C is what the module costs.
#
# Then the quick plots: C qplot of the same points, whole process (goal: at
# most 0.1 s), and `python3 -c` with vexlar.plot of numpy arrays, whole
# process with the numpy import (goal: at most 0.3 s); and the conversion of
# a 1000 x 1000 numpy matrix, copied at once, against the walk over the same
# values as nested lists, beside numpy's own copy of the matrix, and the
# whole quick contour of it; and the peak memory that a 10,000,000-point
# curve from numpy arrays of three dtypes adds.  The numpy figures need an
# interpreter with numpy that loads the module: PYTHON, or the system's
# python3.
# Usage: bench_scripts.py BUILD_DIR OUT_DIR [PYTHON]
import os
import subprocess
import sys
import time

build, out = sys.argv[1], sys.argv[2]
python = sys.argv[3] if len(sys.argv) > 3 else "python3"
here = os.path.dirname(os.path.abspath(__file__))
py_dirs = [d for d in sorted(os.listdir(os.path.join(build, "python"))) if d.startswith("py3")] \
    if os.path.isdir(os.path.join(build, "python")) else []
env = dict(os.environ)
if py_dirs:
    env["PYTHONPATH"] = os.path.join(build, "python", py_dirs[0])


def best(cmd, runs=3):
    """(whole, own) of the fastest run."""
    runs_seen = []
    for _ in range(runs):
        t0 = time.time()
        out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, check=True, universal_newlines=True).stdout
        whole = time.time() - t0
        own = [float(line.split()[1]) for line in out.splitlines() if line.startswith("own ")]
        runs_seen.append((whole, own[0] if own else 0.0))
    return min(runs_seen)


c = best([os.path.join(build, "bench", "bench_curve"), "PNG", os.path.join(out, "curve_c.png")])[0]
rows = [("C curve 1e6 points, PNG", (c, 0.0))]
if py_dirs:
    numpy = subprocess.call([python, "-c", "import numpy"], stderr=subprocess.DEVNULL) == 0
    label = "Python (%s)" % ("numpy arrays" if numpy else "lists, no numpy")
    rows.append((label, best([python, os.path.join(here, "bench_curve.py"), "PNG", os.path.join(out, "curve_py.png")])))
if os.path.isdir(os.path.join(build, "perl", "lib")):
    rows.append(("Perl (arrays)", best(["perl", "-I" + os.path.join(build, "perl", "lib"),
                                        os.path.join(here, "bench_curve.pl"), "PNG", os.path.join(out, "curve_pl.png")])))
for label, (t, own) in rows:
    extra = "" if label.startswith("C ") else \
        "  %+.3f s over C (goal: at most +0.100 s), %.3f s of it the script's own, %+.3f s the module's" \
        % (t - c, own, t - c - own)
    sys.stdout.write("%-36s %9.3f s whole process%s\n" % (label, t, extra))


# ---- Quick plots ----------------------------------------------------------

def with_numpy():
    """An interpreter that imports numpy and the module, or None."""
    for exe in (python, "/usr/bin/python3"):
        if subprocess.call([exe, "-c", "import numpy, vexlar"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL) == 0:
            return exe
    return None


QUICK_PLOT = """
import numpy, vexlar
x = 10.0 * numpy.arange(1000000, dtype=float) / 999999
y = numpy.sin(x * 7.0) * numpy.exp(-0.2 * x)
vexlar.metafl("PNG")
vexlar.setfil(%r)
vexlar.filmod("DELETE")
vexlar.plot(x, y)
vexlar.errmod("PROT", "OFF")
vexlar.vxlfin()
"""

# contur at level 0 converts its arrays and is refused by the library at
# once: the time of the conversion alone.
CONVERSION = """
import sys, time, numpy, vexlar
x = numpy.linspace(-2.0, 2.0, 1000)
y = numpy.linspace(-2.0, 2.0, 1000)
z = numpy.sin(numpy.add.outer(x * x, y))
nested = z.tolist()
def best(f, runs=5):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)
block = best(lambda: vexlar.contur(x, 1000, y, 1000, z, 0.5))
walk = best(lambda: vexlar.contur(x, 1000, y, 1000, nested, 0.5))
copy = best(lambda: z.copy())
vexlar.metafl("PNG")
vexlar.setfil(%r)
vexlar.filmod("DELETE")
t0 = time.perf_counter()
vexlar.contour(z, x, y)
vexlar.errmod("PROT", "OFF")
vexlar.vxlfin()
whole = time.perf_counter() - t0
sys.stdout.write("fig %%.6f %%.6f %%.6f %%.6f\\n" %% (block, walk, copy, whole))
"""

cq = best([os.path.join(build, "bench", "bench_curve"), "PNG", os.path.join(out, "qplot_c.png"), "1000000", "quick"])[0]
sys.stdout.write("%-36s %9.3f s whole process (goal: at most 0.100 s)\n" % ("C qplot 1e6 points, PNG", cq))
npy = with_numpy() if py_dirs else None
if npy is None:
    sys.stdout.write("Python quick plots: no interpreter with numpy loads the module\n")
else:
    t = best([npy, "-c", QUICK_PLOT % os.path.join(out, "plot_py.png")])[0]
    imports = best([npy, "-c", "import numpy, vexlar"])[0]
    sys.stdout.write("%-36s %9.3f s whole process with numpy's import (goal: at most 0.300 s); "
                     "importing numpy and vexlar alone: %.3f s\n" % ("python3 -c vexlar.plot, numpy 1e6", t, imports))
    r = subprocess.run([npy, "-c", CONVERSION % os.path.join(out, "contour_py.png")], env=env,
                       stdout=subprocess.PIPE, check=True, universal_newlines=True).stdout
    block, walk, copy, whole = [float(v) for line in r.splitlines() if line.startswith("fig ")
                                for v in line.split()[1:]]
    sys.stdout.write("%-36s %9.2f ms (numpy's own copy of it: %.2f ms)\n"
                     % ("1000x1000 matrix copied at once", block * 1e3, copy * 1e3))
    sys.stdout.write("%-36s %9.2f ms (%.1f times the block copy)\n"
                     % ("the same values walked as lists", walk * 1e3, walk / block if block > 0 else 0.0))
    sys.stdout.write("%-36s %9.3f s\n" % ("contour(z, x, y) of it to PNG", whole))

# ---- Numbers from numpy arrays ---------------------------------------------
# A 10,000,000-point curve to PNG from numpy arrays: the peak memory that the
# curve call adds, as a ratio to the points as doubles (1.0: the converters'
# one copy of the data, nothing more), for float64 in C order (copied at
# once) and for float32 and int32 (read element by element from their
# buffers), with the time of the call.

PEAK = """
import resource, sys, time, numpy, vexlar
n = 10000000
x = numpy.empty(n, dtype=sys.argv[1])
y = numpy.empty(n, dtype=sys.argv[1])
for k in range(0, n, 100000):
    t = numpy.arange(k, k + 100000, dtype=float)
    x[k:k + 100000] = 10.0 * t / (n - 1)
    y[k:k + 100000] = 100.0 * numpy.sin(t * 7e-6)
vexlar.metafl("PNG")
vexlar.setfil(sys.argv[2])
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -100.0, 100.0, -100.0, 50.0)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
t0 = time.perf_counter()
vexlar.curve(x, y, n)
took = time.perf_counter() - t0
added = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
vexlar.endgrf()
vexlar.vxlfin()
sys.stdout.write("fig %d %d %.6f\\n" % (added * 1024, 8 * (x.size + y.size), took))
"""

if npy is not None:
    for dtype in ("float64", "float32", "int32"):
        r = subprocess.run([npy, "-c", PEAK, dtype, os.path.join(out, "curve_1e7_py.png")], env=env,
                           stdout=subprocess.PIPE, check=True, universal_newlines=True).stdout
        added, data, took = [float(v) for line in r.splitlines() if line.startswith("fig ") for v in line.split()[1:]]
        sys.stdout.write("%-36s %9.1f MB peak added, %.2f x the %.0f MB of the points as doubles, %.3f s\n"
                         % ("curve 1e7 points, numpy " + dtype, added / 1e6, added / data, data / 1e6, took))

# ---- Item lists from Python ------------------------------------------------
# itmcnt over 100,000 items (about 1 MB) and itmstr of the last one, best of
# five each (goal: at most 5 ms a call, as from C: bench_widgets).

ITEMS = """
import sys, time, vexlar
items = "|".join("item%06d" % i for i in range(1, 100001))
def best(f, runs=5):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        f()
        times.append(time.perf_counter() - t0)
    return min(times)
count = best(lambda: vexlar.itmcnt(items))
last = best(lambda: vexlar.itmstr(items, 100000))
assert vexlar.itmcnt(items) == 100000 and vexlar.itmstr(items, 100000) == "item100000"
sys.stdout.write("fig %f %f\\n" % (count, last))
"""

if py_dirs:
    r = subprocess.run([python, "-c", ITEMS], env=env, stdout=subprocess.PIPE, check=True,
                       universal_newlines=True).stdout
    count, last = [float(v) for line in r.splitlines() if line.startswith("fig ") for v in line.split()[1:]]
    sys.stdout.write("%-36s %9.3f ms (goal: at most 5 ms)\n" % ("python itmcnt of 100,000 items", count * 1e3))
    sys.stdout.write("%-36s %9.3f ms (goal: at most 5 ms)\n" % ("python itmstr of the last item", last * 1e3))
