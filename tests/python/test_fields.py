"""Contour routines from Python: matrices and vectors given as lists,
contour points written back into the script's lists."""

import unittest

import vexlar
from vxtest import PlotTestCase, quiet_plot

N = 21
GRID = [-2.0 + 4.0 * i / (N - 1) for i in range(N)]
PARABOLOID = [[x * x + y * y for y in GRID] for x in GRID]


class ContourPointsTest(unittest.TestCase):

    def test_a_closed_line_comes_back_in_the_lists(self):
        xpts, ypts, iray = [0.0] * 500, [0.0] * 500, [0] * 4
        nlins = vexlar.conpts(GRID, N, GRID, N, PARABOLOID, 1.7, xpts, ypts, 500, iray, 4)
        self.assertEqual(nlins, 1)
        count = iray[0]
        self.assertGreater(count, 8)
        self.assertEqual((xpts[0], ypts[0]), (xpts[count - 1], ypts[count - 1]))
        for x, y in zip(xpts[:count], ypts[:count]):
            self.assertAlmostEqual(x * x + y * y, 1.7, delta=0.05)
        self.assertEqual(xpts[count:], [0.0] * (500 - count))

    def test_a_flat_matrix_gives_the_same_points(self):
        flat = [v for row in PARABOLOID for v in row]
        a = [[0.0] * 200, [0.0] * 200, [0] * 2]
        b = [[0.0] * 200, [0.0] * 200, [0] * 2]
        vexlar.conpts(GRID, N, GRID, N, PARABOLOID, 0.9, a[0], a[1], 200, a[2], 2)
        vexlar.conpts(GRID, N, GRID, N, flat, 0.9, b[0], b[1], 200, b[2], 2)
        self.assertEqual(a, b)

    def test_two_lines_of_five_and_seven_points_into_empty_lists(self):
        z = [[2.0, 0.0, 0.0], [2.0, 0.0, 2.0], [2.0, 0.0, 0.0]]
        xpts, ypts, iray = [0.0] * 40, [0.0] * 40, [0] * 5
        self.assertEqual(vexlar.conpts([0.0, 1.0, 2.0], 3, [0.0, 1.0, 2.0], 3, z, 0.5, xpts, ypts, 40, iray, 5), 2)
        self.assertEqual(iray, [5, 7, 0, 0, 0])
        self.assertEqual((xpts[:5], ypts[:5]), ([1.75, 1.5, 1.0, 0.5, 0.25], [2.0, 1.5, 1.25, 1.5, 2.0]))
        self.assertEqual((xpts[5], ypts[5], xpts[11], ypts[11]), (0.0, 0.75, 2.0, 0.75))
        self.assertEqual(xpts[12:] + ypts[12:], [0.0] * 56)

    def test_capacities_below_one_are_skipped(self):
        iray = [5]
        self.assertEqual(vexlar.conpts(GRID, N, GRID, N, PARABOLOID, 1.7, [], [], 0, iray, 1), 0)
        self.assertEqual(vexlar.conpts(GRID, N, GRID, N, PARABOLOID, 1.7, [0.0], [0.0], 1, [], 0), 0)
        self.assertEqual(iray, [5])


# Opens a metafile plot with the axis system's position and size.
PLOT_START = """
import sys, vexlar
vexlar.metafl("VXMF")
vexlar.setfil("plot.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.axspos(500, 1600)
vexlar.axslen(1201, 1201)
"""

DRAW = PLOT_START + """vexlar.graf(-2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 1.0)
vexlar.labels("FLOA", "CON")
grid = [-2.0 + 4.0 * i / 20 for i in range(21)]
z = [[x * x + y * y for y in grid] for x in grid]
for level in (0.5, 1.5, 2.5):
    %s
vexlar.endgrf()
vexlar.vxlfin()
"""


