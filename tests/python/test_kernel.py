"""Kernel functions whose Python form differs from the plain call: byte data
of the file units, code points and UTF-8 text, outputs that come back as
values and tuples, the message stream, and upstr's copy."""

import os
import sys
import unittest

import vexlar
from vxtest import PY3, run_script, run_with_little_memory, temp_dir, to_bytes

SAMPLES = [u"plain ascii", u"Gr\u00fc\u00dfe \u20ac", u"\u6f22\u5b57 \U0001d11e", u"\u00ff"]


def native(text):
    """A unicode text as the module's "s" unit takes it."""
    return text if PY3 else text.encode("utf-8")


class FileUnitTest(unittest.TestCase):

    def setUp(self):
        self.dir_cm = temp_dir()
        self.dir = self.dir_cm.__enter__()
        self.path = os.path.join(self.dir, "data.bin")

    def tearDown(self):
        for unit in (1, 2):
            vexlar.closfl(unit)
        self.dir_cm.__exit__(None, None, None)

    def test_bytes_round_trip(self):
        data = to_bytes(range(256)) * 3
        self.assertEqual(vexlar.openfl(self.path, 1, 1), 0)
        self.assertEqual(vexlar.writfl(1, data, len(data)), len(data))
        self.assertEqual(vexlar.writfl(1, b"tail", 2), 2)  # only nbyte bytes
        self.assertEqual(vexlar.closfl(1), 0)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), data + b"ta")

        self.assertEqual(vexlar.openfl(self.path, 2, 0), 0)
        self.assertEqual(vexlar.readfl(2, 256), (data[:256], 256))
        self.assertEqual(vexlar.tellfl(2), 256)
        self.assertEqual(vexlar.skipfl(2, 256), 0)
        self.assertEqual(vexlar.readfl(2, 10000), (data[512:] + b"ta", 258))
        self.assertEqual(vexlar.readfl(2, 5), (b"", 0))  # end of file
        self.assertEqual(vexlar.posifl(2, 1), 0)
        self.assertEqual(vexlar.readfl(2, 3), (to_bytes([1, 2, 3]), 3))

    def test_counts_that_skip_the_call_and_failures(self):
        self.assertEqual(vexlar.readfl(1, 0), (b"", 0))  # the unit is not touched
        self.assertEqual(vexlar.readfl(1, -4), (b"", 0))
        self.assertEqual(vexlar.readfl(1, 16), (b"", -1))  # not open: no data, the count
        self.assertEqual(vexlar.readfl(150, 16), (b"", -1))
        self.assertEqual(vexlar.writfl(1, b"abc", 0), 0)
        self.assertEqual(vexlar.writfl(1, b"abc", 3), -1)
        self.assertEqual(vexlar.openfl(self.path, 1, 1), 0)
        # More bytes asked for than the data holds: refused, nothing written.
        self.assertEqual(vexlar.writfl(1, b"abc", 4), -1)
        vexlar.closfl(1)
        self.assertEqual(os.path.getsize(self.path), 0)

    def test_buffer_that_cannot_be_allocated(self):
        script = """
import sys, vexlar
for call in (lambda: vexlar.readfl(1, 2 ** 31 - 1), lambda: vexlar.intutf([65], 1, "", 2 ** 31 - 1)):
    try:
        call()
    except MemoryError as e:
        sys.stdout.write("MemoryError: %s\\n" % e)
"""
        rc, out = run_with_little_memory(script)
        self.assertEqual(rc, 0, out)
        errors = [line for line in out.splitlines() if line.startswith("MemoryError")]
        self.assertEqual(errors, ["MemoryError: out of memory in readfl", "MemoryError: out of memory"])

    def test_results_are_bytes(self):
        with open(self.path, "wb") as f:
            f.write(b"\x00\xff")
        vexlar.openfl(self.path, 1, 0)
        data, n = vexlar.readfl(1, 2)
        self.assertIsInstance(data, bytes)
        self.assertEqual((data, n), (b"\x00\xff", 2))


