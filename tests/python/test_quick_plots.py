"""The quick plots of the module: each writes the same file as its long form
in module functions; the variables of setvar, checked through the scaling
that getgrf reports and through the files; the refusals, made before the
library is touched; the screen when no device was chosen; numpy arrays
against lists; setvar from a second thread while quick plots run."""

import os
import subprocess
import sys
import unittest

from vxtest import PY3, numpy_interpreter, quiet_plot, run_script, temp_dir

START = """
import sys, vexlar
vexlar.metafl("VXMF")
vexlar.setfil("p.met")
"""

# The opening step of a quick plot at level 0 after metafl, written out.
OPENED = """
vexlar.vxlini()
vexlar.complx()
vexlar.nochek()
vexlar.pagera()
"""

DATA = """
x = [0.0, 1.0, 2.5, 4.0, 7.0]
y = [3.0, -1.0, 2.0, 8.5, 6.0]
z3 = [1.0, 5.0, 2.0, 9.0, 4.0]
gx = [1.0, 2.0, 3.0, 4.0]
gy = [0.0, 0.5, 1.0, 1.5, 2.0]
zm = [[(i * 7 + j * 3) % 10 for j in range(5)] for i in range(4)]
flat = [v for row in zm for v in row]
def rng(v):
    return [min(v), max(v)]
"""


END = """
vexlar.errmod("PROT", "OFF")
vexlar.vxlfin()
"""


def plotted(test, body):
    """The bytes of the text metafile that body writes in a fresh process."""
    return quiet_plot(test, START + DATA + body + END, "p.met")


def scaled(axes, draw):
    """The long form's automatic scaling of the axes from ranges, then the
    axis-system call draw."""
    return "".join('vexlar.setscl(rng(%s), 2, "%s")\n' % (v, a) for a, v in axes) + draw + "\n"


