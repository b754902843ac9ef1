# widgets_tour.py - the dialog of widgets_tour.c from Python: every kind of
# widget in one dialog; the scale's callback reports each new position.
import vexlar

ramp = bytes(v for y in range(8) for x in range(16) for v in (255 - 16 * x, 30 * y, 16 * x))


def scale_moved(id):
    print("widgets_tour: the scale moved")


def entry_chosen(id):
    print("widgets_tour: menu entry %d chosen" % id)


main = vexlar.wgini("VERT")
edit = vexlar.wgpop(main, "Edit")
copy = vexlar.wgapp(edit, "Copy")
vexlar.wgsep(edit)
paste = vexlar.wgapp(edit, "Paste")
vexlar.swgcbk(copy, entry_chosen)
vexlar.swgcbk(paste, entry_chosen)
vexlar.wglab(main, "Every kind of widget")
vexlar.wgimg(main, "a colour ramp", ramp, 16, 8)
vexlar.wgbut(main, "A check button", 1)
vexlar.wgtxt(main, "a text field")
vexlar.wgltxt(main, "Name:", "Vexlar", 60)
vexlar.wglis(main, "one|two|three", 2)
vexlar.wgdlis(main, "red|green|blue", 1)
vexlar.wgbox(main, "small|medium|large", 2)
scale = vexlar.wgscl(main, "Speed", 0.0, 10.0, 5.0, 1)
vexlar.swgcbk(scale, scale_moved)
pbar = vexlar.wgpbar(main, 0.0, 100.0, 10.0)
vexlar.wgsep(main)
vexlar.wgstxt(main, 3, 20)
vexlar.wgdraw(main)
vexlar.wgfil(main, "Open data", "data.dat", "*.dat")
vexlar.wgcmd(main, "Run true", "true")
vexlar.wgok(main)
vexlar.wgfin()
print("widgets_tour: scale %d and progress bar %d done" % (scale, pbar))
