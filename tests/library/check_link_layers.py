#!/usr/bin/env python3
"""Checks the layers of the library where they matter, at link level: no
folder's objects use a name that a folder above it defines. The include
check (tests/layers.cmake) cannot see a call through a declaration in a
lower folder's header; the symbol tables of the objects show every one.

The folders from the bottom: base/ below all others; platform/ below
kernel/; kernel/ below output/, charts/, fields/, plot3d/ and gui/;
output/ below charts/, fields/, plot3d/ and gui/. Inside output/ the
rooms codecs/, raster/, vector/ and images/ lie one above the other, and
output/'s own files (the list of every writer) above all of them. What a
higher folder offers a lower one goes by registration (a table or a hook
that the owner registers from a static initialiser), never by name.

Usage: check_link_layers.py OBJECT...
An object belongs to the folder its source lies in, the name of the
directory that holds the object file (CMake keeps the source tree below
<target>.dir/), "output/<room>" for a room; objects of other folders are
not looked at. An argument may
hold several objects separated by ";" (a CMake list).
Exit status 0 when no name goes upwards, 1 with the list when one does.
"""
import os
import shutil
import subprocess
import sys

# Each folder with the folders it must not use. output/ is split into rooms
# that point down, from the bottom codecs/, raster/, vector/, images/; its
# own top (output/writers.cpp, the list of every writer) lies above them.
ROOMS = ["codecs", "raster", "vector", "images"]
TOP = {"charts", "fields", "plot3d", "gui"}
OUTPUT = {"output"} | {"output/" + r for r in ROOMS}
ABOVE = {
    "base": {"platform", "kernel"} | OUTPUT | TOP,
    "platform": {"kernel"} | OUTPUT | TOP,
    "kernel": OUTPUT | TOP,
    "output": set(TOP),
}
for i, room in enumerate(ROOMS):
    ABOVE["output/" + room] = {"output"} | {"output/" + r for r in ROOMS[i + 1:]} | TOP
FOLDERS = set(ABOVE) | TOP


def folder_of(path):
    """The folder of an object: the directory that holds it, or for a room
    of output/ "output/<room>"."""
    parent = os.path.dirname(path)
    name = os.path.basename(parent)
    if name in ROOMS and os.path.basename(os.path.dirname(parent)) == "output":
        return "output/" + name
    return name


def symbols(paths):
    """Per object: the names it defines (global, not weak) and those it
    uses. One run of nm over all objects."""
    out = subprocess.check_output(["nm", "-A", "-P"] + paths, universal_newlines=True)
    table = {p: (set(), set()) for p in paths}
    for line in out.splitlines():
        # "path: name kind value size"
        head, sep, rest = line.partition(": ")
        fields = rest.split()
        if not sep or head not in table or len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        defined, used = table[head]
        if kind == "U":
            used.add(name)
        elif kind in "TDBRGSC":
            # Weak definitions (W, V: inline functions, templates) are made
            # in every object that needs them and belong to no folder.
            defined.add(name)
    return table


def demangle(names):
    if shutil.which("c++filt") is None:
        return {n: n for n in names}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                         universal_newlines=True).stdout.splitlines()
    return dict(zip(names, out)) if len(out) == len(names) else {n: n for n in names}


def main(args):
    if shutil.which("nm") is None:
        print("nm is not installed")
        return 77
    objects = [p for a in args for p in a.split(";") if p]
    objects = [p for p in objects if folder_of(p) in FOLDERS]
    table = symbols(objects) if objects else {}
    definer = {}  # name -> {folder: object}
    users = []  # (folder, object, used names)
    for path in objects:
        folder = folder_of(path)
        defined, used = table[path]
        for name in defined:
            definer.setdefault(name, {})[folder] = path
        users.append((folder, path, used))
    if not users:
        print("no objects of the layered folders given")
        return 1

    violations = []
    for folder, path, used in users:
        forbidden = ABOVE.get(folder, set())
        for name in used:
            owners = definer.get(name, {})
            # A name the folder defines itself (or one below it does) is no
            # call upwards.
            if any(f not in forbidden for f in owners):
                continue
            for owner in sorted(set(owners) & forbidden):
                violations.append((folder, os.path.basename(path), name, owner, os.path.basename(owners[owner])))
    plain = demangle(sorted({v[2] for v in violations}))
    if violations:
        print("names used against the layers (user -> owner above it):")
        for folder, obj, name, owner, owner_obj in sorted(violations):
            print("  %s/%s uses %s from %s/%s" % (folder, obj, plain[name], owner, owner_obj))
        return 1
    print("layers hold at link level: %d objects, no name used from a folder above" % len(users))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
