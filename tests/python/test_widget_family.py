"""The screen-window, cursor, widget, dialog and item-list functions, walked
by signature: each group shares its argument format, its result kind and
whether it releases the interpreter lock.  For every group, each function
raises TypeError for one argument too many, a representative function
returns the group's kind, and the table agrees with the binding table and
the list of lock-releasing functions."""

import os
import sys
import unittest

import vexlar
from vxtest import PY3, SOURCE_DIR, run_script, temp_dir

if PY3:
    text_type = str
    int_types = (int,)
else:
    text_type = str
    int_types = (int, long)  # noqa: F821

# (format, result kind, released, functions, representative call or None,
#  wanted value or None).  Result kinds: none, int, float, str, str-or-none,
#  tuple-N (N ints).
GROUPS = [
    ("", "none", False, "doevnt", None, None),
    ("", "none", True, "reawgt sendmb sendok", ("reawgt",), None),
    ("d", "none", False, "swgdrw swgstp", None, None),
    ("i", "none", False, "swgfoc swgwth", None, None),
    ("i", "none", True, "clswin opnwin selwin", None, None),
    ("s", "none", False, "csrtyp csruni scrmod setcsr swghlp swgpop swgtit winapp winico winjus winkey winmod "
     "wintit wintyp x11mod", ("wintit", "family"), None),
    ("s", "none", True, "dwgmsg msgbox", None, None),
    ("dd", "none", False, "swgspc", None, None),
    ("id", "none", False, "swgscl swgval", None, None),
    ("ii", "none", False, "pagwin swgbox swgbut swgint swglis swgoff swgpos swgsiz winsiz", None, None),
    ("is", "none", False, "hidwin setxid swgfil swgiop swgmrg swgtxt winopt", ("swgmrg", 1, "LEFT"), None),
    ("si", "none", False, "swgfnt", None, None),
    ("ss", "none", False, "bufmod csrmod linmod swgjus swgmix swgopt swgtyp", ("swgjus", "LEFT", "LABEL"), None),
    ("idi", "none", False, "swgflt", None, None),
    ("iss", "none", False, "swgatt", None, None),
    ("ddds", "none", False, "swgclr", None, None),
    ("iddd", "none", False, "swgbgd swgfgd", None, None),
    ("iiii", "none", False, "swgwin window", None, None),
    ("iiiis", "none", False, "swgtbi", None, None),
    ("isiis", "none", False, "swgtbs", None, None),
    ("idiiis", "none", False, "swgtbf", None, None),
    ("Ois", "none", False, "swgray", None, None),
    ("iOiiis", "none", False, "swgtbl", None, None),
    ("iOiis", "none", False, "gwgtbl", None, None),
    ("", "int", False, "csrkey gwggui winid", ("winid",), None),
    ("", "int", True, "dwgerr", None, None),
    ("i", "int", False, "gwgbox gwgbut gwgint gwglis gwgxid", None, None),
    ("s", "int", False, "getxid itmcnt", ("itmcnt", "a|b|c"), 3),
    ("is", "int", False, "gwgatt", None, None),
    ("iii", "int", False, "gwgtbi wgstxt", ("wgstxt", 1, 10, 20), None),
    ("si", "int", True, "dwgbut", None, None),
    ("ssi", "int", True, "dwglis", None, None),
    ("i", "int", True, "wgdraw wgok wgquit wgsep", None, None),
    ("s", "int", True, "wgini", None, None),
    ("is", "int", True, "wgapp wgbas wglab wgpbut wgpop wgtxt", ("wglab", 1, "label"), None),
    ("iii", "int", True, "wgtbl", None, None),
    ("isi", "int", True, "wgbox wgbut wgdlis wglis", ("wglis", 1, "a|b", 1), None),
    ("iss", "int", True, "wgcmd", None, None),
    ("iddd", "int", True, "wgpbar", None, None),
    ("issi", "int", True, "wgltxt", None, None),
    ("isss", "int", True, "wgfil", None, None),
    ("isiis", "int", True, "wgicon wgpicon", None, None),
    ("isdddi", "int", True, "wgscl", None, None),
    ("is#ii", "int", True, "wgappb wgpopb", ("wgpopb", 1, b"\x01\x02\x03", 1, 1), None),
    ("iss#ii", "int", True, "wgimg wgpimg", ("wgimg", 1, "x", b"\x00\x00\x00", 1, 1), None),
    ("i", "float", False, "gwgflt gwgscl", None, None),
    ("iii", "float", False, "gwgtbf", None, None),
    ("OOi", "int", True, "csrmov csrpol csrpts", ("csrpts", [0], [0], 1), None),
    ("", "str", False, "getdsp", None, "NONE"),
    ("i", "str", False, "gwgfil gwgtxt", None, None),
    ("iii", "str", False, "gwgtbs", None, None),
    ("si", "str-or-none", False, "itmstr", ("itmstr", "a|b|c", 2), "b"),
    ("ss", "str-or-none", True, "dwgtxt", None, None),
    ("sss", "str-or-none", True, "dwgfil", None, None),
    ("ss", "str", False, "itmcat", ("itmcat", "a", "b"), "a|b"),
    ("sis", "str", False, "itmncat", ("itmncat", "a", 10, "b"), "a|b"),
    ("", "tuple-2", False, "getscr", None, None),
    ("", "tuple-2", True, "csrpt1", None, None),
    ("i", "tuple-2", False, "gwgsiz", None, None),
    ("ii", "tuple-3", False, "csrpos", ("csrpos", 100, 100), None),
    ("", "tuple-4", False, "getwin", None, None),
    ("", "tuple-4", True, "csrlin csrrec", None, None),
]

