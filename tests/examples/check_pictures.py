#!/usr/bin/env python3
# The gallery's checks catch what they are for: examples drawn with a part
# left out must differ from their reference pictures, the unchanged example
# must match, and a gallery run without the map files must fail, naming
# the example and warning 36.
# Usage: check_pictures.py BUILD_DIR SOURCE_DIR
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
env = pictures.example_env(build)
env["PYTHONPATH"] = glob.glob(os.path.join(build, "python", "py3*"))[0]
failures = []

# (what, example, lines left out (a pattern), files written, whether each
# must still match its reference)
PLANTED = [
    ("the world map as it is", "world_map.py", None, ["world_map_py.png"], True),
    ("the world map without its coastlines", "world_map.py", r"vexlar\.world\(\)", ["world_map_py.png"], False),
    ("the world map without its title", "world_map.py", r"vexlar\.title\(\)", ["world_map_py.png"], False),
    ("the surface without its title", "shaded_surface.py", r"vexlar\.title\(\)",
     ["shaded_surface_py.png", "shaded_surface_py.pdf"], False),
    ("the surface without the surface", "shaded_surface.py", r"vexlar\.surshd\(",
     ["shaded_surface_py.png", "shaded_surface_py.pdf"], False),
]
for what, example, left_out, files, matches in PLANTED:
    work = tempfile.mkdtemp(prefix="vexlar-planted-")
    with open(os.path.join(source, "examples", example)) as f:
        lines = f.read().split("\n")
    kept = [line for line in lines if left_out is None or not re.search(left_out, line)]
    if left_out is not None and len(kept) == len(lines):
        failures.append("%s: %s has no line %s" % (what, example, left_out))
    script = os.path.join(work, example)
    with open(script, "w") as f:
        f.write("\n".join(kept))
    r = subprocess.run([sys.executable, script], cwd=work, env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, universal_newlines=True)
    if r.returncode != 0:
        failures.append("%s: the script failed: %s" % (what, r.stdout[-1000:]))
    else:
        for name in files:
            found = pictures.compare(work, [name])
            if matches and found:
                failures.append("%s: %s" % (what, "; ".join(found)))
            if not matches and not found:
                failures.append("%s: %s passes the reference check" % (what, name))
            elif not matches:
                print("%s: %s" % (what, found[0]))
    shutil.rmtree(work)

# The gallery run with a data folder that lacks the map files.
work = tempfile.mkdtemp(prefix="vexlar-nomaps-")
data = os.path.join(work, "data")
shutil.copytree(os.path.join(source, "data"), data, ignore=shutil.ignore_patterns("map"))
r = subprocess.run(["bash", os.path.join(source, "examples", "run_all.sh"), build, os.path.join(work, "out"),
                    "world_map.c"], env=dict(env, VEXLAR=data), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                   universal_newlines=True)
summary = r.stdout[r.stdout.find("examples that failed"):]
if r.returncode == 0 or not re.search(r"world_map\.c: .*Warning 36", summary):
    failures.append("without the map files the gallery run did not fail naming world_map.c and warning 36:\n" +
                    r.stdout[-1500:])
found = pictures.compare(os.path.join(work, "out"), ["world_map.png", "world_map.pdf"])
if len(found) != 2:
    failures.append("without the map files the world map still matches its reference: %s" % found)
shutil.rmtree(work)

if failures:
    sys.exit("\n".join(failures))
print("every planted change was caught")
