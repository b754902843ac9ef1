"""The sequence converters, reached directly through the test module
vexlar_probe and through the module's own array wrappers: accepted numbers,
every error of the converters' table, the rule that the last failing
converter's exception stands, and the write-back into the script's lists."""

import array
import os
import re
import subprocess
import sys
import unittest

import vexlar
import vexlar_probe as probe
from vxtest import SOURCE_DIR, numpy_interpreter, temp_dir

PY3 = sys.version_info[0] >= 3
NOT_SEQ = (ValueError, "parameter is not a sequence")
NO_LEN = (ValueError, "sequence has no length")
NO_FLOAT = (ValueError, "no floatingpoint element in sequence")
NO_INT = (ValueError, "no integer element in sequence")
RANGE = (MemoryError, "out of range")
NO_MEM = (MemoryError, "out of memory")
ROWS = (ValueError, "matrix rows have different lengths")


def SHAPE(given, wanted):
    return (ValueError, "probe: obj has the shape %s where the counts give %s" % (given, wanted))


class Flaky(object):
    """A sequence whose item `bad` cannot be fetched; with `sized` False it
    reports no length either."""

    def __init__(self, items, bad=None, sized=True):
        self.items, self.bad, self.sized = items, bad, sized

    def __len__(self):
        if not self.sized:
            raise RuntimeError("no length")
        return len(self.items)

    def __getitem__(self, i):
        if i == self.bad:
            raise RuntimeError("cannot fetch")
        return self.items[i]


class Real(float):
    pass


class ProbeCase(unittest.TestCase):

    def assertFails(self, expected, f, *args):
        try:
            f(*args)
        except expected[0] as e:
            self.assertEqual(str(e), expected[1])
        else:
            self.fail("%s%r did not raise %s" % (f.__name__, args, expected))


class ArrayTest(ProbeCase):

    def test_accepted_numbers(self):
        cases = [
            ("dbl", [1, 2.5, True], 3, [1.0, 2.5, 1.0]),
            ("dbl", (Real(0.25), -3), 2, [0.25, -3.0]),
            ("int", [7, -1, True, False], 4, [7, -1, 1, 0]),
            ("int", [2 ** 32 + 5, 2 ** 31, -(2 ** 31) - 1], 3, [5, -(2 ** 31), 2 ** 31 - 1]),  # low 32 bits
            ("long", [2 ** 40, -(2 ** 40)], 2, [2 ** 40, -(2 ** 40)]),
            ("dbl", [1, 2, 3, 4, "never read"], 4, [1.0, 2.0, 3.0, 4.0]),  # longer: the rest unread
            ("int", [object()], 0, []),  # a count of 0 reads no item
            # Blocks of native doubles are copied whole; other blocks item by
            # item, with the same values.
            ("dbl", array.array("d", [0.1, -2.5, 1e300, 7.0]), 3, [0.1, -2.5, 1e300]),
            ("dbl", array.array("f", [0.5, -2.25]), 2, [0.5, -2.25]),
            ("dbl", array.array("i", [3, -4]), 2, [3.0, -4.0]),
            ("int", array.array("d", [3.0]), 0, []),
        ]
        for kind, seq, n, expected in cases:
            self.assertEqual(probe.array(kind, seq, n), expected, (kind, seq))

    def test_errors(self):
        big = 2 ** 70
        cases = [
            ("int", [1, 2.5, True], 3, NO_INT),
            ("dbl", [1, big], 2, NO_FLOAT),
            ("int", [big], 1, NO_INT),
            ("long", [big], 1, NO_INT),
            ("dbl", "abc", 3, NO_FLOAT),  # a string is a sequence of strings
            ("int", "abc", 3, NO_INT),
            ("dbl", {1: 2.0}, 1, NOT_SEQ),
            ("int", 5, 1, NOT_SEQ),
            ("dbl", [1, 2, 3, 4, 5], 6, RANGE),
            ("long", [1, 2.0], 2, NO_INT),
            ("dbl", Flaky([1.0, 2.0], sized=False), 2, NO_LEN),
            ("dbl", Flaky([1.0, 2.0], bad=1), 2, (ValueError, "sequence error")),
            ("int", Flaky([1, 2], bad=1), 2, (MemoryError, "sequence error")),
            ("long", Flaky([1, 2], bad=0), 2, (MemoryError, "sequence error")),
            ("dbl", [1.0], -1, NO_MEM),
            ("dbl", array.array("d", [1.0, 2.0]), 3, RANGE),
            ("int", array.array("d", [1.5]), 1, NO_INT),
        ]
        if not PY3:
            cases.append(("int", [eval("5L")], 1, NO_INT))  # the arbitrary-precision type
        for kind, seq, n, expected in cases:
            self.assertFails(expected, probe.array, kind, seq, n)

    def test_length(self):
        self.assertEqual(probe.length((1, 2, 3)), 3)
        self.assertEqual(probe.length("ab"), 2)
        self.assertFails(NOT_SEQ, probe.length, {})
        self.assertFails(NO_LEN, probe.length, Flaky([], sized=False))


