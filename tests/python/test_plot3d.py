"""3D coordinate functions: the results the C routines write through
pointers come back as tuples, the functions as numbers."""

import math
import unittest

import vexlar
from vxtest import PlotTestCase, quiet_plot

ROUTINES = ("graf3d", "pos3pt", "rel3pt", "abs3pt", "x3dpos", "y3dpos", "z3dpos", "x3dabs", "y3dabs",
            "x3drel", "y3drel", "tr3shf", "tr3res")


class Coordinates3dTest(PlotTestCase):

    def setUp(self):
        PlotTestCase.setUp(self)
        vexlar.errmod("PROT", "OFF")
        vexlar.graf3d(0.0, 10.0, 0.0, 2.0, -5.0, 5.0, -5.0, 5.0, 0.0, 1.0, 0.0, 1.0)

    def test_absolute_coordinates(self):
        vexlar.tr3shf(5, 0, 0)
        self.assertEqual(vexlar.pos3pt(10, 5, 1), (2.0, 1.0, 1.0))
        self.assertEqual(vexlar.x3dpos(5, 0, 0), 1.0)
        self.assertEqual(vexlar.y3dpos(0, -5, 0), -1.0)
        self.assertAlmostEqual(vexlar.z3dpos(0, 0, 0.25), -0.5, places=6)
        vexlar.tr3res()
        self.assertEqual(vexlar.x3dpos(5, 0, 0), 0.0)

    def test_plot_coordinates(self):
        xp, yp = vexlar.rel3pt(5, 0, 0.5)
        self.assertAlmostEqual(xp, 1484.0, places=9)
        self.assertAlmostEqual(yp, 1099.0, places=9)
        self.assertEqual(vexlar.abs3pt(0, 0, 0), (xp, yp))
        point = (2.0, -3.0, 0.8)
        absolute = vexlar.pos3pt(*point)
        self.assertEqual(vexlar.rel3pt(*point), (vexlar.x3drel(*point), vexlar.y3drel(*point)))
        self.assertEqual(vexlar.rel3pt(*point), (vexlar.x3dabs(*absolute), vexlar.y3dabs(*absolute)))


class IsoSurfaceListsTest(PlotTestCase):

    def test_a_flat_3d_array_gives_the_nested_ones_triangles(self):
        vexlar.errmod("PROT", "OFF")
        vexlar.graf3d(0.0, 2.0, 0.0, 1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 2.0, 0.0, 1.0)
        g = [0.0, 1.0, 2.0]
        nested = [[[(x - 1) ** 2 + (y - 1) ** 2 + (z - 1) ** 2 for z in g] for y in g] for x in g]
        flat = [w for plane in nested for row in plane for w in row]
        results = []
        for w in (nested, flat):
            lists = [[0.0] * 600 for _ in range(3)]
            n = vexlar.isopts(g, 3, g, 3, g, 3, w, 0.5, lists[0], lists[1], lists[2], 600)
            results.append((n, lists))
        self.assertGreater(results[0][0], 0)
        self.assertEqual(results[0][0] % 3, 0)
        self.assertEqual(results[1], results[0])
        # No room: the count only, as 0 without a call, the lists untouched.
        keep = [7.0]
        self.assertEqual(vexlar.isopts(g, 3, g, 3, g, 3, flat, 0.5, keep, keep, keep, 0), 0)
        self.assertEqual(keep, [7.0])


class SurfacesTest(PlotTestCase):
    """Iso-surfaces and shaded contours on surfaces from flat lists."""

    def setUp(self):
        PlotTestCase.setUp(self)
        vexlar.errmod("PROT", "OFF")
        vexlar.graf3d(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0)
        self.c = [-1 + 2.0 * i / 9 for i in range(10)]
        self.w = [math.sqrt(a * a + b * b + d * d) for a in self.c for b in self.c for d in self.c]

    def test_isopts_returns_triangles_on_the_level(self):
        c = self.c
        x, y, z = [0.0] * 3000, [0.0] * 3000, [0.0] * 3000
        n = vexlar.isopts(c, 10, c, 10, c, 10, self.w, 0.7, x, y, z, 3000)
        self.assertGreater(n, 30)
        self.assertEqual(n % 3, 0)
        for a, b, d in zip(x[:n], y[:n], z[:n]):
            self.assertLess(abs(math.sqrt(a * a + b * b + d * d) - 0.7), 0.05)
        # A store too short for all keeps what fits.
        self.assertEqual(vexlar.isopts(c, 10, c, 10, c, 10, self.w, 0.7, x, y, z, 7), 7)

    def test_suriso_and_conshd3d_draw_and_check_their_arrays(self):
        c = self.c
        vexlar.suriso(c, 10, c, 10, c, 10, self.w, 0.7)
        z = [a * b for a in c for b in c]
        vexlar.conshd3d(c, 10, c, 10, z, [-0.5, 0.0, 0.5], 3)
        self.assertRaises(Exception, vexlar.suriso, c, 10, c, 10, c, 10, self.w[:50], 0.7)
        self.assertRaises(Exception, vexlar.conshd3d, c, 10, c, 10, z, [0.0], 3)


