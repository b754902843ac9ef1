"""A drawing made from Python writes the same file, byte for byte, as the
same drawing made through the C interface (tests/python/probe/
draw_reference.c, which makes the calls of DRAWING below)."""

import os
import subprocess
import unittest

from vxtest import missing, run_script, temp_dir

REFERENCE = os.environ.get("VEXLAR_DRAW_REFERENCE", "")
DEVICES = ["VXMF", "HPGL", "POST", "PDF", "SVG", "PNG"]

DRAWING = """
import sys, vexlar
vexlar.metafl(sys.argv[1])
vexlar.setfil(sys.argv[2])
vexlar.vxlini()
vexlar.line(100, 100, 1500, 900)
vexlar.strtpt(200.0, 1500.0)
vexlar.connpt(800.5, 1700.25)
vexlar.connpt(1400.0, 1200.0)
vexlar.height(60)
vexlar.angle(30)
vexlar.messag("Vexlar draws text", 300, 600)
vexlar.vxlfin()
"""

ROUTINES = ("metafl", "setfil", "vxlini", "line", "strtpt", "connpt", "height", "angle", "messag", "vxlfin")


class SameAsCTest(unittest.TestCase):

    def setUp(self):
        lacking = missing(*ROUTINES)
        if lacking:
            self.skipTest("routines not built yet: " + ", ".join(lacking))
        if not os.path.exists(REFERENCE):
            self.skipTest("the C drawing is not built (reconfigure once the routines exist)")

    def test_each_device_writes_the_same_bytes(self):
        for device in DEVICES:
            with temp_dir() as d:
                c_dir, py_dir = os.path.join(d, "c"), os.path.join(d, "py")
                os.mkdir(c_dir)
                os.mkdir(py_dir)
                subprocess.check_call([REFERENCE, device, "plot.out"], cwd=c_dir)
                rc, out = run_script("import sys; sys.argv[1:] = %r\n%s" % ([device, "plot.out"], DRAWING), cwd=py_dir)
                self.assertEqual(rc, 0, out)
                with open(os.path.join(c_dir, "plot.out"), "rb") as f:
                    from_c = f.read()
                with open(os.path.join(py_dir, "plot.out"), "rb") as f:
                    from_python = f.read()
                if device == "VXMF":
                    self.assertTrue(from_c, "the C drawing wrote nothing")
                self.assertEqual(from_python, from_c, device)


if __name__ == "__main__":
    unittest.main()
