"""Behaviour of the wrapper generator on scratch headers (run by ctest)."""

import contextlib
import io
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bindings"))
import generate  # noqa: E402
import tables    # noqa: E402


def body(text, start):
    """The lines of one generated function, from its first line to '}'."""
    i = text.index(start)
    return text[i:text.index("\n}\n", i) + 2]


class Generated:
    def __init__(self, code, out):
        self.code = code
        self.perl = self.python = self.due = ""
        if code == 0:
            self.perl = tables.read_text(os.path.join(out, "perl_wrappers.cpp"))
            self.python = tables.read_text(os.path.join(out, "python_wrappers.cpp"))
            self.due = tables.read_text(os.path.join(out, "due.txt"))
            self.pod = tables.read_text(os.path.join(out, "Vexlar.pod"))

    def perl_generated(self):
        return set(re.findall(r"^XS_INTERNAL\(XS_Vexlar_(\w+)\)", self.perl, re.M))

    def perl_registered(self):
        return set(re.findall(r'\{"Vexlar::(\w+)"', self.perl))

    def python_generated(self):
        return set(re.findall(r"^static PyObject \*vexlar_(\w+)\(", self.python, re.M))

    def python_registered(self):
        return set(re.findall(r'^    \{"(\w+)", vexlar_', self.python, re.M))


def generate_for(declarations, strict=True, text=None):
    """Run the generator on a header that declares exactly these routines
    (or whose declarations and comments are text)."""
    with tempfile.TemporaryDirectory() as tmp:
        header = os.path.join(tmp, "vexlar.h")
        with open(header, "w") as f:
            f.write("#define VXL_API\n#include <stdio.h>\n")
            f.writelines("VXL_API %s;\n" % d for d in declarations)
            f.write(text or "")
        out = os.path.join(tmp, "out")
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            code = generate.main(["--header", header, "--out", out, "--quiet"] + (["--strict"] if strict else []))
        g = Generated(code, out)
        g.stderr = err.getvalue()
        return g


def table_proto(name):
    rows, _ = tables.load("perl")
    for r in rows:
        if r.name == name:
            return r.proto.text()
    rows, _ = tables.load("python")
    return next(r.proto.text() for r in rows if r.name == name)


