"""A drawing made from Python writes the same file, byte for byte, as the
same drawing made through the C interface (tests/python/probe/
draw_reference.c, which makes the calls of LINES, TEXT and MAP below), on
every file device. Then one drawing per family of routines (output, charts
and maps, fields, 3D): the calls of tests/bindings/families.json, which
tests/bindings/family_plot.c makes from C."""

import json
import os
import subprocess
import sys
import unittest

from vxtest import SOURCE_DIR, run_script, temp_dir

REFERENCE = os.environ.get("VEXLAR_DRAW_REFERENCE", "")
FAMILY_PLOT = os.environ.get("VEXLAR_FAMILY_PLOT", "")
FAMILY_DEVICES = ["VXMF", "PNG", "SVG", "PS", "PDF"]
DEVICES = ["VXMF", "HPGL", "JAVA", "POST", "PDF", "SVG", "IPE", "PNG"]

START = """
import sys, vexlar
vexlar.metafl(sys.argv[1])
vexlar.setfil(sys.argv[2])
vexlar.vxlini()
"""
LINES = """
vexlar.line(100, 100, 1500, 900)
vexlar.strtpt(200.0, 1500.0)
vexlar.connpt(800.5, 1700.25)
vexlar.connpt(1400.0, 1200.0)
vexlar.xmove(2000.0, 300.0)
vexlar.xdraw(2500.0, 1900.0)
"""
TEXT = """
vexlar.height(60)
vexlar.angle(30)
vexlar.messag("Vexlar draws text", 300, 600)
"""
END = """
vexlar.vxlfin()
"""
MAP = """
def projection(x, y):
    return [x * 3.5 + y * 0.25, y * 5.0 - x * 0.125]

track = [(-150.0, -60.0), (-75.5, -10.25), (0.0, 20.0), (60.0, 45.5), (170.0, 80.0)]
vexlar.setcbk(projection, "MYPR")
vexlar.projct("MYPR")
vexlar.labels("MAP", "XY")
vexlar.grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0)
for i, (lon, lat) in enumerate(track):
    xp, yp = vexlar.pos2pt(lon, lat)
    if i == 0:
        vexlar.strtpt(xp, yp)
    else:
        vexlar.connpt(xp, yp)
vexlar.endgrf()
"""


def read(directory):
    """The plot file's bytes."""
    with open(os.path.join(directory, "plot.out"), "rb") as f:
        return f.read()


def run(argv, cwd):
    """Standard output and error of a program that must end well."""
    proc = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate()
    if proc.returncode != 0:
        raise AssertionError("%s failed: %s" % (argv[0], err.decode("latin-1")))
    return out, err


def family_script(steps):
    """The calls of one family as a script; DEVICE and FILE stand for the
    script's arguments. The step names go to standard error like
    family_plot's."""
    lines = ["import sys, vexlar"]
    for step in steps:
        args = ", ".join({"DEVICE": "sys.argv[1]", "FILE": "sys.argv[2]"}.get(a, json.dumps(a))
                         if not isinstance(a, list) else json.dumps(a) for a in step[1:])
        lines.append("vexlar.%s(%s)" % (step[0], args))
        lines.append("sys.stderr.write(%r)" % (step[0] + " "))
    lines.append("sys.stderr.write('\\n')")
    return "\n".join(lines) + "\n"


class SameAsCTest(unittest.TestCase):

    def compare(self, part, script):
        for device in DEVICES:
            with temp_dir() as d:
                c_dir, py_dir = os.path.join(d, "c"), os.path.join(d, "py")
                os.mkdir(c_dir)
                os.mkdir(py_dir)
                subprocess.check_call([REFERENCE, part, device, "plot.out"], cwd=c_dir)
                args = "import sys; sys.argv[1:] = %r\n" % ([device, "plot.out"],)
                rc, out = run_script(args + script, cwd=py_dir)
                self.assertEqual(rc, 0, out)
                from_c, from_python = read(c_dir), read(py_dir)
                if device == "VXMF":
                    self.assertTrue(from_c, "the C drawing wrote nothing")
                self.assertEqual(from_python, from_c, device)

    def test_each_family(self):
        with open(os.path.join(SOURCE_DIR, "tests", "bindings", "families.json")) as f:
            families = json.load(f)
        for family in sorted(families):
            script = family_script(families[family])
            for device in FAMILY_DEVICES:
                with temp_dir() as d:
                    c_dir, py_dir = os.path.join(d, "c"), os.path.join(d, "py")
                    os.mkdir(c_dir)
                    os.mkdir(py_dir)
                    c_out, c_steps = run([FAMILY_PLOT, family, device, "plot.out"], c_dir)
                    args = "import sys; sys.argv[1:] = %r\n" % ([device, "plot.out"],)
                    py_out, py_steps = run([sys.executable, "-c", args + script], py_dir)
                    what = "%s on %s" % (family, device)
                    self.assertEqual(py_steps, c_steps, what + ": the steps that C made")
                    self.assertEqual(py_out, c_out, what + ": the protocol")
                    from_c, from_python = read(c_dir), read(py_dir)
                    self.assertTrue(from_c, what + ": the C drawing wrote nothing")
                    self.assertEqual(from_python, from_c, what)

    def test_lines(self):
        self.compare("lines", START + LINES + END)

    def test_lines_and_text(self):
        self.compare("text", START + LINES + TEXT + END)

    def test_map_with_a_user_projection(self):
        self.compare("map", START + MAP + END)


if __name__ == "__main__":
    unittest.main()
