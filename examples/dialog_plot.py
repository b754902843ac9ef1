# dialog_plot.py - a plot inside a dialog, from Python.
#
# As dialog_plot.c: a table of six x and y values, a scale for the line
# width, a Plot button and a draw widget. Plot draws the table's curve into
# the draw widget (setxid "WIDG") and keeps its picture (dialog_plot_py.img);
# OK ends the dialog and the values it ended with are printed. In the
# gallery the user's steps come from dialog_plot.input.
from __future__ import print_function

import sys

import vexlar

N = 6


def read_table():
    """The table's columns: x in the first, y in the second."""
    x = [0.0] * N
    y = [0.0] * N
    vexlar.gwgtbl(table, x, N, 1, "COLU")
    vexlar.gwgtbl(table, y, N, 2, "COLU")
    return x, y


def plot(widget):
    x, y = read_table()
    width = int(vexlar.gwgscl(width_scale))

    vexlar.setxid(draw, "WIDG")
    vexlar.metafl("XWIN")
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.erase()
    vexlar.pagera()
    vexlar.axspos(450, 1800)
    vexlar.axslen(2200, 1400)
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.labdig(1, "XY")
    vexlar.graf(0., 5., 0., 1., 0., 10., 0., 2.)
    vexlar.color("RED")
    vexlar.linwid(6 * width)
    vexlar.incmrk(1)
    vexlar.marker(21)
    vexlar.curve(x, y, N)
    vexlar.color("FORE")
    vexlar.endgrf()
    vexlar.rimage("dialog_plot_py.img")
    vexlar.vxlfin()
    vexlar.setxid(0, "NONE")
    print("dialog_plot: plotted %d points with line width %d" % (N, width))
    sys.stdout.flush()


vexlar.swgtit("Dialog plot")
vexlar.swgwth(-25)
vexlar.swgopt("ON", "EDIT")
vexlar.swgopt("COLU", "HEAD")
vexlar.swgdrw(0.75)
main_id = vexlar.wgini("VERT")
vexlar.wglab(main_id, "x and y values:")
table = vexlar.wgtbl(main_id, N, 2)
vexlar.swgtbs(table, "x", 0, 1, "VALU")
vexlar.swgtbs(table, "y", 0, 2, "VALU")
vexlar.swgtbl(table, [0, 1, 2, 3, 4, 5, 1, 4, 3, 7, 6, 9], 2 * N, -2, 0, "CTAB")
vexlar.swgstp(1.)
width_scale = vexlar.wgscl(main_id, "Line width", 1., 10., 3., 0)
button = vexlar.wgpbut(main_id, "Plot")
draw = vexlar.wgdraw(main_id)
vexlar.wgok(main_id)
vexlar.swgcbk(button, plot)
vexlar.wgfin()

x, y = read_table()
print("dialog_plot: x" + "".join(" %g" % v for v in x))
print("dialog_plot: y" + "".join(" %g" % v for v in y))
print("dialog_plot: line width %d" % vexlar.gwgscl(width_scale))