class LongFormTest(unittest.TestCase):

    def test_each_quick_plot_is_its_long_form(self):
        graf = "vexlar.graf(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)"
        graf3 = "(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)"
        levels = "[min(flat) + i * (max(flat) - min(flat)) / 9.0 for i in range(10)]"
        cases = [
            ("plot", "vexlar.plot(x, y)",
             OPENED + "vexlar.incmrk(0)\n" + scaled([("X", "x"), ("Y", "y")], graf)
             + "vexlar.title()\nvexlar.curve(x, y, 5)\nvexlar.sendbf()"),
            ("scattr", "vexlar.scattr(x, y)",
             OPENED + "vexlar.incmrk(-1)\nvexlar.marker(3)\nvexlar.hsymbl(10)\n"
             + scaled([("X", "x"), ("Y", "y")], graf)
             + "vexlar.title()\nvexlar.curve(x, y, 5)\nvexlar.sendbf()"),
            ("plot3", "vexlar.plot3(x, y, z3)",
             OPENED + scaled([("X", "x"), ("Y", "y"), ("Z", "z3")], "vexlar.graf3" + graf3)
             + "vexlar.title()\nvexlar.curve3(x, y, z3, 5)\nvexlar.sendbf()"),
            ("contour without levels", "vexlar.contour(zm, gx, gy)",
             OPENED + 'vexlar.labels("float", "contour")\n'
             + scaled([("X", "gx"), ("Y", "gy")], graf)
             + "vexlar.title()\nh = vexlar.gethgt()\nvexlar.height(25)\n"
             + "for lev in %s:\n    vexlar.contur(gx, 4, gy, 5, zm, lev)\n" % levels
             + "vexlar.height(h)\nvexlar.sendbf()"),
            ("contour of a flat matrix with one level", "vexlar.contour(flat, gx, gy, [2.5])",
             OPENED + 'vexlar.labels("float", "contour")\n'
             + scaled([("X", "gx"), ("Y", "gy")], graf)
             + "vexlar.title()\nvexlar.height(25)\nvexlar.contur(gx, 4, gy, 5, zm, 2.5)\n"
             + "vexlar.height(36)\nvexlar.sendbf()"),
            ("conshade", "vexlar.conshade(zm, gx, gy, [1.0, 4.0, 8.0])",
             OPENED + 'vexlar.labels("float", "contour")\n'
             + scaled([("X", "gx"), ("Y", "gy")], graf)
             + "vexlar.title()\nvexlar.conshd(gx, 4, gy, 5, zm, [1.0, 4.0, 8.0], 3)\nvexlar.sendbf()"),
            ("surface", "vexlar.surface(zm, gx, gy)",
             OPENED + scaled([("X", "gx"), ("Y", "gy"), ("Z", "flat")], "vexlar.noclip()\nvexlar.graf3d" + graf3)
             + 'vexlar.title()\nvexlar.surfce(gx, 4, gy, 5, zm)\nvexlar.reset("noclip")\nvexlar.sendbf()'),
            ("surshade", "vexlar.surshade(zm, gx, gy)",
             OPENED + scaled([("X", "gx"), ("Y", "gy"), ("Z", "flat")], "vexlar.noclip()\nvexlar.graf3d" + graf3)
             + 'vexlar.title()\nvexlar.surshd(gx, 4, gy, 5, zm)\nvexlar.reset("noclip")\nvexlar.sendbf()'),
            ("a second plot clears the page",
             "vexlar.plot(x, y)\nvexlar.plot(y, x)",
             OPENED + "vexlar.incmrk(0)\n" + scaled([("X", "x"), ("Y", "y")], graf)
             + "vexlar.title()\nvexlar.curve(x, y, 5)\nvexlar.sendbf()\n"
             + 'vexlar.erase()\nvexlar.reset("setscl")\nvexlar.endgrf()\nvexlar.pagera()\n'
             + "vexlar.incmrk(0)\n" + scaled([("X", "y"), ("Y", "x")], graf)
             + "vexlar.title()\nvexlar.curve(y, x, 5)\nvexlar.sendbf()"),
        ]
        for what, quick, long_form in cases:
            self.assertEqual(plotted(self, quick), plotted(self, long_form), what)

    def test_surf3_with_one_x_value_spans_the_axis(self):
        # On X fixed to 1..3, one column of rectangles at 2 covers the axis
        # system as the two columns at 1 and 3 do, each clipped to its half.
        start = """
import vexlar
vexlar.metafl("PNG")
vexlar.setfil("p.png")
for name, value in [("XMIN", 1.0), ("XMAX", 3.0), ("XOR", 1.0), ("XSTEP", 1.0)]:
    vexlar.setvar(name, value)
"""
        row = [1.0, 2.0, 3.0]
        one = quiet_plot(self, start + "vexlar.surf3([%r], [2.0], [0.0, 1.0, 2.0])" % row + END, "p.png")
        two = quiet_plot(self, start + "vexlar.surf3([%r, %r], [1.0, 3.0], [0.0, 1.0, 2.0])" % (row, row) + END,
                         "p.png")
        shifted = quiet_plot(self, start + "vexlar.surf3([%r], [2.5], [0.0, 1.0, 2.0])" % row + END, "p.png")
        self.assertEqual(one, two)
        self.assertNotEqual(one, shifted)


def getgrf_after(test, variables, body="vexlar.plot(x, y)"):
    """getgrf of X after the variables (name, value) were set and body ran."""
    code = START + DATA + "".join("vexlar.setvar(%r, %r)\n" % v for v in variables) + body + """
sys.stdout.write("grf %g %g %g %g\\n" % vexlar.getgrf("X"))
sys.stdout.flush()
vexlar.vxlfin()
"""
    with temp_dir() as d:
        rc, out = run_script(code, cwd=d)
    test.assertEqual(rc, 0, out)
    return [l[4:] for l in out.splitlines() if l.startswith("grf ")][0]


