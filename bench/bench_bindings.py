# Call overhead of the Python module: one small setter called 1,000,000
# times inside an open plot.
import resource
import sys
import time

import vexlar

N = 1000000
vexlar.metafl("VIRT")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
t0 = time.time()
for _ in range(N):
    vexlar.height(36)
t = time.time() - t0
vexlar.vxlfin()
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
sys.stdout.write("%-36s %9.3f s  %8.1f MiB peak  (%.0f ns per call)\n"
                 % ("python%d.%d height x 1e6" % sys.version_info[:2], t, peak, t / N * 1e9))

# The widget family: a widget callback round trip (N clicks of a button
# from the input file, each calling the script's callable from the dialog
# loop; goal: at most 20 us per callback), then a setter and an item-list
# count on a headless dialog. The input file is read at the process's first
# wait, so the callback dialog comes first.
import os
import tempfile

CLICKS = 20000
handle, path = tempfile.mkstemp(suffix=".input")
os.write(handle, b"widget 2 click\n" * CLICKS + b'menu "&OK"\n')
os.close(handle)
os.environ["VEXLAR_WINDOWS"] = "headless"
os.environ["VEXLAR_INPUT"] = path
calls = [0]


def clicked(i):
    calls[0] += 1


main = vexlar.wgini("VERT")
button = vexlar.wgpbut(main, "go")
vexlar.swgcbk(button, clicked)
t0 = time.time()
vexlar.wgfin()
t_cb = time.time() - t0
os.remove(path)
sys.stdout.write("%-36s %9.3f s  (%.2f us per callback, goal 20, %d calls)\n"
                 % ("python widget callback x %d" % CLICKS, t_cb, t_cb / CLICKS * 1e6, calls[0]))

M = 200000
main = vexlar.wgini("VERT")
t0 = time.time()
for _ in range(M):
    vexlar.swgwth(20)
t_set = time.time() - t0
t0 = time.time()
for _ in range(M):
    vexlar.itmcnt("a|b|c")
t_cnt = time.time() - t0
vexlar.wgfin()
sys.stdout.write("%-36s %9.3f s  (%.0f ns per call)\n" % ("python swgwth x 2e5", t_set, t_set / M * 1e9))
sys.stdout.write("%-36s %9.3f s  (%.0f ns per call)\n" % ("python itmcnt x 2e5", t_cnt, t_cnt / M * 1e9))

# swgval (a progress bar advanced, each call a new value and a repaint;
# then the value it has, the call alone) and gwgscl on a shown headless
# dialog: goal at most 500 ns per call, against the C peer
# bench_bindings; then a 100 x 20 table filled by swgtbl and read back by
# gwgtbl (best of five).
main = vexlar.wgini("VERT")
bar = vexlar.wgpbar(main, 0.0, 100.0, 1.0)
scale = vexlar.wgscl(main, "Scale", 0.0, 10.0, 4.0, 1)
vexlar.reawgt()
t0 = time.time()
for k in range(M):
    vexlar.swgval(bar, 100.0 * k / M)
t_val = time.time() - t0
t0 = time.time()
for _ in range(M):
    vexlar.swgval(bar, 50.0)
t_same = time.time() - t0
t0 = time.time()
for _ in range(M):
    vexlar.gwgscl(scale)
t_scl = time.time() - t0
vexlar.sendok()
vexlar.wgfin()
sys.stdout.write("%-36s %9.3f s  (%.0f ns per call, goal 500)\n" % ("python swgval x 2e5", t_val, t_val / M * 1e9))
sys.stdout.write("%-36s %9.3f s  (%.0f ns per call, goal 500)\n"
                 % ("python swgval unchanged x 2e5", t_same, t_same / M * 1e9))
sys.stdout.write("%-36s %9.3f s  (%.0f ns per call, goal 500)\n" % ("python gwgscl x 2e5", t_scl, t_scl / M * 1e9))

ROWS, COLUMNS = 100, 20
values = [k * 0.25 for k in range(ROWS * COLUMNS)]
best = None
for _ in range(5):
    main = vexlar.wgini("VERT")
    table = vexlar.wgtbl(main, ROWS, COLUMNS)
    vexlar.reawgt()
    back = [0.0] * (ROWS * COLUMNS)
    t0 = time.time()
    vexlar.swgtbl(table, values, ROWS * COLUMNS, 2, 0, "RTAB")
    vexlar.gwgtbl(table, back, ROWS * COLUMNS, 0, "RTAB")
    t = time.time() - t0
    best = t if best is None else min(best, t)
    vexlar.sendok()
    vexlar.wgfin()
sys.stdout.write("%-36s %9.3f ms%s\n" % ("python swgtbl + gwgtbl 100 x 20", best * 1e3,
                                       "" if back == values else " VALUES WRONG"))
