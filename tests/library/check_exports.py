#!/usr/bin/env python3
"""Checks that the shared library exports exactly the routines that the
public header declares: every VXL_API routine is a defined dynamic symbol,
and no other symbol is (internal qq*/jqq* routines, C++ symbols, the C++
runtime's inline functions and data; the linker version script made from
the header keeps them local).

Usage: check_exports.py LIBRARY HEADER
"""
import re
import shutil
import subprocess
import sys


def declared(header):
    with open(header) as f:
        text = f.read()
    return set(re.findall(r"^VXL_API\b[^;(]*?\b(\w+)\s*\(", text, re.M))


def exported(library):
    out = subprocess.check_output(["nm", "-D", "--defined-only", library], universal_newlines=True)
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3:
            names.add(fields[2].split("@")[0])
    return names


def main():
    library, header = sys.argv[1], sys.argv[2]
    if shutil.which("nm") is None:
        print("nm is not installed")
        return 77
    want, have = declared(header), exported(library)
    missing, extra = sorted(want - have), sorted(have - want)
    if missing:
        print("declared but not exported: " + " ".join(missing))
    if extra:
        print("exported but not declared: " + " ".join(extra))
    print("%d routines declared, %d exported" % (len(want), len(have)))
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