# A vortex about the vertical line through (0.5, 0.5) that rises slowly:
# linear, so that the trilinear interpolation is exact. Its X part depends
# on y only and its Y part on x only: a grid read with its indices in
# another order gives another field. (ARROWS below draws the same one.)
VORTEX_GRID = [0.0, 0.5, 1.0]


def vortex(x, y, z):
    return 0.5 - y, x - 0.5, 0.05


def vortex_lists():
    g = VORTEX_GRID
    return [[[[vortex(a, b, c)[m] for c in g] for b in g] for a in g] for m in range(3)]


def flat(nested):
    return [w for plane in nested for row in plane for w in row]


class StreamPoints3dTest(PlotTestCase):
    """A 3D field given as nested lists [i][j][k] or flat ones."""

    def setUp(self):
        PlotTestCase.setUp(self)
        vexlar.errmod("PROT", "OFF")
        vexlar.graf3d(0.0, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5)

    def test_stmpts3d_returns_three_lists_of_a_helix(self):
        g = VORTEX_GRID
        results = []
        for lists in (vortex_lists(), [flat(c) for c in vortex_lists()]):
            x, y, z = [0.0] * 300, [0.0] * 300, [0.0] * 300
            n = vexlar.stmpts3d(lists[0], lists[1], lists[2], 3, 3, 3, g, g, g, 0.8, 0.5, 0.5, x, y, z, 300)
            results.append((n, x, y, z))
        n, x, y, z = results[0]
        self.assertEqual(results[1], results[0])
        self.assertGreater(n, 100)
        self.assertLessEqual(n, 299)
        # Every point on the circle of radius 0.3, rising from upstream to
        # downstream; nothing written beyond the count.
        for a, b in zip(x[:n], y[:n]):
            self.assertAlmostEqual(math.hypot(a - 0.5, b - 0.5), 0.3, delta=1e-4)
        self.assertTrue(all(z[k] < z[k + 1] for k in range(n - 1)))
        self.assertEqual(x[n:] + y[n:] + z[n:], [0.0] * (3 * (300 - n)))



ARROWS = """
import vexlar
vexlar.metafl("VXMF")
vexlar.setfil("plot.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.graf3d(0.0, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.5)
g = [0.0, 0.5, 1.0]
u = [[[0.5 - b for c in g] for b in g] for a in g]
v = [[[a - 0.5 for c in g] for b in g] for a in g]
w = [[[0.05 for c in g] for b in g] for a in g]
flat = lambda m: [x for plane in m for row in plane for x in row]
points = [(a, b, c) for a in g for b in g for c in g]
%s
vexlar.endgrf()
vexlar.vxlfin()
"""


class VectorGridTest(unittest.TestCase):

    def test_vecmat3d_puts_component_i_j_k_at_the_grid_point(self):
        grid = quiet_plot(self, ARROWS % "vexlar.vecmat3d(u, v, w, 3, 3, 3, g, g, g, 1201)", "plot.met")
        flat = quiet_plot(self, ARROWS % "vexlar.vecmat3d(flat(u), flat(v), flat(w), 3, 3, 3, g, g, g, 1201)",
                          "plot.met")
        scattered = quiet_plot(self, ARROWS % (
            "vexlar.vecf3d(flat(u), flat(v), flat(w), [p[0] for p in points], [p[1] for p in points], "
            "[p[2] for p in points], 27, 1201)"), "plot.met")
        none = quiet_plot(self, ARROWS % "pass", "plot.met")
        self.assertGreater(len(grid), len(none) + 1000)
        self.assertEqual(flat, grid)
        self.assertEqual(scattered, grid)


if __name__ == "__main__":
    unittest.main()
