# fonts.py - one plot in the fonts of the device and of a font file, from
# Python.
#
# The same resonance curve as fonts.c: in the PostScript fonts
# Palatino-Roman and Helvetica-Bold to PDF and PostScript, and in the
# TrueType font file DejaVuSans.ttf (found among the system's fonts) to PNG.
import math

import vexlar

n = 300
x = [3.0 * i / (n - 1) for i in range(n)]
y = [1.0 / math.sqrt((1.0 - t * t) ** 2 + (0.3 * t) ** 2) for t in x]


def plot(device, name, truetype):
    vexlar.metafl(device)
    vexlar.setfil(name)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    if truetype:
        vexlar.revscr()
        vexlar.shdcha()
        vexlar.ttfont("DejaVuSans.ttf")
    else:
        vexlar.psfont("Palatino-Roman")

    vexlar.name("frequency ratio", "X")
    vexlar.name("amplification", "Y")
    vexlar.titlin("Resonance of a damped oscillator", 2)
    vexlar.graf(0.0, 3.0, 0.0, 0.5, 0.0, 4.0, 0.0, 1.0)
    if not truetype:
        vexlar.psfont("Helvetica-Bold")
    vexlar.title()

    vexlar.color("RED")
    vexlar.curve(x, y, n)
    vexlar.color("FORE")
    vexlar.height(30)
    vexlar.rlmess("damping 0.15", 1.2, 3.5)

    vexlar.endgrf()
    vexlar.vxlfin()


plot("PDF", "fonts_py.pdf", False)
plot("PS", "fonts_py.ps", False)
plot("PNG", "fonts_py.png", True)