class CodePointTest(unittest.TestCase):
    """utfint and intutf agree with Python's own UTF-8 codec."""

    def test_utfint_decodes_as_the_codec(self):
        for text in SAMPLES:
            codes = [ord(c) for c in text]
            out = [-1] * (len(codes) + 2)
            self.assertEqual(vexlar.utfint(native(text), out, len(out)), len(codes), text)
            self.assertEqual(out, codes + [-1, -1])

    def test_intutf_encodes_as_the_codec(self):
        for text in SAMPLES:
            codes = [ord(c) for c in text]
            encoded = text.encode("utf-8")
            self.assertEqual(vexlar.intutf(codes, len(codes), "", 100), (encoded, len(encoded)), text)
            self.assertEqual(vexlar.intutf(codes + [0x41], len(codes), "", 100)[0], encoded)

    def test_intutf_edges(self):
        self.assertEqual(vexlar.intutf([65], 0, "", 10), (b"", 0))
        self.assertEqual(vexlar.intutf("no codes", 0, "", 10), (b"", 0))
        self.assertEqual(vexlar.intutf([0x20ac], 1, "", 3), (b"", -1))  # 3 bytes and the NUL
        self.assertEqual(vexlar.intutf([0x20ac], 1, "", 4), (b"\xe2\x82\xac", 3))
        self.assertEqual(vexlar.intutf([65], 1, "", 0), (b"", -1))
        self.assertRaises(ValueError, vexlar.intutf, [65.0], 1, "", 10)

    def test_utfint_edges(self):
        out = [9, 9, 9]
        self.assertEqual(vexlar.utfint("abcd", out, 3), -2)  # more code points than room
        self.assertEqual(out, [9, 9, 9])
        self.assertEqual(vexlar.utfint("a  ", out, 3), 1)  # trailing blanks not counted
        self.assertEqual(out, [97, 9, 9])
        self.assertEqual(vexlar.utfint("abc", out, 0), 0)
        try:
            vexlar.utfint("ab", [1.0, 2.0], 2)
        except ValueError as e:
            self.assertEqual(str(e), "no integer element in sequence")
        else:
            self.fail("a list of floats was taken as code points")
        if not PY3:
            self.assertEqual(vexlar.utfint("\xff", out, 3), -1)  # not UTF-8


class ValueResultTest(unittest.TestCase):

    def test_numbers_as_text(self):
        self.assertEqual(vexlar.fcha(3.14159, 2), "3.14")
        self.assertEqual(vexlar.fcha(-0.001, 2), "0.00")
        self.assertLessEqual(len(vexlar.fcha(1e300, 3)), 80)  # the routine writes 80 at most
        self.assertEqual(vexlar.intcha(-2147483647), "-2147483647")
        self.assertEqual((vexlar.flen(3.14159, 2), vexlar.intlen(-120)), (4, 4))

    def test_bit_transfer(self):
        self.assertEqual(vexlar.bitsi2(4, 4660, 0, 0, 4), 256)
        self.assertEqual(vexlar.bitsi4(4, 4660, 0, 0, 4), 0)
        self.assertEqual(vexlar.bitsi2(16, 0x1FFFF, 0, 0, 0), -1)  # low 16 bits in, sign-extended out

    def test_filsiz_of_files_that_are_no_rasters(self):
        with temp_dir() as d:
            path = os.path.join(d, "text.txt")
            with open(path, "w") as f:
                f.write("not an image\n")
            self.assertEqual(vexlar.filsiz(path), (0, 0, 0))
            self.assertEqual(vexlar.filsiz(os.path.join(d, "missing")), (0, 0, -1))

    def test_gmxalf_of_an_unregistered_alphabet(self):
        with temp_dir() as d:
            vexlar.metafl("VXMF")
            vexlar.setfil(os.path.join(d, "p.met"))
            vexlar.vxlini()
            try:
                self.assertEqual(vexlar.gmxalf("NONE"), (" ", " ", 0))
                vexlar.smxalf("GREE", "[", "]", 2)
                self.assertEqual(vexlar.gmxalf("GREE"), ("[", "]", 2))
            finally:
                vexlar.vxlfin()


    def test_alphabet_results(self):
        with temp_dir() as d:
            vexlar.metafl("VXMF")
            vexlar.setfil(os.path.join(d, "p.met"))
            vexlar.vxlini()
            try:
                self.assertEqual(vexlar.getalf(), "STANDARD")
                vexlar.basalf("RUSS")
                self.assertEqual(vexlar.getalf(), "RUSSIAN")
                vexlar.newmix()
                vexlar.setmix("#", "LEG")
                self.assertEqual([vexlar.getmix(k) for k in ("EXP", "IND", "RES", "LEG", "TEX")],
                                 ["^", "_", "%", "#", "\\"])
            finally:
                vexlar.vxlfin()
            self.assertEqual(vexlar.getalf(), None)  # no plot: no name


