#!/usr/bin/env python3
"""Writes the seed inputs of the fill fuzz target (tests/fuzz/fill_fuzz.cpp):
ordinary plots into tests/fuzz/corpus/fill, which the CI smoke run starts
from, and the fills reported to run past a minute into
tests/fuzz/corpus/fill_found, which only long runs read.

    tools/fill_fuzz_seeds.py tests/fuzz/corpus

Each plot is written as the calls it makes; every number is encoded in
full (the byte 0xF0 and its bits), so that the seeds read as they are.
"""
import struct
import sys
from pathlib import Path

# The steps in the order of the target's kSteps.
STEPS = [
    "shdfac", "shdpat", "mypat", "lintyp", "myline", "linwid", "penwid", "lncap", "lnjoin", "trfscl",
    "trfrot", "trfres", "clpwin", "noclip", "clpbor", "clpmod", "axspos", "axslen", "view3d", "plane",
    "grffin", "areaf", "rlarea", "recfll", "shdcha", "txtbgd", "text", "map", "mapimg",
]
# The keyword lists of the steps that take one, as the target has them.
KEYWORDS = {
    "lncap": ["CUT", "ROUN", "LONG"],
    "lnjoin": ["SHAR", "ROUN", "TRUN"],
    "clpbor": ["PAGE", "AXIS"],
    "clpmod": ["AUTO", "NONE", "CIRC", "RECT"],
    "view3d": ["ABS", "USER", "ANGL"],
    "font": ["vxlalf", "complx", "simplx", "duplx", "triplx", "gothic", "helve", "helves", "helvet", "serif",
             "hwfont", "ttfont"],
    "projection": ["CYLI", "MERC", "EXAC", "CORR", "UTM", "OBLI", "EQUA", "MOLL", "AITO", "HAMM", "WINK",
                   "SANS", "ELLI", "CONF", "ALBE", "POLY", "CONI", "GNOM", "ORTH", "STER", "AZIM", "LAMB"],
    "shading": ["LAND", "SEA", "ALL", "EURA", "LAKE", "GSHL", "LSEA", "shdeur", "shdusa"],
}
MAP_RANGES = ["world", "europe", "america", "hemisphere"]


def key(keyword):
    """The 16-bit key of a device keyword (blank-padded to four
    characters, as the device table holds it)."""
    h = 0x811C9DC5
    for b in keyword.encode():
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFFFF


def i(v):
    return b"\xf0" + struct.pack(">i", v)


def r(v):
    return b"\xf0" + struct.pack(">d", v)


def word(kind, w):
    return bytes([KEYWORDS[kind].index(w)])


