#!/usr/bin/env python3
# Writes FITS files with astropy into DIR, and DIR/expected.txt with what
# astropy reads from them: per HDU its kind, the offset and size of its data,
# and every keyword's value type and value.
#
# expected.txt, one record a line, fields separated by tabs:
#   file NAME
#   hdu N KIND DATA_OFFSET DATA_SIZE
#   key KEYWORD TYPE INT REAL HEXSTRING   (- for a field that does not apply)
# Usage: fits_fixtures.py DIR
import os
import sys

import numpy as np
from astropy.io import fits

out = sys.argv[1]


def keyword_cards():
    """Cards of every value type, some written as astropy never writes them."""
    h = fits.Header()
    h["STRVAL"] = "hello"
    h["EMPTY"] = ""
    h["QUOTE"] = "it's"
    h["LEADING"] = "  two"
    h["LONGSTR"] = "x" * 60
    h["TRUEV"] = True
    h["FALSEV"] = False
    h["REALV"] = 1.5e-7
    h["NEGREAL"] = -2.25
    h["BIGREAL"] = 1e300
    h["NEGINT"] = -42
    h["BIGINT"] = 2147483647
    h["EIGHTCHR"] = 8
    h["CPLX"] = complex(1.5, -2)
    for text in ("DVAL    = 1.0D+03 / an exponent with D",
                 "CPLXI   = (1, 2)",
                 "PLUSINT =                  +17",
                 "UNDEF   =   / no value, only a comment",
                 "ENDTIME = 'late'"):
        h.append(fits.Card.fromstring(text))
    h["COMMENT"] = "a comment card has no value indicator"
    h["HISTORY"] = "so has a history card"
    return h


def files():
    hdr = keyword_cards()
    yield "bitpix8", fits.HDUList([fits.PrimaryHDU(np.arange(35, dtype=np.uint8).reshape(5, 7), header=hdr)])
    yield "bitpix16", fits.HDUList([fits.PrimaryHDU((np.arange(24, dtype=">i2") * 1000 - 9000).reshape(2, 3, 4))])
    yield "bitpix32", fits.HDUList([fits.PrimaryHDU((np.arange(12, dtype=">i4") * 123456789).reshape(3, 4))])
    yield "bitpix64", fits.HDUList([fits.PrimaryHDU((np.arange(6, dtype=">i8") * -(2 ** 40)).reshape(2, 3))])
    yield "bitpix-32", fits.HDUList([fits.PrimaryHDU(np.linspace(-1, 1, 5000, dtype=">f4").reshape(50, 100))])
    yield "bitpix-64", fits.HDUList([fits.PrimaryHDU(np.linspace(0, 1e10, 21, dtype=">f8").reshape(3, 7))])

    # Extensions after a primary HDU without data: an image, an ASCII
    # table, a binary table with a heap (PCOUNT > 0) and an image behind it.
    ascii_table = fits.TableHDU.from_columns([fits.Column(name="x", format="E12.4", array=np.arange(3.0))])
    heap = np.array([np.arange(i + 1, dtype=">i4") for i in range(40)], dtype=object)
    bintable = fits.BinTableHDU.from_columns([fits.Column(name="a", format="J", array=np.arange(40)),
                                              fits.Column(name="v", format="PJ()", array=heap)])
    yield "extensions", fits.HDUList([fits.PrimaryHDU(header=hdr), fits.ImageHDU(np.ones((4, 5), dtype=">i2")),
                                      ascii_table, bintable,
                                      fits.ImageHDU(np.arange(6, dtype=">f4").reshape(2, 3), name="LAST")])

    # Random groups: the data are GCOUNT groups of PCOUNT parameters and
    # an array each; an image follows.
    groups = fits.GroupData(np.arange(24, dtype=">f4").reshape(3, 1, 2, 4), parnames=["u", "v"],
                            pardata=[np.arange(3, dtype="f4"), np.ones(3, dtype="f4")], bitpix=-32)
    yield "groups", fits.HDUList([fits.GroupsHDU(groups), fits.ImageHDU(np.arange(4, dtype=">i2").reshape(2, 2))])

    # Headers of 35 and 36 cards before END: the data start after one and
    # after two blocks.
    for cards in (35, 36):
        h = fits.Header()
        for i in range(cards - 5):  # SIMPLE, BITPIX, NAXIS, NAXIS1, NAXIS2
            h["PAD%d" % i] = i
        yield "cards%d" % (cards + 1), fits.HDUList([fits.PrimaryHDU(np.zeros((2, 3), dtype=np.uint8), header=h)])


def value_fields(card):
    v = card.value
    if isinstance(v, fits.card.Undefined):
        return 8, "-", "-", "-"
    if isinstance(v, bool):
        return (4 if v else 5), str(int(v)), "-", "-"
    if isinstance(v, (int, np.integer)):
        return 0, str(int(v)), repr(float(v)), "-"
    if isinstance(v, float):
        return 1, "-", repr(v), "-"
    if isinstance(v, complex):
        text = card.image[10:].split("/")[0]
        return (7 if "." in text else 6), "-", "-", "-"
    # FITS doubles a quote inside a string; the value keeps it doubled.
    s = v.replace("'", "''")
    return (3 if s else 2), "-", "-", s.encode().hex() or "-"


KINDS = {"PrimaryHDU": 0, "GroupsHDU": 0, "ImageHDU": 1, "TableHDU": 2, "BinTableHDU": 3}

with open(os.path.join(out, "expected.txt"), "w") as exp:
    for name, hdul in files():
        path = os.path.join(out, name + ".fits")
        hdul.writeto(path, overwrite=True)
        exp.write("file\t%s\n" % name)
        with fits.open(path) as read:
            for i, hdu in enumerate(read):
                info = read.fileinfo(i)
                exp.write("hdu\t%d\t%d\t%d\t%d\n" % (i + 1, KINDS[type(hdu).__name__], info["datLoc"], hdu.size))
                seen = set()
                for card in hdu.header.cards:
                    if card.keyword in ("COMMENT", "HISTORY", "") or card.keyword in seen:
                        continue
                    seen.add(card.keyword)
                    fields = value_fields(card)
                    exp.write("key\t%s\t%d\t%s\t%s\t%s\n" % ((card.keyword,) + fields))
