# charts.py - measured points, bars and a pie, from Python.
#
# The page of charts.c, written to PNG: measured points with error bars,
# their least-squares line and a spline through them, a grouped bar chart
# with its legend and a pie chart with an exploded share. The legend
# buffer belongs to the module: the strings given in its place are not
# used.
import vexlar

vexlar.metafl("PNG")
vexlar.setfil("charts_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.height(50)
vexlar.messag("Error bars, fits, bars and pies", 900, 80)
vexlar.height(30)

# Measured points with their errors, the fitted line and a spline.
x = [1, 2, 3, 4, 5, 6, 7, 8]
y = [2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1]
lo = [0.4, 0.5, 0.3, 0.6, 0.4, 0.5, 0.7, 0.4]
hi = [0.5, 0.4, 0.6, 0.3, 0.7, 0.4, 0.5, 0.6]
vexlar.axspos(350, 1000)
vexlar.axslen(1050, 750)
vexlar.name("x", "X")
vexlar.name("y", "Y")
vexlar.titlin("Measured points, fit and spline", 4)
vexlar.graf(0.0, 9.0, 0.0, 1.0, 0.0, 18.0, 0.0, 3.0)
vexlar.title()
vexlar.marker(21)
vexlar.hsymbl(20)
vexlar.color("RED")
vexlar.errbar(x, y, lo, hi, 8)
vexlar.color("BLUE")
a, b, r = vexlar.linfit(x, y, 8, "LINE")
vexlar.color("FORE")
vexlar.rlmess("y = %.2f x + %.2f, r = %.4f" % (a, b, r), 0.5, 16.5)
vexlar.polcrv("SPLI")
vexlar.color("GREEN")
vexlar.curve(x, y, 8)
vexlar.polcrv("LINE")
vexlar.color("FORE")
vexlar.endgrf()

# Three series side by side at four positions, with a legend.
pos, zero = [1, 2, 3, 4], [0, 0, 0, 0]
vexlar.legini("", 3, 10)
for i, year in enumerate(["2024", "2025", "2026"]):
    vexlar.leglin("", year, i + 1)
vexlar.axspos(1650, 1000)
vexlar.axslen(1150, 750)
vexlar.titlin("Grouped bars", 4)
vexlar.graf(0.5, 4.5, 1.0, 1.0, 0.0, 9.0, 0.0, 1.0)
vexlar.title()
vexlar.bargrp(3, 0.1)
vexlar.shdpat(3)
vexlar.labels("SECO", "BARS")
vexlar.labpos("OUTS", "BARS")
vexlar.labdig(-1, "BARS")
for series in ([3, 5, 4, 6], [2, 4, 5, 5], [1, 3, 2, 4]):
    vexlar.bars(pos, zero, series, 4)
vexlar.legpos(1700, 270)
vexlar.legend("", 3)
vexlar.endgrf()
vexlar.shdpat(0)

# A pie of five shares; the negative one is exploded.
vexlar.legini("", 5, 8)
for i, region in enumerate(["North", "East", "South", "West", "Centre"]):
    vexlar.leglin("", region, i + 1)
vexlar.axspos(1000, 1900)
vexlar.axslen(600, 600)
vexlar.clrcyc(1, 0x01800080)  # purple: the first cycle colour is white
vexlar.chnpie("BOTH")
vexlar.labels("PERC", "PIE")
vexlar.piegrf("", 1, [30, 25, 20, 15, -10], 5)
vexlar.endgrf()

vexlar.vxlfin()
