"""Chart functions whose Python form differs from the C call: the legend
functions and piegrf work on a legend buffer of the module, never on the
script's strings; arrays come as sequences, outputs as results, and polar is
grafp under another name; spline fills lists sized by splmod; the pie
callback is a Python callable."""

import os
import unittest

import vexlar
from vxtest import PlotTestCase, run_script, temp_dir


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


def pie_extent(path):
    """The x extent of every coordinate of a text metafile, as fractions of
    the longer page side: fields of 10 characters after the header line,
    coordinates (below 2) in x, y pairs."""
    with open(path) as f:
        f.readline()
        text = "".join(line.rstrip("\n").ljust(80) for line in f)
    values = [float(text[i:i + 10]) for i in range(0, len(text), 10) if text[i:i + 10].strip()]
    coords = [v for v in values if v < 2]
    xs = coords[0::2]
    return min(xs), max(xs)


class PieTest(unittest.TestCase):

    def draw(self, callback=None, labels=None):
        """A pie of 1, 1, 2 on the text metafile: the pie has its centre at
        plot x 900 and a radius of 400 (the page is 2969 units wide)."""
        with temp_dir() as d:
            path = os.path.join(d, "p.met")
            vexlar.metafl("VXMF")
            vexlar.setfil(path)
            vexlar.vxlini()
            vexlar.errmod("PROTOCOL", "OFF")
            vexlar.axspos(500, 1600)
            vexlar.axslen(800, 800)
            vexlar.chnpie("NONE")
            if labels is None:
                vexlar.labels("NONE", "PIE")
            else:
                vexlar.labpos("EXTE", "PIE")
                vexlar.legini("", 3, 10)
                for i, text in enumerate(labels):
                    vexlar.leglin("", text, i + 1)
            if callback is not None:
                vexlar.piecbk(callback)
            vexlar.piegrf("ignored", 1 if labels else 0, [1, 1, 2], 3)
            vexlar.vxlfin()
            return pie_extent(path)

    def test_the_callback_changes_the_radius(self):
        seen = []

        def smaller(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
            seen.append((iseg, xdat, xper, angle))
            return [50, noff, angle, nvx, nvy, idrw, iann]

        left, right = self.draw()
        self.assertAlmostEqual(left, 500 / 2969.0, 3)
        self.assertAlmostEqual(right, 1300 / 2969.0, 3)
        left, right = self.draw(smaller)
        self.assertAlmostEqual(left, 850 / 2969.0, 3)
        self.assertAlmostEqual(right, 950 / 2969.0, 3)
        self.assertEqual(seen, [(1, 1.0, 25.0, 360.0), (2, 1.0, 25.0, 90.0), (3, 2.0, 50.0, 225.0)])

    def test_answers_of_another_shape_change_nothing(self):
        for answer in [None, (50, 0, 0, 0, 0, 1, 1), [50], 2.5, [50, 0, 0, 0, 0, 1, "x", 3]]:
            self.assertAlmostEqual(self.draw(lambda *a: answer)[1], 1300 / 2969.0, 3, repr(answer))
        # Items that are no numbers keep their value; floats truncate.
        self.assertAlmostEqual(self.draw(lambda *a: ["big", 0, 0.0, 0, 0, 1, 1])[1], 1300 / 2969.0, 3)
        self.assertAlmostEqual(self.draw(lambda *a: [50.9, 0, 0.0, 0, 0, 1, 1])[1], 950 / 2969.0, 3)

    def test_labels_come_from_the_module_buffer(self):
        plain = self.draw(labels=None)
        labelled = self.draw(labels=["North", "South", "East"])
        self.assertLess(labelled[0], plain[0], "a label box left of the pie")


class SplineListsTest(unittest.TestCase):

    def setUp(self):
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.errmod("PROTOCOL", "OFF")

    def tearDown(self):
        vexlar.vxlfin()

    def test_splmod_sets_the_number_of_points(self):
        x, y = [0, 1, 2, 3, 4], [1, 3, 2, 5, 4]
        xr, yr = [0.0] * 201, [0.0] * 201
        self.assertEqual(vexlar.spline(x, y, 5, xr, yr), 201)
        vexlar.splmod(3, 10)
        xr, yr = [0.0] * 11, [-1.0] * 11
        self.assertEqual(vexlar.spline(x, y, 5, xr, yr), 11)
        self.assertEqual((xr[0], yr[0], xr[10], yr[10]), (0.0, 1.0, 4.0, 4.0))
        self.assertAlmostEqual(xr[5], 2.0)
        # A refused splmod keeps the count.
        vexlar.splmod(3, 2)
        self.assertEqual(vexlar.spline(x, y, 5, [0.0] * 11, [0.0] * 11), 11)

    def test_the_lists_follow_the_librarys_count(self):
        # An order the library refuses with a valid point count: the mirror
        # takes the count, the library keeps its 200.
        x, y = [0, 1, 2, 3, 4], [1, 3, 2, 5, 4]
        vexlar.splmod(11, 300)
        self.assertEqual(vexlar.spline(x, y, 5, [0.0] * 201, [0.0] * 201), 201)
        vexlar.splmod(3, 50)
        xr, yr = [7.0] * 50, [7.0] * 51
        self.assertRaises(Exception, vexlar.spline, x, y, 5, xr, yr)
        self.assertEqual((xr, yr), ([7.0] * 50, [7.0] * 51), "a list too short for 51 points: nothing written")

    def test_each_thread_its_own_count(self):
        rc, out = run_script("""
import sys, threading, vexlar
vexlar.thrini(2)
vexlar.metafl("VIRT")
vexlar.vxlini()
vexlar.splmod(3, 50)
x, y = [0, 1, 2, 3, 4], [1, 3, 2, 5, 4]
seen = []

def other():
    vexlar.metafl("VIRT")
    vexlar.vxlini()
    seen.append(vexlar.spline(x, y, 5, [0.0] * 201, [0.0] * 201))
    vexlar.vxlfin()

t = threading.Thread(target=other)
t.start()
t.join()
# The other thread's vxlini reset the module's count to 200; this thread
# still has 50.
xr, yr = [0.0] * 51, [0.0] * 51
seen.append(vexlar.spline(x, y, 5, xr, yr))
seen.append(xr[50])
vexlar.vxlfin()
vexlar.thrfin()
sys.stdout.write("%r\\n" % (seen,))
""")
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.strip().splitlines()[-1], "[201, 51, 4.0]")

    def test_short_lists_fail_in_python(self):
        vexlar.splmod(3, 10)
        self.assertRaises(Exception, vexlar.spline, [0, 1, 2, 3], [0, 1, 0, 1], 4, [0.0] * 5, [0.0] * 11)
        self.assertRaises(Exception, vexlar.spline, [0, 1, 2, 3], [0, 1, 0, 1], 4, [0.0] * 10, [0.0] * 10)
        self.assertEqual(vexlar.spline([0, 1, 2, 3], [0, 1, 0, 1], 0, [], []), 0)