class DeclaredRoutines(unittest.TestCase):
    def test_only_declared_routines_are_wrapped(self):
        g = generate_for(["int getlev(void)"])
        self.assertEqual(g.code, 0)
        self.assertEqual(g.perl_generated(), {"getlev"})
        self.assertEqual(g.perl_registered(), {"getlev"})
        self.assertEqual(g.python_generated(), {"getlev"})
        self.assertEqual(g.python_registered(), {"getlev"})

    def test_a_new_declaration_adds_both_wrappers(self):
        before = generate_for(["int getlev(void)"])
        after = generate_for(["int getlev(void)", "void getpag(int *width, int *height)"])
        self.assertEqual(after.perl_generated() - before.perl_generated(), {"getpag"})
        self.assertEqual(after.python_registered() - before.python_registered(), {"getpag"})
        perl = body(after.perl, "XS_INTERNAL(XS_Vexlar_getpag)")
        self.assertIn('vxl_pl_usage(cv, "i1, i2");', perl)
        self.assertIn("getpag(&a_i1, &a_i2);", perl)
        # outputs are written back into the argument scalars, in order
        self.assertLess(perl.index("vxl_pl_set_int(ST(0), a_i1)"), perl.index("vxl_pl_set_int(ST(1), a_i2)"))
        py = body(after.python, "static PyObject *vexlar_getpag(")
        self.assertIn('PyArg_ParseTuple(args, ""))', py)
        self.assertIn('Py_BuildValue("ii", (int)a_i1, (int)a_i2)', py)

    def test_array_wrapper_skips_converts_and_releases(self):
        g = generate_for([table_proto("curve")])
        py = body(g.python, "static PyObject *vexlar_curve(")
        # count check first, then both conversions, then the released call
        order = [py.index(s) for s in ("if (a_n <= 0)", "dbl_array(&o_x1ray, a_n, ", "dbl_array(&o_x2ray, a_n, ",
                                       "if (!p_x1ray || !p_x2ray)", "vxp_release()", "curve(p_x1ray, p_x2ray, a_n)",
                                       "vxp_reacquire(ts)")]
        self.assertEqual(order, sorted(order))
        perl = body(g.perl, "XS_INTERNAL(XS_Vexlar_curve)")
        self.assertIn("if (p_x1ray && p_x2ray) {", perl)
        self.assertEqual(perl.count("vxl_pl_free("), 2)

    def test_a_refused_copy_gives_the_routines_warning_with_its_count(self):
        g = generate_for([table_proto(n) for n in ("curve", "conmat", "legsel", "stmpts")])
        expected = {
            "curve": '} else {\n        vxl_short_array("curve", !p_x1ray ? a_n : !p_x2ray ? a_n : 0);',
            "conmat": 'vxl_short_array("conmat", !p_zmat ? vxl_cnt(((double)a_n) * ((double)a_m)) : 0);',
            "legsel": 'vxl_short_array("legsel", (a_n >= 1) && !p_n1ray ? a_n : 0);',
        }
        for name, line in expected.items():
            self.assertIn(line, body(g.perl, "XS_INTERNAL(XS_Vexlar_%s)" % name), name)
        # Storage of the wrapper is never refused: only the copies count.
        line = [x for x in body(g.perl, "XS_INTERNAL(XS_Vexlar_stmpts)").splitlines() if "vxl_short_array" in x]
        self.assertEqual(len(line), 1)
        self.assertIn("!p_yp ?", line[0])
        self.assertNotIn("p_xray", line[0])

    def test_an_array_read_under_a_condition_is_not_looked_at_before_it(self):
        g = generate_for([table_proto("legsel")])
        perl = body(g.perl, "XS_INTERNAL(XS_Vexlar_legsel)")
        # The reference is taken as an array only once the count allows it.
        self.assertNotIn("AV *av_n1ray = vxl_pl_av(ST(0));", perl)
        order = [perl.index(s) for s in ('int a_n = vxl_pl_int(ST(1), "legsel", "n");',
                                         "(a_n >= 1) ? arraytoint(vxl_pl_av(sv_n1ray), a_n) : NULL")]
        self.assertEqual(order, sorted(order))

    def test_a_count_the_call_cannot_take_raises_system_error_after_the_conversions(self):
        g = generate_for([table_proto("stream")])
        py = body(g.python, "static PyObject *vexlar_stream(")
        raising = 'return vxp_system_error("stream: a negative number of start points (nray %d)", a_nray);'
        # The grid's counts skip first; the conversions' errors come before
        # the count's, and everything made is freed before it is raised.
        order = [py.index(s) for s in ("if (a_nx < 1 || a_ny < 1)", "dbl_matrix(&o_xv, ", "((a_nray >= 1) && !p_ys)) {",
                                       "if (a_nray < 0) {", raising, "vxp_release()")]
        self.assertEqual(order, sorted(order))
        failing = py[py.index("if (a_nray < 0) {"):py.index(raising)]
        self.assertEqual(failing.count("free(p_"), 6)
        # No path returns NULL without an exception of its own: only the
        # parser's and the converters' failures return NULL.
        self.assertEqual(py.count("return NULL;"), 2)

    def test_output_arrays_are_written_back_no_further_than_their_storage(self):
        g = generate_for([table_proto("stmpts")])
        perl = body(g.perl, "XS_INTERNAL(XS_Vexlar_stmpts)")
        self.assertIn("floattoarray(p_xray, av_xray, vxl_fit(a_nray, a_nmax));", perl)
        self.assertIn("vxl_pl_set_int(TARG, (IV)a_nray);", perl)
        py = body(g.python, "static PyObject *vexlar_stmpts(")
        self.assertIn("copy_dblarray(p_yray, o_yray, vxl_fit(a_nray, a_nmax));", py)
        self.assertIn("return Py_BuildValue(\"i\", 0);", py)

    def test_computed_sizes_cannot_overflow(self):
        g = generate_for([table_proto("triang"), table_proto("getmat")])
        self.assertIn("arraytofloat(av_x, vxl_cnt((double)a_n + 3))", g.perl)
        self.assertIn("vxl_pl_alloc(vxl_size((double)a_nx * (double)a_ny), sizeof(int))", g.perl)

    def test_byte_strings_shorter_than_the_routine_reads_are_refused(self):
        g = generate_for([table_proto("writfl")])
        perl = body(g.perl, "XS_INTERNAL(XS_Vexlar_writfl)")
        self.assertLess(perl.index("if (l_cbuf < a_nbyte)"), perl.index("writfl(a_nu"))
        py = body(g.python, "static PyObject *vexlar_writfl(")
        self.assertLess(py.index("if (a_nbyte <= 0)"), py.index("if (l_cbuf < a_nbyte)"))
        self.assertIn('return Py_BuildValue("i", -1);', py)

    def test_errors_name_the_sub_and_the_argument_as_the_header_does(self):
        g = generate_for(["void linwid(int width)", "short bitsi2(int nbits, short source, int source_pos, "
                          "short target, int target_pos)", "void shdpat(long pattern)",
                          "int csrpos(int *x, int *y)", "void getind(int i, double *r, double *g, double *b)",
                          "void conmat(const double *z, int n, int m, double zlev)"])
        perl = {n: body(g.perl, "XS_INTERNAL(XS_Vexlar_%s)" % n) for n in ("linwid", "bitsi2", "shdpat", "csrpos",
                                                                            "getind", "conmat")}
        for name, line in (("linwid", 'int a_i = vxl_pl_int(ST(0), "linwid", "width");'),
                           ("bitsi2", 'short a_i4 = vxl_pl_short(ST(3), "bitsi2", "target");'),
                           ("shdpat", 'long a_i = vxl_pl_long(ST(0), "shdpat", "pattern");'),
                           ("csrpos", 'int a_i2 = vxl_pl_int(ST(1), "csrpos", "y");'),
                           ("conmat", 'int a_m = vxl_pl_int(ST(2), "conmat", "m");')):
            self.assertIn(line, perl[name], name)
        # The incoming value of an output is read and ignored, never refused.
        self.assertIn("(void)vxl_pl_dbl(ST(1));", perl["getind"])
        py = body(g.python, "static PyObject *vexlar_conmat(")
        self.assertIn('dbl_matrix(&o_zmat, a_n, a_m, "conmat", "z")', py)

    def test_polar_calls_grafp_in_both_modules(self):
        g = generate_for([table_proto("grafp")])
        self.assertEqual(g.perl_generated(), {"grafp", "polar"})
        self.assertEqual(g.python_generated(), {"grafp", "polar"})
        self.assertIn("grafp(a_xe, a_xor", body(g.perl, "XS_INTERNAL(XS_Vexlar_polar)"))
        self.assertIn("grafp(a_xe, a_xor", body(g.python, "static PyObject *vexlar_polar("))

    def test_module_only_routines_stay_in_their_module(self):
        g = generate_for(["int getplv(void)", "void swapi4(int *a, int n)", "void freeptr(void *p)"])
        self.assertEqual(g.perl_registered(), {"getplv", "swapi4", "freeptr"})
        self.assertEqual(g.python_registered(), set())


