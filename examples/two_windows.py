# two_windows.py - a curve in one screen window and its histogram in a
# second, from Python.
#
# The windows of two_windows.c: a damped oscillation in window 1, the
# histogram of its values as a step line in window 2 on a page of
# 2000 x 1500 units; both get titles of their own, rimage keeps each
# window's picture (two_windows_py_1.img and two_windows_py_2.img), and the
# windows stay on the screen after the plot (winmod "NONE") until the
# script ends.
import math

import vexlar

N = 400
BINS = 16
x = [10.0 * i / (N - 1) for i in range(N)]
y = [math.sin(2.0 * t) * math.exp(-0.15 * t) for t in x]
count = [0] * BINS
for v in y:
    count[min(BINS - 1, max(0, int((v + 1.0) / 2.0 * BINS)))] += 1
hx, hy = [-1.0], [0.0]
for k in range(BINS):
    hx += [-1.0 + 2.0 * k / BINS, -1.0 + 2.0 * (k + 1) / BINS]
    hy += [count[k], count[k]]
hx.append(1.0)
hy.append(0.0)

vexlar.metafl("XWI1")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NONE")
vexlar.wintit("Damped oscillation")
vexlar.name("t", "X")
vexlar.name("y", "Y")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)
vexlar.color("RED")
vexlar.curve(x, y, N)
vexlar.color("FORE")
vexlar.endgrf()
vexlar.rimage("two_windows_py_1.img")

vexlar.pagwin(2000, 1500)
vexlar.opnwin(2)
vexlar.wintit("Histogram of y")
vexlar.axspos(300, 1300)
vexlar.axslen(1500, 1000)
vexlar.name("y", "X")
vexlar.name("count", "Y")
vexlar.graf(-1.0, 1.0, -1.0, 0.5, 0.0, 100.0, 0.0, 20.0)
vexlar.color("GREEN")
vexlar.curve(hx, hy, len(hx))
vexlar.color("FORE")
vexlar.endgrf()
vexlar.rimage("two_windows_py_2.img")

vexlar.selwin(1)
vexlar.vxlfin()