class VariablesTest(unittest.TestCase):

    def test_scaling_variables(self):
        auto = getgrf_after(self, [])
        cases = [
            ("XMIN and XMAX alone", [("XMIN", 0.0), ("XMAX", 10.0)], None, "0 10"),
            ("with XOR and XSTEP", [("XMIN", 0.0), ("XMAX", 10.0), ("XOR", 1.0), ("XSTEP", 3.0)], None, "0 10 1 3"),
            ("names in any case", [("xmin", 0.0), ("XmAx", 10.0), ("xor", 1.0), ("Xstep", 3.0)], None, "0 10 1 3"),
            ("XAUTO 1 overrides both", [("XMIN", 0.0), ("XMAX", 10.0), ("XOR", 1.0), ("XSTEP", 3.0),
                                        ("XAUTO", 1)], None, auto),
            ("XAUTO 0 does not", [("XMIN", 0.0), ("XMAX", 10.0), ("XOR", 1.0), ("XSTEP", 3.0),
                                  ("XAUTO", 0)], None, "0 10 1 3"),
            ("a log axis takes the limits as exponents: 1..1000",
             [("XSCL", "LOG"), ("XMIN", 0.0), ("XMAX", 3.0)], "vexlar.plot([1.5, 20.0, 300.0], [1.0, 2.0, 3.0])",
             "0 3"),
        ]
        for what, variables, body, expected in cases:
            got = getgrf_after(self, variables, body or "vexlar.plot(x, y)")
            self.assertTrue(got.startswith(expected), "%s: %s" % (what, got))

    def test_variables_in_the_files(self):
        graf = "vexlar.graf(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)"
        plain = OPENED + "vexlar.incmrk(0)\n" + scaled([("X", "x"), ("Y", "y")], graf) \
            + "vexlar.title()\nvexlar.curve(x, y, 5)\nvexlar.sendbf()\n"
        cases = [
            ("T1 replaced: the second text",
             'vexlar.setvar("T1", "first")\nvexlar.setvar("t1", "second")\nvexlar.plot(x, y)',
             plain.replace("vexlar.incmrk(0)\n", 'vexlar.incmrk(0)\nvexlar.titlin("second", 1)\n')),
            ("a value of the wrong kind leaves the table",
             'vexlar.setvar("T1", "kept")\ntry:\n    vexlar.setvar("T1", 5)\nexcept TypeError:\n    pass\n'
             'vexlar.plot(x, y)',
             plain.replace("vexlar.incmrk(0)\n", 'vexlar.incmrk(0)\nvexlar.titlin("kept", 1)\n')),
            ("MARKER 5 after the defaults of scattr",
             'vexlar.setvar("MARKER", 5)\nvexlar.scattr(x, y)',
             plain.replace("vexlar.incmrk(0)\n", "vexlar.incmrk(-1)\nvexlar.marker(3)\nvexlar.hsymbl(10)\n"
                           "vexlar.marker(5)\n")),
            ("vxlini applies the variables set before",
             'vexlar.setvar("H", 50)\nvexlar.setvar("X", "time")\nvexlar.vxlini()\nvexlar.messag("a", 100, 100)',
             'vexlar.vxlini()\nvexlar.height(50)\nvexlar.name("time", "x")\nvexlar.messag("a", 100, 100)'),
            ("ERASE 1 is the default",
             'vexlar.setvar("ERASE", 1)\nvexlar.plot(x, y)\nvexlar.plot(x, y)',
             "vexlar.plot(x, y)\nvexlar.plot(x, y)"),
            ("ERASE 0 draws over the old plot",
             'vexlar.setvar("ERASE", 0)\nvexlar.plot(x, y)\nvexlar.plot(x, y)',
             plain + 'vexlar.reset("setscl")\nvexlar.endgrf()\nvexlar.pagera()\n'
             + plain.replace(OPENED, "")),
        ]
        for what, quick, long_form in cases:
            self.assertEqual(plotted(self, quick), plotted(self, long_form), what)

    @unittest.skipUnless(PY3, "tracemalloc")
    def test_a_replaced_string_is_freed(self):
        rc, out = run_script("""
import sys, tracemalloc, vexlar
big = "t" * (1 << 20)
vexlar.setvar("T1", big)
tracemalloc.start()
before = tracemalloc.get_traced_memory()[0]
for i in range(20):
    vexlar.setvar("T1", big)
sys.stdout.write("grown %d\\n" % (tracemalloc.get_traced_memory()[0] - before))
""")
        self.assertEqual(rc, 0, out)
        # The one copy that the variable holds now, not one per call.
        self.assertLess(int(out.split()[-1]), 2 << 20, out)


