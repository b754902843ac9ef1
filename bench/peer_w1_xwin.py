"""The peer tools' W1 line (1,000,000 points with axes) in a window of
PLplot's X driver, xwin (Debian package plplot-driver-xwin): the peer of
Vexlar's 1,000,000-point curve in an X11 window. The window is 853 x 603
pixels, as the other W1 pictures, and closes at plend (no pause).
Run it from the peers' folder (/work/shared/peers): it takes the data and
the timer from their common.py. Used by bench/peers_x11.sh."""
import os
import sys

sys.path.insert(0, os.getcwd())
from common import PNG_W, PNG_H, N_LINE, Timer, line_data  # noqa: E402
import plplot as pl  # noqa: E402

tm = Timer("w1_plp_xwin")
x, y = line_data()
tm.mark("data")
if len(sys.argv) > 1 and sys.argv[1] == "none":
    tm.report()
    sys.exit(0)
pl.plsdev("xwin")
pl.plspage(0.0, 0.0, PNG_W, PNG_H, 0, 0)
pl.plscol0(0, 255, 255, 255)
pl.plscol0(1, 0, 0, 0)
pl.plscol0(2, 31, 119, 180)
pl.plspause(False)
pl.plinit()
ymin, ymax = float(y.min()), float(y.max())
pad = 0.05 * (ymax - ymin)
pl.plenv(0.0, N_LINE - 1.0, ymin - pad, ymax + pad, 0, 0)
pl.pllab("x", "y", "W1 line: N = 1,000,000")
pl.plcol0(2)
pl.plline(x, y)
pl.plend()
tm.mark("render_show")
tm.report()
