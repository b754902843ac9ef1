#!/usr/bin/env python3
"""Checks that the shared library exports exactly the routines that the
public header declares: every VXL_API routine is a defined dynamic symbol,
and no other function (internal qq*/jqq* routines, C++ symbols) is.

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
    functions = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TW" and not fields[2].startswith("_Z"):
            functions.add(fields[2])
    return functions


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
