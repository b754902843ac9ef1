#!/usr/bin/python3
"""Generates the glyph tables of the vector fonts (kernel/font_data_*.cpp and
kernel/font_data.h) and checks them.

    /usr/bin/python3 tools/gen_vector_fonts.py            write the tables
    /usr/bin/python3 tools/gen_vector_fonts.py --check    compare the
        committed files with a fresh generation and run the checks

Sources (see tools/README.md): the Hershey stroke fonts of the Debian package
hershey-fonts-data, the outline fonts of fonts-liberation2, and our own small
designs in tools/vfont/. The output depends only on those inputs: the same
packages give the same bytes.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when tests run us
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vfont import compose, encode, hershey, math_design, outline, vxlalf_design  # noqa: E402
from vfont import glyph as G  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMMAND = "/usr/bin/python3 tools/gen_vector_fonts.py"

HERSHEY_NOTE = """\
Stroke data derived from the Hershey fonts (Debian package hershey-fonts-data).
The Hershey Fonts were originally created by Dr. A. V. Hershey while working
at the U. S. National Bureau of Standards. The format of the Font data in that
distribution was originally created by James Hurt, Cognition, Inc.,
900 Technology Park Drive, Billerica, MA 01821."""

OFL_NOTE = """\
Outline data derived from {font} (Debian package fonts-liberation2):
Digitized data copyright (c) 2010 Google Corporation with Reserved Font Arimo,
Tinos and Cousine. Copyright (c) 2012 Red Hat, Inc. with Reserved Font Name
Liberation. Licensed under the SIL Open Font License, Version 1.1; the licence
text is in tools/font_licenses.txt. These derived outlines carry none of the
reserved font names."""

OWN_NOTE = "Our own design (tools/vfont/vxlalf_design.py)."


# ---- Alphabets -----------------------------------------------------------

class Alphabet:
    """One alphabet's glyph records (glyph index 2 on) and its data."""

    def __init__(self, name, records, chars, cell, direct=False, caps=None):
        self.name = name
        self.records = records
        self.chars = chars
        self.cell = cell
        self.direct = direct
        # Glyph indexes that hold capital letters (reach the cell top).
        self.caps = caps or []
        # Glyphs placed in a fixed-pitch cell rather than from x = 0.
        self.fixed = False


def hershey_letters(name, weight):
    """Characters 33..126 of a Hershey file, merged and left aligned."""
    src = hershey.load(name)
    return {c: G.merge(G.left_align(g)) for c, g in src.items()}


def standard_records(glyphs, last):
    return [glyphs.get(code, []) for code in range(33, last + 1)]


def latin_caps():
    return [code - 31 for code in range(65, 91)]


def stroke_standard(name, jhf, weight, last, chars):
    base = hershey_letters(jhf, weight)
    comp = compose.Composer(base, weight)
    base.update(compose.latin_extended(comp, last))
    return Alphabet(name, standard_records(base, last), chars, (20, 21), True, latin_caps())


GREEK_ORDER = "ABCDEZHQIKLMNXOPRSTYFGUW"   # Latin keys of Alpha..Omega


def greek_letters(jhf, weight):
    src = hershey_letters(jhf, weight)
    out = {}
    for i, key in enumerate(GREEK_ORDER):
        out[ord(key)] = src[ord("A") + i]
        out[ord(key.lower())] = src[ord("a") + i]
    comp = compose.Composer(out, weight, x_ref="o")
    out[ord("J")] = out[ord("j")] = out[ord("q")]
    out[ord("V")] = out[ord("v")] = G.merge(comp.designed(compose.FINAL_SIGMA))
    return out, comp


def greek_caps():
    """Glyph indexes of the Greek capitals (J and V hold small letters)."""
    return [c - 63 for c in range(65, 91) if chr(c) not in "JV"]


def compact_letters(glyphs):
    return [glyphs[c] for c in range(65, 91)] + [glyphs[c] for c in range(97, 123)]


