# quick_plots.py - the quick plots of the Python module.
#
# plot, contour and surshade each draw a whole plot in one call: they open
# the plot when none is open (on the screen unless metafl chose the
# output), clear the page of the one before, scale the axes to the data and
# leave the plot open until vxlfin. setvar presets what they apply, here
# the title and the axis names.
import math

import vexlar

n = 200
x = [4.0 * math.pi * i / (n - 1) for i in range(n)]
y = [math.sin(t) * math.exp(-t / 8.0) for t in x]

vexlar.metafl("PNG")
vexlar.setfil("quick_plots_py.png")
vexlar.filmod("DELETE")
vexlar.setvar("T1", "a damped wave")
vexlar.setvar("X", "t")
vexlar.setvar("Y", "amplitude")
vexlar.plot(x, y)
vexlar.vxlfin()

# A matrix of one row per x value, one value per y value.
gx = [-2.0 + 4.0 * i / 29 for i in range(30)]
gy = [-2.0 + 4.0 * j / 29 for j in range(30)]
z = [[math.exp(-(u * u + v * v)) * math.cos(2.0 * u) for v in gy] for u in gx]

vexlar.metafl("PNG")
vexlar.setfil("quick_contour_py.png")
vexlar.setvar("T1", "contour lines")
vexlar.setvar("X", "x")
vexlar.setvar("Y", "y")
vexlar.contour(z, gx, gy)
vexlar.vxlfin()

vexlar.metafl("PNG")
vexlar.setfil("quick_surface_py.png")
vexlar.setvar("T1", "a shaded surface")
vexlar.surshade(z, gx, gy)
vexlar.vxlfin()
