"""An independent walker of binary CGM files (ISO 8632-3 encoding).

Usage: cgm_walker.py FILE

Prints one line per element, "CLASS ID LENGTH NAME" followed by what the
element holds:
  BEGIN_METAFILE, BEGIN_PICTURE, METAFILE_DESCRIPTION: the string, quoted
  METAFILE_VERSION: the version
  METAFILE_ELEMENT_LIST: the numbers of the list
  SCALING_MODE: the mode and the factor (IEEE single precision)
  COLOUR_SELECTION_MODE: the mode
  VDC_EXTENT: the four corners
  BACKGROUND_COLOUR, LINE_COLOUR: R G B
  POLYLINE: the points as x,y pairs
and a last line "end PADDING" with the number of bytes after END METAFILE.
Prints "bad: REASON" and stops when the file breaks the format: a length
that is not a multiple of 80, an element running past the end, an odd
parameter length left unpadded, a partitioned element, a string whose count
disagrees with its element, an unknown element, no END METAFILE, or
anything but blanks after it.
"""
import struct
import sys

NAMES = {
    (0, 1): "BEGIN_METAFILE", (0, 2): "END_METAFILE", (0, 3): "BEGIN_PICTURE",
    (0, 4): "BEGIN_PICTURE_BODY", (0, 5): "END_PICTURE",
    (1, 1): "METAFILE_VERSION", (1, 2): "METAFILE_DESCRIPTION",
    (1, 11): "METAFILE_ELEMENT_LIST",
    (2, 1): "SCALING_MODE", (2, 2): "COLOUR_SELECTION_MODE", (2, 6): "VDC_EXTENT",
    (2, 7): "BACKGROUND_COLOUR",
    (4, 1): "POLYLINE", (5, 4): "LINE_COLOUR",
}


class Bad(Exception):
    pass


def string_param(params):
    if not params:
        raise Bad("empty string parameter")
    n = params[0]
    if n == 255:
        raise Bad("long string form")
    if 1 + n > len(params):
        raise Bad("string of %d in %d bytes" % (n, len(params)))
    return params[1:1 + n].decode("latin-1"), 1 + n


def describe(cls, eid, params):
    name = NAMES.get((cls, eid))
    if name is None:
        raise Bad("unknown element %d %d" % (cls, eid))
    if name in ("BEGIN_METAFILE", "BEGIN_PICTURE", "METAFILE_DESCRIPTION"):
        text, used = string_param(params)
        if used != len(params):
            raise Bad("%s holds %d bytes after its string" % (name, len(params) - used))
        return name + ' "%s"' % text
    if name in ("END_METAFILE", "BEGIN_PICTURE_BODY", "END_PICTURE"):
        if params:
            raise Bad("%s with parameters" % name)
        return name
    if name in ("METAFILE_VERSION", "COLOUR_SELECTION_MODE"):
        if len(params) != 2:
            raise Bad("%s of %d bytes" % (name, len(params)))
        return "%s %d" % (name, struct.unpack(">h", params)[0])
    if name == "METAFILE_ELEMENT_LIST":
        count = struct.unpack_from(">h", params)[0]
        if len(params) != 2 + 4 * count:
            raise Bad("element list of %d entries in %d bytes" % (count, len(params)))
        values = struct.unpack(">%dh" % (2 * count + 1), params)
        return name + " " + " ".join(str(v) for v in values)
    if name == "SCALING_MODE":
        if len(params) != 6:
            raise Bad("scaling mode of %d bytes" % len(params))
        mode, factor = struct.unpack(">hf", params)
        return "%s %d %.9g" % (name, mode, factor)
    if name == "VDC_EXTENT":
        if len(params) != 8:
            raise Bad("VDC extent of %d bytes" % len(params))
        return name + " %d %d %d %d" % struct.unpack(">4h", params)
    if name in ("BACKGROUND_COLOUR", "LINE_COLOUR"):
        if len(params) not in (3, 4):
            raise Bad("%s of %d bytes" % (name, len(params)))
        return name + " %d %d %d" % tuple(params[:3])
    # POLYLINE
    if len(params) % 4 != 0 or not params:
        raise Bad("polyline of %d bytes" % len(params))
    pts = struct.unpack(">%dh" % (len(params) // 2), params)
    return name + " " + " ".join("%d,%d" % (pts[i], pts[i + 1]) for i in range(0, len(pts), 2))


def walk(data, out):
    if len(data) % 80 != 0:
        raise Bad("length %d is not a multiple of 80" % len(data))
    at = 0
    while True:
        if at + 2 > len(data):
            raise Bad("no END METAFILE")
        head = struct.unpack_from(">H", data, at)[0]
        at += 2
        cls, eid, length = head >> 12, (head >> 5) & 0x7F, head & 0x1F
        if length == 31:
            if at + 2 > len(data):
                raise Bad("long form header past the end")
            word = struct.unpack_from(">H", data, at)[0]
            at += 2
            if word & 0x8000:
                raise Bad("partitioned element")
            length = word & 0x7FFF
        if at + length + (length & 1) > len(data):
            raise Bad("element %d %d of %d bytes runs past the end" % (cls, eid, length))
        params = data[at:at + length]
        if length & 1 and data[at + length] != 0:
            raise Bad("odd element %d %d not padded with a zero byte" % (cls, eid))
        at += length + (length & 1)
        out.append("%d %d %d %s" % (cls, eid, length, describe(cls, eid, params)))
        if (cls, eid) == (0, 2):
            break
    rest = data[at:]
    if rest.strip(b" "):
        raise Bad("bytes other than blanks after END METAFILE")
    out.append("end %d" % len(rest))


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        walk(data, out)
    except Bad as e:
        print("\n".join(out + ["bad: %s" % e]))
        return
    print("\n".join(out))


if __name__ == "__main__":
    main()
