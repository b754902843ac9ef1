"""The module itself: what the import gives, the method table, the argument
parsing that every wrapper shares, and plots started and ended from Python."""

import os
import pydoc
import re
import subprocess
import sys
import types
import unittest

import vexlar
from vxtest import SOURCE_DIR, run_script, temp_dir


def table_names():
    """The function names of the rows of the Python table."""
    with open(os.path.join(SOURCE_DIR, "bindings", "python.tab")) as f:
        return [line.split(" | ")[0].strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def table_formats():
    """(function name, argument format) of every row of the Python table."""
    with open(os.path.join(SOURCE_DIR, "bindings", "python.tab")) as f:
        return [(fields[0], fields[2]) for fields in (line.split(" | ") for line in f)
                if len(fields) > 3 and not fields[0].startswith("#")]


QUICK_PLOTS = ("plot", "scattr", "plot3", "surf3", "surface", "surshade", "contour", "conshade", "setvar")


def module_functions():
    return [n for n in dir(vexlar) if not n.startswith("_")]


class ImportTest(unittest.TestCase):

    def test_method_table_holds_exactly_the_rows_of_the_table(self):
        names = module_functions()
        self.assertEqual(sorted(names), sorted(table_names()))
        self.assertIn("vxlini", names)
        self.assertFalse(hasattr(vexlar, "getplv"))  # a routine only the Perl module offers

    def test_every_function_is_documented_by_the_header(self):
        # Each docstring is the call form and the header's comment above
        # the routine (the quick plots: their own text).
        def words(text):
            return " ".join(re.sub(r"[/*]", " ", text).split())
        with open(os.path.join(SOURCE_DIR, "include", "vexlar.h")) as f:
            header = words(f.read())
        for name in module_functions():
            f = getattr(vexlar, name)
            self.assertIsInstance(f, types.BuiltinFunctionType, name)
            call, blank, text = (f.__doc__ or "").partition("\n\n")
            self.assertTrue(call.startswith(name + "("), (name, call))
            self.assertTrue(text.strip(), name)
            if name not in QUICK_PLOTS:
                self.assertTrue(words(text) in header, name)
        page = pydoc.render_doc(vexlar.curve)
        self.assertIn("curve(x, y, n)", page)
        self.assertIn("Draw n points (n >= 2, or 1 with symbols only)", " ".join(page.split()))
        self.assertTrue(vexlar.readfl.__doc__.startswith("readfl(unit, n) -> (buffer, int)\n"))

    def test_module_help_tells_the_pattern_the_reference_and_the_environment(self):
        page = " ".join(pydoc.render_doc(vexlar).split())
        for text in ("The Vexlar plotting library.", "vexlar.metafl(", "vexlar.vxlini()", "vexlar.vxlfin()",
                     "help(vexlar.curve)", "<prefix>/share/doc/vexlar/reference/index.html"):
            self.assertIn(text, page)
        # Every variable the library reads is named, with what it does
        # (VEXLAR_UI_TRACE only serves the toolkit tests).
        read = set()
        for folder in ("base", "platform", "kernel", "output", "charts", "fields", "plot3d", "gui", "quick"):
            for root, _, files in os.walk(os.path.join(SOURCE_DIR, folder)):
                for name in files:
                    if name.endswith((".cpp", ".h")):
                        with open(os.path.join(root, name)) as f:
                            for line in f:
                                if "getenv(" in line or "env_value(" in line:
                                    read.update(re.findall(r'"(VEXLAR\w*)"', line))
        self.assertIn("VEXLAR_INPUT", read)
        for variable in sorted(read - {"VEXLAR_UI_TRACE"}):
            self.assertTrue(re.search(r"(?m)^  %s +\S" % variable, vexlar.__doc__), variable)

    def test_import_calls_no_routine_and_writes_nothing(self):
        with temp_dir() as d:
            rc, out = run_script("import vexlar; import sys; sys.stdout.write('level %d' % vexlar.getlev())", cwd=d)
            self.assertEqual((rc, out), (0, "level 0"))
            self.assertEqual(os.listdir(d), [])

    def test_module_exports_only_its_init_entry(self):
        try:
            out = subprocess.check_output(["nm", "-D", "--defined-only", vexlar.__file__])
        except OSError:
            self.skipTest("nm is not installed")
        symbols = [line.split()[-1] for line in out.decode().splitlines() if line.strip()]
        self.assertEqual(symbols, ["PyInit_vexlar" if sys.version_info[0] >= 3 else "initvexlar"])


class ArgumentParsingTest(unittest.TestCase):
    """Parse errors come from the host's parser; the routine is not called."""

    def test_wrong_argument_count_or_type_raises_type_error(self):
        cases = [
            (vexlar.fcha, (1.5,)),
            (vexlar.fcha, (1.5, 2, 3)),
            (vexlar.fcha, ("x", 2)),
            (vexlar.getlev, (1,)),
            (vexlar.metafl, (4,)),
            (vexlar.vxlini, (0,)),
        ]
        for f, args in cases:
            self.assertRaises(TypeError, f, *args)

    def test_one_argument_too_many_raises_type_error_everywhere(self):
        # Every function, generated or written by hand, parses its
        # arguments before it does anything (wgfin once ran its dialog loop
        # with any arguments).
        formats = dict((name, fmt) for name, fmt in table_formats())
        for name in module_functions():
            units = len(re.findall(r"[idsO]", formats[name]))
            self.assertRaises(TypeError, getattr(vexlar, name), *([None] * (units + 1)))

    def test_keyword_arguments_are_refused(self):
        self.assertRaises(TypeError, lambda: vexlar.fcha(x=1.5, i=2))

    def test_integer_out_of_range_is_a_parse_error(self):
        self.assertRaises(OverflowError, vexlar.intcha, 2 ** 40)

    def test_library_warnings_are_no_exceptions(self):
        # A routine at the wrong level and a unit out of range: the library
        # warns, the wrapper returns the routine's failure value.
        self.assertIsNone(vexlar.vxlfin())
        self.assertEqual(vexlar.closfl(200), -1)
        self.assertIsNone(vexlar.getmfl())


class PlotTest(unittest.TestCase):

    def test_plot_started_and_ended_from_python(self):
        with temp_dir() as d:
            path = os.path.join(d, "plot.met")
            vexlar.metafl("VXMF")
            vexlar.setfil(path)
            self.assertIsNone(vexlar.vxlini())
            try:
                self.assertEqual(vexlar.getlev(), 1)
                self.assertEqual(vexlar.getmfl(), "VXMF")
                self.assertEqual(vexlar.getfil(), path)
                vexlar.vxlini()  # refused while a plot is open
                self.assertEqual(vexlar.getlev(), 1)
            finally:
                vexlar.vxlfin()
            self.assertEqual(vexlar.getlev(), 0)
            self.assertEqual(os.listdir(d), ["plot.met"])

    def test_text_that_is_not_utf8_comes_back_with_escapes(self):
        # The file name is cut at 256 bytes, in the middle of the two bytes
        # of the last letter: the library then holds a name that is not UTF-8.
        with temp_dir() as d:
            os.chdir(d)
            try:
                os.mkdir("d")
                vexlar.metafl("VXMF")
                name = u"d/" + u"a" * 253 + u"\u00e9"
                vexlar.setfil(name if sys.version_info[0] >= 3 else name.encode("utf-8"))
                vexlar.vxlini()
                try:
                    name = vexlar.getfil()
                finally:
                    vexlar.vxlfin()
            finally:
                os.chdir(SOURCE_DIR)
        if sys.version_info[0] >= 3:
            self.assertEqual(name, "d/" + "a" * 253 + "\udcc3")
            self.assertEqual(os.fsencode(name), b"d/" + b"a" * 253 + b"\xc3")
        else:
            self.assertEqual(name, "d/" + "a" * 253 + "\xc3")


if __name__ == "__main__":
    unittest.main()
