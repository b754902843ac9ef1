#!/usr/bin/env python3
"""Checks the layers of the library where they matter, at link level: no
folder's objects use a name that a folder above it defines. The include
check (tests/layers.cmake) cannot see a call through a declaration in a
lower folder's header; the symbol tables of the objects show every one.

The folders from the bottom: base/ below all others; platform/ below
kernel/; kernel/ below output/; output/ below the top folders. Inside
output/ the rooms codecs/, raster/, vector/ and images/ lie one above the
other, and output/'s own files (the list of every writer) above all of
them. The top folders from the bottom: charts/, fields/ (which draw their
axes, legends and colour bars through the charts), plot3d/ (which draws
contours and streamlines through the fields); above these three, side by
side, gui/ (the screen windows and widgets) and quick/ (the quick plots,
whole plots built from the public routines of the three), neither of
which uses the other. Inside gui/ the rooms screen/ (the screen driver)
and widgets/ (the dialogs and their widgets) lie one above the other; gui/
has no files of its own. What a higher folder offers a lower one goes by
registration (a table or a hook that the owner registers from a static
initialiser), never by name.

A room may have floors of its own files (FLOORS): inside gui/widgets/ the
store (the entries and their checks, strings, item lists, callbacks and
settings) lies at the bottom and the pictures (the painted widgets and the
system icons) above it, both below every other file of the room. A floor's
objects use nothing that another object of the room defines but the
floors below it and the few files named with it (the kind table, whose
lookup is how the store reaches the kinds).

Usage: check_link_layers.py OBJECT...
An object belongs to the folder its source lies in, the name of the
directory that holds the object file (CMake keeps the source tree below
<target>.dir/), "output/<room>" or "gui/<room>" for a room. An object of a folder that
the order does not place fails the check: a new folder is placed before
its objects pass. An argument may hold several objects separated by ";"
(a CMake list).
Exit status 0 when no name goes against the order, 1 with the list when
one does or an object's folder is not placed.
"""
import os
import shutil
import subprocess
import sys

# Each folder with the folders it must not use. output/ is split into rooms
# that point down, from the bottom codecs/, raster/, vector/, images/; its
# own top (output/writers.cpp, the list of every writer) lies above them.
# gui/ is split into screen/ below widgets/, with no top of its own.
# The top folders: one above the other from the bottom, then the ones side
# by side above them all.
ROOMS = {
    "output": ["codecs", "raster", "vector", "images"],
    "gui": ["screen", "widgets"],
}
GUI = ["gui/" + r for r in ROOMS["gui"]]
TOP_ORDER = ["charts", "fields", "plot3d"]
# Side by side: each with its rooms from the bottom.
TOP_SIDE = {"gui": GUI, "quick": ["quick"]}
TOP_SIDE_ALL = {f for rooms in TOP_SIDE.values() for f in rooms}
TOP = set(TOP_ORDER) | TOP_SIDE_ALL
OUTPUT = {"output"} | {"output/" + r for r in ROOMS["output"]}
ABOVE = {
    "base": {"platform", "kernel"} | OUTPUT | TOP,
    "platform": {"kernel"} | OUTPUT | TOP,
    "kernel": OUTPUT | TOP,
    "output": set(TOP),
}
for i, room in enumerate(ROOMS["output"]):
    ABOVE["output/" + room] = {"output"} | {"output/" + r for r in ROOMS["output"][i + 1:]} | TOP
for i, folder in enumerate(TOP_ORDER):
    ABOVE[folder] = set(TOP_ORDER[i + 1:]) | TOP_SIDE_ALL
for rooms in TOP_SIDE.values():
    for i, room in enumerate(rooms):
        ABOVE[room] = set(rooms[i + 1:]) | (TOP_SIDE_ALL - set(rooms))
FOLDERS = set(ABOVE)

# Floors inside a room, from the bottom: the files of each (object names
# without their endings) and the files of the room it may use besides the
# floors below it. The files no floor lists lie above every floor. The
# store calls nothing of the dialogs or the canvases: what it needs done
# when entries go they register with it.
FLOORS = {
    "gui/widgets": [
        ({"widget_store", "widget_strings", "widget_code_pages", "widget_items", "widget_dispatch",
          "widget_settings", "widget_background"}, {"widget_kinds"}),
        ({"widget_paint", "system_icons", "system_icon_pixels"}, {"widget_kinds"}),
    ],
}


def file_of(path):
    """An object's source file name without its endings ("widget_store")."""
    return os.path.basename(path).split(".")[0]


def allowed_files(folder, name):
    """The files of folder that an object of file name may use, or None
    when no floor lists it (it may use the whole room)."""
    below = set()
    for files, also in FLOORS.get(folder, ()):
        below |= files
        if name in files:
            return below | also
    return None


def folder_of(path):
    """The folder of an object: the directory that holds it, or for a room
    of output/ or gui/ "<folder>/<room>"."""
    parent = os.path.dirname(path)
    name = os.path.basename(parent)
    outer = os.path.basename(os.path.dirname(parent))
    if name in ROOMS.get(outer, ()):
        return outer + "/" + name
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
    unplaced = sorted(p for p in objects if folder_of(p) not in FOLDERS)
    if unplaced:
        # Left out, a new folder's objects would pass unchecked.
        print("objects of folders the layer order does not place (place the folder in ABOVE):")
        for path in unplaced:
            print("  %s/%s" % (folder_of(path), os.path.basename(path)))
        return 1
    table = symbols(objects) if objects else {}
    definer = {}  # name -> {folder: object}
    room_definer = {}  # (folder, name) -> objects of the folder that define it
    users = []  # (folder, object, used names)
    for path in objects:
        folder = folder_of(path)
        defined, used = table[path]
        for name in defined:
            definer.setdefault(name, {})[folder] = path
            room_definer.setdefault((folder, name), []).append(path)
        users.append((folder, path, used))
    if not users:
        print("no objects of the layered folders given")
        return 1

    violations = []
    for folder, path, used in users:
        forbidden = ABOVE.get(folder, set())
        for name in used:
            owners = definer.get(name, {})
            # A name the folder defines itself (or one it may use does) is
            # no use against the order.
            if any(f not in forbidden for f in owners):
                continue
            for owner in sorted(set(owners) & forbidden):
                violations.append((folder, os.path.basename(path), name, owner, os.path.basename(owners[owner])))
        # Inside the room: a floor's object against the files above it.
        allowed = allowed_files(folder, file_of(path))
        if allowed is None:
            continue
        for name in used:
            mine = room_definer.get((folder, name), [])
            if not mine or any(file_of(o) in allowed or o == path for o in mine):
                continue
            for owner_path in sorted(mine):
                violations.append((folder, os.path.basename(path), name, folder, os.path.basename(owner_path)))
    plain = demangle(sorted({v[2] for v in violations}))
    if violations:
        print("names used against the layers (user -> owner above or beside it):")
        for folder, obj, name, owner, owner_obj in sorted(violations):
            print("  %s/%s uses %s from %s/%s" % (folder, obj, plain[name], owner, owner_obj))
        return 1
    print("layers hold at link level: %d objects, no name used from a folder above or beside" % len(users))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