class MatrixTest(ProbeCase):
    ROWS_3x4 = [[1, 2, 3, 4], [5, 6, 7, 8], [9, 10, 11, 12]]

    def test_accepted_shapes(self):
        flat = [float(v) for v in range(1, 13)]
        cases = [
            ("dbl", self.ROWS_3x4, 3, 4, flat),
            ("int", range(1, 13), 3, 4, list(range(1, 13))),
            ("dbl", list(range(1, 14)), 3, 4, flat),  # flat: at least the count
            ("int", [1, [2], 3], 1, 3, [1, 2, 3]),  # a flat list may hold rows of one
            ("dbl", [(1, 2.5), (True, 4)], 2, 2, [1.0, 2.5, 1.0, 4.0]),
        ]
        for kind, seq, nx, ny, expected in cases:
            self.assertEqual(probe.matrix(kind, seq, nx, ny), expected, (kind, seq, nx, ny))

    def test_errors(self):
        cases = [
            ("dbl", [[1, 2, 3, 4], [5, 6, 7, 8], [9, 10, 11]], 3, 4, ROWS),
            ("dbl", [], 1, 1, (ValueError, "sequence error")),
            ("int", {}, 1, 1, NOT_SEQ),
            ("dbl", Flaky([[1.0]], sized=False), 1, 1, NO_LEN),
            # Rows are taken only in the shape of the counts: any other
            # puts the values in other places than the routine means.
            ("dbl", self.ROWS_3x4, 4, 3, SHAPE("(3, 4)", "(4, 3)")),
            ("dbl", self.ROWS_3x4, 2, 6, SHAPE("(3, 4)", "(2, 6)")),
            ("dbl", self.ROWS_3x4, 2, 4, SHAPE("(3, 4)", "(2, 4)")),
            ("dbl", [[1, 2], [3, 4]], 3, 2, SHAPE("(2, 2)", "(3, 2)")),
            ("int", [[1, 2], [3, 4], 5], 3, 2, ROWS),  # a number among rows
            ("int", [[1], [2], 3], 3, 1, ROWS),
            ("int", [[1, 2], [3, 4.5]], 2, 2, NO_INT),
            ("dbl", [[1, 2], [3, "x"]], 2, 2, NO_FLOAT),
            ("dbl", [[1, 2], "ab"], 2, 2, NO_FLOAT),
            ("dbl", [[1.0, 2.0], Flaky([3.0, 4.0], bad=1)], 2, 2, (MemoryError, "sequence error")),
            ("dbl", Flaky([[1.0], [2.0]], bad=1), 2, 1, (ValueError, "sequence error")),
            ("dbl", [[], 5.0], 0, 0, SHAPE("(2, 0)", "(0, 0)")),
        ]
        for kind, seq, nx, ny, expected in cases:
            self.assertFails(expected, probe.matrix, kind, seq, nx, ny)

    def test_three_dimensions(self):
        cube = [[[1, 2], [3, 4]], [[5, 6], [7, 8]]]
        expected = [float(v) for v in range(1, 9)]  # last index fastest
        self.assertEqual(probe.matrix3(cube, 2, 2, 2), expected)
        self.assertEqual(probe.matrix3(list(range(1, 9)), 2, 2, 2), expected)
        cases = [
            ([[1, 2], [3, 4]], NO_LEN),  # nested two deep only
            ([[[1, 2], [3]], [[5, 6], [7, 8]]], ROWS),
            ([[[1, 2], [3, 4, 9]], [[5, 6], [7, 8]]], ROWS),
            ([[[1, 2], 3], [[5, 6], [7, 8]]], (MemoryError, "sequence error")),
            ([[[1, 2], [3, 4]], [[5, 6]]], ROWS),
            ([[[1, 2], [3, 4]], [[5, 6], [7, "x"]]], NO_FLOAT),
            ([[[1, 2], [3, 4]]], SHAPE("(1, 2, 2)", "(2, 2, 2)")),
            ([[[1, 2, 3], [4, 5, 6]], [[7, 8, 9], [10, 11, 12]]], SHAPE("(2, 2, 3)", "(2, 2, 2)")),
            ([], (ValueError, "sequence error")),
            (3.0, NOT_SEQ),
        ]
        for seq, expected in cases:
            self.assertFails(expected, probe.matrix3, seq, 2, 2, 2)


