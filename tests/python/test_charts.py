"""Chart functions whose Python form differs from the C call: the legend
functions work on a legend buffer of the module, never on the script's
strings; arrays come as sequences, outputs as results, and polar is
grafp under another name."""

import os
import unittest

import vexlar
from vxtest import PlotTestCase, needs, run_script, temp_dir

LEGEND = ("legini", "leglin", "nxlegn", "nylegn")


@needs(*LEGEND)
class LegendBufferTest(PlotTestCase):

    def size(self, buffer=""):
        return vexlar.nxlegn(buffer), vexlar.nylegn(buffer)

    def test_lines_live_in_the_module_buffer(self):
        buffer = "the script's own text"
        vexlar.legini(buffer, 3, 20)
        empty = self.size()
        vexlar.leglin(buffer, "first line", 1)
        vexlar.leglin("", "second", 2)
        filled = self.size("ignored")
        self.assertGreater(filled[0], empty[0])
        # Whatever string stands for the buffer, the same legend is read.
        self.assertEqual(self.size("x" * 500), filled)
        self.assertEqual(buffer, "the script's own text")

    def test_a_new_legini_discards_the_lines(self):
        vexlar.legini("", 3, 20)
        fresh = self.size()
        vexlar.leglin("", "a rather long line", 1)
        self.assertNotEqual(self.size(), fresh)
        vexlar.legini("", 3, 20)
        self.assertEqual(self.size(), fresh)

    def test_sizes_that_make_no_buffer(self):
        for nlin, nmax in [(-1, 5), (2, -3), (2 ** 31 - 1, 2)]:
            try:
                vexlar.legini("", nlin, nmax)
            except MemoryError as e:
                self.assertEqual(str(e), "out of memory in legini")
            else:
                self.fail("legini(%d, %d) made a buffer" % (nlin, nmax))
        # No buffer now: the routines refuse instead of failing in Python.
        vexlar.leglin("", "text", 1)
        self.assertEqual(self.size(), (0, 0))

    def test_refused_legini_leaves_no_buffer_too_small_for_the_library(self):
        # The library keeps the layout of the legini it accepted (80 lines of
        # 256 characters); the refused call makes a buffer of one byte.
        rc, out = run_script("""
import sys, vexlar
vexlar.metafl("VXMF")
vexlar.setfil("p.met")
vexlar.vxlini()
vexlar.legini("", 80, 256)
vexlar.legini("", 0, 10)
vexlar.leglin("", "x" * 200, 80)
sys.stdout.write("size %d %d\\n" % (vexlar.nxlegn(""), vexlar.nylegn("")))
vexlar.vxlfin()
""", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertIn("size 0 0", out)

    @needs("legend", "graf", "endgrf")
    def test_legend_draws_the_module_buffer(self):
        # Without legini the library refuses; after it, whatever string
        # stands for the buffer, the legend of the module's lines is drawn.
        rc, out = run_script("""
import sys, vexlar
vexlar.metafl("VXMF")
vexlar.setfil("legend.met")
vexlar.vxlini()
vexlar.graf(0.0, 10.0, 0.0, 2.0, 0.0, 10.0, 0.0, 2.0)
vexlar.legend("", 7)
sys.stdout.write("[refused]\\n")
vexlar.legini("", 2, 12)
vexlar.leglin("", "first", 1)
vexlar.legend("not the buffer", 7)
vexlar.legend("", 11)
vexlar.endgrf()
vexlar.vxlfin()
""", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertIn("Warning 15: No call to legini before in legend!\n[refused]", out)
        self.assertIn("Warning 2: Incorrect parameter in legend!   ( 11)", out)
        self.assertEqual(out.count("<<<< Warning"), 3, out)  # 42: one line without a curve
        with open(os.path.join(self.dir, "legend.met")) as f:
            self.assertGreater(len(f.read()), 400)



@needs("grafr", "getrco", "getico", "polar", "xposn")
class RoundSystemsTest(unittest.TestCase):

    def test_smith_chart_from_sequences_and_polar_as_grafp(self):
        with temp_dir() as d:
            rc, out = run_script("""
import sys, vexlar
vexlar.metafl("VXMF")
vexlar.setfil("p.met")
vexlar.vxlini()
vexlar.errmod("PROTOCOL", "OFF")
vexlar.grafr([0.0, 0.5, 1.0, 2.0], 4, (1.0, -1.0), 2)
u, v = vexlar.getrco(0.5, 0.0)
x, y = vexlar.getico(u, v)
sys.stdout.write("%d %.6f %.6f %.6f %.6f\\n" % (vexlar.getlev(), u, v, x, y))
vexlar.endgrf()
vexlar.polar(10.0, 0.0, 2.0, 0.0, 30.0)
sys.stdout.write("%d %.2f\\n" % (vexlar.getlev(), vexlar.xposn(0.0)))
vexlar.vxlfin()
""", cwd=d)
        self.assertEqual(rc, 0, out)
        lines = [line for line in out.splitlines() if "<<<<" not in line and line.strip()]
        self.assertEqual(lines[:2], ["2 -0.333333 0.000000 0.500000 0.000000", "2 1483.50"])

if __name__ == "__main__":
    unittest.main()


@needs("getlab", "labels")
class GetlabTest(unittest.TestCase):

    def test_label_types_kept_in_the_module(self):
        # Before any plot the library refuses the call: the module's empty
        # buffers come back; inside the plot the names the C tests expect;
        # after the plot the refused call returns the last names again.
        with temp_dir() as d:
            rc, out = run_script("""
import sys, vexlar
sys.stdout.write("%r\\n" % (vexlar.getlab(),))
vexlar.metafl("VXMF")
vexlar.setfil("p.met")
vexlar.vxlini()
vexlar.errmod("PROTOCOL", "OFF")
vexlar.labels("SECO", "X")
vexlar.labels("MYLAB", "Z")
names = vexlar.getlab()
sys.stdout.write("%r %s\\n" % (names, all(isinstance(n, str) for n in names)))
vexlar.vxlfin()
sys.stdout.write("%r\\n" % (vexlar.getlab(),))
""", cwd=d)
        self.assertEqual(rc, 0, out)
        lines = [line for line in out.splitlines() if "<<<<" not in line]
        self.assertEqual(lines, ["('', '', '')", "('SECONDS', 'FLOAT', 'MYLAB') True",
                                 "('SECONDS', 'FLOAT', 'MYLAB')"])
        self.assertEqual(out.count("Warning 3: Incorrect level in getlab"), 2)