class HandWritten(unittest.TestCase):
    def test_due_hand_wrappers_are_declared_registered_and_listed(self):
        g = generate_for([table_proto("legini")])
        self.assertEqual(g.perl_generated(), set())
        self.assertIn("XS_EXTERNAL(XS_Vexlar_legini);", g.perl)
        self.assertEqual(g.perl_registered(), {"legini"})
        self.assertIn("PyObject *vexlar_legini(PyObject *self, PyObject *args);", g.python)
        self.assertEqual(g.python_registered(), {"legini"})
        self.assertEqual(g.due.count("hand-written, due: legini"), 2)

    def test_quick_plot_is_due_only_with_every_routine_it_needs(self):
        rows, _ = tables.load("python")
        plot = next(r for r in rows if r.name == "plot")
        protos = {r.called: r.proto.text() for r in rows if not r.own}
        decls = [protos[n] for n in plot.needs]
        self.assertIn("plot", generate_for(decls).python_registered())
        self.assertNotIn("plot", generate_for(decls[:-1]).python_registered())


class Documentation(unittest.TestCase):
    """Docstrings and the Perl POD come from the comment that the header has
    above each routine, so that the three never say different things."""

    HEADER = """
/* ---- A section heading, parted from what follows by a blank line ---- */

/* Draw n points <x, y>.
 * Levels 2..3. */
VXL_API void curve(const double *x, const double *y, int n);
/* The page size in plot units, and the level:
 *   getpag  the page
 *   getlev  the level */
VXL_API void getpag(int *nx, int *ny);
VXL_API int getlev(void);

VXL_API void vxlfin(void);
"""

    def test_every_routine_of_the_header_has_a_description(self):
        header = os.path.join(ROOT, "include", "vexlar.h")
        descriptions = tables.header_descriptions(header)
        declared = tables.parse_header(header)
        self.assertEqual(set(descriptions), set(declared))
        self.assertEqual([n for n in sorted(declared) if not descriptions[n]], [])
        self.assertEqual(tables.description_faults(header), [])

    def test_a_comment_that_tells_another_routines_job_is_found(self):
        # Each header has one fault; HEADER itself has none.
        cases = [
            ("a comment over a run that names only the first",
             "/* Closes the running dialog as OK does. */\nVXL_API void sendok(void);\nVXL_API int wglab(int ip);\n",
             "the comment over sendok, wglab does not name sendok, wglab"),
            ("a section heading whose text runs into the first routine",
             "/* ---- Shaded contours ---- *\n * Bands between levels. */\nVXL_API void conshd(int n);\n",
             "the comment of conshd holds a section heading"),
            ("a paragraph for the family above the routine's own",
             "/* FITS files are read one at a time.\n *\n * Open the file. */\nVXL_API int fitsopn(const char *f);\n",
             "the comment of fitsopn has a paragraph for the family"),
            ("a comment that leans on the one above",
             "/* A circle. */\nVXL_API void circle(int r);\n/* The same at a user point. */\nVXL_API void rlcirc(double r);\n",
             'the comment of rlcirc begins with "The same"'),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            header = os.path.join(tmp, "vexlar.h")
            for what, text, expected in cases + [("none", self.HEADER, None)]:
                with self.subTest(what):
                    tables.write_text(header, text)
                    faults = tables.description_faults(header)
                    if expected is None:
                        self.assertEqual(faults, [])
                    else:
                        self.assertEqual(len(faults), 1, faults)
                        self.assertTrue(faults[0].startswith(expected), faults)

    def test_docstrings_and_pod_hold_the_comment_above_the_routine(self):
        g = generate_for([], text=self.HEADER)
        self.assertEqual(g.code, 0)
        self.assertIn('{"curve", vexlar_curve, METH_VARARGS,\n'
                      '     "curve(x, y, n)\\n\\nDraw n points <x, y>.\\nLevels 2..3."},', g.python)
        shared = "\\n\\nThe page size in plot units, and the level:\\n  getpag  the page\\n  getlev  the level\"}"
        self.assertIn('"getpag() -> (nx, ny)' + shared, g.python)
        self.assertIn('"getlev() -> int' + shared, g.python)
        self.assertIn('"vxlfin()"}', g.python)
        # POD: the Perl call with its outputs, filled text with its angle
        # brackets escaped, indented lines kept as they are.
        self.assertIn("=head2 Vexlar::curve(x, y, n)\n\nDraw n points E<lt>x, yE<gt>. Levels 2..3.\n", g.pod)
        # The call says what the sub returns and which arguments it sets.
        self.assertIn("=head2 Vexlar::getpag(nx, ny); sets nx, ny\n\nThe page size in plot units, and the level:\n\n"
                      "  getpag  the page\n  getlev  the level\n", g.pod)
        self.assertIn("=head2 Vexlar::getlev() -> integer\n", g.pod)
        self.assertTrue(g.pod.startswith("=head1 NAME") and g.pod.rstrip().endswith("=cut"))
        # A routine the header says nothing of is named.
        self.assertIn("declared without a description", g.due)
        self.assertIn("  vxlfin\n", g.due.split("declared without a description")[1])

    def test_the_pod_names_what_each_kind_of_sub_returns_and_sets(self):
        # Declared with the tables' parameter names, which the calls then use.
        cases = {
            "fcha": "Vexlar::fcha(x, i) -> string",
            "fitsflt": "Vexlar::fitsflt(s) -> number",
            "stmpts": "Vexlar::stmpts(xv, yv, nx, ny, xp, yp, x0, y0, xray, yray, nmax) -> integer; sets xray, yray",
            "readfl": "Vexlar::readfl(nu, n1ray, nbyte) -> integer; sets n1ray",
            "swapi2": "Vexlar::swapi2(n1ray, n); sets n1ray",
            "curve": "Vexlar::curve(x1ray, x2ray, n)",
        }
        g = generate_for([], text="".join("/* %s. */\nVXL_API %s;\n" % (n, table_proto(n)) for n in cases))
        self.assertEqual(g.code, 0, g.stderr)
        heads = re.findall(r"^=head2 (Vexlar::(\w+)\(.*)$", g.pod, re.M)
        self.assertEqual({name: form for form, name in heads}, cases)

    def test_quick_plots_are_documented_by_their_rows(self):
        rows, errors = tables.load("python")
        self.assertEqual(errors, [])
        for r in (r for r in rows if r.own):
            call, text = generate.own_doc(r)
            self.assertTrue(call.startswith(r.name + "(") and text.endswith("."), r.name)


class Mismatches(unittest.TestCase):
    def test_header_types_that_differ_from_the_table_leave_the_routine_out(self):
        decls = ["int getlev(void)", "void getpag(double *width, double *height)"]
        g = generate_for(decls)
        self.assertEqual(g.code, 3)
        self.assertIn("getpag", g.stderr)
        g = generate_for(decls, strict=False)
        self.assertEqual(g.code, 0)
        self.assertEqual(g.perl_registered(), {"getlev"})
        self.assertEqual(g.python_registered(), {"getlev"})
        self.assertIn("left out, declared with other types", g.due)

    def test_a_result_the_wrapper_drops_may_be_declared(self):
        g = generate_for(["int symfil(const char *device, const char *option)"])
        self.assertEqual(g.code, 0)
        self.assertIn("symfil(a_s1, a_s2);", g.perl)
        g = generate_for(["void getlev(void)"])
        self.assertEqual(g.code, 3)

    def test_const_and_parameter_names_do_not_matter(self):
        g = generate_for(["void curve(double *x, double *y, int count)"])
        self.assertEqual(g.code, 0)
        self.assertEqual(g.perl_generated(), {"curve"})

    def test_malformed_rows_are_reported(self):
        cases = [
            ("curve | core-dbl | array | x1ray, x2ray, n | void curve(const double *x1ray, const double *x2ray, int n)"
             " | arr:arraytofloat(n) count | none | gen | -", "parameter tokens"),
            ("curve | core-dbl | array | x1ray, n | void curve(const double *x1ray, const double *x2ray, int n)"
             " | arr:arraytofloat(n) arr:arraytofloat(n) count | none | gen | -", "usage names"),
            ("curve | core-dbl | array | x1ray, x2ray, n | void curve(const double *x1ray, const double *x2ray, int n)"
             " | arr:arraytofloat(m) arr:arraytofloat(n) count | none | gen | -", "not a parameter"),
            ("curve | core-dbl | array | x1ray, x2ray, n | void curve(const double *x1ray, const double *x2ray, int n)"
             " | arr:arraytoint(n) arr:arraytofloat(n) count | none | gen | -", "arraytoint makes int"),
            ("getpag | kernel-a | writeback | i1, i2 | void getpag(int *i1, int *i2) | out out | str:i3 | gen | -",
             "result source"),
            ("surfun | callbacks | callback | s, i1, a1, i2, a2 | void surfun(SurfaceFunction fn, int i1, double a1,"
             " int i2, double a2) | cb in in in in | none | gen | -", "hand-written"),
        ]
        for line, expect in cases:
            with self.subTest(expect=expect):
                row = tables.Row("perl", [f.strip() for f in line.split(" | ")], 1)
                errs = tables.check_row(row)
                self.assertTrue(any(expect in e for e in errs), errs)
        py = ("curve | charts | OOi | void curve(const double *x1ray, const double *x2ray, int n)"
              " | arr:dbl_array(n) arr:dbl_array(n) count | none | sometimes | n<=0=>None | gen | -")
        errs = tables.check_row(tables.Row("python", [f.strip() for f in py.split(" | ")], 1))
        self.assertTrue(any("lock" in e for e in errs), errs)
        # A SystemError clause gives a reason and names ints only, whose
        # values its message shows.
        clauses = [("n<0=>SystemError:", "gives no reason"), ("a<0=>SystemError: a negative a", "no int argument"),
                   ("n<0=>fail", "needs a hand-written wrapper")]
        for clause, expect in clauses:
            with self.subTest(expect=expect):
                py = ("getmat | fields | OdOi | void getmat(const double *x, double a, const double *y, int n)"
                      " | arr:dbl_array(n) in arr:dbl_array(n) count | none | released | %s | gen | -" % clause)
                errs = tables.check_row(tables.Row("python", [f.strip() for f in py.split(" | ")], 1))
                self.assertTrue(any(expect in e for e in errs), errs)


if __name__ == "__main__":
    unittest.main()
