"""Output functions whose Python form differs from the C call: file images
copied out of the library (PNG, PDF), FITS data and strings, and the
pixel-mode mirror with the pixel data read from and written to the
raster."""

import json
import os
import subprocess
import unittest

import vexlar
from vxtest import run_script, run_with_little_memory, temp_dir, to_bytes

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class InDir(unittest.TestCase):

    def setUp(self):
        self.dir_cm = temp_dir()
        self.dir = self.dir_cm.__enter__()
        self.cwd = os.getcwd()
        os.chdir(self.dir)

    def tearDown(self):
        if vexlar.getlev() != 0:
            vexlar.vxlfin()
        os.chdir(self.cwd)
        self.dir_cm.__exit__(None, None, None)


class RbfpngTest(InDir):

    def test_size_image_and_refusals(self):
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.line(10, 10, 500, 300)
        data, size = vexlar.rbfpng(0)
        self.assertEqual(data, b"")
        self.assertGreater(size, len(PNG_SIGNATURE))
        data, n = vexlar.rbfpng(size + 100)
        self.assertEqual((len(data), n), (size, size))
        self.assertTrue(data.startswith(PNG_SIGNATURE))
        self.assertIsInstance(data, bytes)
        self.assertEqual(vexlar.rbfpng(size - 1), (b"", 0))  # too small
        self.assertEqual(vexlar.rbfpng(-1), (b"", 0))  # nothing called

    def test_buffer_that_cannot_be_allocated(self):
        rc, out = run_with_little_memory("""
import sys, vexlar
try:
    vexlar.rbfpng(2 ** 31 - 1)
except MemoryError as e:
    sys.stdout.write("MemoryError: %s\\n" % e)
""")
        self.assertEqual(rc, 0, out)
        self.assertIn("MemoryError: out of memory in rbfpng", out)


class PdfbufTest(InDir):

    def test_document_kept_in_memory(self):
        vexlar.metafl("PDF")
        vexlar.pdfmod("ON", "BUFF")
        self.assertEqual(vexlar.pdfbuf(0), (b"", 0))  # no document yet
        vexlar.vxlini()
        vexlar.line(10, 10, 500, 300)
        self.assertEqual(vexlar.pdfbuf(0), (b"", 0))  # the plot is still open
        vexlar.vxlfin()
        data, size = vexlar.pdfbuf(0)
        self.assertEqual(data, b"")
        self.assertEqual(vexlar.pdfbuf(10), (b"", 0))  # too small
        data, n = vexlar.pdfbuf(size + 10)
        self.assertEqual((len(data), n), (size, size))
        self.assertTrue(data.startswith(b"%PDF-"))
        self.assertTrue(data.rstrip().endswith(b"%%EOF"))
        self.assertEqual(vexlar.pdfbuf(-3), (b"", 0))


class WmfmodTest(InDir):

    def test_placeable_form(self):
        for form, head in (("STAN", b"\x01\x00\x09\x00\x00\x03"), ("PLAC", b"\xd7\xcd\xc6\x9a")):
            vexlar.metafl("WMF")
            vexlar.setfil("plot_%s.wmf" % form)
            vexlar.wmfmod(form, "FORM")
            vexlar.vxlini()
            vexlar.line(10, 10, 500, 300)
            vexlar.vxlfin()
            with open("plot_%s.wmf" % form, "rb") as f:
                self.assertEqual(f.read(6)[:len(head)], head)


def fits_file(cards, data):
    """A FITS file of one HDU: the cards (END added), then the data, each
    padded to whole blocks of 2880 bytes."""
    head = b"".join(c.ljust(80).encode("ascii") for c in cards + ["END"])
    pad = lambda b, fill: b + fill * (-len(b) % 2880)
    return pad(head, b" ") + pad(data, b"\0")


