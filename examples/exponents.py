# exponents.py - exponents and indexes in texts, from Python.
#
# The lines of chemical formulas and equations of exponents.c: mixalf
# switches the control characters on, "[" raises the following characters,
# "]" lowers them and "$" returns to the base line. Written to PostScript.
import vexlar

vexlar.metafl("POST")
vexlar.setfil("exponents_py.ps")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")

vexlar.height(50)
vexlar.messag("Exponents and indexes", 300, 250)
vexlar.height(30)
vexlar.mixalf()
vexlar.messag("Formulas:", 300, 550)
vexlar.messag("H]2$O,  CO]2$,  H]2$SO]4$,  Fe]2$O]3$", 850, 550)
vexlar.messag("E = mc[2$,  x]i$[2$ + y]i$[2$", 850, 750)

vexlar.vxlfin()
