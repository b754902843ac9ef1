"""Python callables as library callbacks: registration, the projection
trampoline and the parametric surface function."""

import os
import unittest

import vexlar
from vxtest import run_script, temp_dir


class ProjectionCallbackTest(unittest.TestCase):

    def test_only_callables_are_taken(self):
        # None removes the callback (RemovedCallbacks).
        for fn in (5, "f"):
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


SURFACE_PLOT = """
import vexlar
vexlar.metafl("PNG")
vexlar.setfil("surface.png")
vexlar.imgfmt("RGB")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.nograf()
vexlar.graf3d(0.0, 4.0, 0.0, 1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 6.0, 0.0, 1.0)
calls = []
%s
vexlar.surfcp(f, 0.0, 4.0, 1.0, 0.0, 2.0, 1.0)
vexlar.vxlfin()
print("calls %%d %%s" %% (len(calls), sorted(set(c[2] for c in calls))))
"""


class ParametricSurfaceTest(unittest.TestCase):

    def plot(self, function):
        with temp_dir() as d:
            rc, out = run_script(SURFACE_PLOT % function, cwd=d)
            self.assertEqual(rc, 0, out)
            with open(os.path.join(d, "surface.png"), "rb") as f:
                return out, f.read()

    def test_the_callable_gives_the_coordinates(self):
        floats = "def f(p, q, i):\n    calls.append((p, q, i))\n    return [p, q, p + q][i - 1] * 1.0"
        out, picture = self.plot(floats)
        # 4 by 2 cells, 4 corners of 3 coordinates, on both sides.
        self.assertIn("calls 192 [1, 2, 3]", out)
        # Whole numbers as ints give the same surface.
        ints = "def f(p, q, i):\n    calls.append((p, q, i))\n    return int(round([p, q, p + q][i - 1]))"
        self.assertEqual(self.plot(ints)[1], picture)
        # An answer that is no number is 0.
        out, flat = self.plot("def f(p, q, i):\n    return None if i == 3 else [p, q][i - 1]")
        self.assertEqual(flat, self.plot("def f(p, q, i):\n    return [p, q, 0.0][i - 1]")[1])

    def test_an_exception_is_reported_and_the_script_goes_on(self):
        out, _ = self.plot("def f(p, q, i):\n    raise ValueError('bad point')")
        self.assertIn("bad point", out)
        self.assertIn("calls 0 []", out)

    def test_only_callables_are_taken(self):
        self.assertRaises(TypeError, vexlar.surfcp, 5, 0.0, 1.0, 0.5, 0.0, 1.0, 0.5)


MESH_PLOT = """
import vexlar
vexlar.metafl("VXMF")
vexlar.setfil("mesh.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.nograf()
vexlar.graf3d(0.0, 10.0, 0.0, 2.0, -5.0, 5.0, -5.0, 5.0, 0.0, 1.0, 0.0, 1.0)
calls = []
%s
vexlar.surfun(f, 1, 5.0, 1, 5.0)
vexlar.vxlfin()
print("calls %%d" %% len(calls))
"""


class MeshSurfaceTest(unittest.TestCase):

    def plot(self, function):
        with temp_dir() as d:
            rc, out = run_script(MESH_PLOT % function, cwd=d)
            self.assertEqual(rc, 0, out)
            return out

    def test_the_callable_gives_the_heights(self):
        # Three lines of constant X of three points, and between each two
        # of them three rungs of two points.
        out = self.plot("def f(x, y):\n    calls.append((x, y))\n    return x / 10.0")
        self.assertIn("calls 21", out)

    def test_an_exception_is_reported_and_the_script_goes_on(self):
        out = self.plot("def f(x, y):\n    raise ValueError('bad height')")
        self.assertIn("bad height", out)
        self.assertIn("calls 0", out)

    def test_only_callables_are_taken(self):
        self.assertRaises(TypeError, vexlar.surfun, 5, 1, 0.5, 1, 0.5)

    def test_the_callable_cannot_end_the_plot_under_surfun(self):
        # Ending the plot or freeing the record while surfun still draws is
        # refused; the plot ends normally afterwards.
        out = self.plot("def f(x, y):\n    calls.append(x)\n    vexlar.vxlfin()\n    vexlar.delglb()\n"
                        "    calls.append(vexlar.getlev())\n    return x * y")
        for routine in ("vxlfin", "delglb"):
            self.assertIn(" <<<< Warning 106: Not allowed while a callback runs in %s!" % routine, out)
        self.assertIn("calls 42", out)


if __name__ == "__main__":
    unittest.main()
