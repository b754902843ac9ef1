# function_plot_svg.py - the function plot of function_plot.py as SVG, the
# format a web page of results shows directly (an <img> or inline).
import math

import vexlar

n = 400
x = [10.0 * i / (n - 1) for i in range(n)]
y = [math.exp(-t / 4.0) * math.sin(2.0 * t) for t in x]

vexlar.metafl("SVG")
vexlar.setfil("function_plot_py.svg")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.name("time t [s]", "X")
vexlar.name("amplitude", "Y")
vexlar.labdig(1, "Y")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)

vexlar.color("BLUE")
vexlar.curve(x, y, n)

vexlar.endgrf()
vexlar.vxlfin()