ARG_OF_UNIT = {"i": 1, "d": 0.5, "s": "A", "s#": b"\x00\x00\x00", "O": [0.0]}


def units(fmt):
    out, i = [], 0
    while i < len(fmt):
        if fmt[i:i + 2] == "s#":
            out.append("s#")
            i += 2
        else:
            out.append(fmt[i])
            i += 1
    return out


def args_of(fmt):
    return tuple(ARG_OF_UNIT[u] for u in units(fmt))


def table_rows():
    rows = {}
    with open(os.path.join(SOURCE_DIR, "bindings", "python.tab")) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            rows[fields[0]] = {"group": fields[1], "format": fields[2], "lock": fields[6]}
    return rows


def check_kind(test, name, kind, r):
    if kind == "none":
        test.assertIsNone(r, name)
    elif kind == "int":
        test.assertIsInstance(r, int_types, name)
    elif kind == "float":
        test.assertIsInstance(r, float, name)
    elif kind == "str":
        test.assertIsInstance(r, text_type, name)
    elif kind == "str-or-none":
        test.assertTrue(r is None or isinstance(r, text_type), name)
    else:
        n = int(kind.split("-")[1])
        test.assertIsInstance(r, tuple, name)
        test.assertEqual(len(r), n, name)
        for v in r:
            test.assertIsInstance(v, int_types, name)


class WidgetFamily(unittest.TestCase):

    def test_the_table_is_the_binding_tables_widget_family(self):
        tab = table_rows()
        with open(os.path.join(SOURCE_DIR, "bindings", "lists", "python_released.txt")) as f:
            released = set(l.strip() for l in f if l.strip() and not l.startswith("#"))
        seen = []
        for fmt, kind, rel, names, rep, want in GROUPS:
            for name in names.split():
                seen.append(name)
                self.assertIn(name, tab)
                self.assertEqual(tab[name]["format"], fmt, name)
                self.assertEqual(tab[name]["group"], "widgets", name)
                self.assertEqual(name in released, rel, name + ": released")
        self.assertEqual(len(seen), 133)
        self.assertEqual(len(set(seen)), 133)

    def test_every_group(self):
        m = vexlar.wgini("VERT")
        self.assertEqual(m, 1)
        try:
            for fmt, kind, rel, names, rep, want in GROUPS:
                for name in names.split():
                    # One argument too many: the parser refuses before the
                    # routine is called.
                    self.assertRaises(TypeError, getattr(vexlar, name), *(args_of(fmt) + (0,)))
                    if fmt:
                        self.assertRaises(TypeError, getattr(vexlar, name))
                call = rep or (names.split()[0],) + args_of(fmt)
                r = getattr(vexlar, call[0])(*call[1:])
                check_kind(self, call[0], kind, r)
                if want is not None:
                    self.assertEqual(r, want, call[0])
        finally:
            vexlar.wgfin()


