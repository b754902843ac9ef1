# cursor_input.py - points clicked into a screen window, from Python.
#
# As cursor_input.c: the user clicks points into a first window (the right
# button ends), a second window joins them into a curve with their number
# in its plot title and window title, and the picture is kept as a PNG file. csrpts fills the
# lists it is given (as long as nmax) and returns the number of points; it
# lets other Python threads run while it waits. In the gallery the clicks
# come from cursor_input.input.
import vexlar

NMAX = 100


def axes(heading):
    vexlar.name("x", "X")
    vexlar.name("y", "Y")
    vexlar.labdig(1, "XY")
    vexlar.graf(0.0, 10.0, 0.0, 2.0, 0.0, 5.0, 0.0, 1.0)
    vexlar.titlin(heading, 4)
    vexlar.title()


def draw_curve(x, y):
    axes("Curve through %d clicked points" % len(x))
    vexlar.color("RED")
    vexlar.incmrk(1)
    vexlar.marker(21)
    vexlar.curve(x, y, len(x))
    vexlar.color("FORE")
    vexlar.endgrf()


# The first window: the user clicks into the axis system.
vexlar.metafl("XWI1")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
axes("Click points; the right button ends")
px, py = [0] * NMAX, [0] * NMAX
n = vexlar.csrpts(px, py, NMAX)
x = [vexlar.xinvrs(v) for v in px[:n]]
y = [vexlar.yinvrs(v) for v in py[:n]]
vexlar.color("RED")
for a, b in zip(x, y):
    vexlar.rlsymb(21, a, b)
vexlar.color("FORE")
vexlar.endgrf()
vexlar.winmod("NONE")  # the window stays open
vexlar.vxlfin()

# The second window: the curve, and the count in the window's title; the
# right button closes both.
vexlar.metafl("XWI2")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
draw_curve(x, y)
vexlar.wintit("%d clicked points" % len(x))
vexlar.vxlfin()

# The same picture as a file.
vexlar.metafl("PNG")
vexlar.setfil("cursor_input_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()
draw_curve(x, y)
vexlar.vxlfin()
print("%d points" % n)
