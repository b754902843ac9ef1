#!/usr/bin/env python3
"""Makes the GIF reader's fixtures and, with PIL, the pixels they must give.

Usage: gif_fixtures.py OUTDIR

Three independent encoders write them: ImageMagick's convert (plain,
interlaced, with a comment, 16 and 2 colours), PIL (a noise picture of 256
colours whose codes fill the string table many times) and giflib's gifbuild
(a local colour table on an interlaced image behind a comment, and the noise
picture again). NAME.exp receives "W H\\n" and W*H*3 bytes R G B as PIL
decodes NAME.gif.
"""
import os
import random
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert"


def picture():
    """37 x 23, asymmetric: colour stripes, a diagonal, a marked corner."""
    im = Image.new("RGB", (37, 23))
    for y in range(23):
        for x in range(37):
            c = ((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256)
            if x == y:
                c = (0, 0, 0)
            if x < 3 and y < 2:
                c = (255, 255, 0)
            im.putpixel((x, y), c)
    return im


def noise():
    r = random.Random(7)
    im = Image.new("P", (257, 130))
    im.putpalette([r.randrange(256) for _ in range(768)])
    im.putdata([r.randrange(256) for _ in range(257 * 130)])
    return im


LOCAL = """screen width 5
screen height 9
screen colors 4
screen background 0
pixel aspect byte 0

screen map
\trgb 255 255 255 is 0
\trgb 000 000 000 is 1
end

comment
A comment before the image
end

image # 1
image left 0
image top 0
image interlaced
image map
\trgb 255 000 000 is A
\trgb 000 255 000 is B
\trgb 000 000 255 is C
\trgb 010 020 030 is D
end
image bits 5 by 9
ABCDA
BCDAB
CDABC
DABCD
AAAAA
BBBBB
CCCCC
DDDDD
ABABA
"""


def main():
    out = sys.argv[1]
    src = os.path.join(out, "source.png")
    picture().save(src)
    converted = {
        "im_plain": [],
        "im_interlaced": ["-interlace", "GIF"],
        "im_comment": ["-comment", "made for the reader tests"],
        "im_16": ["-colors", "16"],
        "im_2": ["-monochrome"],
    }
    for name, args in converted.items():
        subprocess.run([CONVERT, src] + args + ["GIF:" + os.path.join(out, name + ".gif")], check=True)
    os.remove(src)
    noise().save(os.path.join(out, "pil_noise.gif"), interlace=False)
    with open(os.path.join(out, "local.txt"), "w") as f:
        f.write(LOCAL)
    builds = {"gb_local": os.path.join(out, "local.txt")}
    dump = subprocess.run(["gifbuild", "-d", os.path.join(out, "pil_noise.gif")], check=True, capture_output=True)
    with open(os.path.join(out, "noise.txt"), "wb") as f:
        f.write(dump.stdout)
    builds["gb_noise"] = os.path.join(out, "noise.txt")
    for name, text in builds.items():
        with open(os.path.join(out, name + ".gif"), "wb") as f:
            subprocess.run(["gifbuild", text], check=True, stdout=f)
        os.remove(text)
    for name in list(converted) + ["pil_noise"] + list(builds):
        im = Image.open(os.path.join(out, name + ".gif")).convert("RGB")
        with open(os.path.join(out, name + ".exp"), "wb") as f:
            f.write(b"%d %d\n" % im.size + im.tobytes())


if __name__ == "__main__":
    main()