def header_params():
    """The parameter names of every routine that the public header declares."""
    with open(os.path.join(SOURCE_DIR, "include", "vexlar.h")) as f:
        text = f.read()
    names = {}
    for m in re.finditer(r"^VXL_API\b[^;{(]*?\b(\w+)\s*\(([^()]*)\)\s*;", text, re.M):
        params = [p for p in m.group(2).split(",") if p.strip() not in ("", "void")]
        names[m.group(1)] = [re.search(r"(\w+)\s*(\[\s*\])?\s*$", p).group(1) for p in params]
    return names


def format_units(fmt):
    return re.findall(r"s#|[Oids]", fmt)


def matrix_rows():
    """(function, routine, [(C name, token)], format) of every generated row
    of the Python table that converts a matrix or a 3-D array."""
    rows = []
    with open(os.path.join(SOURCE_DIR, "bindings", "python.tab")) as f:
        for line in f:
            fields = [x.strip() for x in line.split(" | ")]
            if len(fields) < 9 or fields[0].startswith("#") or fields[8] != "gen" or "matrix" not in fields[4]:
                continue
            m = re.match(r"^.*?(\w+)\s*\((.*)\)$", fields[3])
            names = [re.search(r"(\w+)\s*$", p).group(1) for p in m.group(2).split(",")]
            rows.append((fields[0], m.group(1), list(zip(names, fields[4].split())), fields[2]))
    return rows


class MatrixShapeOfEveryRoutineTest(unittest.TestCase):
    """Each matrix (3-D array) of each function, given as rows in the
    transposed shape, is refused with the function, the argument and both
    shapes; the routine is not called."""

    def arguments(self, params, fmt, under_test):
        counts = {}
        for name, tok in params:
            if tok == "count":
                counts[name] = len(counts) + 2
        args = []
        visible = [(n, t) for n, t in params
                   if not re.match(r"(const|work|out$|buf)", t)]
        for (name, tok), unit in zip(visible, format_units(fmt)):
            m = re.match(r"^(?:arr|io):(\w+)\(([^)]*)\)", tok)
            if unit == "O" and name == under_test:
                dims = [counts[d] for d in m.group(2).split(",")]
                value = 0.5
                for d in dims:
                    value = [value for _ in range(d)]
                args.append(value)
            elif unit == "O":
                args.append([1] * 400 if "int" in m.group(1) or "long" in m.group(1) else [0.5] * 400)
            elif unit == "i":
                args.append(counts.get(name, 1))
            else:
                args.append({"d": 0.5, "s": "A", "s#": b"x"}[unit])
        return args, counts

    def test_a_transposed_matrix_is_refused(self):
        header = header_params()
        checked = []
        for function, routine, params, fmt in matrix_rows():
            names = dict(zip([n for n, t in params], header.get(routine, [n for n, t in params])))
            for name, tok in params:
                m = re.match(r"^(?:arr|io):(\w*matrix\w*)\(([^)]*)\)", tok)
                if not m:
                    continue
                args, counts = self.arguments(params, fmt, name)
                dims = [counts[d] for d in m.group(2).split(",")]
                wanted = "(%s)" % ", ".join(str(d) for d in dims)
                given = "(%s)" % ", ".join(str(d) for d in reversed(dims))
                with self.assertRaises(ValueError) as caught:
                    getattr(vexlar, function)(*args)
                self.assertEqual(str(caught.exception), "%s: %s has the shape %s where the counts give %s"
                                 % (function, names[name], given, wanted))
                checked.append("%s %s" % (function, names[name]))
        for path in ("conmat z", "crvmat zmat", "conshd2 y", "getmat zmat", "licpts itmat", "txture imat",
                     "trfmat zmat2", "suriso wmat", "stmpts3d v", "vecmat3d w"):
            self.assertIn(path, checked)


