#!/usr/bin/python3
"""Generates the code-page tables of the text engine (kernel/code_pages.cpp):
for every 8-bit input coding the library's character code and alphabet of
each byte from 127 on, and for UTF-8 those of the Latin Extended-A, Greek
and Cyrillic blocks. Also the widget strings' tables (gui/widgets/widget_code_pages.cpp):
the characters of bytes 0x80..0xFF of cp1251 and 0xA0..0xFF of ISO 8859-7.

    /usr/bin/python3 tools/gen_code_pages.py            write the tables
    /usr/bin/python3 tools/gen_code_pages.py --check    compare the
        committed file with a fresh generation

The bytes are decoded with Python's own codecs; the characters are then
looked up in the library's tables below: the internal codes of the standard
alphabet (accented Latin letters, currency and copyright signs) and the
Latin keys under which the Greek and Cyrillic alphabets store their letters.
A character none of them knows becomes the blank.
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "kernel", "code_pages.cpp")
WIDGET_OUT = os.path.join(ROOT, "gui", "widgets", "widget_code_pages.cpp")
COMMAND = "/usr/bin/python3 tools/gen_code_pages.py"

STANDARD, GREEK_ALPHABET, CYRILLIC_ALPHABET = 1, 2, 6
KEEP = 0  # the character is drawn in the alphabet in use

# Internal codes of the standard alphabet, from 127 on.
INTERNAL = ("ÄÖÜäöüß" "ÅØÆåøæ" "ÑñÇçËÏëï" "ÁÉÍÓÚáéíóú" "ÀÈÌÒÙàèìòù" "ÂÊÎÔÛâêîôû"
            "ÃãÕõÝýÿ¡¿ÐðÞþ" "ĄŁĽŚŠŞŤŹŽŻąłľśšşťźžż" "ŔĂĹĆČĘĚĎŃŇŐŘŮŰŢ" "ŕăĺćčęěďńňőřůűţ"
            "ĞİğıĠġĤĥĦħĴĵŬŭĈĉĊċĜĝŜŝ" "¤©")
LATIN = {ch: 127 + i for i, ch in enumerate(INTERNAL)}
LATIN["Đ"] = LATIN["Ð"]  # the eth also serves the D with stroke
LATIN["đ"] = LATIN["ð"]

# Greek letters under their Latin keys, the accented ones from 127 on.
GREEK_UPPER = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
GREEK_KEYS = "ABCDEZHQIKLMNXOPRSTYFGUW"
GREEK_ACCENTED = "ΆΈΉΊΌΎΏΐΪΫάέήίΰϊϋόύώς"
assert len(GREEK_UPPER) == len(GREEK_KEYS) and len(INTERNAL) == 264 - 127 + 1
GREEK = {}
for letter, key in zip(GREEK_UPPER, GREEK_KEYS):
    GREEK[letter] = ord(key)
    GREEK[letter.lower()] = ord(key.lower())
for i, letter in enumerate(GREEK_ACCENTED):
    GREEK[letter] = 127 + i

# Cyrillic letters under their Latin keys; the Dzhe takes the key of the Tse.
CYRILLIC_UPPER = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЏ"
CYRILLIC_UPPER_KEYS = "ABVGD[HZIEKLMNOPRSTYFX]JQW$%&CU^\\]"
CYRILLIC_LOWER = "абвгдежзийклмнопрстуфхцчшщъыьэюяёџ"
CYRILLIC_LOWER_KEYS = "abvgd{hzieklmnoprstyfx}jqw<=>cu~|}"
assert len(CYRILLIC_UPPER) == len(CYRILLIC_UPPER_KEYS) and len(CYRILLIC_LOWER) == len(CYRILLIC_LOWER_KEYS)
CYRILLIC = {}
for letters, keys in ((CYRILLIC_UPPER, CYRILLIC_UPPER_KEYS), (CYRILLIC_LOWER, CYRILLIC_LOWER_KEYS)):
    for letter, key in zip(letters, keys):
        CYRILLIC[letter] = ord(key)

# Cyrillic letters that look like Latin ones come from the standard alphabet.
LOOKALIKES = {"Ѐ": LATIN["È"], "Ѕ": ord("S"), "І": ord("I"), "Ї": LATIN["Ï"], "Ј": ord("J"),
              "ѐ": LATIN["è"], "ѕ": ord("s"), "і": ord("i"), "ї": LATIN["ï"], "ј": ord("j")}

# The 8-bit codings in the order of their tables: name, Python codec, and
# whether the coding is a Latin one (its letters keep the alphabet in use)
# or switches to the alphabet of each letter.
CODINGS = [
    ("ISO1", "iso8859_1", True),
    ("ISO2", "iso8859_2", True),
    ("ISO3", "iso8859_3", True),
    ("ISO5", "iso8859_5", False),
    ("KOI8", "koi8_r", False),
    ("ISO7", "iso8859_7", False),
]
FIRST_BYTE = 127

# The UTF-8 blocks beyond Latin-1: the Latin letters of the standard
# alphabet U+0100..U+017F (drawn in the alphabet in use, like Latin-1), Greek
# U+0386..U+03CE, Cyrillic U+0400..U+045F.
UTF8_BLOCKS = [("kUtf8Latin", 0x100, 0x17F, True), ("kUtf8Greek", 0x386, 0x3CE, False),
               ("kUtf8Cyrillic", 0x400, 0x45F, False)]


def entry(ch, latin_coding):
    """The code and alphabet of one character (the blank when unknown)."""
    if ch is not None:
        if ch in GREEK:
            return GREEK[ch], GREEK_ALPHABET
        if ch in CYRILLIC:
            return CYRILLIC[ch], CYRILLIC_ALPHABET
        if ch in LOOKALIKES:
            return LOOKALIKES[ch], STANDARD
        if ch in LATIN:
            return LATIN[ch], KEEP if latin_coding else STANDARD
    return 32, KEEP if latin_coding else STANDARD


def decode(byte, codec):
    try:
        return bytes([byte]).decode(codec)
    except UnicodeDecodeError:
        return None


def rows(entries, per_line=6):
    cells = ["{%d, %d}" % (code, a) for code, a in entries]
    return "\n".join("    " + ", ".join(cells[i:i + per_line]) + "," for i in range(0, len(cells), per_line))


def generate():
    out = [
        "// Code-page tables of the text engine: the character code and alphabet of",
        "// every byte from %d on of the 8-bit input codings, and of the Latin," % FIRST_BYTE,
        "// Greek and Cyrillic blocks of UTF-8 beyond Latin-1.",
        "//",
        "// GENERATED FILE, do not edit. Made by",
        "//     " + COMMAND,
        "// from Python's codecs and the library's character tables; see",
        "// tools/README.md.",
        "",
        '#include "kernel/alphabets.h"',
        "",
        "const CodeEntry kCodePages[kCodePageCount][kCodePageSize] = {",
    ]
    for name, codec, latin in CODINGS:
        entries = [entry(decode(b, codec), latin) for b in range(FIRST_BYTE, 256)]
        body = rows(entries).replace("\n    ", "\n        ")
        out += ["    // %s (%s), bytes %d..255" % (name, codec, FIRST_BYTE), "    {", "    " + body, "    },"]
    out.append("};")
    for table, first, last, latin in UTF8_BLOCKS:
        entries = [entry(chr(cp), latin) for cp in range(first, last + 1)]
        out += ["", "// U+%04X..U+%04X" % (first, last),
                "const CodeEntry %s[%d] = {" % (table, last - first + 1), rows(entries), "};"]
    return "\n".join(out) + "\n"


# The widget strings' tables: the bytes a code page leaves undefined get
# fixed characters: 0x98 of cp1251 itself, those of ISO 8859-7 the blank.
WIDGET_TABLES = [("iray", "cp1251", 0x80, lambda b: 0x98), ("iray2", "iso8859_7", 0xA0, lambda b: 0x20)]


def generate_widget_tables():
    out = [
        "// The characters of the 8-bit widget string codings RUSS (cp1251, bytes",
        "// 0x80..0xFF) and GREE (ISO 8859-7:2003, bytes 0xA0..0xFF).",
        "//",
        "// GENERATED FILE, do not edit. Made by",
        "//     " + COMMAND,
        "// from Python's codecs; see tools/README.md.",
        "",
        '#include "gui/widgets/widgets.h"',
    ]
    for name, codec, first, undefined in WIDGET_TABLES:
        units = []
        for b in range(first, 256):
            ch = decode(b, codec)
            units.append(ord(ch) if ch is not None else undefined(b))
        cells = ["0x%04X" % u for u in units]
        out += ["", "// %s, bytes 0x%02X..0xFF" % (codec, first), "const char16_t %s[%d] = {" % (name, len(units))]
        out += ["    " + ", ".join(cells[i:i + 8]) + "," for i in range(0, len(cells), 8)]
        out.append("};")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare the committed file instead of writing it")
    args = parser.parse_args()
    files = [(WIDGET_OUT, generate_widget_tables()), (OUT, generate())]
    for path, text in files:
        name = os.path.relpath(path, ROOT)
        if args.check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    sys.exit(name + " differs from a fresh generation: run " + COMMAND)
            print(name + " is up to date")
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote " + name)


if __name__ == "__main__":
    main()
