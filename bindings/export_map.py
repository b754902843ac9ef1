#!/usr/bin/env python3
"""Writes the linker version script of libvexlar.so from the public header.

  export_map.py --header include/vexlar.h --out vexlar.map

The library exports exactly the routines that the header declares with
VXL_API (in the order of the header); every other symbol, the C++ runtime's
included, stays local.  The version node is anonymous: the exported symbols
carry no version.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402


def export_map(names):
    lines = ["{", "  global:"]
    lines += ["    %s;" % n for n in names]
    lines += ["  local:", "    *;", "};", ""]
    return "\n".join(lines)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--header", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    names = list(tables.parse_header(args.header))
    text = export_map(names)
    # Unchanged text keeps the file's time, so the library is not linked
    # again for nothing.
    if not os.path.exists(args.out) or tables.read_text(args.out) != text:
        tables.write_text(args.out, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