class EdgeCases(unittest.TestCase):

    def test_counts_and_sizes_that_call_nothing(self):
        xs, ys = [7, 8], [9, 10]
        self.assertEqual(vexlar.csrpts(xs, ys, 0), 0)
        self.assertEqual((xs, ys), ([7, 8], [9, 10]))
        m = vexlar.wgini("VERT")
        try:
            self.assertEqual(vexlar.wgpopb(m, b"\x00" * 12, 0, 4), -1)
        finally:
            vexlar.wgfin()

    def test_a_table_row_replaces_as_many_elements_as_asked(self):
        m = vexlar.wgini("VERT")
        try:
            tb = vexlar.wgtbl(m, 2, 3)
            vexlar.swgtbl(tb, [1.5, 2.5, 3.5, 4.5, 5.5, 6.5], 6, 1, 0, "RTAB")
            vals = [9.0, 9.0, 9.0, 9.0, 9.0]
            self.assertIsNone(vexlar.gwgtbl(tb, vals, 3, 1, "ROW"))
            self.assertEqual(vals, [1.5, 2.5, 3.5, 9.0, 9.0])
            vexlar.gwgtbl(tb, vals, 3, 2, "ROW")
            self.assertEqual(vals, [4.5, 5.5, 6.5, 9.0, 9.0])
            # A list shorter than the count: the converter's exception, the
            # list as it was.
            short = [7.0, 7.0]
            self.assertRaises(MemoryError, vexlar.gwgtbl, tb, short, 3, 1, "ROW")
            self.assertEqual(short, [7.0, 7.0])
        finally:
            vexlar.wgfin()

    def test_csrpos_outside_a_screen_window(self):
        r = vexlar.csrpos(100, 100)
        self.assertEqual(r, (100, 100, -1))
        for v in r:
            self.assertIsInstance(v, int_types)

    def test_csrpos_on_a_file_device(self):
        with temp_dir() as d:
            rc, out = run_script("import vexlar\nvexlar.metafl('VXMF')\nvexlar.setfil('c.met')\nvexlar.vxlini()\n"
                                 "print(vexlar.csrpos(100, 120))\nvexlar.vxlfin()\n", cwd=d)
        self.assertEqual(rc, 0, out)
        self.assertIn("Warning 161: Bad output device in csrpos!", out)
        self.assertIn("\n(100, 120, -1)\n", out)

    def test_itmncat_shows_the_space_message(self):
        # Room for no character of the item: the list as it was.
        rc, out = run_script("import vexlar\nprint(vexlar.itmncat('abc', 4, 'defg'))\n")
        self.assertEqual(rc, 0, out)
        self.assertIn("Not enough space in first parameter", out)
        self.assertIn("\nabc\n", out)

    def test_nul_in_a_string_argument_is_refused(self):
        for fn, args in ((vexlar.itmcnt, ("a\0|b",)), (vexlar.itmcat, ("a", "b\0c")),
                         (vexlar.wintit, ("ti\0tle",)), (vexlar.itmstr, ("a\0b", 1))):
            self.assertRaises((ValueError, TypeError), fn, *args)

    def test_short_sequences_raise(self):
        # The first list converts, the second is too short: both arrays are
        # released (the sanitizer build checks that) and nothing is read.
        cases = ((([7, 7, 7], [7]), MemoryError, "out of range"), (([7], [7, 7, 7]), MemoryError, "out of range"),
                 (([7, 7, 7], "abc"), ValueError, "no integer element in sequence"),
                 ((5, [7, 7, 7]), ValueError, "parameter is not a sequence"))
        for (xs, ys), error, message in cases:
            with self.assertRaises(error) as caught:
                vexlar.csrpts(xs, ys, 3)
            self.assertEqual(str(caught.exception), message)
            # Nothing is written back into the lists.
            for seq in (xs, ys):
                if isinstance(seq, list):
                    self.assertEqual(set(seq), set([7]))

    def test_wrong_argument_kinds_raise_type_error(self):
        for fn, args in ((vexlar.itmcnt, (5,)), (vexlar.itmstr, ("a|b", "1")), (vexlar.swgspc, ("a", 1.0)),
                         (vexlar.wgimg, (1, "x", 5, 1, 1))):
            self.assertRaises(TypeError, fn, *args)

    def test_a_null_string_is_none(self):
        self.assertIsNone(vexlar.itmstr("a|b", 3))
        self.assertIsNone(vexlar.itmstr("a|b", -1))


if __name__ == "__main__":
    unittest.main()
