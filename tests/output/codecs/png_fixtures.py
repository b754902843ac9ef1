#!/usr/bin/env python3
"""Makes the PNG reader's fixtures and, with PIL, the pixels they must give.

Usage: png_fixtures.py OUTDIR

Each fixture NAME.png is encoded here (every colour type and depth, all five
filters, Adam7, tRNS, bKGD, split IDAT chunks), because PIL writes neither
interlaced nor 16-bit colour files. PIL then decodes each file independently
and NAME.exp receives what the reader must deliver:

    "W H HAS_ALPHA ALPHA_IGNORED\n", W*H*3 bytes R G B, then W*H alpha bytes
    when HAS_ALPHA is 1.

The reader keeps the high byte of 16-bit samples and composites images that
have both an alpha channel and a bKGD chunk over the background; those two
rules are applied here on top of PIL's values.
"""
import os
import random
import struct
import sys
import zlib

from PIL import Image

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(pixels, depth):
    """Samples of one row, most significant bits first."""
    out = bytearray()
    if depth == 16:
        for px in pixels:
            for v in px:
                out += struct.pack(">H", v)
        return bytes(out)
    if depth == 8:
        for px in pixels:
            out += bytes(px)
        return bytes(out)
    acc, nbits = 0, 0
    for px in pixels:
        for v in px:
            acc = (acc << depth) | v
            nbits += depth
            if nbits == 8:
                out.append(acc)
                acc, nbits = 0, 0
    if nbits:
        out.append(acc << (8 - nbits))
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, cur, prior, bpp):
    out = bytearray([kind])
    for i, x in enumerate(cur):
        a = cur[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((x - pred) & 0xFF)
    return bytes(out)


def encode_rows(rows, depth, bpp, counter):
    """Filter each packed row with the next of the five filters in turn."""
    out = bytearray()
    prior = None
    for px in rows:
        cur = pack_row(px, depth)
        if prior is None:
            prior = bytes(len(cur))
        out += filter_row(counter[0] % 5, cur, prior, bpp)
        counter[0] += 1
        prior = cur
    return bytes(out)


def make_png(w, h, ctype, depth, image, interlace=0, plte=None, trns=None, bkgd=None, split=1, extra=b""):
    bpp = max(1, CHANNELS[ctype] * depth // 8)
    counter = [0]
    if interlace:
        raw = bytearray()
        for r0, c0, rs, cs in ADAM7:
            rows = [image[y][c0::cs] for y in range(r0, h, rs)]
            if rows and rows[0]:
                raw += encode_rows(rows, depth, bpp, counter)
        raw = bytes(raw)
    else:
        raw = encode_rows(image, depth, bpp, counter)
    data = zlib.compress(raw, 9)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace))
    out += extra
    if plte is not None:
        out += chunk(b"PLTE", bytes(v for e in plte for v in e))
    if trns is not None:
        out += chunk(b"tRNS", trns)
    if bkgd is not None:
        out += chunk(b"bKGD", bkgd)
    step = (len(data) + split - 1) // split
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    out += chunk(b"IEND", b"")
    return out


def random_image(rng, w, h, ctype, depth, limit=None):
    top = (1 << depth) - 1 if limit is None else limit
    n = CHANNELS[ctype]
    return [[tuple(rng.randint(0, top) for _ in range(n)) for _ in range(w)] for _ in range(h)]


def pil_rgb(im):
    if im.mode in ("I", "I;16", "I;16B"):
        vals = list(im.getdata())
        return b"".join(bytes([(v >> 8) & 0xFF] * 3) for v in vals)
    return im.convert("RGB").tobytes()


def expected(path, spec):
    """Pixels per PIL, plus the reader's rules that PIL does not apply."""
    im = Image.open(path)
    im.load()
    w, h = im.size
    rgb = bytearray(pil_rgb(im))
    ctype, depth, image = spec["ctype"], spec["depth"], spec["image"]
    alpha = None
    if ctype in (4, 6):
        alpha = im.convert("RGBA").tobytes()[3::4]
    elif ctype == 3 and spec.get("trns") is not None:
        alpha = im.convert("RGBA").tobytes()[3::4]
    elif ctype in (0, 2) and spec.get("trns") is not None:
        # The colour key compares raw samples, which PIL has already scaled.
        key = spec["trns_samples"]
        alpha = bytes(0 if image[y][x] == key else 255 for y in range(h) for x in range(w))
    has_bkgd = spec.get("bkgd") is not None
    if has_bkgd and ctype in (4, 6):
        bg = spec["bkgd_rgb"]
        for i in range(w * h):
            a = alpha[i]
            for c in range(3):
                v = rgb[3 * i + c]
                rgb[3 * i + c] = int(bg[c] * (1 - a / 255) + v * a / 255 + 0.5)
    head = "%d %d %d %d\n" % (w, h, 1 if alpha is not None else 0, 1 if has_bkgd else 0)
    return head.encode() + bytes(rgb) + (alpha if alpha is not None else b"")


