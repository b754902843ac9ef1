"""What the module's functions compute, against independent answers: the
spline, histogram, fit and Bezier functions of the charts, triangulation,
contour points and resampled matrices of the fields, a polygon clipped
against an edge, and the PNG, PDF, image and FITS data that the output
functions hand back. The answers come from numpy, scipy, shapely, PIL and
astropy under an interpreter that has them (module_reference.py), and
from pngcheck and qpdf."""

import json
import os
import subprocess
import unittest

import vexlar
from vxtest import PlotTestCase, temp_dir, to_bytes

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLE = os.environ.get("VEXLAR_ORACLE_PYTHON", "/usr/bin/python3")


def oracle_env():
    """The oracle is an interpreter of its own: none of our sanitizer
    runtime."""
    return dict((k, v) for k, v in os.environ.items() if k != "LD_PRELOAD")


def oracle_has(*modules):
    # Asked as the answers will be asked for (and without the runtime's
    # start and allocator under numpy's and scipy's imports).
    try:
        with open(os.devnull, "wb") as null:
            return subprocess.call([ORACLE, "-c", "import " + ", ".join(modules)], env=oracle_env(),
                                   stdout=null, stderr=null) == 0
    except OSError:
        return False


def answers(*questions):
    """module_reference.py's answers, one per question."""
    proc = subprocess.Popen([ORACLE, os.path.join(HERE, "module_reference.py")], env=oracle_env(),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    text = "".join(json.dumps(q) + "\n" for q in questions)
    out = proc.communicate(text.encode("ascii"))[0]
    if proc.returncode != 0:
        raise AssertionError("module_reference.py failed")
    return [json.loads(line) for line in out.decode("ascii").splitlines()]


def tool(*argv):
    """(exit code, output) of an outside checker; None when it is missing."""
    try:
        proc = subprocess.Popen(list(argv), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except OSError:
        return None
    out = proc.communicate()[0]
    return proc.returncode, out.decode("latin-1")


class Close(object):

    def assertAllClose(self, ours, theirs, tol=1e-9, what=""):
        self.assertEqual(len(ours), len(theirs), what)
        for i, (a, b) in enumerate(zip(ours, theirs)):
            self.assertAlmostEqual(a, b, delta=tol * max(1.0, abs(b)), msg="%s item %d" % (what, i))


@unittest.skipUnless(oracle_has("numpy", "scipy"), "no numpy and scipy for the answers")
class ChartsTest(Close, PlotTestCase):

    def test_spline_histogram_fit_and_bezier(self):
        x, y = [0.0, 1.0, 2.5, 3.0, 4.5, 6.0], [1.0, 3.0, 2.0, 5.0, 4.0, 4.5]
        values = [3.0, 1.0, 3.0, 2.0, 0.5, 3.0, -1.25]
        fx, fy = [0.0, 1.0, 2.0, 3.5, 5.0], [1.1, 2.9, 5.2, 8.1, 10.8]
        cx, cy = [0.0, 1.0, 3.0, 4.0, 5.0], [0.0, 3.0, -1.0, 2.0, 0.5]
        spl, hist, fit, bez = answers(
            {"kind": "spline", "x": x, "y": y, "order": 3, "steps": 40},
            {"kind": "histog", "values": values},
            {"kind": "linfit", "x": fx, "y": fy},
            {"kind": "bezier", "x": cx, "y": cy, "n": 25})
        vexlar.splmod(3, 40)
        xr, yr = [0.0] * 41, [0.0] * 41
        self.assertEqual(vexlar.spline(x, y, 6, xr, yr), 41)
        self.assertAllClose(yr, spl, 1e-6, "spline")
        xh, yh = [0.0] * 7, [0.0] * 7
        npt = vexlar.histog(values, 7, xh, yh)
        self.assertEqual([xh[:npt], yh[:npt]], hist)
        xh, yh = [0.0] * 4, [0.0] * 4
        self.assertEqual((vexlar.histog([3, 1, 3, 2], 4, xh, yh), xh[:3], yh[:3]), (3, [1.0, 2.0, 3.0], [1.0, 1.0, 2.0]))
        self.assertAllClose(vexlar.linfit(fx, fy, 5, "NONE"), fit, 1e-12, "linfit")
        bx, by = [0.0] * 25, [0.0] * 25
        vexlar.bezier(cx, cy, 5, bx, by, 25)
        self.assertAllClose(bx, bez[0], 1e-12, "bezier x")
        self.assertAllClose(by, bez[1], 1e-12, "bezier y")


@unittest.skipUnless(oracle_has("numpy", "scipy", "shapely"), "no numpy, scipy and shapely for the answers")
class FieldsTest(Close, PlotTestCase):

    def test_triangles_contour_points_resampling_and_clipping(self):
        # Points in general position: no four on a circle.
        px = [0.0, 4.0, 4.2, -0.3, 1.9, 2.7, 1.1, 3.3, 0.6]
        py = [0.0, 0.3, 3.9, 4.1, 2.2, 1.0, 3.1, 2.6, 1.4]
        gx, gy = [0.0, 0.5, 1.25, 2.0, 3.0], [-1.0, 0.0, 0.75, 2.0]
        z = [[(x - 1.5) ** 2 + (y - 0.5) ** 2 for y in gy] for x in gx]
        zm = [[1.0, 2.0, 4.0], [3.0, 5.0, 9.0], [0.0, -2.0, 6.0], [7.0, 1.0, 2.0]]
        square_x, square_y = [0.0, 4.0, 4.0, 2.0, 0.0], [0.0, 0.0, 3.0, 5.0, 3.0]
        i1, i2, i3 = [0] * 30, [0] * 30, [0] * 30
        ntri = vexlar.triang(px + [0.0] * 3, py + [0.0] * 3, 9, i1, i2, i3, 30)
        xp, yp, iray = [0.0] * 100, [0.0] * 100, [0] * 10
        nlins = vexlar.conpts(gx, 5, gy, 4, z, 1.3, xp, yp, 100, iray, 10)
        z2 = [0.0] * (7 * 5)
        vexlar.trfmat(zm, 4, 3, z2, 7, 5)
        u, v = [0.0] * 20, [0.0] * 20
        nout = vexlar.polclp(square_x, square_y, 5, u, v, 20, 1.5, "BOTT")
        tri, cross, res, clip = answers(
            {"kind": "triang", "x": px, "y": py},
            {"kind": "conpts", "x": gx, "y": gy, "z": z, "level": 1.3},
            {"kind": "trfmat", "z": zm, "nx2": 7, "ny2": 5},
            {"kind": "polclp", "x": square_x, "y": square_y, "edge": "BOTT", "value": 1.5,
             "u": u[:nout], "v": v[:nout]})
        ours = sorted(sorted(t) for t in zip(i1[:ntri], i2[:ntri], i3[:ntri]))
        self.assertEqual(ours, tri)
        # The lines also cross the cells inside; where they meet a grid
        # line, they meet it at the crossings of the grid's edges.
        stored = sum(iray[:nlins])
        on_grid = set((round(a, 9), round(b, 9)) for a, b in zip(xp[:stored], yp[:stored]) if a in gx or b in gy)
        self.assertEqual(sorted(on_grid), sorted((round(a, 9), round(b, 9)) for a, b in cross))
        self.assertAllClose(z2, [w for row in res for w in row], 1e-12, "trfmat")
        self.assertAlmostEqual(clip[1], clip[0], delta=1e-9)
        self.assertTrue(clip[2], "every point of the clipped polygon on the kept side")


class OutputTest(unittest.TestCase):

    def setUp(self):
        self.dir_cm = temp_dir()
        self.dir = self.dir_cm.__enter__()

    def tearDown(self):
        if vexlar.getlev() != 0:
            vexlar.vxlfin()
        self.dir_cm.__exit__(None, None, None)

    def test_png_bytes_and_image_layouts(self):
        path = os.path.join(self.dir, "p.png")
        vexlar.imgfmt("RGB")
        vexlar.metafl("VIRT")
        vexlar.vxlini()
        vexlar.imgini()
        vexlar.imgmod("RGB")
        pixels = [(40 * i + 7 * j) % 256 for j in range(3) for i in range(12)]
        vexlar.wpixls(to_bytes(pixels), 0, 0, 4, 3)
        vexlar.imgfin()
        page = os.path.join(self.dir, "page.png")
        size = vexlar.rbfpng(0)[1]
        data, n = vexlar.rbfpng(size)
        vexlar.rpng(page)
        with open(page, "rb") as f:
            self.assertEqual(f.read(), data, "rbfpng's bytes are the file's")
        checked = tool("pngcheck", page)
        if checked is not None:
            self.assertEqual(checked[0], 0, checked[1])
        vexlar.imgclp(0, 0, 4, 3)
        vexlar.rpng(path)
        if not oracle_has("PIL", "numpy"):
            self.skipTest("no PIL for the decoded pixels")
        rows = answers({"kind": "image", "path": path})[0]
        rgb = [c for row in rows for px in row for c in px]
        self.assertEqual(rgb, pixels)
        ldimg_bytes = vexlar.ldimg(path, -1)
        self.assertEqual(bytearray(ldimg_bytes), bytearray(pixels))
        planes = vexlar.ldimg(path, 0)
        self.assertEqual(planes, [px[c] for c in range(3) for row in rows for px in row])
        self.assertEqual(vexlar.ldimg(path, 2), [px[1] for row in rows for px in row])

    def test_pdf_buffer_passes_qpdf(self):
        vexlar.metafl("PDF")
        vexlar.pdfmod("ON", "BUFF")
        vexlar.vxlini()
        vexlar.line(10, 10, 500, 300)
        vexlar.vxlfin()
        data, n = vexlar.pdfbuf(vexlar.pdfbuf(0)[1])
        path = os.path.join(self.dir, "b.pdf")
        with open(path, "wb") as f:
            f.write(data)
        checked = tool("qpdf", "--check", path)
        if checked is None:
            self.skipTest("no qpdf")
        self.assertEqual(checked[0], 0, checked[1])

    def test_fits_values_as_astropy_reads_them(self):
        if not oracle_has("astropy", "numpy"):
            self.skipTest("no astropy")
        path = os.path.join(self.dir, "m.fits")
        values = [0, 1, -2, 300, 32767, -32768]
        data = b"".join(to_bytes([(v >> 8) & 255, v & 255]) for v in values)
        cards = ["SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
                 "NAXIS1  =                    3", "NAXIS2  =                    2", "END"]
        head = "".join(c.ljust(80) for c in cards).encode("ascii")
        with open(path, "wb") as f:
            f.write(head.ljust(2880, b" ") + data.ljust(2880, b"\0"))
        theirs, axes = answers({"kind": "fits", "path": path})[0]
        self.assertEqual(vexlar.fitsopn(path), 0)
        self.assertEqual([vexlar.fitsval("NAXIS1"), vexlar.fitsval("NAXIS2")], axes)
        got, n = vexlar.fitsimg(100)
        vexlar.fitscls()
        raw = bytearray(got)
        ours = [((raw[2 * i] << 8 | raw[2 * i + 1]) ^ 0x8000) - 0x8000 for i in range(n // 2)]
        self.assertEqual(ours, [int(v) for v in theirs])


if __name__ == "__main__":
    unittest.main()
