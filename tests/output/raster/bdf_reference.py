#!/usr/bin/env python3
"""A text in a BDF font as PIL draws it.

    bdf_reference.py FONT TEXT

Converts the BDF file with PIL's BdfFontFile, draws TEXT with ImageDraw and
prints the painted pixels, one "x y" line each, moved so that the smallest
x and the smallest y are 0.
"""
import os
import sys
import tempfile

from PIL import BdfFontFile, Image, ImageDraw, ImageFont


def main():
    path, text = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        bdf = BdfFontFile.BdfFontFile(f)
    with tempfile.TemporaryDirectory() as tmp:
        bdf.save(os.path.join(tmp, "font"))
        font = ImageFont.load(os.path.join(tmp, "font.pil"))
    image = Image.new("1", (40 * (len(text) + 2), 200), 0)
    ImageDraw.Draw(image).text((40, 60), text, font=font, fill=1)
    pixels = [(x, y) for y in range(image.height) for x in range(image.width) if image.getpixel((x, y))]
    x0 = min(p[0] for p in pixels)
    y0 = min(p[1] for p in pixels)
    for x, y in pixels:
        print(x - x0, y - y0)


if __name__ == "__main__":
    main()