class MessageStreamTest(unittest.TestCase):
    """unit takes 0 (messages off) or any other int (standard output);
    getuni tells whether a stream was set."""

    SCRIPT = """
import sys, vexlar
sys.stdout.write("before=%%d\\n" %% vexlar.getuni())
vexlar.metafl("VXMF")
vexlar.setfil("p.met")
vexlar.vxlini()
sys.stdout.write("started=%%d\\n" %% vexlar.getuni())
vexlar.unit(%d)
vexlar.sortr1([1.0], 1, "X")  # a warning: no such order
sys.stdout.write("uni=%%d\\n" %% vexlar.getuni())
sys.stdout.flush()
vexlar.unit(0)
vexlar.vxlfin()
"""

    def run_with(self, value):
        with temp_dir() as d:
            rc, out = run_script(self.SCRIPT % value, cwd=d)
        self.assertEqual(rc, 0, out)
        return out

    def test_unit_and_getuni(self):
        # The warning of sortr1 shows whether messages are on.
        off = self.run_with(0)
        self.assertNotIn("sortr1", off)
        self.assertIn("uni=0", off)
        for value in (6, -1, 1):
            on = self.run_with(value)
            self.assertIn("sortr1", on, value)
            # Before a plot and in a plot without a stream set: 0.
            self.assertIn("before=0\nstarted=0\n", on, value)
            self.assertIn("uni=6", on, value)


class UpstrTest(unittest.TestCase):

    def test_returns_a_new_string_and_leaves_the_argument(self):
        text = "mixed Case 123 \xe4"
        self.assertEqual(vexlar.upstr(text), "MIXED CASE 123 \xe4")
        self.assertEqual(text, "mixed Case 123 \xe4")

    def test_strings_the_script_does_not_own_stay_as_they_are(self):
        # Interned names and literals are shared by the whole interpreter.
        vexlar.upstr("getlev")
        vexlar.upstr("abc")
        self.assertTrue(hasattr(vexlar, "getlev"))
        self.assertEqual("abc".upper(), "ABC")
        self.assertEqual(sys.intern("sortr1") if PY3 else intern("sortr1"), "sortr1")
        vexlar.upstr(sys.intern("sortr1") if PY3 else intern("sortr1"))
        self.assertEqual(getattr(vexlar, "sortr1").__name__, "sortr1")


class PolclpTest(unittest.TestCase):

    def test_clips_and_writes_back_the_points(self):
        x3, y3 = [0.0] * 10, [0.0] * 10
        n = vexlar.polclp([0.0, 10.0, 10.0, 0.0], [0.0, 0.0, 10.0, 10.0], 4, x3, y3, 10, 5.0, "RIGH")
        self.assertGreater(n, 2)
        self.assertTrue(all(x <= 5.0 for x in x3[:n]))
        self.assertEqual(x3[n:], [0.0] * (10 - n))

    def test_nmax_zero_converts_nothing(self):
        self.assertEqual(vexlar.polclp([0.0], [0.0], 1, None, None, 0, 1.0, "LEFT"), 0)


class TrfmatTest(unittest.TestCase):

    def test_result_is_written_flat(self):
        out = [0.0] * 9  # converted as an input first: it must hold numbers
        self.assertIsNone(vexlar.trfmat([[0.0, 2.0], [2.0, 4.0]], 2, 2, out, 3, 3))
        self.assertEqual(out, [0.0, 1.0, 2.0, 1.0, 2.0, 3.0, 2.0, 3.0, 4.0])

    def test_nested_result_matrix_is_refused_unchanged(self):
        out = [[0.0] * 3 for _ in range(3)]
        self.assertRaises(IndexError, vexlar.trfmat, [[0.0, 2.0], [2.0, 4.0]], 2, 2, out, 3, 3)
        self.assertEqual(out, [[0.0] * 3] * 3)

    def test_zero_size_returns_none(self):
        self.assertIsNone(vexlar.trfmat(None, 2, 2, None, 0, 3))


class TrifllTest(unittest.TestCase):

    def test_needs_three_points(self):
        try:
            vexlar.trifll([0.0, 1.0], [0.0, 1.0])
        except MemoryError as e:
            self.assertEqual(str(e), "out of range")
        else:
            self.fail("two points were taken for a triangle")


if __name__ == "__main__":
    unittest.main()
