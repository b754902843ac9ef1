# The whole-process time of the 1,000,000-point curve on PNG from C
# (bench_curve), from Python (bench_curve.py, numpy arrays where the
# interpreter has numpy) and from Perl (bench_curve.pl), best of three runs
# each, and what each script costs over the C program. The goal: at most
# 0.1 s more than C. The scripts report the time they spend on their own
# before the first library call (interpreter modules, computing the values
# in the language); the rest over C is what the module costs.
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
