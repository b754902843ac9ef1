#!/usr/bin/env python3
"""Makes the BMP reader's fixtures and, with PIL, the pixels they must give.

Usage: bmp_fixtures.py OUTDIR

ImageMagick's convert writes the plain kinds (1, 4, 8 and 24 bits, RLE8, the
longer information headers); the kinds it does not write (RLE4, RLE8 with
deltas and odd literal groups, rows stored top first, a colours-used count
beyond the bit count) are put together here byte by byte. PIL decodes each
file independently and NAME.exp receives "W H\\n" and W*H*3 bytes R G B.
PIL ignores RLE deltas and shortens odd RLE4 literal groups, so the RLE
files built here are decoded by ImageMagick instead.
"""
import os
import struct
import subprocess
import sys

from PIL import Image

W, H = 33, 7


def picture():
    """An asymmetric picture of 12 colours: stripes, a diagonal and a corner."""
    colours = [(255, 0, 0), (0, 0, 255), (0, 160, 0), (255, 255, 255), (0, 0, 0), (200, 200, 0),
               (120, 30, 200), (10, 220, 220), (90, 90, 90), (250, 128, 114), (60, 0, 0), (0, 60, 120)]
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            c = colours[(x // 3 + 2 * y) % len(colours)]
            if x == y * 4:
                c = colours[4]
            if x < 2 and y == 0:
                c = colours[5]
            im.putpixel((x, y), c)
    return im


def header(width, height, bits, compression, data, palette, colours_used=None):
    used = len(palette) if colours_used is None else colours_used
    offset = 54 + 4 * len(palette)
    out = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    out += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), 2835, 2835, used, 0)
    for r, g, b in palette:
        out += bytes((b, g, r, 0))
    return out + data


# Entry 0 is black: pixels that no run reaches stay black in our reader and
# take entry 0 in ImageMagick's.
PALETTE16 = [(0, 0, 0)] + [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(1, 16)]


def rle4_file():
    """Runs, literal groups of 3 (two bytes, no pad) and 6 (three bytes and a
    pad), a delta, and early line ends; 20 x 5."""
    d = bytearray()
    d += bytes([6, 0x12])                 # row 0: 1 2 1 2 1 2
    d += bytes([0, 3, 0x34, 0x50])        # literal 3 4 5
    d += bytes([0, 6, 0x67, 0x89, 0xAB, 0])  # literal 6 7 8 9 A B, pad
    d += bytes([5, 0xCC])                 # run of 12s to x = 20
    d += bytes([0, 0])
    d += bytes([20, 0xF0])                # row 1
    d += bytes([0, 0])
    d += bytes([4, 0x11, 0, 2, 3, 1])     # row 2: four 1s, move to x = 7 of row 3
    d += bytes([7, 0xDE])
    d += bytes([0, 0])
    d += bytes([0, 4, 0x9A, 0xBC])        # row 4
    d += bytes([0, 1])
    return header(20, 5, 4, 2, bytes(d), PALETTE16)


def rle8_file():
    """Odd literal groups with their pad, a delta across rows; 17 x 4."""
    pal = [(0, 0, 0)] + [(i, 255 - i, (7 * i) % 256) for i in range(8, 256, 8)]
    d = bytearray()
    d += bytes([0, 5, 1, 2, 3, 4, 5, 0])  # literal of 5, pad
    d += bytes([12, 9])
    d += bytes([0, 0])
    d += bytes([3, 30, 0, 2, 4, 1])       # delta to x = 7 of row 2
    d += bytes([0, 4, 20, 21, 22, 23])
    d += bytes([0, 0])
    d += bytes([17, 31])
    d += bytes([0, 1])
    return header(17, 4, 8, 1, bytes(d), pal)


def top_down_file():
    """24 bits, rows stored top first (negative height)."""
    im = picture()
    rows = []
    pad = (4 - (W * 3) % 4) % 4
    for y in range(H):
        row = bytearray()
        for x in range(W):
            r, g, b = im.getpixel((x, y))
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * pad)
    return header(W, -H, 24, 0, b"".join(rows), [])


def many_colours_file():
    """4 bits whose colours-used count says 300: only 16 entries are read."""
    im = picture().quantize(16)
    pal = im.getpalette()[:48]
    entries = [tuple(pal[3 * i:3 * i + 3]) for i in range(16)]
    rows = []
    stride = ((W * 4 + 31) // 32) * 4
    for y in range(H - 1, -1, -1):
        row = bytearray(stride)
        for x in range(W):
            v = im.getpixel((x, y))
            row[x // 2] |= v << (4 if x % 2 == 0 else 0)
        rows.append(bytes(row))
    data = header(W, H, 4, 0, b"".join(rows), entries, colours_used=300)
    return data


def main():
    out = sys.argv[1]
    src = os.path.join(out, "source.png")
    picture().save(src)
    made = {
        "p1": ["-monochrome", "BMP3:"],
        "p4": ["-colors", "16", "-type", "palette", "BMP3:"],
        "p8": ["-type", "palette", "BMP3:"],
        "rgb24": ["-type", "truecolor", "BMP3:"],
        "rgb24_v5": ["-type", "truecolor", "BMP:"],
        "p8_v5": ["-type", "palette", "BMP:"],
        "rle8_im": ["-type", "palette", "-compress", "RLE", "BMP3:"],
    }
    for name, args in made.items():
        target = os.path.join(out, name + ".bmp")
        subprocess.run(["/usr/bin/convert", src] + args[:-1] + [args[-1] + target], check=True)
    built = {"rle4": rle4_file(), "rle8": rle8_file(), "top_down": top_down_file(),
             "many_colours": many_colours_file()}
    for name, data in built.items():
        with open(os.path.join(out, name + ".bmp"), "wb") as f:
            f.write(data)
    os.remove(src)
    for name in list(made) + list(built):
        path = os.path.join(out, name + ".bmp")
        im = Image.open(path).convert("RGB")
        pixels = im.tobytes()
        if name.startswith("rle") and name in built:
            # ImageMagick reports the end of the data but decodes every row.
            run = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], capture_output=True)
            pixels = run.stdout
        with open(os.path.join(out, name + ".exp"), "wb") as f:
            f.write(b"%d %d\n" % im.size + pixels)


if __name__ == "__main__":
    main()
