"""Render a PostScript raster page with Ghostscript and compare it with the
raster it was written from.

Usage: raster_ps_check.py PS_FILE RGB_FILE WIDTH HEIGHT

RGB_FILE holds the raster's WIDTH x HEIGHT pixels as R, G, B bytes, rows
from the top. The page is expected to carry the image on the default paper
(3900 x 5600 twentieths of a millimetre at 150, 200), scaled to fit and
turned by 90 degrees when it is wider than high. Ghostscript renders it at
three device pixels per image pixel; the centre of each image pixel is
looked up there. Prints "mismatches N of M".
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

K = 0.1417322835  # points per 1/20 mm
OX, OY, PW, PH = 150.0, 200.0, 3900.0, 5600.0


def main():
    ps, raw, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    want = np.frombuffer(open(raw, "rb").read(), dtype=np.uint8).reshape(h, w, 3)
    landscape = h < w
    s = min(PH / w, PW / h) if landscape else min(PW / w, PH / h)
    res = 72.0 * 3.0 / (s * K)
    page_w, page_h = int((OX + PW) * K) + 20, int((OY + PH) * K) + 20
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "page.ppm")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw",
                        "-r%.6f" % res, "-dDEVICEWIDTHPOINTS=%d" % page_w,
                        "-dDEVICEHEIGHTPOINTS=%d" % page_h, "-dFIXEDMEDIA",
                        "-sOutputFile=" + out, ps], check=True)
        page = np.array(Image.open(out).convert("RGB"))
    scale_x, scale_y = w * s * K, h * s * K
    bad = 0
    for j in range(h):
        for i in range(w):
            u, v = (i + 0.5) / w, (h - j - 0.5) / h  # the unit square, v upwards
            x, y = u * scale_x, v * scale_y
            if landscape:
                x, y = PW * K - y, x  # rotate by 90 degrees, then shift right
            x, y = x + OX * K, y + OY * K
            col, row = int(x * res / 72.0), int((page_h - y) * res / 72.0)
            if (page[row, col] != want[j, i]).any():
                bad += 1
    print("mismatches %d of %d" % (bad, w * h))


if __name__ == "__main__":
    main()
