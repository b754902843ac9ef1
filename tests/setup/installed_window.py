# A screen plot from an installed copy of the Python module (Python 3 and
# 2.7): prints the display type and whether the server shows the plot's
# window (xwininfo's map state), while the window is still open.
import subprocess
import sys

import vexlar

vexlar.metafl("XWIN")
sys.stdout.write("display %s\n" % vexlar.getdsp())
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NONE")
vexlar.graf(0., 2., 0., 1., 0., 1., 0., 1.)
handle = vexlar.getxid("WIND")
vexlar.endgrf()
vexlar.vxlfin()
sys.stdout.flush()
status = subprocess.call("xwininfo -id %d | grep 'Map State'" % handle, shell=True)
sys.exit(0 if status == 0 else 1)
