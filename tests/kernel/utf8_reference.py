#!/usr/bin/python3
"""Random code-point strings and their UTF-8 bytes from Python's own codec,
for the utfint/intutf tests. Usage: utf8_reference.py SEED COUNT

Each line: code points in decimal separated by commas, a blank, and the
UTF-8 bytes in hexadecimal.
"""
import random
import sys


def code_point(rng):
    band = rng.randrange(5)
    if band == 0:
        return rng.randrange(1, 0x80)
    if band == 1:
        return rng.randrange(0x80, 0x800)
    if band == 2:  # three bytes, without the surrogates
        return rng.choice([rng.randrange(0x800, 0xD800), rng.randrange(0xE000, 0x10000)])
    if band == 3:
        return rng.randrange(0x10000, 0x110000)
    return 32


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        codes = [code_point(rng) for _ in range(rng.randrange(1, 40))]
        data = "".join(chr(c) for c in codes).encode("utf-8")
        print(",".join(str(c) for c in codes), data.hex())


if __name__ == "__main__":
    main()
