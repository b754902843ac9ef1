#!/usr/bin/python3
"""Expected results of the widget strings and item lists from Python's own
codecs, re and str.split. Usage: widget_string_reference.py MODE

codepages  "RUSS|GREE byte point" for every byte (point -1: undefined)
utf8       "utf8-hex units-hex" for random texts, characters beyond U+FFFF
           among them (units: the UTF-16 code units, 4 hex digits each)
masks      "mask utf8-hex 0|1" for a generated corpus (1: rejected)
items      "list-hex count item1-hex,item2-hex,..." for random item lists
"""

import random
import re
import sys

MASKS = {1: "0-9+\\-", 2: "0-9+\\-.", 3: "0-9+\\-.Dd", 4: "0-9+\\-.Ee", 5: "0-9", 6: "A-Za-z ",
         7: "0-9A-Za-z ", 8: "0-9A-Za-z@\\-.", 9: "0-9:", 10: "0-9./", 11: "0-9 \\-/",
         12: "0-9XxA-Fa-f", 13: "0-7Oo"}


def codepages():
    for name, codec in (("RUSS", "cp1251"), ("GREE", "iso8859_7")):
        for b in range(256):
            try:
                point = ord(bytes([b]).decode(codec))
            except UnicodeDecodeError:
                point = -1
            print(name, b, point)


def random_char(rng):
    r = rng.random()
    if r < 0.4:
        return chr(rng.randint(1, 0x7F))
    if r < 0.6:
        return chr(rng.randint(0x80, 0x7FF))
    if r < 0.8:
        c = rng.randint(0x800, 0xFFFD)
        return chr(c) if not 0xD800 <= c <= 0xDFFF else "x"
    return chr(rng.randint(0x10000, 0x10FFFF))


def utf8():
    rng = random.Random(82)
    for _ in range(400):
        text = "".join(random_char(rng) for _ in range(rng.randint(0, 12)))
        units = text.encode("utf-16-be").hex()
        print(text.encode("utf-8").hex() or "-", units or "-")


def masks():
    rng = random.Random(821)
    alphabet = [chr(c) for c in range(32, 127)] + ["\u00e4", "\u0410", "\u20ac"]
    corpus = [""] + ["".join(rng.choice(alphabet) for _ in range(rng.randint(1, 4))) for _ in range(600)]
    # Texts of the characters each mask is about, so that passes are common.
    for chars in MASKS.values():
        pool = [c for c in alphabet if re.fullmatch("[" + chars + "]", c)]
        corpus += ["".join(rng.choice(pool) for _ in range(rng.randint(1, 5))) for _ in range(30)]
    for mask, chars in MASKS.items():
        pattern = re.compile("[" + chars + "]*")
        for text in corpus:
            print(mask, text.encode("utf-8").hex() or "-", 0 if pattern.fullmatch(text) else 1)


def items():
    rng = random.Random(822)
    for _ in range(300):
        pieces = ["".join(rng.choice("ab |  xyz") for _ in range(rng.randint(0, 5))) for _ in range(rng.randint(1, 6))]
        text = "|".join(p.replace("|", "") for p in pieces)
        parts = text.split("|")
        print(text.encode().hex() or "-", len(parts), ",".join(p.encode().hex() or "-" for p in parts))


if __name__ == "__main__":
    {"codepages": codepages, "utf8": utf8, "masks": masks, "items": items}[sys.argv[1]]()