class BadInputTest(unittest.TestCase):

    def test_refused_before_the_library_is_touched(self):
        cases = [
            ("vexlar.plot([1.0, 2.0], [1.0, 2.0, 3.0])", "ValueError: mismatch of array sizes"),
            ("vexlar.plot3([1.0], [1.0], [1.0, 2.0])", "ValueError: mismatch of array sizes"),
            ("vexlar.scattr([], [])", "ValueError: empty sequence"),
            ("vexlar.surface([[1.0]], [], [1.0])", "ValueError: empty sequence"),
            ("vexlar.plot([1.0, 'a'], [1.0, 2.0])", "ValueError: no floatingpoint element in sequence"),
            ("vexlar.plot(5, [1.0])", "ValueError: parameter is not a sequence"),
            ("vexlar.contour([[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]], [1.0, 2.0], [1.0, 2.0, 3.0])",
             "ValueError: matrix does not match the lengths of x and y"),
            ("vexlar.surf3([1.0, 2.0, 3.0, 4.0, 5.0], [1.0, 2.0], [1.0, 2.0])",
             "ValueError: matrix does not match the lengths of x and y"),
            ("vexlar.conshade([[1.0, 2.0]], [1.0], [1.0])",
             "ValueError: matrix does not match the lengths of x and y"),
            ("vexlar.contour([[1.0, 2.0], [3.0, 4.0]], [1.0, 2.0], [1.0, 2.0], 2.5)",
             "ValueError: parameter is not a sequence"),
            ("vexlar.setvar('NOPE', 1)", "ValueError: undefined variable"),
            ("vexlar.setvar('H', 'x')", "TypeError"),
            ("vexlar.setvar('XMIN', 'x')", "TypeError"),
        ]
        for call, expected in cases:
            code = """
import os, sys, vexlar
try:
    %s
except Exception as e:
    sys.stdout.write("%%s: %%s\\n" %% (type(e).__name__, e))
sys.stdout.write("level %%d files %%r\\n" %% (vexlar.getlev(), os.listdir(".")))
""" % call
            with temp_dir() as d:
                rc, out = run_script(code, cwd=d)
            self.assertEqual(rc, 0, out)
            self.assertTrue(out.startswith(expected), "%s: %s" % (call, out))
            self.assertIn("level 0 files []", out, call)


class DeviceTest(unittest.TestCase):

    def test_the_screen_unless_metafl_chose_a_device(self):
        cases = [
            ("", "level 2 []"),
            ('vexlar.metafl("PNG")\n', "level 2 ['vexlar.png']"),
        ]
        for prelude, expected in cases:
            code = "import os, sys, vexlar\n" + prelude + """
vexlar.plot([1.0, 2.0, 3.0], [4.0, 5.0, 6.0])
level = vexlar.getlev()
vexlar.vxlfin()
sys.stdout.write("level %d %r\\n" % (level, sorted(os.listdir("."))))
"""
            with temp_dir() as d:
                rc, out = run_script(code, cwd=d)
                self.assertEqual(rc, 0, out)
                self.assertIn(expected, out)
                if "png" in expected:
                    with open(os.path.join(d, "vexlar.png"), "rb") as f:
                        self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


NUMPY = numpy_interpreter()

NUMPY_SCRIPT = """
import os, sys, numpy, vexlar, vexlar_probe as probe
lists = %s
def result(f, *args):
    try:
        return repr(f(*args))
    except Exception as e:
        return "%%s: %%s" %% (type(e).__name__, e)
cases = [
    ("vector", probe.array, ("dbl", numpy.array([1.5, -2.0, 3.25]), 3), ("dbl", [1.5, -2.0, 3.25], 3)),
    ("vector view with a step", probe.array, ("dbl", numpy.arange(6.0)[::2], 3), ("dbl", [0.0, 2.0, 4.0], 3)),
    ("2-D matrix", probe.matrix, ("dbl", numpy.arange(12.0).reshape(3, 4), 3, 4), ("dbl", lists, 3, 4)),
    ("2-D matrix, fewer values needed", probe.matrix, ("dbl", numpy.arange(12.0).reshape(3, 4), 2, 5),
     ("dbl", lists, 2, 5)),
    ("flat matrix", probe.matrix, ("dbl", numpy.arange(12.0), 3, 4), ("dbl", list(range(12)), 3, 4)),
    ("too small", probe.matrix, ("dbl", numpy.arange(6.0).reshape(2, 3), 3, 4), ("dbl", [[0.0] * 3] * 2, 3, 4)),
    ("Fortran order", probe.matrix, ("dbl", numpy.asfortranarray(numpy.arange(12.0).reshape(3, 4)), 3, 4),
     ("dbl", lists, 3, 4)),
    ("float32", probe.matrix, ("dbl", numpy.arange(12.0, dtype=numpy.float32).reshape(3, 4), 3, 4),
     ("dbl", lists, 3, 4)),
    ("3-D array", probe.matrix3, (numpy.arange(24.0).reshape(2, 3, 4), 2, 3, 4),
     ([[[float(i * 12 + j * 4 + k) for k in range(4)] for j in range(3)] for i in range(2)], 2, 3, 4)),
    ("3-D array taken as 2-D", probe.matrix3, (numpy.arange(24.0).reshape(6, 4), 2, 3, 4),
     ([[0.0] * 4] * 6, 2, 3, 4)),
    ("3-D array too small", probe.matrix3, (numpy.arange(8.0).reshape(2, 2, 2), 2, 3, 4),
     ([[[0.0] * 2] * 2] * 2, 2, 3, 4)),
]
for what, f, fast, walk in cases:
    a, b = result(f, *fast), result(f, *walk)
    sys.stdout.write("%%s %%s\\n" %% ("same" if a == b else "differ", what))
    if a != b:
        sys.stdout.write("  %%s\\n  %%s\\n" %% (a, b))
"""


