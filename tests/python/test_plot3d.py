"""3D coordinate functions: the results the C routines write through
pointers come back as tuples, the functions as numbers."""

import unittest

import vexlar
from vxtest import PlotTestCase, needs

ROUTINES = ("graf3d", "pos3pt", "rel3pt", "abs3pt", "x3dpos", "y3dpos", "z3dpos", "x3dabs", "y3dabs",
            "x3drel", "y3drel", "tr3shf", "tr3res")


@needs(*ROUTINES)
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


@needs("graf3d", "isopts")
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


if __name__ == "__main__":
    unittest.main()