def greek_alphabet(name, jhf, weight, accented):
    letters, comp = greek_letters(jhf, weight)
    records = compact_letters(letters)
    if accented:
        records += [G.merge(g) for g in greek_accented(comp, letters)]
    return Alphabet(name, records, 116 if accented else 95, (20, 21), caps=greek_caps())


def greek_accented(c, L):
    cap = c.cap_top

    def tonos_cap(key):
        g = G.move(L[ord(key)], 6, 0)
        acc = [[(0, cap - 6), (3, cap)], [(1, cap - 6), (3, cap)]]
        return G.left_align(g + acc)

    def acc(key, kinds):
        g = L[ord(key)]
        top = G.bbox(g)[3]
        cx = c.centre(g, top)
        out = list(g)
        if "dieresis" in kinds:
            out += G.move(compose._accent("dieresis", False), cx, top + 2)
        if "acute" in kinds:
            out += G.move(compose._accent("acute", False), cx, top + (5 if "dieresis" in kinds else 2))
        return G.left_align(out)

    keys = [tonos_cap(k) for k in "AEHIOYW"]
    keys += [acc("i", ("dieresis", "acute")),
             G.left_align(L[ord("I")] + G.move(compose._accent("dieresis", True), c.centre(L[ord("I")], cap), cap + 1)),
             G.left_align(L[ord("Y")] + G.move(compose._accent("dieresis", True), c.centre(L[ord("Y")], cap), cap + 1))]
    keys += [acc(k, ("acute",)) for k in "aehi"]
    keys += [acc("y", ("dieresis", "acute"))]
    keys += [acc(k, ("dieresis",)) for k in "iy"]
    keys += [acc(k, ("acute",)) for k in "oyw"]
    keys += [L[ord("v")]]
    return keys


CYRILLIC_SOURCE = {
    # spec key: character of cyrillic.jhf
    "A": "A", "B": "B", "V": "V", "G": "G", "D": "D", "[": "[", "H": "H", "Z": "Z",
    "I": "I", "K": "K", "L": "L", "M": "M", "N": "N", "O": "O", "P": "P", "R": "R",
    "S": "S", "T": "T", "Y": "Y", "F": "F", "X": "X", "]": "`", "J": "J", "Q": "Q",
    "W": "W", "$": "]", "%": "$", "&": "_", "C": "C", "U": "U", "^": "^",
    "a": "a", "b": "b", "v": "v", "g": "g", "d": "d", "{": "{", "h": "h", "z": "z",
    "i": "i", "e": "e", "k": "k", "l": "l", "m": "m", "n": "n", "o": "o", "p": "p",
    "r": "r", "s": "s", "t": "t", "y": "y", "f": "f", "x": "x", "}": "%", "j": "j",
    "q": "q", "w": "w", "<": "|", "=": "&", ">": "~", "c": "c", "u": "u", "~": "}",
}


def cyrillic_alphabet():
    src = hershey_letters("cyrillic", 2)
    out = {ord(k): src[ord(v)] for k, v in CYRILLIC_SOURCE.items()}
    comp = compose.Composer(out, 2, x_ref="o")
    # The short I (a breve over I) and Yo (a dieresis over Ie).
    for key, base, kind in (("E", "I", "breve"), ("\\", "[", "dieresis"), ("|", "{", "dieresis")):
        g = out[ord(base)]
        top = G.bbox(g)[3]
        acc = comp.accent(kind, comp.centre(g, top), top, base.isupper() or base == "[")
        out[ord(key)] = G.merge(G.left_align(g + acc))
    codes = [36, 37, 38, 60, 61, 62] + list(range(65, 95)) + list(range(97, 127))
    # Capitals without accents: the codes A..^ but E and backslash.
    caps = [8 + i for i, c in enumerate(range(65, 95)) if chr(c) not in "E\\"]
    return Alphabet("lcomcy", [out[c] for c in codes], 95, (20, 21), caps=caps)