class Plot:
    def __init__(self, device, page=None, window=None):
        self.data = key(device.ljust(4)).to_bytes(2, "big")
        self.data += bytes([(page is not None) | (window is not None) << 1])
        for pair in (page, window):
            if pair is not None:
                self.data += i(pair[0]) + i(pair[1])

    def step(self, name, *args):
        self.data += bytes([STEPS.index(name)])
        for a in args:
            self.data += a
        return self

    def shdfac(self, f): return self.step("shdfac", r(f))
    def shdpat(self, n): return self.step("shdpat", i(n))
    def mypat(self, *a): return self.step("mypat", *map(i, a))
    def lintyp(self, n): return self.step("lintyp", i(n))
    def myline(self, *lengths): return self.step("myline", bytes([len(lengths)]), *map(i, lengths))
    def linwid(self, n): return self.step("linwid", i(n))
    def penwid(self, x): return self.step("penwid", r(x))
    def lncap(self, k): return self.step("lncap", word("lncap", k))
    def lnjoin(self, k): return self.step("lnjoin", word("lnjoin", k))
    def trfscl(self, x, y): return self.step("trfscl", r(x), r(y))
    def trfrot(self, a, nx, ny): return self.step("trfrot", r(a), i(nx), i(ny))
    def trfres(self): return self.step("trfres")
    def clpwin(self, *a): return self.step("clpwin", *map(i, a))
    def noclip(self): return self.step("noclip")
    def clpbor(self, k): return self.step("clpbor", word("clpbor", k))
    def clpmod(self, k): return self.step("clpmod", word("clpmod", k))
    def axspos(self, x, y): return self.step("axspos", i(x), i(y))
    def axslen(self, x, y): return self.step("axslen", i(x), i(y))
    def view3d(self, x, y, z, k): return self.step("view3d", r(x), r(y), r(z), word("view3d", k))
    # graf3d(-1, 1, -1, 1, ...) and grfini through the three corners.
    def plane(self, *c): return self.step("plane", *map(r, c))
    # grffin and endgrf.
    def grffin(self): return self.step("grffin")

    def areaf(self, x, y):
        return self.step("areaf", bytes([len(x)]), *map(i, x), *map(i, y))

    # rlarea in graf(0, 10, 0, 2, 0, 10, 0, 2), then endgrf.
    def rlarea(self, x, y):
        return self.step("rlarea", bytes([len(x)]), *map(r, x), *map(r, y))

    def recfll(self, *a): return self.step("recfll", *map(i, a))
    def shdcha(self): return self.step("shdcha")
    def txtbgd(self, c): return self.step("txtbgd", i(c))

    def text(self, font, h, s, x, y):
        return self.step("text", word("font", font), i(h), bytes([len(s)]), s.encode(), i(x), i(y))

    def map(self, projection, where, shading, pattern):
        return self.step("map", word("projection", projection), bytes([MAP_RANGES.index(where)]),
                         word("shading", shading), i(pattern))

    # mapimg of a small PNG in graf(0, 10, 0, 2, 0, 10, 0, 2).
    def mapimg(self, *m): return self.step("mapimg", *map(r, m))


INF, DBL_MAX, TINY = float("inf"), 1.7976931348623157e308, 4.9406564584124654e-324
TRIANGLE = ([1.0, 9.0, 5.0], [1.0, 1.0, 9.0])
WIDE = 2147483647


def ordinary():
    """Whole plots that end quickly on every writer they name."""
    return {
        # The dashed triangle of the cost reports, on a raster.
        "triangle_dashed_png": Plot("PNG", window=(600, 450)).mypat(45, 5, 0, 0).shdfac(1).rlarea(*TRIANGLE),
        # Crossed lines with a dashed line type on PostScript.
        "triangle_crossed_ps": Plot("PS").shdpat(8).lintyp(3).shdfac(0.5).rlarea(*TRIANGLE),
        # A solid polygon, shaded characters of an outline and a vector font
        # on text backgrounds.
        "solid_text_svg": Plot("SVG").shdpat(16).areaf([300, 2500, 2000, 500], [300, 400, 1800, 1500])
        .shdcha().txtbgd(3).text("helve", 120, "Fill", 400, 600).text("complx", 80, "Hatch", 400, 1200),
        # A hatched 3D plane seen from aside.
        "plane_pdf": Plot("PDF").view3d(2.5, -3.5, 2, "ABS").mypat(30, 2, 3, 1).linwid(3)
        .plane(-1, -1, -1, 1, -1, -1, 1, 1, 1).rlarea([0.0, 10.0, 10.0, 0.0], [0.0, 0.0, 10.0, 10.0]).grffin(),
        # Land on an orthographic map.
        "map_orth_emf": Plot("EMF").map("ORTH", "europe", "LAND", 5),
        # States on a conical map, with a dashed user line on the hatch.
        "map_usa_ipe": Plot("IPE").myline(10, 5, 2, 5).map("ALBE", "america", "shdusa", 45120),
        # A rectangle and an image in an axis system.
        "recfll_mapimg_cgm": Plot("CGM").recfll(200, 200, 800, 600, 4).mapimg(0.5, 0, 0, 0.5, 1, 1),
        # A rotated and scaled polygon under a clipping window.
        "transformed_hpgl": Plot("HPGL").trfrot(30, 1000, 1000).trfscl(1.5, 0.5).clpwin(200, 200, 2000, 1500)
        .mypat(60, 1, 4, 1).areaf([100, 2800, 1400], [100, 300, 2000]),
        # Round pen ends on a wide dashed kind, clipped at the page.
        "wide_dashed_wmf": Plot("WMF").lncap("ROUN").lnjoin("SHAR").penwid(2.5).mypat(120, 7, 2, 0)
        .rlarea([0.0, 10.0, 5.0, 1.0], [0.0, 2.0, 10.0, 8.0]),
        # The text metafile with a page of its own and a solid rectangle.
        "page_vxmf": Plot("VXMF", page=(4000, 3000)).shdpat(16).recfll(100, 100, 3000, 2000, 2),
        # A screen window (in memory in the fuzz build).
        "screen_xwin": Plot("XWIN", window=(400, 300)).shdpat(12).areaf([100, 2000, 1000], [100, 100, 1900]),
    }


