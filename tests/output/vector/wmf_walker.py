"""An independent walker of WMF (plain or placeable) and EMF files.

Usage: wmf_walker.py FILE

Prints "ok KIND" (KIND is WMF, PLACEABLE or EMF) and then one line
"NAME COUNT" per record type found, or a single line "bad: REASON" when
the file breaks the format: record sizes that do not add up to the size
the header gives, an unknown record type, a record that runs past the end,
a missing end record, or a placeable header whose checksum is not the XOR
of its first ten words.
"""
import struct
import sys

WMF = {
    0x0000: "EOF", 0x0102: "SETBKMODE", 0x0103: "SETMAPMODE", 0x001E: "SAVEDC",
    0x0127: "RESTOREDC", 0x012D: "SELECTOBJECT", 0x01F0: "DELETEOBJECT",
    0x0209: "SETTEXTCOLOR", 0x020B: "SETWINDOWORG", 0x020C: "SETWINDOWEXT",
    0x0213: "LINETO", 0x0214: "MOVETO", 0x02FA: "CREATEPENINDIRECT",
    0x02FB: "CREATEFONTINDIRECT", 0x02FC: "CREATEBRUSHINDIRECT",
    0x0324: "POLYGON", 0x0416: "INTERSECTCLIPRECT", 0x041B: "RECTANGLE",
    0x0521: "TEXTOUT",
}

EMF = {
    1: "HEADER", 3: "POLYGON", 14: "EOF", 18: "SETBKMODE", 24: "SETTEXTCOLOR",
    27: "MOVETOEX", 30: "INTERSECTCLIPRECT", 33: "SAVEDC", 34: "RESTOREDC",
    37: "SELECTOBJECT", 38: "CREATEPEN", 39: "CREATEBRUSHINDIRECT",
    40: "DELETEOBJECT", 43: "RECTANGLE", 54: "LINETO",
    82: "EXTCREATEFONTINDIRECTW", 84: "EXTTEXTOUTW",
}


class Bad(Exception):
    pass


def count(counts, name):
    counts[name] = counts.get(name, 0) + 1


def walk_wmf(data, counts):
    if len(data) < 18:
        raise Bad("no WMF header")
    kind, words, version, size, objects, max_record, params = struct.unpack_from("<HHHIHIH", data, 0)
    if kind not in (1, 2) or words != 9 or version not in (0x0100, 0x0300):
        raise Bad("WMF header %d %d %#x" % (kind, words, version))
    if size * 2 != len(data):
        raise Bad("header size %d words, file %d bytes" % (size, len(data)))
    at = 18
    ended = False
    while at < len(data):
        if ended:
            raise Bad("records after the end record")
        if at + 6 > len(data):
            raise Bad("record head past the end at %d" % at)
        rsize, function = struct.unpack_from("<IH", data, at)
        if rsize < 3 or at + 2 * rsize > len(data):
            raise Bad("record size %d at %d" % (rsize, at))
        if rsize > max_record:
            raise Bad("record of %d words beyond the header's largest %d" % (rsize, max_record))
        if function not in WMF:
            raise Bad("unknown function %#06x at %d" % (function, at))
        count(counts, WMF[function])
        ended = function == 0
        at += 2 * rsize
    if not ended:
        raise Bad("no end record")


def walk_emf(data, counts):
    if len(data) < 88:
        raise Bad("no EMF header")
    rtype, rsize = struct.unpack_from("<II", data, 0)
    signature, version, nbytes, nrecords = struct.unpack_from("<IIII", data, 40)
    if rtype != 1 or signature != 0x464D4520:
        raise Bad("EMF header type %d signature %#x" % (rtype, signature))
    if nbytes != len(data):
        raise Bad("header size %d, file %d bytes" % (nbytes, len(data)))
    ndesc, offdesc = struct.unpack_from("<II", data, 60)
    if ndesc and offdesc + 2 * ndesc > rsize:
        raise Bad("description outside the header")
    at = 0
    records = 0
    ended = False
    while at < len(data):
        if ended:
            raise Bad("records after the end record")
        if at + 8 > len(data):
            raise Bad("record head past the end at %d" % at)
        rtype, rsize = struct.unpack_from("<II", data, at)
        if rsize < 8 or rsize % 4 != 0 or at + rsize > len(data):
            raise Bad("record size %d at %d" % (rsize, at))
        if rtype not in EMF:
            raise Bad("unknown record type %d at %d" % (rtype, at))
        count(counts, EMF[rtype])
        records += 1
        ended = rtype == 14
        at += rsize
    if not ended:
        raise Bad("no end record")
    if records != nrecords:
        raise Bad("header counts %d records, file has %d" % (nrecords, records))


def walk(data):
    counts = {}
    if data[:4] == b"\xd7\xcd\xc6\x9a":
        if len(data) < 22:
            raise Bad("short placeable header")
        words = struct.unpack_from("<11H", data, 0)
        checksum = 0
        for w in words[:10]:
            checksum ^= w
        if checksum != words[10]:
            raise Bad("placeable checksum %#x, header says %#x" % (checksum, words[10]))
        walk_wmf(data[22:], counts)
        return "PLACEABLE", counts
    if data[:4] == b"\x01\x00\x00\x00":
        walk_emf(data, counts)
        return "EMF", counts
    walk_wmf(data, counts)
    return "WMF", counts


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        kind, counts = walk(data)
    except (Bad, struct.error) as e:
        print("bad: %s" % e)
        return
    print("ok %s" % kind)
    for name in sorted(counts):
        print("%s %d" % (name, counts[name]))


if __name__ == "__main__":
    main()