def script_alphabet(name, jhf, slant):
    src = hershey_letters(jhf, 2)
    comp = compose.Composer(src, 2)
    records = compact_letters(src)
    for ch, kind in zip("AOUaou", ["dieresis"] * 6):
        records.append(G.merge(comp.accented(ch, kind)))
    records.append(G.merge(comp.designed(compose.SHARP_S, slant)))
    return Alphabet(name, records, 102, (20, 21), caps=list(range(2, 28)))


def complx_italic():
    src = hershey_letters("timesi", 2)
    comp = compose.Composer(src, 2)
    records = [src[c] for c in range(97, 123)]
    records += [G.merge(comp.accented(ch, "dieresis")) for ch in "aou"]
    return Alphabet("lcomit", records, 102, (20, 21))


def gothic_italic():
    src = hershey_letters("gothitt", 2)
    return Alphabet("lgital", compact_letters(src), 95, (20, 21), caps=list(range(2, 28)))


def math_alphabet():
    sym = math_design.build()
    codes = list(range(65, 91)) + list(range(97, 123)) + list(range(127, 163))
    return Alphabet("lcmath", [sym[c] for c in codes], 131, (20, 21))


def vxlalf_alphabets():
    std = {}
    for key, text in vxlalf_design.STANDARD.items():
        code = ord(key) if isinstance(key, str) else key
        std[code] = G.merge(G.parse(text))
    greek = {ord(k): G.merge(G.left_align(G.parse(t))) for k, t in vxlalf_design.GREEK.items()}
    a = Alphabet("vxlalf_standard", standard_records(std, 133), 132, (6, 7), True, latin_caps())
    a.fixed = True
    b = Alphabet("vxlalf_greek", compact_letters(greek), 95, (6, 7), caps=greek_caps())
    return a, b


def outline_standard(name, ttf):
    glyphs = outline.standard_alphabet(ttf)
    return Alphabet(name, standard_records(glyphs, 133), 132, (200, 200), True, latin_caps())


# ---- Fonts and output files -----------------------------------------------

class Table:
    """An encoded alphabet."""

    def __init__(self, alpha, pool, commands, shares_strokes, offset_unit):
        self.alpha = alpha
        self.pool = pool
        self.commands = commands
        self.shares = shares_strokes
        self.unit = offset_unit


def encode_group(alphas, packed, unit):
    """Encode alphabets that share one stroke table (the first owns it)."""
    pool = encode.StrokePool(packed, unit)
    out = []
    for i, a in enumerate(alphas):
        out.append(Table(a, pool, encode.encode_records(pool, a.records), i > 0, unit))
    return out


def files():
    """Output file name -> (source note, groups of alphabets)."""
    std, grk = vxlalf_alphabets()
    simplx = stroke_standard("simplx_standard", "rowmans", 1, 133, 132)
    simplx_greek = greek_alphabet("simplx_greek", "greeks", 1, False)
    return [
        ("vxlalf", OWN_NOTE, [[std, grk]], True),
        ("complx", HERSHEY_NOTE, [[stroke_standard("lcomro", "timesr", 2, 264, 233)], [complx_italic()]], True),
        ("greek", HERSHEY_NOTE, [[greek_alphabet("lcomgr", "greekc", 2, True)]], True),
        ("math", HERSHEY_NOTE, [[math_alphabet()]], True),
        ("script", HERSHEY_NOTE, [[script_alphabet("lcomsc", "scriptc", 0.3)]], True),
        ("cyrillic", HERSHEY_NOTE, [[cyrillic_alphabet()]], True),
        ("simplx", HERSHEY_NOTE, [[simplx, simplx_greek]], True),
        ("duplx", HERSHEY_NOTE, [[stroke_standard("duplx_standard", "rowmand", 2, 133, 132)]], True),
        ("triplx", HERSHEY_NOTE, [[stroke_standard("triplx_standard", "rowmant", 2, 133, 132)]], True),
        ("gothic", HERSHEY_NOTE, [[gothic_standard()], [gothic_italic()], [script_alphabet("lgscri", "gothgrt", 0)]], True),
        ("helve", OFL_NOTE.format(font="Liberation Sans Regular"),
         [[outline_standard("helve_standard", "LiberationSans-Regular.ttf")]], False),
        ("helves", OFL_NOTE.format(font="Liberation Sans Bold"),
         [[outline_standard("helves_standard", "LiberationSans-Bold.ttf")]], False),
        ("helvet", OFL_NOTE.format(font="Liberation Mono Regular"),
         [[outline_standard("helvet_standard", "LiberationMono-Regular.ttf")]], False),
        ("serif", OFL_NOTE.format(font="Liberation Serif Regular"),
         [[outline_standard("serif_standard", "LiberationSerif-Regular.ttf")]], False),
    ]