@unittest.skipUnless(NUMPY, "no interpreter with numpy loads this module")
class NumpyTest(unittest.TestCase):
    """numpy arrays of float64 in C order are copied at once; what comes out
    (values or errors) is what walking the same values as lists gives."""

    def test_blocks_give_what_the_walk_gives(self):
        lists = "[[float(i * 4 + j) for j in range(4)] for i in range(3)]"
        proc = subprocess.Popen([NUMPY, "-c", NUMPY_SCRIPT % lists], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        out = proc.communicate()[0].decode("latin-1")
        self.assertEqual(proc.returncode, 0, out)
        self.assertNotIn("differ", out)
        self.assertIn("same 3-D array too small", out)

    def test_quick_plots_of_arrays_write_what_lists_write(self):
        body = START + """
import numpy
x = numpy.linspace(0.0, 3.0, 4)
y = numpy.linspace(-1.0, 1.0, 5)
z = numpy.outer(x, y) + numpy.sin(numpy.add.outer(x, y))
if sys.argv[1] == "lists":
    x, y, z = x.tolist(), y.tolist(), z.tolist()
elif sys.argv[1] == "flat":
    x, y, z = x.tolist(), y.tolist(), z.ravel().tolist()
vexlar.plot(x, x)
vexlar.contour(z, x, y)
vexlar.surface(z, x, y)
vexlar.vxlfin()
"""
        files = []
        for form in ("arrays", "lists", "flat"):
            with temp_dir() as d:
                proc = subprocess.Popen([NUMPY, "-c", body, form], cwd=d, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
                out = proc.communicate()[0].decode("latin-1")
                self.assertEqual(proc.returncode, 0, out)
                with open(os.path.join(d, "p.met"), "rb") as f:
                    files.append(f.read())
        self.assertGreater(len(files[0]), 1000)
        self.assertEqual(files[0], files[1])
        self.assertEqual(files[0], files[2])


class ThreadTest(unittest.TestCase):

    def test_setvar_on_another_thread_while_quick_plots_run(self):
        # The texts from the C allocator, where the sanitizer watches them.
        with temp_dir() as d:
            rc, out = run_script(THREADS, cwd=d, env={"PYTHONMALLOC": "malloc"})
        self.assertEqual(rc, 0, out)
        self.assertIn("done", out)


# On PNG each quick plot first clears the raster of the one before: a
# stretch with the lock released in which the setter thread replaces texts
# that the plot is about to apply.
THREADS = """
import sys, threading, vexlar
vexlar.metafl("PNG")
vexlar.setfil("p.png")
stop = []
def setter():
    i = 0
    while not stop:
        vexlar.setvar("T1", "title %d" % i)
        vexlar.setvar("X", "x" * (i % 50 + 1))
        vexlar.setvar("XLAB", ["FLOAT", "EXP"][i % 2])
        i += 1
t = threading.Thread(target=setter)
t.start()
x = [float(i) for i in range(200)]
for k in range(40):
    vexlar.plot(x, x)
    vexlar.contour([[float(i + j) for j in range(10)] for i in range(10)], x[:10], x[:10])
stop.append(1)
t.join()
vexlar.vxlfin()
sys.stdout.write("done\\n")
"""


if __name__ == "__main__":
    unittest.main()