class LastFailingConverterTest(ProbeCase):
    """All conversions are made before any result is looked at; the exception
    that the script sees is the one of the last converter that failed."""

    def test_chains(self):
        good = ("dbl", [1.0, 2.0], 2)
        cases = [
            ([("dbl", {}, 2), good, ("int", [1], 2)], RANGE),
            ([("dbl", {}, 2), good], NOT_SEQ),
            ([good, ("int", [1.5, 2], 2), good, good], NO_INT),
            ([("long", [2.5], 1), ("dbl", "x", 1), good], NO_FLOAT),
        ]
        for specs, expected in cases:
            self.assertFails(expected, probe.chain, specs)
        self.assertIsNone(probe.chain([good, good]))

    def test_through_a_wrapper(self):
        x = [3.0, 1.0, 2.0]
        self.assertFails(NOT_SEQ, vexlar.sortr2, {}, [1.0, 2.0, 3.0], 3, "A")
        self.assertFails(RANGE, vexlar.sortr2, {}, [1.0], 3, "A")
        self.assertFails(NO_FLOAT, vexlar.sortr2, x, ["a", 1, 2], 3, "A")
        self.assertEqual(x, [3.0, 1.0, 2.0])  # nothing was called or written


class WriteBackTest(ProbeCase):

    def test_values_replace_the_first_items(self):
        target = [0, 0, 0, 0, "kept"]
        same = probe.copy("dbl", [1, 2.5, 3, 4], target)
        self.assertIs(same, target)
        self.assertEqual(target, [1.0, 2.5, 3.0, 4.0, "kept"])
        self.assertEqual([type(v) for v in target[:4]], [float] * 4)
        probe.copy("int", [7, 8], target)
        self.assertEqual(target, [7, 8, 3.0, 4.0, "kept"])
        self.assertEqual(probe.copy("int", [], []), [])

    def test_a_sequence_that_refuses_the_store_fails_and_keeps_its_items(self):
        self.assertRaises(TypeError, probe.copy, "dbl", [1.0, 2.0], (0, 0))
        short = [0]
        self.assertFails((IndexError, "output sequence shorter than the values to write back"),
                         probe.copy, "int", [1, 2], short)
        self.assertEqual(short, [0])

    def test_sortr1_sorts_and_replaces_the_first_n_items(self):
        values = [5.0, 3.0, 4.0, 1.0, 0.0]
        self.assertIsNone(vexlar.sortr1(values, 3, "A"))
        self.assertEqual(values, [3.0, 4.0, 5.0, 1.0, 0.0])
        vexlar.sortr1(values, 5, "d")
        self.assertEqual(values, [5.0, 4.0, 3.0, 1.0, 0.0])

    def test_a_tuple_given_for_output_fails_the_call(self):
        self.assertRaises(TypeError, vexlar.sortr1, (2.0, 1.0), 2, "A")
        xs, ys = [2.0, 1.0], (20.0, 10.0)
        self.assertRaises(TypeError, vexlar.sortr2, xs, ys, 2, "A")
        self.assertEqual(xs, [1.0, 2.0])

    def test_count_of_zero_converts_nothing(self):
        self.assertIsNone(vexlar.sortr1("not numbers", 0, "A"))
        self.assertIsNone(vexlar.sortr2(None, None, -3, "A"))
        self.assertEqual(vexlar.utfint("abc", None, 0), 0)


NUMPY = numpy_interpreter()