def gothic_standard():
    src = hershey_letters("gothgbt", 2)
    return Alphabet("lgroma", standard_records(src, 126), 95, (20, 21), True, latin_caps())


def c_array(name, values):
    lines = ["static const int16_t %s[%d] = {" % (name, len(values))]
    for i in range(0, len(values), 14):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + 14]) + ",")
    lines.append("};")
    return "\n".join(lines)


def render_file(fname, note, tables):
    out = []
    out.append("// Glyph tables of the vector fonts: %s." % fname)
    out.append("//")
    out.append("// GENERATED FILE, do not edit. Made by")
    out.append("//     " + COMMAND)
    out.append("// from the sources named below; see tools/README.md.")
    out.append("//")
    for line in note.split("\n"):
        out.append("// " + line)
    out.append("")
    out.append('#include "kernel/font_data.h"')
    out.append("")
    out.append("namespace vxfont {")
    out.append("")
    for t in tables:
        n = t.alpha.name
        if not t.shares:
            xt, yt = t.pool.tables()
            if t.pool.packed:
                out.append(c_array(n + "_strokes", xt))
            else:
                out.append(c_array(n + "_x", xt))
                out.append(c_array(n + "_y", yt))
            out.append("")
        out.append(c_array(n + "_commands", t.commands))
        out.append("")
    for t in tables:
        n = t.alpha.name
        if t.shares:
            owner = [u for u in tables if u.pool is t.pool and not u.shares][0].alpha.name
            xs = ys = "nullptr"
            count = 0
            note = "  // strokes of %s" % owner
        else:
            if t.pool.packed:
                xs = ys = n + "_strokes"
                count = len(t.pool.points)
            else:
                xs, ys = n + "_x", n + "_y"
                count = -len(t.pool.points)
            note = ""
        out.append("const FontAlphabetData %s = {%s, %s, %d, %s_commands, %d, %d};%s"
                   % (n, xs, ys, count, n, len(t.commands), t.alpha.chars, note))
    out.append("")
    out.append("} // namespace vxfont")
    out.append("")
    return "\n".join(out)


def render_header(names):
    out = [
        "// Glyph tables of the vector fonts, one FontAlphabetData per alphabet.",
        "//",
        "// GENERATED FILE, do not edit. Made by",
        "//     " + COMMAND,
        "// The encoding is described in kernel/vector_fonts.h.",
        "#ifndef VEXLAR_KERNEL_FONT_DATA_H",
        "#define VEXLAR_KERNEL_FONT_DATA_H",
        "",
        "#include <cstdint>",
        "",
        "// The arguments of lcsets for one alphabet: stroke tables (null and",
        "// strokes 0 when the alphabet uses the first alphabet's), stroke count",
        "// (> 0 packed words, < 0 separate points), command table and its length",
        "// in words (the closing 0 included), and the character codes answered",
        "// for, counted from code 32.",
        "struct FontAlphabetData {",
        "    const int16_t *x;",
        "    const int16_t *y;",
        "    int32_t strokes;",
        "    const int16_t *commands;",
        "    int32_t command_words;",
        "    int32_t chars;",
        "};",
        "",
        "namespace vxfont {",
    ]
    for n in names:
        out.append("extern const FontAlphabetData %s;" % n)
    out += ["} // namespace vxfont", "", "#endif", ""]
    return "\n".join(out)