class FitsTest(InDir):

    DATA = to_bytes([0, 1, 0, 2, 0, 3, 255, 252, 1, 0, 0, 6])  # six big-endian int16

    def setUp(self):
        InDir.setUp(self)
        cards = ["SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
                 "NAXIS1  =                    3", "NAXIS2  =                    2", "OBJECT  = 'it''s M31'",
                 "EXPTIME =                 12.5 / seconds"]
        with open("m31.fits", "wb") as f:
            f.write(fits_file(cards, self.DATA))

    def test_values_strings_and_data(self):
        self.assertEqual(vexlar.fitsopn("m31.fits"), 0)
        self.assertEqual(vexlar.fitsval("NAXIS2"), 2)
        self.assertEqual(vexlar.fitsflt("EXPTIME"), 12.5)
        self.assertEqual(vexlar.fitstyp("OBJECT"), 3)
        self.assertEqual(vexlar.fitsstr("OBJECT"), "it''s M31")
        self.assertEqual(vexlar.fitsimg(0), (b"", 12))
        self.assertEqual(vexlar.fitsimg(100), (self.DATA, 12))
        self.assertEqual(vexlar.fitsimg(5), (b"", -1))  # too small
        self.assertEqual(vexlar.fitsimg(-1), (b"", 0))  # nothing called
        self.assertEqual(vexlar.fitshdu(1), 0)
        self.assertEqual(vexlar.fitshdu(2), -1)
        vexlar.fitscls()

    def test_messages(self):
        rc, out = run_script("""
import sys, vexlar
sys.stdout.write("%r %r\\n" % (vexlar.fitsval("NAXIS"), vexlar.fitsopn("missing.fits")))
vexlar.fitscls()
""", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertIn("Warning 199: No open FITS file in fitsval!", out)
        self.assertIn("Warning 195: Open error in FITS file in fitsopn!", out)
        self.assertIn("-1 -1", out)


class PixelTest(InDir):

    def start(self):
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.imgini()

    def test_bytes_per_pixel_follow_the_mode(self):
        self.start()
        cases = [("RGB", 12), ("BOT", 12), ("ind", 4), ("rgbx", 12), ("XYZ", 12)]
        for keyword, size in cases:
            vexlar.imgmod(keyword)
            self.assertEqual(len(vexlar.rpixls(0, 0, 2, 2)), size, keyword)
            self.assertEqual(len(vexlar.rpxrow(0, 0, 4)), size, keyword)
        vexlar.imgfin()
        vexlar.vxlfin()
        vexlar.metafl("VIRT")
        vexlar.vxlini()  # a new plot: index mode again
        vexlar.imgini()
        self.assertEqual(len(vexlar.rpixls(0, 0, 2, 2)), 4)

    def test_written_pixels_are_read_back(self):
        # Colour indices: exact on every raster, whatever its depth.
        self.start()
        row = to_bytes([1, 2, 3])
        vexlar.wpxrow(row, 5, 7, 3)
        self.assertEqual(vexlar.rpxrow(5, 7, 3), row)
        block = to_bytes([4, 5, 6, 7])
        vexlar.wpixls(block, 20, 30, 2, 2)
        self.assertEqual(vexlar.rpixls(20, 30, 2, 2), block)

    def test_counts_below_one_call_nothing(self):
        # Not even outside image mode, where the routines would warn.
        rc, out = run_script("""
import sys, vexlar
vexlar.metafl("VIRT")
vexlar.vxlini()
sys.stdout.write("%r %r %r %r\\n" % (vexlar.rpxrow(0, 0, 0), vexlar.rpixls(0, 0, 3, 0),
                                      vexlar.wpxrow(b"", 0, 0, 0), vexlar.wpixls(b"", 0, 0, 0, -1)))
vexlar.vxlfin()
""", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertNotIn("<<<< Warning", out)
        self.assertIn("b'' b'' None None" if bytes is not str else "'' '' None None", out)

    def test_data_shorter_than_the_pixels_is_refused(self):
        self.start()
        vexlar.imgmod("RGB")
        before = vexlar.rpixls(0, 0, 2, 2)
        cases = [
            (vexlar.wpxrow, (to_bytes([1] * 5), 0, 0, 2)),
            (vexlar.wpixls, (to_bytes([1] * 11), 0, 0, 2, 2)),
        ]
        for f, args in cases:
            try:
                f(*args)
            except ValueError as e:
                self.assertEqual(str(e), "pixel data shorter than the pixels to write")
            else:
                self.fail("%s took too little data" % f.__name__)
        self.assertEqual(vexlar.rpixls(0, 0, 2, 2), before)  # nothing written
        vexlar.imgmod("IND")
        vexlar.wpixls(to_bytes([1] * 4), 0, 0, 2, 2)  # one byte a pixel now


class RasterFilesTest(InDir):

    def test_tiff_bmp_gif_round_trip(self):
        vexlar.tifmod(300, "CM", "RESO")
        vexlar.bmpmod(100, "INCH", "RESO")
        vexlar.gifmod("ON", "TRAN")
        vexlar.imgfmt("RGB")
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.tiforg(1, 2)
        vexlar.tifwin(0, 0, 2, 2)
        vexlar.imgini()
        vexlar.imgmod("RGB")
        vexlar.wpixls(to_bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]), 0, 0, 2, 2)
        vexlar.imgfin()
        vexlar.imgclp(0, 0, 2, 2)
        for name, routine in (("p.tif", vexlar.rtiff), ("p.bmp", vexlar.rbmp), ("p.gif", vexlar.rgif)):
            routine(name)
        vexlar.vxlfin()
        for name in ("p.tif", "p.bmp", "p.gif"):
            self.assertEqual(vexlar.ldimg(name, -1), to_bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]),
                             name)
        with open(os.path.join(self.dir, "p.bmp"), "rb") as f:
            self.assertEqual(f.read(42)[38:42], to_bytes([0x61, 0x0F, 0, 0]))  # 3937 pixels per metre
        with open(os.path.join(self.dir, "p.gif"), "rb") as f:
            self.assertEqual(f.read(6), b"GIF89a")


    def test_winsiz_sizes_every_raster_file(self):
        # As its help says; in a child, since the size stays for every
        # later plot of the process.
        self.assertIn("raster plot (TIFF, IMAG, PNG, PPM, BMP, GIF", " ".join(vexlar.winsiz.__doc__.split()))
        rc, out = run_script("""
import sys, vexlar
vexlar.winsiz(120, 80)
for device in ("TIFF", "IMAG", "PNG", "PPM", "BMP", "GIF"):
    name = "w." + device.lower()
    vexlar.metafl(device)
    vexlar.setfil(name)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.vxlfin()
    if device == "PPM":
        with open(name, "rb") as f:
            size = tuple(int(n) for n in f.read(20).split()[1:3])
    else:
        size = tuple(vexlar.filsiz(name)[:2])
    sys.stdout.write("%s %d x %d\\n" % ((device,) + size))
""", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.splitlines(), ["%s 120 x 80" % d for d in ("TIFF", "IMAG", "PNG", "PPM", "BMP", "GIF")])


