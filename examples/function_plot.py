# function_plot.py - a function plot with labelled axes, from Python.
#
# The same damped oscillation as function_plot.c, written to PNG. Sequences
# (lists, tuples) go wherever the C routines take arrays.
import math

import vexlar

n = 400
x = [10.0 * i / (n - 1) for i in range(n)]
y = [math.exp(-t / 4.0) * math.sin(2.0 * t) for t in x]

vexlar.metafl("PNG")
vexlar.setfil("function_plot_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.name("time t [s]", "X")
vexlar.name("amplitude", "Y")
vexlar.labdig(1, "Y")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)

vexlar.color("BLUE")
vexlar.curve(x, y, n)

vexlar.endgrf()
vexlar.vxlfin()
