"""Python callables as library callbacks: registration and the projection
trampoline."""

import os
import unittest

import vexlar
from vxtest import needs, temp_dir


@needs("setcbk")
class ProjectionCallbackTest(unittest.TestCase):

    def test_only_callables_are_taken(self):
        for fn in (5, None, "f"):
            try:
                vexlar.setcbk(fn, "MYPR")
            except TypeError as e:
                self.assertEqual(str(e), "parameter must be callable")
            else:
                self.fail("%r was taken as a callback" % (fn,))
        self.assertRaises(TypeError, vexlar.setcbk, lambda x, y: [x, y])

    def test_registration_returns_none_also_when_the_keyword_is_refused(self):
        self.assertIsNone(vexlar.setcbk(lambda x, y: [x, y], "MYPR"))
        self.assertIsNone(vexlar.setcbk(lambda x, y: [x, y], "NONE"))

    @needs("projct", "grafmp", "endgrf")
    def test_the_callable_converts_the_map_points(self):
        calls = []

        def project(x, y):
            calls.append((x, y))
            return [x / 100.0, y / 100.0]

        with temp_dir() as d:
            vexlar.metafl("VXMF")
            vexlar.setfil(os.path.join(d, "map.met"))
            vexlar.vxlini()
            try:
                vexlar.setcbk(project, "MYPR")
                vexlar.projct("MYPR")
                vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
                vexlar.pos2pt(10.0, 20.0)
                vexlar.endgrf()
            finally:
                vexlar.vxlfin()
        self.assertIn((10.0, 20.0), calls)


if __name__ == "__main__":
    unittest.main()
