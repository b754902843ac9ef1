# Every value widget in one dialog, from Python (tests/x11/scripts/
# value_widgets.py): filled by the setters, read while the dialog runs,
# changed by the user of the input script and read again after OK. The
# lines are those the C and Perl programs print, on a display too.
import os
import subprocess
import sys
import unittest

from vxtest import SOURCE_DIR

SCRIPTS = os.path.join(SOURCE_DIR, "tests", "x11", "scripts")


class ValueWidgets(unittest.TestCase):
    def test_setters_user_and_getters_agree(self):
        env = dict(os.environ, VEXLAR_INPUT=os.path.join(SCRIPTS, "value_widgets.input"),
                   VEXLAR_WINDOWS="headless", VEXLAR_WINDOWS_STRICT="1")
        proc = subprocess.Popen([sys.executable, os.path.join(SCRIPTS, "value_widgets.py")], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate()
        self.assertEqual(proc.returncode, 0, err.decode("latin-1"))
        # No box, warning or skipped step.
        self.assertEqual(err.decode("latin-1"), "")
        with open(os.path.join(SCRIPTS, "value_widgets.expect")) as f:
            self.assertEqual(out.decode("latin-1").splitlines(), f.read().splitlines())


if __name__ == "__main__":
    unittest.main()
