"""Calls that fail with the host's SystemError: ldimg when it gives no
picture, and the streamline functions with a negative number of start
points.  Each raises it with a message that names the function and the
reason, never as an error return without an exception."""

import os
import struct
import unittest
import zlib

import vexlar
from vxtest import temp_dir, to_bytes

GRID = [0.0, 0.5, 1.0]
U = [[1.0] * 3 for _ in range(3)]
V = [[0.0] * 3 for _ in range(3)]
U3 = [[[1.0] * 3] * 3] * 3
W3 = [[[0.0] * 3] * 3] * 3
# One triangle of the unit square, for stmtri.
TRI = ([1.0] * 3, [0.0] * 3, [0.0, 1.0, 0.0], [0.0, 0.0, 1.0], 3, [1], [2], [3], 1)


def write_png(name):
    """A PNG of 2 x 2 RGB pixels, written by the library."""
    vexlar.imgfmt("RGB")
    vexlar.metafl("VIRT")
    vexlar.vxlini()
    vexlar.imgini()
    vexlar.imgmod("RGB")
    vexlar.wpixls(to_bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]), 0, 0, 2, 2)
    vexlar.imgfin()
    vexlar.imgclp(0, 0, 2, 2)
    vexlar.rpng(name)
    vexlar.vxlfin()


def write_huge_png(name):
    """A PNG whose header claims 30000 x 30000 RGB pixels, more than the
    library's readers hold."""
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 30000, 30000, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


# (call, message).  The files: p.png a picture of 2 x 2 pixels, head.png
# its signature and header alone (the size is known, the pixels are not),
# huge.png a header that claims more pixels than the library holds (it
# says "Not enough memory"), text.png a text, missing.png none.
CASES = [
    (lambda: vexlar.ldimg("missing.png", 0), "ldimg: 'missing.png' cannot be read"),
    (lambda: vexlar.ldimg("missing.png", -1), "ldimg: 'missing.png' cannot be read"),
    (lambda: vexlar.ldimg("missing.png", 2), "ldimg: 'missing.png' cannot be read"),
    (lambda: vexlar.ldimg("text.png", 1), "ldimg: 'text.png' cannot be read"),
    (lambda: vexlar.ldimg("head.png", 0), "ldimg: the pixels of 'head.png' cannot be read"),
    (lambda: vexlar.ldimg("head.png", -1), "ldimg: the pixels of 'head.png' cannot be read"),
    (lambda: vexlar.ldimg("p.png", 7), "ldimg: nc 7 is out of range"),
    (lambda: vexlar.ldimg("p.png", -2), "ldimg: nc -2 is out of range"),
    (lambda: vexlar.ldimg("p.png", 4), "ldimg: 'p.png' cannot be read, or nc 4 is out of range for it"),
    (lambda: vexlar.ldimg("huge.png", 0), "ldimg: not enough memory for 'huge.png'"),
    (lambda: vexlar.ldimg("huge.png", -1), "ldimg: not enough memory for 'huge.png'"),
    (lambda: vexlar.ldimg("huge.png", 2), "ldimg: not enough memory for 'huge.png'"),
    (lambda: vexlar.stream(U, V, 3, 3, GRID, GRID, [0.0], [0.5], -1),
     "stream: a negative number of start points (nray -1)"),
    (lambda: vexlar.stream(U, V, 3, 3, GRID, GRID, None, None, -2 ** 31),
     "stream: a negative number of start points (nray -2147483648)"),
    (lambda: vexlar.stream3d(U3, W3, W3, 3, 3, 3, GRID, GRID, GRID, [0.0], [0.5], [0.5], -1),
     "stream3d: a negative number of start points (nray -1)"),
    (lambda: vexlar.stmtri(*(TRI + ([0.0], [0.5], -2))), "stmtri: a negative number of start points (nray -2)"),
]


class SystemErrorTest(unittest.TestCase):

    def setUp(self):
        self.dir_cm = temp_dir()
        self.dir = self.dir_cm.__enter__()
        self.cwd = os.getcwd()
        os.chdir(self.dir)
        write_png("p.png")
        with open("p.png", "rb") as f:
            png = f.read()
        with open("head.png", "wb") as f:
            f.write(png[:33])
        with open("text.png", "w") as f:
            f.write("no picture\n")
        write_huge_png("huge.png")

    def tearDown(self):
        os.chdir(self.cwd)
        self.dir_cm.__exit__(None, None, None)

    def test_each_call_raises_system_error_naming_the_function_and_the_reason(self):
        self.assertEqual(len(vexlar.ldimg("p.png", 0)), 12)  # the fixture reads
        wrong = []
        for call, message in CASES:
            try:
                got = "returned %r" % (call(),)
            except SystemError as e:
                got = str(e)
            except Exception as e:
                got = "%s %s" % (type(e).__name__, e)
            if got != message:
                wrong.append("%s: %s" % (message, got))
        self.assertEqual(wrong, [])

    def test_counts_are_skipped_and_sequences_converted_first(self):
        # The grid's counts skip the call before anything else; a sequence
        # that cannot be converted raises its own error.
        self.assertIsNone(vexlar.stream(U, V, 0, 3, GRID, GRID, None, None, -1))
        self.assertIsNone(vexlar.stmtri(*(TRI[:8] + (0, None, None, -1))))
        self.assertRaises(ValueError, vexlar.stream, U, "uv", 3, 3, GRID, GRID, None, None, -1)
        self.assertRaises(MemoryError, vexlar.stream3d, U3, W3, W3, 3, 3, 3, GRID, GRID, [0.0], None, None, None, -1)


if __name__ == "__main__":
    unittest.main()
