"""Plot files appear whole or not at all: a script that fails in the middle
of a plot (an exception through the module) leaves the earlier file of its
name byte for byte and no cut file under that name or a version name, and
says at exit which file it did not write."""

import os
import unittest

from vxtest import run_script, temp_dir

# (device, file name, the file is rimage's export of a VIRT plot)
FAMILIES = [
    ("POST", "plot.ps", False),
    ("PDF", "plot.pdf", False),
    ("SVG", "plot.svg", False),
    ("PNG", "plot.png", False),
    ("TIFF", "plot.tif", False),
    ("GIF", "plot.gif", False),
    ("BMP", "plot.bmp", False),
    ("VXMF", "plot.met", False),
    ("VIRT", "plot.img", True),
]

SCRIPT = """
import vexlar
vexlar.metafl(%(device)r)
vexlar.filmod(%(mode)r)
if not %(rimage)r:
    vexlar.setfil(%(name)r)
vexlar.vxlini()
vexlar.errmod("PROTOCOL", "OFF")
seed = %(variant)d
def next_value(limit):
    global seed
    seed = (seed * 1103515245 + 12345) %% 2147483648
    return (seed >> 8) %% limit
for i in range(3000):
    vexlar.line(next_value(2969), next_value(2099), next_value(2969), next_value(2099))
if %(fail)r:
    raise RuntimeError("the script fails here")
if %(rimage)r:
    vexlar.rimage(%(name)r)
vexlar.vxlfin()
"""


def finished_files(path):
    """The entries of a folder that are no temporary files of the library."""
    return sorted(n for n in os.listdir(path)
                  if not (n.startswith(".") and ".vexlar-partial" in n))


class FailedScriptTest(unittest.TestCase):

    def run_plot(self, folder, family, mode, variant, fail):
        device, name, rimage = family
        return run_script(SCRIPT % dict(device=device, name=name, rimage=rimage, mode=mode,
                                        variant=variant, fail=fail), cwd=folder)

    def test_earlier_file_stays_whole(self):
        for family in FAMILIES:
            name = family[1]
            with temp_dir() as d:
                rc, out = self.run_plot(d, family, "DELE", 1, False)
                self.assertEqual((rc, out), (0, ""), name)
                with open(os.path.join(d, name), "rb") as f:
                    first = f.read()
                self.assertTrue(first, name)
                # Replacing it (DELE) and beside it (COUN: version 1).
                for mode in ("DELE", "COUN"):
                    rc, out = self.run_plot(d, family, mode, 2, True)
                    self.assertNotEqual(rc, 0, name)
                    self.assertIn("RuntimeError: the script fails here", out)
                    with open(os.path.join(d, name), "rb") as f:
                        self.assertEqual(f.read(), first, "%s %s" % (name, mode))
                    self.assertEqual(finished_files(d), [name], "%s %s" % (name, mode))
                    # The interpreter ended normally: its unfinished file
                    # went with it, hidden part included.
                    self.assertEqual(sorted(os.listdir(d)), [name], "%s %s" % (name, mode))


UNENDED = """
import sys
import vexlar
vexlar.metafl("POST")
vexlar.filmod("DELE")
vexlar.setfil("plot.ps")
vexlar.vxlini()
vexlar.line(0, 0, 2969, 2099)
%s
"""


class UnendedPlotTest(unittest.TestCase):

    def test_the_file_not_written_is_named_at_exit(self):
        note = " <<<< Plot file plot.ps is not written: the plot was not ended with vxlfin!\n"
        # How the script ends, its exit code, and what it prints besides.
        for end, code, more in (("pass", 0, ""), ("sys.exit(3)", 3, ""),
                                ("raise RuntimeError('stop')", 1, "RuntimeError: stop")):
            with temp_dir() as d:
                with open(os.path.join(d, "plot.ps"), "w") as f:
                    f.write("earlier")
                rc, out = run_script(UNENDED % end, cwd=d)
                self.assertEqual(rc, code, out)
                self.assertIn(more, out)
                self.assertTrue(out.endswith(note), end + ": " + out)
                self.assertEqual(out.count(note), 1, out)
                with open(os.path.join(d, "plot.ps")) as f:
                    self.assertEqual(f.read(), "earlier")
                self.assertEqual(os.listdir(d), ["plot.ps"])


if __name__ == "__main__":
    unittest.main()
