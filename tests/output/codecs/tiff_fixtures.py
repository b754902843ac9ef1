#!/usr/bin/env python3
"""Makes the TIFF reader's fixtures and the pixels they must give.

Usage: tiff_fixtures.py OUTDIR

ImageMagick writes the base files (RGB, palette, grey at 8, 4, 2 and 16
bits, bilevel, white-is-zero, 16-bit RGB), PIL a 32-bit float file, and
libtiff's tiffcp copies them with LZW, LZW with the horizontal predictor,
PackBits with a short last strip, big-endian byte order and tiles. NAME.exp
receives "W H\\n" and W*H*3 bytes R G B as PIL decodes NAME.tif, with the
reader's two rules applied on top: 16-bit grey keeps the high byte of each
sample, and floats are scaled from the smallest to the largest value of the
picture onto 0..255, rounded.

raw5.tif is a five-sample 16-bit file for the raw access; raw5.raw holds
its samples as 16-bit little-endian words, pixel by pixel.
"""
import os
import struct
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"
W, H = 37, 23


def picture():
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            c = ((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256)
            if x == 2 * y:
                c = (0, 0, 0)
            if x < 3 and y < 2:
                c = (255, 255, 0)
            im.putpixel((x, y), c)
    return im


def convert(src, args, target):
    subprocess.run([CONVERT, src] + args + ["TIFF:" + target], check=True)


def tiffcp(args, src, target):
    subprocess.run(["tiffcp"] + args + [src, target], check=True)


def raw5(out):
    """Two strips of 3 x 2 pixels, five 16-bit samples each."""
    samples = [[(p * 5 + s) * 1000 + s * 7 for s in range(5)] for p in range(12)]
    data = b"".join(struct.pack("<5H", *px) for px in samples)
    strip = 60
    entries = [(256, 3, 1, 3), (257, 3, 1, 4), (258, 3, 1, 16), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 2, 0), (277, 3, 1, 5), (278, 3, 1, 2), (279, 4, 2, 0)]
    ifd_at = 8
    arrays_at = ifd_at + 2 + 12 * len(entries) + 4
    pixels_at = arrays_at + 16
    out_bytes = b"II*\0" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        if tag == 273:
            value = arrays_at
        if tag == 279:
            value = arrays_at + 8
        if typ == 3:
            out_bytes += struct.pack("<HHIHH", tag, typ, count, value, 0)
        else:
            out_bytes += struct.pack("<HHII", tag, typ, count, value)
    out_bytes += struct.pack("<I", 0)
    out_bytes += struct.pack("<II", pixels_at, pixels_at + strip) + struct.pack("<II", strip, strip)
    with open(os.path.join(out, "raw5.tif"), "wb") as f:
        f.write(out_bytes + data)
    with open(os.path.join(out, "raw5.raw"), "wb") as f:
        f.write(data)


def white_is_zero(src, target):
    """The grey file with photometric 0 and every sample inverted."""
    data = bytearray(open(src, "rb").read())
    little = data[:2] == b"II"
    e = "<" if little else ">"
    ifd = struct.unpack(e + "I", data[4:8])[0]
    n = struct.unpack(e + "H", data[ifd:ifd + 2])[0]
    offsets = counts = None
    for i in range(n):
        at = ifd + 2 + 12 * i
        tag, typ, count = struct.unpack(e + "HHI", data[at:at + 8])
        if tag == 262:
            data[at + 8:at + 10] = struct.pack(e + "H", 0)
        if tag in (273, 279):
            size = 2 if typ == 3 else 4
            fmt = e + ("H" if typ == 3 else "I")
            if count * size <= 4:
                vals = [struct.unpack(fmt, data[at + 8 + size * k:at + 8 + size * (k + 1)])[0] for k in range(count)]
            else:
                off = struct.unpack(e + "I", data[at + 8:at + 12])[0]
                vals = [struct.unpack(fmt, data[off + size * k:off + size * (k + 1)])[0] for k in range(count)]
            if tag == 273:
                offsets = vals
            else:
                counts = vals
    for off, count in zip(offsets, counts):
        for k in range(off, off + count):
            data[k] ^= 0xFF
    with open(target, "wb") as f:
        f.write(bytes(data))


def expected(path):
    im = Image.open(path)
    if im.mode == "F":
        values = list(im.getdata())
        lo, hi = min(values), max(values)
        grey = bytes(int((v - lo) * 255 / (hi - lo) + 0.5) for v in values)
        return im.size, b"".join(bytes((g, g, g)) for g in grey)
    if im.mode.startswith("I;16"):
        grey = bytes(v >> 8 for v in im.getdata())
        return im.size, b"".join(bytes((g, g, g)) for g in grey)
    return im.size, im.convert("RGB").tobytes()


def main():
    out = sys.argv[1]
    src = os.path.join(out, "source.png")
    picture().save(src)
    j = lambda name: os.path.join(out, name + ".tif")
    base = {
        "rgb": ["-alpha", "off", "-depth", "8", "-type", "truecolor"],
        "palette": ["-type", "palette", "-depth", "8"],
        "grey8": ["-colorspace", "gray", "-depth", "8"],
        "grey4": ["-colorspace", "gray", "-depth", "4"],
        "grey2": ["-colorspace", "gray", "-depth", "2"],
        "grey16": ["-colorspace", "gray", "-depth", "16"],
        "rgb16": ["-alpha", "off", "-depth", "16", "-type", "truecolor"],
        "bilevel": ["-monochrome", "-depth", "1"],
    }
    for name, args in base.items():
        convert(src, args + ["-compress", "none"], j(name))
    white_is_zero(j("grey8"), j("white_is_zero"))
    base["white_is_zero"] = []
    grey = picture().convert("L")
    floats = Image.new("F", (W, H))
    floats.putdata([v * 0.37 - 20.0 for v in grey.getdata()])
    floats.save(j("float32"))
    copies = {
        "rgb_lzw": (["-c", "lzw"], "rgb"),
        "rgb_lzw_predictor": (["-c", "lzw:2"], "rgb"),
        "rgb_packbits_short_strip": (["-c", "packbits", "-r", "5"], "rgb"),
        "rgb_big_endian": (["-B"], "rgb"),
        "rgb_tiles": (["-t", "-w", "16", "-l", "16"], "rgb"),
        "rgb_tiles_lzw": (["-t", "-w", "16", "-l", "16", "-c", "lzw"], "rgb"),
        "palette_be_lzw_predictor": (["-B", "-c", "lzw:2"], "palette"),
        "palette_le_lzw_predictor": (["-L", "-c", "lzw:2"], "palette"),
        "grey16_big_endian": (["-B"], "grey16"),
        "rgb16_big_endian": (["-B", "-c", "lzw"], "rgb16"),
        "grey4_packbits": (["-c", "packbits", "-r", "4"], "grey4"),
        "bilevel_lzw": (["-c", "lzw"], "bilevel"),
        "float32_big_endian_tiles": (["-B", "-t", "-w", "16", "-l", "16"], "float32"),
    }
    for name, (args, source) in copies.items():
        tiffcp(args, j(source), j(name))
    os.remove(src)
    raw5(out)
    for name in list(base) + ["float32"] + list(copies):
        size, pixels = expected(j(name))
        with open(os.path.join(out, name + ".exp"), "wb") as f:
            f.write(b"%d %d\n" % size + pixels)


if __name__ == "__main__":
    main()