class ContourDrawingTest(unittest.TestCase):

    def draw(self, call):
        return quiet_plot(self, DRAW % call, "plot.met")

    def test_conmat_draws_what_contur_draws_over_the_axis_range(self):
        by_contur = self.draw("vexlar.contur(grid, 21, grid, 21, z, level)")
        by_conmat = self.draw("vexlar.conmat(z, 21, 21, level)")
        self.assertGreater(len(by_contur), 1000)
        self.assertEqual(by_conmat, by_contur)

    def test_concrv_takes_two_lists(self):
        plot = self.draw("vexlar.concrv(grid, [level - 1.0] * 21, 21, level)")
        self.assertGreater(len(plot), 200)


SHADE = PLOT_START + """vexlar.graf3(-2.0, 2.0, -2.0, 1.0, -2.0, 2.0, -2.0, 1.0, 0.0, 8.0, 0.0, 2.0)
grid = [-2.0 + 4.0 * i / 20 for i in range(21)]
z = [[x * x + y * y for y in grid] for x in grid]
flat = [v for row in z for v in row]
%s
vexlar.endgrf()
vexlar.vxlfin()
"""


class ColourFieldTest(unittest.TestCase):

    def draw(self, call):
        return quiet_plot(self, SHADE % call, "plot.met")

    def test_conshd_takes_lists_nested_or_flat(self):
        nested = self.draw("vexlar.conshd(grid, 21, grid, 21, z, [0.5, 1.5, 2.5], 3)")
        flat = self.draw("vexlar.conshd(grid, 21, grid, 21, flat, [0.5, 1.5, 2.5], 3)")
        bare = self.draw("pass")
        self.assertGreater(len(nested), len(bare) + 1000)
        self.assertEqual(nested, flat)

    def test_crvmat_takes_a_nested_list(self):
        nested = self.draw("vexlar.setres(8, 8)\nvexlar.crvmat(z, 21, 21, 1, 1)")
        flat = self.draw("vexlar.setres(8, 8)\nvexlar.crvmat(flat, 21, 21, 1, 1)")
        bare = self.draw("pass")
        self.assertGreater(len(nested), len(bare) + 1000)
        self.assertEqual(nested, flat)


# A square with its centre: four triangles from triang, values rising with y.
SQUARE_X = [0.0, 2.0, 2.0, 0.0, 1.0]
SQUARE_Y = [0.0, 0.0, 2.0, 2.0, 1.0]


class ScatteredDataTest(PlotTestCase):

    def triangulate(self):
        i1, i2, i3 = [0] * 11, [0] * 11, [0] * 11
        ntri = vexlar.triang(SQUARE_X + [0.0] * 3, SQUARE_Y + [0.0] * 3, 5, i1, i2, i3, 11)
        return ntri, i1[:ntri], i2[:ntri], i3[:ntri]

    def test_triang_writes_the_triangles_into_the_lists(self):
        ntri, i1, i2, i3 = self.triangulate()
        self.assertEqual(ntri, 4)
        self.assertEqual(sorted(i1 + i2 + i3).count(5), 4, "every triangle has the centre")

    def test_tripts_returns_the_lines_in_the_lists(self):
        ntri, i1, i2, i3 = self.triangulate()
        xp, yp, iray = [0.0] * 10, [0.0] * 10, [0] * 3
        nlins = vexlar.tripts(SQUARE_X, SQUARE_Y, SQUARE_Y, 5, i1, i2, i3, ntri, 0.5, xp, yp, 10, iray, 3)
        self.assertEqual(nlins, 1)
        self.assertEqual(iray[0], 4)
        self.assertEqual(sorted(zip(xp[:4], yp[:4])), [(0.0, 0.5), (0.5, 0.5), (1.5, 0.5), (2.0, 0.5)])

    def test_getmat_fills_a_flat_list(self):
        vexlar.graf(0.0, 4.0, 0.0, 1.0, 0.0, 4.0, 0.0, 1.0)
        zmat = [0.0] * 25
        vexlar.getmat([2.0], [2.0], [7.0], 1, zmat, 5, 5, -1.0)
        self.assertEqual((zmat[12], zmat[13], zmat[0]), (7.0, 7.0, -1.0))


# A uniform flow to the right over [0, 1]^2 on a 3 x 3 grid.
FLOW_GRID = [0.0, 0.5, 1.0]
FLOW_U = [[1.0] * 3 for _ in range(3)]
FLOW_V = [[0.0] * 3 for _ in range(3)]