def slow():
    """The fills reported to run past a minute, call for call."""
    def plane_edge_on(y0):
        return (Plot("PNG", page=(1048576, 1048576), window=(156, 150)).shdfac(TINY).mypat(93, 2, 1, 1)
                .linwid(9).lintyp(7).plane(0, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999, 0.999999,
                                           0.999999, 1)
                .rlarea([100, 0.1, -TINY], [y0, 100, 1e300]).grffin())

    return {
        "plane_edge_on_a": plane_edge_on(9007199254740992.0),
        "plane_edge_on_b": plane_edge_on(1e15),
        "dbl_max_vertices": Plot("PNG", page=(1048576, 1048576), window=(417, 454)).shdfac(1e-300)
        .mypat(47, 6, 2, 1).linwid(38).mypat(7, 7, 7, 0).lintyp(5).axspos(1048576, -1073741824)
        .axslen(1, WIDE).rlarea([4503599627370496.0, 4503599627370496.0, 1, 2.5], [DBL_MAX, -DBL_MAX, -1e300, 0.5]),
        "kind7_page30": Plot("PNG", page=(1073741824, 1073741824), window=(280, 179)).shdfac(1e-300)
        .mypat(75, 7, 5, 0).lintyp(7).areaf([2970, 1, 2970, 2970, 2970, 2970],
                                           [1000, 1073741824, 2970, 2970, 2970, 2970]),
        "minus_inf_vertex_ps": Plot("PS", page=(1048576, 1048576)).shdfac(1e-300).shdpat(8).lintyp(3)
        .rlarea([1, -1e300, 12345.678, 1e-300, -1e9], [TINY, -INF, 0, 9007199254740992.0, 100]),
        "minus_inf_vertex_svg": Plot("SVG", page=(1048576, 1048576)).shdfac(TINY).shdpat(4).lintyp(3)
        .rlarea([-0.0, 100, 0.001], [-INF, -1e300, -1e9]),
        "singular_scale_png": Plot("PNG", page=(1073741824, 36), window=(659, 458))
        .trfrot(7.8264324102661582e-200, 1500, 41824).trfscl(0.001, -0.0).shdfac(0.0001).shdpat(0).lintyp(4)
        .mypat(68, 7, 1, 0).lintyp(5).rlarea([1e15, -1, 0.5], [1e-300, 1e154, -1e300]),
        "singular_scale_ps": Plot("PS", page=(2970, 2100)).trfscl(1, 0).trfrot(1, 2100, 10).shdfac(1e-6)
        .mypat(168, 3, 6, 0).mypat(67, 5, 7, 1).lintyp(6).axspos(-2147483648, -1073741824).axslen(2970, 0)
        .rlarea([100, 100, 100], [4503599627370496.0, 100, -0.0]),
        "kind6_svg_page30": Plot("SVG", page=(1073741824, 1073741824)).trfres().shdfac(1e-12)
        .mypat(90, 7, 4, 0).mypat(2, 6, 3, 1).lintyp(6).axspos(10, 1).axslen(WIDE, WIDE)
        .rlarea([-1e9, 1e-300, 10000], [0.5, 2.5, 100]),
    }


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: fill_fuzz_seeds.py CORPUS_DIR")
    root = Path(sys.argv[1])
    for folder, seeds in (("fill", ordinary()), ("fill_found", slow())):
        (root / folder).mkdir(parents=True, exist_ok=True)
        for name, plot in seeds.items():
            (root / folder / name).write_bytes(plot.data)


if __name__ == "__main__":
    main()