# What the numpy scripts share: the result of a call (or its error), and
# what draw() says and the bytes of the text metafile it draws.
NUMPY_PRELUDE = r"""
import os, sys, numpy, vexlar, vexlar_probe as probe

def result(f, *args):
    try:
        return repr(f(*args))
    except Exception as e:
        return "%s: %s" % (type(e).__name__, e)

def plotted(path, draw):
    vexlar.metafl("VXMF")
    vexlar.setfil(path)
    vexlar.filmod("DELETE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    said = draw()
    vexlar.endgrf()
    vexlar.vxlfin()
    with open(path, "rb") as f:
        return said, f.read()
"""

# Each numpy array against the list of the same values (tolist()): the
# converters' results or errors, and the bytes of a drawing made with it.
DTYPE_SCRIPT = NUMPY_PRELUDE + r"""
def drawing(path, x, y, n):
    # A curve (doubles) and a filled polygon (ints).
    def draw():
        vexlar.graf(0., 10., 0., 2., 0., 10., 0., 2.)
        return [result(vexlar.curve, x, y, n), result(vexlar.areaf, x, y, n)]
    return plotted(path, draw)

def compare(what, fast, walk):
    sys.stdout.write("%s %s\n" % ("same" if fast == walk else "differ", what))
    if fast != walk:
        sys.stdout.write("  %r\n  %r\n" % (fast, walk))

values = [0, 1, 2, 3, 5, 7, 8, 9]
numeric = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64", "float16", "float32",
           "float64", "bool", ">i2", ">u4", ">f8", "<f4"]
for dtype in numeric:
    a = numpy.array(values, dtype=dtype)
    l = a.tolist()
    for kind in ("dbl", "int", "long"):
        compare("%s %s" % (dtype, kind), result(probe.array, kind, a, 8), result(probe.array, kind, l, 8))
    compare("%s strided" % dtype, result(probe.array, "dbl", a[::3], 3), result(probe.array, "dbl", l[::3], 3))
    m = a.reshape(2, 4)
    for kind in ("dbl", "int"):
        compare("%s %s matrix" % (dtype, kind), result(probe.matrix, kind, m, 2, 4),
                result(probe.matrix, kind, m.tolist(), 2, 4))
        f = numpy.asfortranarray(m)
        compare("%s %s Fortran matrix" % (dtype, kind), result(probe.matrix, kind, f, 2, 4),
                result(probe.matrix, kind, f.tolist(), 2, 4))
    compare("%s cube" % dtype, result(probe.matrix3, a.reshape(2, 2, 2), 2, 2, 2),
            result(probe.matrix3, a.reshape(2, 2, 2).tolist(), 2, 2, 2))
    compare("%s drawing" % dtype, drawing("a.met", a, a[::-1], 8), drawing("l.met", l, l[::-1], 8))

# Values beyond a C long, and element types that are no real numbers.
others = [("uint64 beyond a long", numpy.array([1, 2 ** 63 + 1], dtype="uint64")),
          ("complex", numpy.array([1 + 2j, 3], dtype="complex128")),
          ("text", numpy.array(["1", "2"])),
          ("dates", numpy.array(["2020-01-01", "2020-01-02"], dtype="datetime64[D]")),
          ("objects", numpy.array([1, 2.5], dtype=object))]
for what, a in others:
    for kind in ("dbl", "int", "long"):
        compare("%s %s" % (what, kind), result(probe.array, kind, a, 2), result(probe.array, kind, a.tolist(), 2))
    compare("%s matrix" % what, result(probe.matrix, "dbl", a.reshape(1, 2), 1, 2),
            result(probe.matrix, "dbl", a.reshape(1, 2).tolist(), 1, 2))
"""


