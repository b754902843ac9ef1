#!/usr/bin/env python3
# A dialog program that plots into a draw widget and keeps the plot's
# picture with rimage, run twice: headless, with its user's steps read from
# an input script (VEXLAR_INPUT), and on the display of tests/support/
# with_xvfb.sh through the GTK plug-in, with the same steps sent by
# x11_drive. Both runs print the same lines and write the same picture
# file, and on the display the draw widget shows that picture: its
# rectangle in a grab of the dialog, taken before the last step, holds the
# file's pixels byte for byte.
#   dialog_pictures.py X11_DRIVE PLUGIN_DIR INPUT WIDGET TITLE PICTURE PROGRAM [ARG...]
# WIDGET is the draw widget's id, TITLE the dialog's title and PICTURE the
# file the program writes in its working folder. PROGRAM is a C program,
# or a .py or .pl script run by Python or Perl (PYTHONPATH and PERL5LIB
# name the modules). Exit 77 (skipped) without a display or without the
# module a script needs.
import os
import shutil
import subprocess
import sys
import tempfile
import time

import script_program

drive, plugins, input_path, widget, title, picture = sys.argv[1:7]
widget = int(widget)
program = sys.argv[7:]
program = script_program.command(program)
program = [os.path.abspath(p) if os.path.exists(p) else p for p in program]

steps = []
with open(input_path) as f:
    for line in f:
        line = line.strip()
        if line and not line.startswith("#"):
            steps.append(line)

problems = []


def finish(p, what):
    try:
        out, err = p.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        problems.append("%s did not end" % what)
    if p.returncode != 0:
        problems.append("%s ended with %s: %s" % (what, p.returncode, err.decode(errors="replace")[-2000:]))
    return out.decode(errors="replace").splitlines()


def read_img(path):
    """The library's own image file: width, height and RGB rows, top first."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    v = [int(t) for t in data[20:80].split()]
    width, height, row = v[0], v[1], v[3]
    rows = [data[80 + y * row:80 + y * row + 3 * width] for y in range(height)]
    return width, height, b"".join(rows)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    return int(fields[1]), int(fields[2]), fields[4]


def widget_rect(trace):
    """The draw widget's newest rectangle in the trace, on the root window."""
    found = None
    with open(trace) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 6 and fields[0] == str(widget) and fields[1] != "entry":
                found = [int(v) for v in fields[2:]]
    return found


def shown_picture(trace, folder):
    """The draw widget's pixels in a grab of the dialog, as RGB rows."""
    grab = os.path.join(folder, "dialog.ppm")
    geometry = subprocess.run([drive, "geometry", title], stdout=subprocess.PIPE, universal_newlines=True)
    rect = widget_rect(trace)
    if geometry.returncode != 0 or rect is None or subprocess.run([drive, "grab", title, grab]).returncode != 0:
        return None
    gx, gy = [int(v) for v in geometry.stdout.split()[:2]]
    width, height, rgb = read_ppm(grab)
    x, y, w, h = rect[0] - gx, rect[1] - gy, rect[2], rect[3]
    if x < 0 or y < 0 or x + w > width or y + h > height:
        return None
    return w, h, b"".join(rgb[((y + r) * width + x) * 3:((y + r) * width + x + w) * 3] for r in range(h))


headless_dir = tempfile.mkdtemp(prefix="vexlar-plot-headless-")
display_dir = tempfile.mkdtemp(prefix="vexlar-plot-display-")
handle, trace = tempfile.mkstemp(prefix="vexlar-ui-trace-")
os.close(handle)
try:
    env = dict(os.environ, VEXLAR_WINDOWS="headless", VEXLAR_INPUT=os.path.abspath(input_path),
               VEXLAR_WINDOWS_STRICT="1")
    env.pop("DISPLAY")
    headless = finish(subprocess.Popen(program, env=env, cwd=headless_dir, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE), "the headless run")
    expected = read_img(os.path.join(headless_dir, picture))
    if expected is None:
        problems.append("the headless run wrote no %s" % picture)

    env = dict(os.environ, VEXLAR_WINDOWS="x11", VEXLAR_PLUGIN_DIR=plugins, VEXLAR_UI_TRACE=trace)
    env.pop("VEXLAR_INPUT", None)
    shown = subprocess.Popen(program, env=env, cwd=display_dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    user = subprocess.run([drive, "widgets"] + steps[:-1], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if user.returncode != 0:
        problems.append("x11_drive: " + user.stdout.decode(errors="replace").strip())
    elif expected is not None:
        # The last plot reaches the widget once the program has drawn it.
        seen = None
        until = time.time() + 20
        while time.time() < until:
            seen = shown_picture(trace, display_dir)
            if seen == expected:
                break
            time.sleep(0.2)
        if seen != expected:
            if seen is None:
                problems.append("the draw widget %d was not found in a grab of \"%s\"" % (widget, title))
            else:
                differ = sum(1 for i in range(0, min(len(seen[2]), len(expected[2])), 3)
                             if seen[2][i:i + 3] != expected[2][i:i + 3])
                problems.append("the draw widget shows %d x %d pixels, %d of them unlike the %d x %d of %s" %
                                (seen[0], seen[1], differ, expected[0], expected[1], picture))
    if user.returncode == 0:
        user = subprocess.run([drive, "widgets", steps[-1]], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
    if user.returncode != 0:
        # A user that failed closes nothing: the program is ended here.
        time.sleep(1)
        shown.kill()
    display = finish(shown, "the run on the display")
    if expected is not None and read_img(os.path.join(display_dir, picture)) != expected:
        problems.append("%s differs between the runs" % picture)
finally:
    os.remove(trace)
    shutil.rmtree(headless_dir)
    shutil.rmtree(display_dir)

if display != headless:
    problems.append("on the display:\n  %s\nheadless:\n  %s" % ("\n  ".join(display), "\n  ".join(headless)))
for p in problems:
    print(p)
print("%s: %s" % (os.path.basename(sys.argv[7]),
                  "failed" if problems else "same lines and picture headless and on the display"))
sys.exit(1 if problems else 0)