class LdimgTest(InDir):

    def test_layouts_and_refusal(self):
        vexlar.imgfmt("RGB")
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.imgini()
        vexlar.imgmod("RGB")
        vexlar.wpixls(to_bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]), 0, 0, 2, 2)
        vexlar.imgfin()
        vexlar.imgclp(0, 0, 2, 2)
        vexlar.rpng("p.png")
        vexlar.vxlfin()
        self.assertEqual(vexlar.ldimg("p.png", 0), [10, 40, 70, 100, 20, 50, 80, 110, 30, 60, 90, 120])
        self.assertEqual(vexlar.ldimg("p.png", 3), [30, 60, 90, 120])
        self.assertEqual(vexlar.ldimg("p.png", -1), to_bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]))
        # A file that cannot be read: the routine's warning once, whatever
        # the layout, and SystemError (test_system_errors has the cases).
        for nc in (0, -1, 2):
            rc, out = run_script("""
import sys, vexlar
try:
    vexlar.ldimg("missing.png", %d)
except SystemError as e:
    sys.stdout.write("SystemError: %%s\\n" %% e)
""" % nc, cwd=self.dir)
            self.assertEqual(rc, 0, out)
            self.assertEqual(out.count("Warning 36: File error in ldimg"), 1, "nc %d: %s" % (nc, out))
            self.assertIn("SystemError: ldimg: 'missing.png' cannot be read\n", out)


LDIMG_TABLE = os.environ.get("VEXLAR_LDIMG_TABLE", "")


@unittest.skipUnless(LDIMG_TABLE, "VEXLAR_LDIMG_TABLE names no program that makes the table")
class LdimgTableTest(InDir):
    """ldimg of PNG and TIFF files (8 and 16 bits; 1, 3 and 5 samples; both
    byte orders; odd and even byte counts) in every layout, against what the
    C routine fills (tests/bindings/ldimg_table.c): layout -1 the bytes of
    the elements filled, two an element, a filler last for an odd count;
    the other layouts the elements as unsigned values."""

    def test_every_file_and_layout_as_c_gives_it(self):
        subprocess.check_call([LDIMG_TABLE, self.dir])
        with open("answers.json") as f:
            rows = json.load(f)
        self.assertEqual(len(rows), 26 * 5)
        pixels = dict((row["file"], row["got"]) for row in rows if row["nc"] == 1)
        for row in rows:
            what = "%s nc %d" % (row["file"], row["nc"])
            if row["got"] <= 0:
                # The routine refused: SystemError, not an empty answer.
                with self.assertRaises(SystemError) as caught:
                    vexlar.ldimg(str(row["file"]), row["nc"])
                reason = "'%s' cannot be read" if row["need"] <= 0 else "the pixels of '%s' cannot be read"
                self.assertEqual(str(caught.exception), "ldimg: " + reason % row["file"], what)
                continue
            got = vexlar.ldimg(str(row["file"]), row["nc"])
            if row["nc"] == -1:
                self.assertEqual(len(row["bytes"]), 2 * row["got"], what)
                self.assertEqual(got, to_bytes(row["bytes"]), what)
            else:
                self.assertEqual(got, [e & 0xFFFF for e in row["elements"]], what)
        # The table holds refusals, and pictures of an odd byte count, whose
        # bytes end in the filler.
        self.assertTrue([row for row in rows if row["got"] <= 0])
        odd = [row for row in rows if row["nc"] == -1 and row["got"] > 0 and 3 * pixels[row["file"]] % 2]
        self.assertTrue(odd)
        for row in odd:
            self.assertEqual(2 * row["got"], 3 * pixels[row["file"]] + 1, row["file"])


if __name__ == "__main__":
    unittest.main()
