#!/usr/bin/env python3
"""Writes files of other programs' making for the file-type probe.

Usage: probe_fixtures.py OUTDIR

PIL writes the images (BMP, GIF, PNG, little-endian TIFF, JPEG), a PDF and
an EPS; the big-endian TIFF with LONG sizes, the TIFF of five samples per
pixel and the WMF headers are put together here byte by byte, as their
formats lay them out. Damaged copies are cut from the whole files.
"""
import os
import struct
import sys

from PIL import Image


def tiff(order, entries, pixels=b""):
    """A TIFF of one directory right after the header; entries are
    (tag, type, value) with type 3 SHORT or 4 LONG."""
    e = "<" if order == b"II" else ">"
    out = order + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", len(entries))
    for tag, kind, value in sorted(entries):
        if kind == 3:
            out += struct.pack(e + "HHIHH", tag, kind, 1, value, 0)
        else:
            out += struct.pack(e + "HHII", tag, kind, 1, value)
    return out + struct.pack(e + "I", 0) + pixels


def main():
    out = sys.argv[1]

    def put(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)

    def get(name):
        with open(os.path.join(out, name), "rb") as f:
            return f.read()

    Image.new("RGB", (7, 5), (10, 20, 30)).save(os.path.join(out, "pil.bmp"))
    Image.new("P", (9, 4)).save(os.path.join(out, "pil.gif"))
    Image.new("RGB", (6, 3)).save(os.path.join(out, "pil.png"))
    Image.new("RGB", (8, 2)).save(os.path.join(out, "pil.tif"), compression="raw")
    Image.new("L", (4, 4)).save(os.path.join(out, "pil_grey.tif"), compression="tiff_lzw")
    Image.new("RGB", (5, 5)).save(os.path.join(out, "pil.jpg"))
    Image.new("RGB", (20, 10)).save(os.path.join(out, "pil.pdf"))
    Image.new("RGB", (20, 10)).save(os.path.join(out, "pil.eps"))
    put("be_long.tif", tiff(b"MM", [(256, 4, 300), (257, 4, 70000), (259, 3, 1), (262, 3, 2), (277, 3, 3)]))
    put("raw5.tif", tiff(b"II", [(256, 3, 2), (257, 3, 2), (259, 3, 1), (262, 3, 1), (277, 3, 5)], b"\0" * 20))
    put("be_short.tif", tiff(b"MM", [(256, 3, 12), (257, 3, 7), (259, 3, 1), (262, 3, 1), (277, 3, 1)]))
    put("be_raw5.tif", tiff(b"MM", [(256, 4, 3), (257, 4, 2), (259, 3, 1), (262, 3, 1), (277, 3, 5)], b"\0" * 60))
    put("raw5_packed.tif", tiff(b"II", [(256, 3, 2), (257, 3, 2), (259, 3, 32773), (262, 3, 1), (277, 3, 5)]))
    put("no_entries.tif", b"II" + struct.pack("<HIH", 42, 8, 0))
    put("dir_past_end.tif", b"MM" + struct.pack(">HI", 42, 1 << 30))
    put("not42.tif", b"II" + struct.pack("<HI", 43, 8) + b"\n")
    # A standard WMF header: type 1, 9 words, version 0x300.
    put("plain.wmf", struct.pack("<HHHIHIH", 1, 9, 0x300, 12, 0, 3, 0) + struct.pack("<IH", 3, 0))
    put("placeable.wmf", struct.pack("<I", 0x9AC6CDD7) + b"\0" * 18 + get("plain.wmf"))
    put("bmp_cut.bmp", get("pil.bmp")[:10])
    put("png_cut.png", get("pil.png")[:12])
    put("gif_cut.gif", get("pil.gif")[:4])
    put("empty", b"")
    put("one_line.txt", b"just a line of text\n")
    put("hpgl.plt", b" SP1;PU0,0;\n")


if __name__ == "__main__":
    main()