def fixtures():
    rng = random.Random(20260102)
    specs = []

    def add(name, w, h, ctype, depth, interlace=0, **kw):
        limit = kw.pop("limit", None)
        image = kw.pop("image", None) or random_image(rng, w, h, ctype, depth, limit)
        specs.append(dict(name=name, w=w, h=h, ctype=ctype, depth=depth, interlace=interlace, image=image, **kw))

    def palette(n):
        return [(rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255)) for _ in range(n)]

    for il in (0, 1):
        s = "_i" if il else ""
        for d in (1, 2, 4, 8, 16):
            add("grey%d%s" % (d, s), 13, 11, 0, d, il)
        for d in (8, 16):
            add("rgb%d%s" % (d, s), 13, 11, 2, d, il)
            add("greyalpha%d%s" % (d, s), 13, 11, 4, d, il)
            add("rgba%d%s" % (d, s), 13, 11, 6, d, il)
        for d in (1, 2, 4, 8):
            n = min(1 << d, 200)
            add("palette%d%s" % (d, s), 13, 11, 3, d, il, plte=palette(n), limit=n - 1)

    # Colour keys: a pixel value that occurs in the picture becomes clear.
    def keyed(name, w, h, ctype, depth, il=0, bkgd=None, bkgd_rgb=None):
        image = random_image(rng, w, h, ctype, depth)
        key = image[h // 2][w // 2]
        trns = b"".join(struct.pack(">H", v) for v in key)
        add(name, w, h, ctype, depth, il, image=image, trns=trns, trns_samples=key, bkgd=bkgd, bkgd_rgb=bkgd_rgb)

    keyed("grey1_trns", 13, 5, 0, 1)
    keyed("grey2_trns_i", 13, 11, 0, 2, 1)
    keyed("grey4_trns", 13, 5, 0, 4)
    keyed("grey16_trns", 9, 7, 0, 16)
    keyed("rgb16_trns", 9, 7, 2, 16)
    keyed("rgb8_trns_bkgd", 9, 7, 2, 8, bkgd=struct.pack(">HHH", 1, 2, 3), bkgd_rgb=(1, 2, 3))
    # The example key 00 10 00 20 00 30 clears the pixels (16, 32, 48).
    img = random_image(rng, 8, 4, 2, 8)
    img[1][3] = (16, 32, 48)
    img[2][5] = (16, 32, 48)
    add("rgb8_trns", 8, 4, 2, 8, image=img, trns=bytes([0, 16, 0, 32, 0, 48]), trns_samples=(16, 32, 48))

    add("palette4_trns", 13, 11, 3, 4, plte=palette(16), trns=bytes([0, 128, 255, 7]))
    add("palette1_trns_i", 19, 5, 3, 1, 1, plte=palette(2), trns=bytes([0]))
    add("palette8_bkgd", 7, 6, 3, 8, plte=palette(20), limit=19, bkgd=bytes([5]))
    for name, ct, d, il, bgs in [("rgba8_bkgd", 6, 8, 0, (10, 200, 30)), ("rgba16_bkgd_i", 6, 16, 1, (0x80, 0x40, 0x20)),
                                 ("greyalpha8_bkgd", 4, 8, 0, (77,)), ("greyalpha16_bkgd", 4, 16, 0, (0xC0,))]:
        if d == 16:
            raw = b"".join(struct.pack(">H", (v << 8) | 0x11) for v in bgs)
        else:
            raw = b"".join(struct.pack(">H", v) for v in bgs)
        rgbbg = bgs if len(bgs) == 3 else bgs * 3
        add(name, 11, 9, ct, d, il, bkgd=raw, bkgd_rgb=rgbbg)

    add("tiny_rgb8", 1, 1, 2, 8)
    add("three_i", 3, 3, 2, 8, 1)
    add("column_grey2_i", 1, 9, 0, 2, 1)
    add("row_palette2_i", 9, 1, 3, 2, 1, plte=palette(4))
    add("split_idat", 21, 17, 6, 8, split=5, extra=chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"k\x00v"))
    add("wide_grey1", 67, 3, 0, 1)
    return specs


def damaged():
    """Files the reader must refuse; no expected pixels (PIL refuses some)."""
    pal = [(10, 20, 30), (40, 50, 60)]
    idx = [[(0,), (1,), (2,), (3,)], [(3,), (2,), (1,), (0,)]]
    yield "bad_index", make_png(4, 2, 3, 4, idx, plte=pal)
    yield "bad_no_plte", make_png(4, 2, 3, 4, idx)
    # A complete zlib stream that holds only the first 5 of 9 rows.
    rng = random.Random(7)
    img = random_image(rng, 6, 9, 2, 8)
    good = make_png(6, 9, 2, 8, img)
    short = make_png(6, 5, 2, 8, img[:5])
    at = good.index(b"IDAT") - 4
    at_short = short.index(b"IDAT") - 4
    yield "bad_short_stream", good[:at] + short[at_short:]
    # A tiny stream that claims 16000 x 16000 pixels.
    yield "bad_huge_claim", make_png(16000, 16000, 2, 8, [[(0, 0, 0)]])[:33] + short[at_short:]


def main():
    out = sys.argv[1]
    for name, data in damaged():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(data)
    for spec in fixtures():
        data = make_png(spec["w"], spec["h"], spec["ctype"], spec["depth"], spec["image"], spec["interlace"],
                        spec.get("plte"), spec.get("trns"), spec.get("bkgd"), spec.get("split", 1),
                        spec.get("extra", b""))
        path = os.path.join(out, spec["name"] + ".png")
        with open(path, "wb") as f:
            f.write(data)
        with open(os.path.join(out, spec["name"] + ".exp"), "wb") as f:
            f.write(expected(path, spec))


if __name__ == "__main__":
    main()
