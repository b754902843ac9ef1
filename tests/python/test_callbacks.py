"""Python callables as library callbacks: registration, the projection
trampoline and the parametric surface function."""

import decimal
import fractions
import os
import re
import subprocess
import sys
import unittest

import vexlar
from vxtest import numpy_interpreter, run_script, temp_dir

NUMPY = numpy_interpreter()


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

    def mapped(self, answer):
        """Where pos2pt puts the point (10, 20) of a map whose projection
        answers answer(x / 100, y / 100) for the point (x, y)."""
        with temp_dir() as d:
            vexlar.metafl("VXMF")
            vexlar.setfil(os.path.join(d, "map.met"))
            vexlar.vxlini()
            try:
                vexlar.errmod("PROT", "OFF")
                vexlar.setcbk(lambda x, y: answer(x / 100.0, y / 100.0), "MYPR")
                vexlar.projct("MYPR")
                vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
                point = vexlar.pos2pt(10.0, 20.0)
                vexlar.endgrf()
            finally:
                vexlar.vxlfin()
        return point

    def test_items_are_numbers_as_float_takes_them(self):
        # (answer, the answer in floats); an item that is no number leaves
        # its coordinate as it came.
        rows = [
            (lambda x, y: [fractions.Fraction(x), decimal.Decimal(y)], lambda x, y: [x, y]),
            (lambda x, y: [x < 0, True], lambda x, y: [1.0 if x < 0 else 0.0, 1.0]),
            (lambda x, y: ["%r" % x, None], lambda x, y: [x * 100.0, y * 100.0]),
        ]
        for answer, floats in rows:
            self.assertEqual(self.mapped(answer), self.mapped(floats))


# draw_surface(f): the surface of the function f(p, q, iopt) for surfcp in
# surface.png; its bytes.
SURFACE_DRAWING = """
import vexlar
def draw_surface(f):
    vexlar.metafl("PNG")
    vexlar.setfil("surface.png")
    vexlar.filmod("DELETE")
    vexlar.imgfmt("RGB")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.nograf()
    vexlar.graf3d(0.0, 4.0, 0.0, 1.0, 0.0, 2.0, 0.0, 1.0, 0.0, 6.0, 0.0, 1.0)
    vexlar.surfcp(f, 0.0, 4.0, 1.0, 0.0, 2.0, 1.0)
    vexlar.vxlfin()
    with open("surface.png", "rb") as picture:
        return picture.read()
"""

SURFACE_PLOT = SURFACE_DRAWING + """
calls = []
%s
draw_surface(f)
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


# Answers of many kinds: row NAME draws the surface whose z the callable
# answers as ANSWER (an expression of the float v), and the same surface
# answered with the float REFERENCE; the script says whether the two
# pictures are the same. Each row starts with a line on standard error, so
# that what the row reports can be told apart.
ANSWERS_PLOT = SURFACE_DRAWING + r"""
import decimal, fractions, sys
try:
    import numpy
except ImportError:
    numpy = None

class Real(object):
    def __init__(self, v):
        self.v = v
    def __float__(self):
        return self.v

class Float(float):
    pass

def draw(answer):
    return draw_surface(lambda p, q, i: [p, q][i - 1] if i < 3 else answer(p + q))

drawn = {}
for name, answer, reference in ROWS:
    sys.stderr.write("row %s\n" % name)
    mine = draw(eval("lambda v: " + answer))
    if reference not in drawn:
        drawn[reference] = draw(eval("lambda v: " + reference))
    sys.stderr.write("%s %s\n" % ("same" if mine == drawn[reference] else "differ", name))
# The references draw different surfaces, so that a row cannot pass by
# drawing the wrong one.
sys.stderr.write("references %s\n" % ("distinct" if len(set(drawn.values())) == len(drawn) else "alike"))
"""

# (name, answer, the float it stands for, the exception it reports or None)
NUMBER_ANSWERS = [
    ("float", "v", "v", None),
    ("int", "int(v)", "v", None),
    ("bool", "v > 2", "1.0 if v > 2 else 0.0", None),
    ("Fraction", "fractions.Fraction(v)", "v", None),
    ("Decimal", "decimal.Decimal(v)", "v", None),
    ("__float__", "Real(v)", "v", None),
    ("float subclass", "Float(v)", "v", None),
    ("text", "str(v)", "0.0", None),
    ("list", "[v]", "0.0", None),
    ("None", "None", "0.0", None),
    ("beyond the doubles", "10 ** 400", "0.0", "OverflowError"),
]
NUMPY_ANSWERS = [
    ("numpy.float32", "numpy.float32(v)", "v", None),
    ("numpy.int64", "numpy.int64(v)", "v", None),
    ("numpy.bool_", "numpy.bool_(v > 2)", "1.0 if v > 2 else 0.0", None),
    ("0-d array", "numpy.array(v)", "v", None),
    ("array of two", "numpy.array([v, v])", "0.0", "TypeError"),
]


class CallableAnswersTest(unittest.TestCase):
    """A surface function's answer counts as the float that float() makes
    of it, whatever kind of real number it is; an answer that is no number
    counts 0.0, and one that offers a number and fails to give it is
    reported."""

    def check(self, interpreter, rows):
        script = "ROWS = %r\n" % ([row[:3] for row in rows],) + ANSWERS_PLOT
        with temp_dir() as d:
            proc = subprocess.Popen([interpreter, "-c", script], cwd=d, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            out = proc.communicate()[0].decode("latin-1")
        self.assertEqual(proc.returncode, 0, out)
        self.assertTrue(out.endswith("references distinct\n"), out)
        said = dict(re.findall(r"(?ms)^row (.*?)\n(.*?)(?=^row |^references )", out))
        for name, _, _, report in rows:
            verdict = said[name].splitlines()[-1]
            self.assertEqual(verdict, "same " + name, said[name])
            if report is None:
                self.assertEqual(said[name], verdict + "\n")
            else:
                self.assertIn(report, said[name])

    def test_every_real_number_that_float_takes(self):
        self.check(sys.executable, NUMBER_ANSWERS)

    @unittest.skipUnless(NUMPY, "no interpreter with numpy loads this module")
    def test_numpy_numbers(self):
        self.check(NUMPY, NUMPY_ANSWERS)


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
