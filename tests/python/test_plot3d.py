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


if __name__ == "__main__":
    unittest.main()