@unittest.skipUnless(NUMPY, "no interpreter with numpy loads this module")
class NumpyDtypeTest(unittest.TestCase):
    """numpy arrays of every integer, boolean and floating dtype, in C or
    Fortran order, strided and of either byte order, convert as the lists
    of their values; other dtypes fail as those lists do."""

    def test_arrays_give_what_lists_of_their_values_give(self):
        with temp_dir() as d:
            proc = subprocess.Popen([NUMPY, "-c", DTYPE_SCRIPT], cwd=d, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            out = proc.communicate()[0].decode("latin-1")
        self.assertEqual(proc.returncode, 0, out)
        self.assertNotIn("differ", out)
        for line in ("same int8 dbl", "same uint64 long", "same float16 drawing", "same bool int matrix",
                     "same >f8 int Fortran matrix", "same dates dbl", "same uint64 beyond a long int"):
            self.assertIn(line, out)


# Matrices from numpy as scripts make them: the grid of meshgrid in its
# default layout (a row per y) where the counts say a row per x, masked
# arrays, and 3-D arrays; each line tells what came of one call.
SHAPES_SCRIPT = NUMPY_PRELUDE + r"""
def drawing(name, z, x=None):
    def draw():
        vexlar.graf(0., 3., 0., 1., 0., 2., 0., 1.)
        said = [result(vexlar.conmat, z, 30, 20, 0.3)]
        if x is not None:
            said.append(result(vexlar.curve, x, [0.5, 1.0, 1.5], 3))
        return "; ".join(said)
    return plotted(name, draw)

x = numpy.linspace(0.0, 3.0, 30)
y = numpy.linspace(0.0, 2.0, 20)
X, Y = numpy.meshgrid(x, y)
Xi, Yi = numpy.meshgrid(x, y, indexing="ij")
z = numpy.sin(X) * numpy.cos(Y)
zi = numpy.sin(Xi) * numpy.cos(Yi)
said, good = drawing("good.met", zi)
sys.stdout.write("indexing ij: %s\n" % said)
sys.stdout.write("meshgrid: %s\n" % drawing("rows_per_y.met", z)[0])
for what, same in (("transposed", z.T), ("flat", z.T.ravel()), ("list", z.T.tolist()),
                   ("nothing masked", numpy.ma.masked_array(zi, mask=numpy.zeros(zi.shape, bool)))):
    said, got = drawing("other.met", same)
    sys.stdout.write("%s: %s, %s\n" % (what, said, "same" if got == good else "differs"))
hidden = numpy.ma.masked_greater(zi, 0.9)
sys.stdout.write("masked: %s\n" % drawing("masked.met", hidden)[0])
sys.stdout.write("masked rows: %s\n" % drawing("rows.met", list(hidden))[0])
line = numpy.ma.masked_array([1.0, 2.0, 3.0], mask=[False, True, False])
sys.stdout.write("masked curve: %s\n" % drawing("curve.met", zi, line)[0])
sys.stdout.write("masked constant: %s\n" % result(probe.array, "dbl", [1.0, numpy.ma.masked], 2))
sys.stdout.write("cube: %s\n" % result(probe.matrix3, numpy.zeros((4, 3, 2)), 2, 3, 4))
sys.stdout.write("int matrix: %s\n" % result(probe.matrix, "int", numpy.zeros((3, 2), dtype=int), 2, 3))
"""


@unittest.skipUnless(NUMPY, "no interpreter with numpy loads this module")
class NumpyShapeAndMaskTest(unittest.TestCase):
    """A numpy grid in another shape than the counts give is refused, not
    drawn scrambled; so is a masked array that hides elements, whose hidden
    values would be drawn as data."""

    def test_shapes_and_masks(self):
        with temp_dir() as d:
            proc = subprocess.Popen([NUMPY, "-c", SHAPES_SCRIPT], cwd=d, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            out = proc.communicate()[0].decode("latin-1")
        self.assertEqual(proc.returncode, 0, out)
        masked = ("ValueError: %s: %s has masked elements; pass %s.filled(value) instead "
                  "(numpy.nan where %s leaves NaN out)")
        want = [
            "indexing ij: None",
            "meshgrid: ValueError: conmat: z has the shape (20, 30) where the counts give (30, 20)",
            "transposed: None, same",
            "flat: None, same",
            "list: None, same",
            "nothing masked: None, same",
            "masked: " + masked % ("conmat", "z", "z", "conmat"),
            "masked rows: " + masked % ("conmat", "z", "z", "conmat"),
            "masked curve: None; " + masked % ("curve", "x", "x", "curve"),
            "masked constant: " + masked % ("probe", "obj", "obj", "probe"),
            "cube: ValueError: probe: obj has the shape (4, 3, 2) where the counts give (2, 3, 4)",
            "int matrix: ValueError: probe: obj has the shape (3, 2) where the counts give (2, 3)",
        ]
        self.assertEqual(out.splitlines(), want, out)


if __name__ == "__main__":
    unittest.main()
