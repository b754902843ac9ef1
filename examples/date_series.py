# date_series.py - a time series over one year with date labels, from
# Python.
#
# The same daily temperature as date_series.c, written to PNG: the X axis
# shows day numbers from 1 January 2025 as dates, a tick on the first day
# of every month and the month's name centred between the ticks; the Y
# axis is scaled to the data (setscl).
import math

import vexlar

n = 365
day = [float(i) for i in range(n)]
temp = [9.0 - 8.5 * math.cos(2.0 * math.pi * (i - 15) / 365.0) + 2.5 * math.sin(0.9 * i) * math.sin(0.13 * i)
        for i in range(n)]

vexlar.metafl("PNG")
vexlar.setfil("date_series_py.png")
vexlar.filmod("DELETE")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.revscr()  # dark lines on a white page

vexlar.basdat(1, 1, 2025)
vexlar.labels("DATE", "X")
vexlar.labmod("STEP", "MONT", "X")
vexlar.labmod("DAY", "NONE", "X")
vexlar.labmod("YEAR", "NONE", "X")
vexlar.labpos("CENT", "X")
vexlar.setscl(temp, n, "Y")

vexlar.name("2025", "X")
vexlar.name("temperature [C]", "Y")
vexlar.titlin("Daily temperature 2025", 2)
vexlar.graf(0.0, 365.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0)
vexlar.title()

vexlar.color("RED")
vexlar.curve(day, temp, n)

vexlar.endgrf()
vexlar.vxlfin()
