# formulas.py - formulas in the texts of a plot, from Python.
#
# The damped oscillation of formulas.c: with texmod("ON") the axis names and
# the title lines are formulas (a fraction, a root, a sum with limits, Greek
# letters). Python's raw strings keep the backslashes of the commands.
# Written to PDF and to PostScript.
import math

import vexlar

n = 300
t = [10.0 * i / (n - 1) for i in range(n)]
a = [math.exp(-0.3 * x) * math.cos(3.0 * x) for x in t]

for device, name in (("PDF", "formulas_py.pdf"), ("POST", "formulas_py.ps")):
    vexlar.metafl(device)
    vexlar.setfil(name)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.complx()
    vexlar.texmod("ON")
    vexlar.linesp(2.5)  # room between title lines for fractions and limits

    vexlar.titlin(r"A damped oscillation $A(t) = A_0 e^{-\gamma t} \cos \omega t$", 2)
    vexlar.titlin(r"$\omega = \sqrt{\omega_0^2 - \gamma^2}, \quad \gamma = \frac{b}{2m}$", 3)
    vexlar.titlin(r"$e^{-\gamma t} = \sum_{k=0}^{\infty} \frac{(-\gamma t)^k}{k!}$", 4)
    vexlar.name(r"time $t$ [s]", "X")
    vexlar.name(r"amplitude $A(t) / A_0$", "Y")
    vexlar.labdig(1, "XY")
    vexlar.axslen(2200, 1200)
    vexlar.axspos(450, 1750)
    vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)
    vexlar.title()

    vexlar.color("BLUE")
    vexlar.curve(t, a, n)
    vexlar.color("FORE")
    vexlar.endgrf()
    vexlar.vxlfin()
