# A table from Python on a display: the user (x11_drive) types into its
# cells, tabs on from one, and presses OK. Prints the cells whose callback
# ran and the values the table holds afterwards.
import vexlar

cells = set()


def cell(i, row, col):
    cells.add((row, col))


vexlar.swgtit("Script tables")
vexlar.swgopt("ON", "EDIT")
m = vexlar.wgini("VERT")
t = vexlar.wgtbl(m, 2, 2)
vexlar.wgok(m)
vexlar.swgcb2(t, cell)
vexlar.wgfin()
print("cells %s" % sorted(cells))
values = [0.0] * 4
vexlar.gwgtbl(t, values, 4, 0, "RTAB")
print("values %s" % " ".join("%g" % x for x in values))
print("ended")
