# Tables from Python: the arrays in and out, the text getter's buffer, and
# the cell callbacks: a plain and a cell callable on one table both run on
# an edit, each with its own arguments, and one that raises is reported
# while the dialog goes on.
import os
import subprocess
import sys
import tempfile
import unittest

import vexlar

CHILD = r'''
import vexlar
seen = []
def plain(i):
    seen.append(("plain", i))
def cell(i, row, col):
    seen.append(("cell", i, row, col))
    if row == 1:
        raise ValueError("bad cell")
vexlar.swgopt("ON", "EDIT")
m = vexlar.wgini("VERT")
t = vexlar.wgtbl(m, 2, 2)
vexlar.swgcbk(t, plain)
vexlar.swgcb2(t, cell)
vexlar.wgfin()
print(repr(seen))
print("%g %g" % (vexlar.gwgtbf(t, 1, 1), vexlar.gwgtbf(t, 2, 2)))
'''


class Tables(unittest.TestCase):
    def test_plain_and_cell_callables_run_and_a_raise_is_reported(self):
        handle, path = tempfile.mkstemp(suffix=".txt")
        os.write(handle, b'widget 2 cell 1 type "5"\nwidget 2 cell 4 type "6.5"\nmenu "&OK"\n')
        os.close(handle)
        try:
            env = dict(os.environ, VEXLAR_INPUT=path, VEXLAR_WINDOWS="headless")
            proc = subprocess.Popen([sys.executable, "-c", CHILD], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
            out, err = proc.communicate()
        finally:
            os.remove(path)
        self.assertEqual(proc.returncode, 0, err.decode())
        lines = out.decode().splitlines()
        # Each keystroke is a change: three for "6.5".
        self.assertEqual(lines[0], repr([("plain", 2), ("cell", 2, 1, 1)] + [("plain", 2), ("cell", 2, 2, 2)] * 3))
        self.assertEqual(lines[1], "5 6.5")
        # Reported as unraisable (the wording differs between Python 2 and 3).
        self.assertIn("bad cell", err.decode())

    def test_arrays_round_trip_and_refusals_give_empty_texts(self):
        vexlar.swgopt("NONE", "HEAD")
        m = vexlar.wgini("VERT")
        t = vexlar.wgtbl(m, 2, 3)
        vexlar.swgtbl(t, [1.5, 2, 3, 4, 5, 6.25], 6, -2, 0, "RTAB")
        out = [0.0] * 3
        vexlar.gwgtbl(t, out, 3, 2, "ROW")
        self.assertEqual(out, [4.0, 5.0, 6.25])
        self.assertEqual(vexlar.gwgtbs(t, 1, 1), "1.5")
        self.assertEqual(vexlar.gwgtbi(t, 2, 3), 6)
        # A refused getter leaves its buffer empty.
        self.assertEqual(vexlar.gwgtbs(t, 3, 1), "")
        vexlar.wgfin()


if __name__ == "__main__":
    unittest.main()
