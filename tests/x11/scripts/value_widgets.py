# A dialog with every value widget, from Python (2 and 3): as
# value_widgets.c, the setters fill the widgets, the user presses Show (the
# getters while the dialog runs), changes each widget and presses OK (the
# getters after it).
from __future__ import print_function

import sys

import vexlar


def show(when):
    print('%s: text "%s"' % (when, vexlar.gwgtxt(text)))
    print("%s: scale %g" % (when, vexlar.gwgscl(scale)))
    print("%s: list %d" % (when, vexlar.gwglis(lst)))
    print("%s: drop-down %d" % (when, vexlar.gwglis(drop)))
    print("%s: check %d" % (when, vexlar.gwgbut(check)))
    print("%s: box %d" % (when, vexlar.gwgbox(box)))
    cells = [0.0] * 4
    vexlar.gwgtbl(table, cells, 4, 0, "RTAB")
    print("%s: table %s" % (when, " ".join("%g" % v for v in cells)))
    print('%s: file "%s"' % (when, vexlar.gwgfil(file_id)))
    sys.stdout.flush()


def pressed(widget):
    show("running")


vexlar.swgtit("Value widgets")
vexlar.swgwth(40)
vexlar.swgopt("ON", "EDIT")
m = vexlar.wgini("VERT")
text = vexlar.wgtxt(m, "first")
scale = vexlar.wgscl(m, "Scale", 0., 100., 50., 0)
lst = vexlar.wglis(m, "alpha|beta|gamma|delta", 1)
drop = vexlar.wgdlis(m, "x|y|z", 1)
check = vexlar.wgbut(m, "Check", 0)
box = vexlar.wgbox(m, "p|q|r", 1)
table = vexlar.wgtbl(m, 2, 2)
file_id = vexlar.wgfil(m, "File", "first.dat", "*.dat")
button = vexlar.wgpbut(m, "Show")
vexlar.wgok(m)
vexlar.swgcbk(button, pressed)

vexlar.swgtxt(text, "set")
vexlar.swgscl(scale, 20.)
vexlar.swglis(lst, 2)
vexlar.swglis(drop, 3)
vexlar.swgbut(check, 1)
vexlar.swgbox(box, 2)
vexlar.swgtbl(table, [1.5, 2., 3., 4.25], 4, -2, 0, "RTAB")
vexlar.swgfil(file_id, "set.dat")
vexlar.wgfin()
show("after OK")
