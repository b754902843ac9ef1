#!/usr/bin/python3
"""Icon files for the icon reader's tests and fuzz seeds, made with
ImageMagick (the entries it writes) and by hand (PNG and 8-bit BMP entries
with a mask), from one picture: a red to blue gradient with a yellow bar.

    ico_fixtures.py OUT_DIR

writes magick.ico (16, 32 and 48 px entries by ImageMagick), mixed.ico (a
32 px PNG entry and a 16 px 8-bit BMP entry whose mask makes the first
column of every odd row transparent), src.png, and NAME_I.rgba: entry I of
each icon as ImageMagick reads it (R, G, B, A)."""
import os
import struct
import subprocess
import sys


def png_bytes(path, side):
    return subprocess.run(["convert", path, "-resize", "%dx%d!" % (side, side), "PNG32:-"],
                          check=True, capture_output=True).stdout


def bmp_entry(side):
    w = h = side
    pal = [(i, 255 - i, (i * 7) & 255) for i in range(256)]
    rows = b"".join(bytes([(x * 16 + y) & 255 for x in range(w)]) for y in range(h))
    mask_row = (w + 31) // 32 * 4
    mask = b"".join((b"\x80" if y % 2 else b"\x00") + bytes(mask_row - 1) for y in range(h))
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, len(rows) + len(mask), 0, 0, 256, 0)
    return header + b"".join(bytes([b, g, r, 0]) for r, g, b in pal) + rows + mask


def icon(entries):
    out = struct.pack("<HHH", 0, 1, len(entries))
    body = b""
    offset = 6 + 16 * len(entries)
    for side, data in entries:
        out += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def main(out):
    os.makedirs(out, exist_ok=True)
    src = os.path.join(out, "src.png")
    subprocess.run(["convert", "-size", "48x48", "gradient:red-blue", "-fill", "yellow",
                    "-draw", "rectangle 4,4 20,12", src], check=True)
    subprocess.run(["convert", src, "-define", "icon:auto-resize=16,32,48", os.path.join(out, "magick.ico")],
                   check=True)
    with open(os.path.join(out, "mixed.ico"), "wb") as f:
        f.write(icon([(32, png_bytes(src, 32)), (16, bmp_entry(16))]))
    # Each entry as ImageMagick reads it: R, G, B, A rows top first.
    for name, count in (("magick", 3), ("mixed", 2)):
        for i in range(count):
            rgba = subprocess.run(["convert", "%s[%d]" % (os.path.join(out, name + ".ico"), i), "-depth", "8",
                                   "RGBA:-"], check=True, capture_output=True).stdout
            with open(os.path.join(out, "%s_%d.rgba" % (name, i)), "wb") as f:
                f.write(rgba)


if __name__ == "__main__":
    main(sys.argv[1])
