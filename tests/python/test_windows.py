"""Several screen windows from Python, the window callback, and the
callbacks of library threads: each thread's map calls its own projection."""

import os
import unittest

import vexlar
from vxtest import run_script, temp_dir

# The headless screen (1920 x 1080, no frames) places XWIN at (640, 175)
# with a client area of 1280 x 905; the callback gets the client area's
# corner (one pixel above the window's without a caption) and the new size.
WINDOW_CALLBACK = """
import sys, vexlar
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NOER")
calls = []
def on_size(*args):
    calls.append(args)
    %s
vexlar.wincbk(on_size, "SIZE")
vexlar.vxlfin()
sys.stdout.write("calls %%r\\n" %% (calls,))
"""


def input_script(d, text):
    path = os.path.join(d, "input")
    with open(path, "w") as f:
        f.write(text)
    return {"VEXLAR_INPUT": path}


class WindowCallbackTest(unittest.TestCase):

    def test_called_once_after_a_resize(self):
        with temp_dir() as d:
            rc, out = run_script(WINDOW_CALLBACK % "pass", cwd=d, env=input_script(d, "resize 500 400\n"))
        self.assertEqual(rc, 0, out)
        self.assertIn("calls [(1, 640, 174, 500, 400)]\n", out)

    def test_an_exception_is_reported_and_the_plot_ends(self):
        with temp_dir() as d:
            rc, out = run_script(WINDOW_CALLBACK % "raise ValueError('size refused')", cwd=d,
                                 env=input_script(d, "resize 500 400\n"))
        self.assertEqual(rc, 0, out)
        self.assertIn("size refused", out)
        self.assertIn("calls [(1, 640, 174, 500, 400)]\n", out)

    def test_only_callables_are_taken(self):
        # None removes the callback (test_callback_rules).
        for fn in (5, "f"):
            try:
                vexlar.wincbk(fn, "SIZE")
            except TypeError as e:
                self.assertEqual(str(e), "parameter must be callable")
            else:
                self.fail("%r was taken as a callback" % (fn,))


SEVERAL = """
import sys, vexlar
vexlar.metafl("XWI1")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NONE")
vexlar.opnwin(2)
out = [vexlar.winid()]
vexlar.wintit("Histogram")
vexlar.selwin(1)
out.append(vexlar.winid())
vexlar.clswin(1)
vexlar.clswin(2)
out.append(vexlar.winid())
out.append(vexlar.getdsp())
out.append(vexlar.getwin())
vexlar.vxlfin()
sys.stdout.write("%r\\n" % (out,))
"""


class SeveralWindowsTest(unittest.TestCase):

    def test_open_select_close(self):
        with temp_dir() as d:
            rc, out = run_script(SEVERAL, cwd=d)
        self.assertEqual(rc, 0, out)
        self.assertIn("Warning 134: The Main Window 1 cannot be closed in clswin!", out)
        self.assertIn("[2, 1, 1, 'NONE', (640, 175, 1280, 905)]\n", out)


# Thread A opens a plot and registers its projection; thread B does the same
# with another function; then A draws a map point: only A's function runs.
THREADS = """
import sys, threading, vexlar
vexlar.thrini(2)
calls = []
lock = threading.Lock()
b_may_start = threading.Event()
b_registered = threading.Event()
a_done = threading.Event()
def projection(name):
    def project(x, y):
        with lock:
            calls.append(name)
        return [x, y]
    return project
def plot():
    vexlar.metafl("VIRT")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
def a():
    plot()
    vexlar.setcbk(projection("A"), "MYPR")
    b_may_start.set()
    b_registered.wait()
    vexlar.projct("MYPR")
    vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
    vexlar.pos2pt(10.0, 20.0)
    vexlar.endgrf()
    vexlar.vxlfin()
    a_done.set()
def b():
    b_may_start.wait()
    plot()
    vexlar.setcbk(projection("B"), "MYPR")
    b_registered.set()
    a_done.wait()
    vexlar.vxlfin()
ta = threading.Thread(target=a)
tb = threading.Thread(target=b)
ta.start(); tb.start(); ta.join(); tb.join()
sys.stdout.write("calls %s\\n" % "".join(sorted(set(calls))))
"""


class ThreadCallbacksTest(unittest.TestCase):

    def test_each_thread_calls_its_own_projection(self):
        with temp_dir() as d:
            rc, out = run_script(THREADS, cwd=d)
        self.assertEqual(rc, 0, out)
        self.assertIn("calls A\n", out)


if __name__ == "__main__":
    unittest.main()
