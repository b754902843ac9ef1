#!/usr/bin/env python3
"""Writes the call table of the API-sequence fuzz target from the public header.

Every routine declared with VXL_API in include/vexlar.h becomes one entry: a
function that takes its arguments from the fuzzer's byte stream (through the
helpers of tests/fuzz/api_sequence_fuzz.cpp) and calls the routine. New
routines join the table by themselves. Also writes the words in double
quotes of the header's comments as a list of keywords the fuzzer picks from.

    fuzz_dispatch.py include/vexlar.h OUT.inc
    fuzz_dispatch.py --seeds include/vexlar.h DIR   (a seed corpus: a whole
        plot on each device, short plots of the larger families, and
        dialogs ended and nested from their callbacks)
"""
import re
import sys

# Left out: routines that free what the caller hands them (the fuzzer's
# buffers were never the library's), and routines that are the process's
# own business.
SKIPPED = {
    "freeptr",
    # Appends to a list whose room it cannot know (the caller promises
    # both texts + 2 bytes); itmncat, its bounded form, is fuzzed.
    "itmcat",
}

# Routines that return text they allocated for the caller: the call frees it.
FREED_RESULT = {
    "itmstr",
    "dwgfil",
    "dwgtxt",
}

# Routines whose integer is a size the library allocates for the caller
# (thrini's thread slots), or counts that set the work of one call: held to
# the same budget as the counts of buffers.
SIZED = {
    "thrini",
    # Segment counts of the solids: their product is the work of one call,
    # so the budget holds them (a sphere of 32767 x 32767 faces is a valid
    # call that takes minutes).
    "sphe3d", "torus3d", "tube3d", "pike3d", "cone3d", "cyli3d", "disk3d",
}

# Integers of routines with buffers that are no sizes of them (positions,
# indexes, steps, codes): these take the whole int range like those of
# routines without buffers. Every other integer of such a routine counts
# elements and is held to the buffers handed over.
NOT_SIZES = {
    "fill", "i", "ilin", "iseg", "ivec", "ixpts", "iypts", "nc", "ndig", "unit", "x", "y",
}

# Integers of the names above that are counts for these routines: lines or
# points interpolated per matrix cell, so they multiply the work of one
# call with the matrix's size (a 5 x 5 matrix with 29182 lines per cell is a
# valid call that ran for 11 s). Held to the budget with the matrix's counts.
WORK_COUNTS = {
    ("crvmat", "ixpts"), ("crvmat", "iypts"),
    ("surmat", "ixpts"), ("surmat", "iypts"),
}

ARG_KINDS = {
    "int": "integer",
    "long": "long_integer",
    "short": "short_integer",
    "double": "real",
    "float": "real32",
    "const char *": "cstr",
    "char *": "outstr",
    "const double *": "dbuf",
    "double *": "dbuf",
    "const int *": "ibuf",
    "int *": "ibuf",
    "const long *": "lbuf",
    "short *": "sbuf",
    "const short *": "sbuf",
    "unsigned char *": "ubuf",
    "const unsigned char *": "ubuf",
    "void *": "ubuf",
    "FILE *": "file",
    "ProjectionCallback": "projection_callback",
    "PieCallback": "pie_callback",
    "WindowCallback": "window_callback",
    "ParametricSurfaceFunction": "parametric_surface_callback",
    "SurfaceFunction": "surface_callback",
    "WidgetCallback": "widget_callback",
    "WidgetDataCallback": "widget_data_callback",
    "WidgetTableCallback": "widget_table_callback",
    "WidgetValueCallback": "widget_value_callback",
}