class StreamlinePointsTest(PlotTestCase):

    def test_stmpts_returns_the_count_and_fills_the_lists(self):
        xray, yray = [0.0] * 102, [-1.0] * 102
        n = vexlar.stmpts(FLOW_U, FLOW_V, 3, 3, FLOW_GRID, FLOW_GRID, 0.5, 0.5, xray, yray, 102)
        self.assertEqual(n, 101)
        self.assertEqual(yray[:101], [0.5] * 101)
        self.assertEqual(xray[:101], sorted(xray[:101]))
        self.assertEqual(yray[101], -1.0)

    def test_txture_fills_the_list_row_by_row(self):
        imat = [0] * 8
        vexlar.txture(imat, 1, 8)
        self.assertEqual(imat, [0, 34, 193, 117, 136, 56, 12, 173])

    def test_licpts_averages_a_constant_texture(self):
        wmat = [0.0] * 9
        vexlar.licpts(FLOW_U, FLOW_V, 3, 3, [[100] * 3] * 3, wmat)
        self.assertIn(100.0, wmat)
        self.assertEqual(set(wmat) - {0.0, 100.0}, set())


STREAMS = PLOT_START + """vexlar.graf(0.0, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5)
grid = [0.0, 0.5, 1.0]
u = [[1.0] * 3 for _ in range(3)]
v = [[0.0] * 3 for _ in range(3)]
%s
vexlar.endgrf()
vexlar.vxlfin()
"""


class StreamDrawingTest(unittest.TestCase):

    def test_given_and_automatic_seeds(self):
        none = quiet_plot(self, STREAMS % "pass", "plot.met")
        given = quiet_plot(self, STREAMS % "vexlar.stream(u, v, 3, 3, grid, grid, [0.0], [0.5], 1)", "plot.met")
        seeded = quiet_plot(self, STREAMS % "vexlar.stream(u, v, 3, 3, grid, grid, None, None, 0)", "plot.met")
        self.assertGreater(len(given), len(none) + 200)
        self.assertGreater(len(seeded), len(given) * 10)

    def test_stmtri_draws_what_stream_draws(self):
        tri = """
x = [0.0, 1.0, 1.0, 0.0] + [0.0] * 3
y = [0.0, 0.0, 1.0, 1.0] + [0.0] * 3
i1, i2, i3 = [0] * 9, [0] * 9, [0] * 9
ntri = vexlar.triang(x, y, 4, i1, i2, i3, 9)
vexlar.stmtri([1.0] * 4, [0.0] * 4, x[:4], y[:4], 4, i1[:ntri], i2[:ntri], i3[:ntri], ntri, [0.0], [0.5], 1)
"""
        on_grid = quiet_plot(self, STREAMS % "vexlar.stream(u, v, 3, 3, grid, grid, [0.0], [0.5], 1)", "plot.met")
        on_triangles = quiet_plot(self, STREAMS % tri, "plot.met")
        self.assertEqual(on_triangles, on_grid)

    def test_a_negative_start_point_count_raises_and_draws_nothing(self):
        # SystemError, as test_system_errors tells, and the plot unchanged.
        calls = """
u3 = [[[1.0] * 3] * 3] * 3
w3 = [[[0.0] * 3] * 3] * 3
for call in (lambda: vexlar.stream(u, v, 3, 3, grid, grid, [0.0], [0.5], -1),
             lambda: vexlar.stmtri([1.0] * 3, [0.0] * 3, [0.0, 1.0, 0.0], [0.0, 0.0, 1.0], 3,
                                   [1], [2], [3], 1, [0.0], [0.5], -2),
             lambda: vexlar.stream3d(u3, w3, w3, 3, 3, 3, grid, grid, grid, [0.0], [0.5], [0.5], -1)):
    try:
        call()
    except SystemError:
        pass
    else:
        raise AssertionError("no SystemError")
"""
        none = quiet_plot(self, STREAMS % "pass", "plot.met")
        self.assertEqual(quiet_plot(self, STREAMS % calls, "plot.met"), none)


if __name__ == "__main__":
    unittest.main()