# ---- Checks ---------------------------------------------------------------

def check_table(t, errors):
    """The glyphs decode back to their source, stay inside their cell,
    capitals reach the cell top, outlines fit the outline buffer."""
    a = t.alpha
    xt, yt = t.pool.tables()
    got = encode.decode_records(t.commands, xt, yt, t.pool.packed, t.unit)
    if len(got) != len(a.records):
        errors.append("%s: %d records decoded, %d made" % (a.name, len(got), len(a.records)))
        return
    for i, (g, want) in enumerate(zip(got, a.records)):
        flat = [[(float(x), float(y)) for (x, y) in s] for s in (want or [])]
        if g != flat:
            errors.append("%s: glyph %d does not decode to its source" % (a.name, i + 2))
    # Records the character count can reach: direct alphabets up to their
    # count, compacted ones all.
    if len(a.records) + 1 > a.chars:
        errors.append("%s: %d records exceed the %d characters" % (a.name, len(a.records), a.chars))
    w, h = a.cell
    for i, g in enumerate(a.records):
        idx = i + 2
        errs = cell_errors(g, w, h, idx in a.caps, not t.pool.packed, a.fixed)
        for e in errs:
            errors.append("%s: glyph %d: %s" % (a.name, idx, e))


def cell_limits(w, h):
    """Box every glyph of a w x h cell stays in: x from 0, the left end of
    the base line; y from descenders below to accents above capitals. The
    fixed-pitch cell of vxlalf is strict."""
    if (w, h) == (6, 7):
        return (0, -2, 5, 7)
    return (0, -0.6 * h, 1.6 * w, 1.25 * h)


def cell_errors(g, w, h, is_cap, outline_glyph, fixed=False):
    errs = []
    pts = G.points(g or [])
    if not pts:
        return errs
    x0, y0, x1, y1 = cell_limits(w, h)
    bx0, by0, bx1, by1 = G.bbox(g)
    if bx0 != 0 and not fixed:
        errs.append("does not start at x = 0")
    if bx0 < x0 or bx1 > x1 or by0 < y0 or by1 > y1:
        errs.append("box %r outside the cell limits %r" % ((bx0, by0, bx1, by1), (x0, y0, x1, y1)))
    if is_cap and not (h <= by1 <= h * 1.05):
        errs.append("capital top at %d, not the cell top %d" % (by1, h))
    if outline_glyph:
        total = sum(len(s) for s in g) + len(g) - 1
        if total > outline.MAX_POINTS:
            errs.append("outline of %d points with bridges" % total)
        for s in g:
            if s[0] != s[-1]:
                errs.append("open contour")
    return errs


# ---- Main -----------------------------------------------------------------

def generate():
    outputs = {}
    names = []
    errors = []
    for fname, note, groups, packed in files():
        tables = []
        for group in groups:
            unit = 0.5 if packed else 2.0
            tables += encode_group(group, packed, unit)
        for t in tables:
            check_table(t, errors)
            names.append(t.alpha.name)
        outputs["kernel/font_data_%s.cpp" % fname] = render_file(fname, note, tables)
    outputs["kernel/font_data.h"] = render_header(names)
    return outputs, errors


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true",
                    help="compare the committed files with a fresh generation")
    args = ap.parse_args()
    outputs, errors = generate()
    for e in errors:
        print("check: " + e, file=sys.stderr)
    if errors:
        return 1
    stale = []
    for rel, text in sorted(outputs.items()):
        path = os.path.join(ROOT, rel)
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(rel)
            except FileNotFoundError:
                stale.append(rel)
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    print("%d files %s, checks passed" % (len(outputs), "up to date" if args.check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