def declarations(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    for m in re.finditer(r"VXL_API\s+([^;(]*?)\s*\b(\w+)\s*\(([^)]*)\)\s*;", text):
        yield m.group(2), " ".join(m.group(3).split())


def arg_kind(arg):
    arg = re.sub(r"\[\s*\d*\s*\]$", "", arg.strip())
    m = re.match(r"^(.*?)(\w+)$", arg)
    if m is None:
        return None
    base = " ".join(m.group(1).replace("*", " * ").split()).replace(" *", " *")
    base = re.sub(r"\s*\*\s*", " *", base).strip()
    if base.endswith("*"):
        base = base[:-1].rstrip() + " *"
    return ARG_KINDS.get(base)


def param_name(arg):
    m = re.search(r"(\w+)\s*(\[\s*\d*\s*\])?$", arg.strip())
    return m.group(1) if m else ""


def keywords(text):
    found = []
    for m in re.finditer(r"/\*.*?\*/", text, flags=re.S):
        for w in re.findall(r'"([^"\n]{1,40})"', m.group(0)):
            if w not in found:
                found.append(w)
    return found


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def routine_names(text):
    return [n for n, _ in declarations(text) if n not in SKIPPED]


def keys(names):
    """A 16-bit key for each name, from a hash of the name alone, so that an
    input picks the same routine or keyword after the header gains others
    (a clash takes the next free key)."""
    taken, out = set(), {}
    for name in names:
        k = 0x811C9DC5
        for b in name.encode("utf-8"):
            k = ((k ^ b) * 0x01000193) & 0xFFFFFFFF
        k = (k ^ (k >> 16)) & 0xFFFF
        while k in taken:
            k = (k + 1) & 0xFFFF
        taken.add(k)
        out[name] = k
    return out


# The byte forms the fuzz target reads (see class Args): the key of the
# entry, high byte first.
def pick_routine(names, name):
    k = keys(names)[name]
    return bytes([k >> 8, k & 0xFF])


def pick_keyword(words, word):
    # The fuzz target spreads the two bytes v (below 160 x 256) to keys as
    # v * 8 / 5; find a v that lands between the key before and this one.
    taken = keys(words)
    k = taken[word]
    below = max([t for t in taken.values() if t < k], default=-1)
    for v in range(k * 5 // 8, -1, -1):
        if v * 8 // 5 <= below:
            break
        if v * 8 // 5 <= k:
            return bytes([v >> 8, v & 0xFF])
    raise SystemExit(f"keyword {word!r} cannot be picked")


def small_int(v):
    return bytes([100]) + (v & 0xFFFF).to_bytes(2, "big")


def small_real(v):
    return bytes([100]) + (int(v * 16) & 0xFFFF).to_bytes(2, "big")


def write_seeds(header, folder):
    import os
    text = open(header, encoding="utf-8").read()
    names, words = routine_names(text), keywords(text)
    os.makedirs(folder, exist_ok=True)
    devices = [w for w in ("VXMF", "HPGL", "PS", "EPS", "PDF", "PNG", "PPM", "BMP", "GIF", "TIFF", "SVG", "IPE",
                           "WMF", "EMF", "CGM", "JAVA", "IMAG", "CONS", "VIRT", "POST") if w in words]
    real = small_real
    axes = b"".join(real(v) for v in (0, 10, 0, 2, 0, 10, 0, 2))
    for dev in devices:
        seq = pick_routine(names, "metafl") + pick_keyword(words, dev)
        seq += pick_routine(names, "vxlini")
        seq += pick_routine(names, "pagera")
        seq += pick_routine(names, "graf") + axes
        # curve(x, y, n): ramps x and y, 20 points
        seq += pick_routine(names, "curve") + bytes([0]) + real(0) + real(0.5) + bytes([0]) + real(1) + real(0.25)
        seq += small_int(20)
        seq += pick_routine(names, "endgrf")
        seq += pick_routine(names, "shdpat") + small_int(16)
        seq += pick_routine(names, "txtbgd") + small_int(3)
        seq += pick_routine(names, "messag") + pick_keyword(words, dev) + small_int(300) + small_int(300)
        seq += pick_routine(names, "vxlfin")
        with open(os.path.join(folder, "plot_" + dev.lower()), "wb") as f:
            f.write(seq)
    for name, seq in feature_seeds(names, words).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seq)


def feature_seeds(names, words):
    """Short plots of the larger routine families (contours, surfaces,
    maps, images, 3D), so that mutations start inside them rather than
    having to find their set-up first. A family whose routines or keywords
    the header lacks is left out."""
    real = small_real

    def call(name, *args):
        return pick_routine(names, name) + b"".join(args)

    def ramp(a, step):  # buffer a, a + step, a + 2 step, ...
        return bytes([0]) + real(a) + real(step)

    def const(a):  # buffer of a alone
        return bytes([1]) + real(a)

    def reals(*vs):
        return b"".join(real(v) for v in vs)

    def word(w):
        return pick_keyword(words, w)

    def plot(device, body):
        return call("metafl", word(device)) + call("vxlini") + body + call("vxlfin")

    axes3d = reals(0, 4, 0, 1, 0, 4, 0, 1, 0, 4, 0, 1)
    families = {
        "contours": lambda: plot("PS", call("graf", reals(0, 10, 0, 2, 0, 10, 0, 2))
                                 + call("contur", ramp(0, 0.5), small_int(20), ramp(0, 0.5), small_int(20),
                                        ramp(0, 0.0625), real(5))
                                 + call("conshd", ramp(0, 0.5), small_int(20), ramp(0, 0.5), small_int(20),
                                        ramp(0, 0.0625), ramp(0, 2), small_int(5))
                                 + call("endgrf")),
        "surfaces": lambda: plot("PNG", call("graf3d", axes3d)
                                 + call("surmat", ramp(0, 0.25), small_int(5), small_int(5), small_int(2), small_int(-2))
                                 + call("surfun", bytes([1]), small_int(1), real(1), small_int(1), real(1))
                                 + call("surshd", ramp(0, 1), small_int(5), ramp(0, 1), small_int(5), ramp(0, 0.25))
                                 + call("endgrf")),
        "maps": lambda: plot("SVG", call("projct", word("LAMB")) + call("mapmod", word("INTE"))
                             + call("grafmp", reals(-180, 180, -180, 90, -90, 90, -90, 30))
                             + call("world") + call("gridmp", small_int(1), small_int(1))
                             + call("curvmp", ramp(-170, 10), const(20), small_int(30))
                             + call("endgrf")),
        "images": lambda: plot("PDF", call("imgini")
                               + call("wpixls", bytes([7]), small_int(10), small_int(10), small_int(20), small_int(20))
                               + call("wpxrow", bytes([200]), small_int(0), small_int(5), small_int(40))
                               + call("imgfin")),
        "solids": lambda: plot("PS", call("graf3d", axes3d) + call("box3d")
                               + call("curv3d", ramp(0, 0.2), ramp(4, -0.2), ramp(0, 0.1), small_int(20))
                               + call("sphe3d", reals(2, 2, 2, 1), small_int(10), small_int(10))
                               + call("endgrf")),
    }
    seeds = {}
    for family, make in families.items():
        try:
            seeds["plot_" + family] = make()
        except (KeyError, SystemExit):
            pass  # a routine or keyword that the header does not have
    try:
        seeds.update(dialog_seeds(call))
    except (KeyError, SystemExit):
        pass
    return seeds


def dialog_seeds(call):
    """Dialogs whose callbacks end, nest and leave them. After the call
    that waits (wgfin), the bytes say what the user does when the dialog's
    wait finds no input (the fuzz target's user_acts: 1 and an id byte
    click widget 1 + byte % 32, 0 lets the wait end as by OK) and what a
    callback does (widget_action: 2 wgfin, 3 sendok and wgfin, 5 a nested
    dialog, 6 a ready-made dialog, 7 delglb)."""

    def text(t):  # a literal string: its length, then its bytes
        return bytes([180, len(t)]) + t.encode()

    def click(widget_id):
        return bytes([1, widget_id - 1])

    def dialog(*after):
        return (call("wgini", text("VERT")) + call("wgtxt", small_int(1), text("old"))
                + call("wgpbut", small_int(1), text("go")) + call("swgcbk", small_int(3), bytes([1]))
                + call("wgfin") + b"".join(after) + call("wgfin"))

    end = bytes([0])  # a wait that ends as by OK (not after sendok: that ends it)
    # Nine levels from callbacks: each callback opens a level with its own
    # button (ids 5, 7, ... after the outer dialog's three entries) and runs
    # it; the ninth wgini is refused, and so is the wgfin after it; then
    # the eight waits end.
    nest = click(3) + bytes([5, 0, 1])
    for level in range(2, 9):
        nest += click(2 * level + 1) + bytes([5, 0, 1])
    nest += end * 8
    return {
        "dialog_wgfin_in_callback": dialog(click(3), bytes([2]), end),
        "dialog_sendok_wgfin_in_callback": dialog(click(3), bytes([3])),
        "dialog_nine_nested_from_callbacks": dialog(nest),
        "dialog_ready_made_from_callback": dialog(click(3), bytes([6, 0]), end, end),
        "dialog_delglb_in_callback": dialog(click(3), bytes([7]), end),
    }


def main():
    if sys.argv[1] == "--seeds":
        write_seeds(sys.argv[2], sys.argv[3])
        return
    header, out = sys.argv[1], sys.argv[2]
    text = open(header, encoding="utf-8").read()
    lines = ["// Generated by tools/fuzz_dispatch.py from include/vexlar.h: do not edit.", ""]
    entries = []
    for name, args in declarations(text):
        if name in SKIPPED:
            continue
        params = [] if args in ("", "void") else [a.strip() for a in args.split(",")]
        kinds = [arg_kind(p) for p in params]
        if any(k is None for k in kinds):
            raise SystemExit(f"{header}: {name}: an argument of unknown kind: {args}")
        counted = name in SIZED or any(k in ("dbuf", "ibuf", "lbuf", "sbuf", "ubuf", "outstr") for k in kinds)
        lines.append(f"static void call_{name}(Args &a)")
        lines.append("{")
        lines.append(f"    a.begin({'true' if counted else 'false'});")
        names = []
        for i, k in enumerate(kinds):
            if (counted and k == "integer" and param_name(params[i]) in NOT_SIZES
                    and (name, param_name(params[i])) not in WORK_COUNTS):
                k = "value"
            lines.append(f"    auto p{i} = a.{k}();")
            names.append(f"p{i}")
        lines.append(f"    a.trace({', '.join([c_string(name)] + names)});")
        call = f"{name}({', '.join(names)})"
        lines.append(f"    std::free({call});" if name in FREED_RESULT else f"    {call};")
        lines.append("}")
        entries.append(name)
    # Both tables in the order of their keys: an input's two bytes pick the
    # entry with the next key up (see pick in the fuzz target).
    routine_keys = keys(entries)
    lines.append("")
    lines.append("static const Routine kRoutines[] = {")
    for name in sorted(entries, key=routine_keys.get):
        lines.append(f"    {{{routine_keys[name]}, {c_string(name)}, call_{name}}},")
    lines.append("};")
    lines.append("")
    words = keywords(text)
    word_keys = keys(words)
    lines.append("static const Keyword kKeywords[] = {")
    for w in sorted(words, key=word_keys.get):
        lines.append(f"    {{{word_keys[w]}, {c_string(w)}}},")
    lines.append("};")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
