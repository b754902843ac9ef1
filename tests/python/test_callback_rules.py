"""Every kind of callback driven through its registration: the widget kinds
by input to a headless dialog, the projection, pie and surface callables by
plots, the window callable by a resized screen window.  A callable that
raises is reported and the library goes on; the script's next dialog or
plot is as it would have been.  Replacing a single-slot callable releases
the old one, also when the library refuses the registration.  Waits in
the dialog loop and the cursor release the interpreter lock; callbacks run
on the waiting thread."""

import gc
import os
import re
import unittest
import weakref

import vexlar
from vxtest import run_script, temp_dir


def assert_reported(test, kind, out):
    """The interpreter's report of a callable's ValueError (2.7 and 3 word
    it differently)."""
    if not re.search(r"ValueError.*%s raised" % kind, out):
        test.fail("no report of the %s callable's error in: %s" % (kind, out[:2000]))


def child(script, input_text=None, d=None):
    env = {"VEXLAR_WINDOWS": "headless", "VEXLAR_INPUT": ""}
    if input_text is not None:
        path = os.path.join(d, "input")
        with open(path, "w") as f:
            f.write(input_text)
        env["VEXLAR_INPUT"] = path
    return run_script("import sys, vexlar\n" + script, cwd=d, env=env)


DIALOGS = r'''
seen = []
raises = [None]
def note(kind, *args):
    seen.append(kind + " " + " ".join(str(a) for a in args))
    if raises[0] == kind:
        raise ValueError(kind + " raised")
def dialog():
    m = vexlar.wgini("VERT")
    b = vexlar.wgpbut(m, "go")
    d = vexlar.wgdraw(m)
    vexlar.swgcbk(b, lambda i: note("click", i))
    vexlar.swgcb(b, lambda i, data: note("data", i, data), "user")
    vexlar.swgcb2(m, lambda i, w, h: note("size", i, w, h))
    vexlar.swgcb3(d, lambda i, v: note("wheel", i, v))
    del seen[:]
    r = vexlar.wgfin()
    sys.stdout.write("; ".join(seen) + " | %r\n" % (r,))
    sys.stdout.flush()
dialog()
for kind in ("click", "data", "size", "wheel"):
    raises[0] = kind
    dialog()
'''

# The first size of a dialog's window is the size it was shown with; the
# callback reports the changes after it.
DIALOG_INPUT = """widget 2 click
widget 1 resize 300 200
widget 3 wheel 1
menu "&OK"
"""


class WidgetKinds(unittest.TestCase):

    def test_each_kind_is_called_and_a_raise_is_reported(self):
        with temp_dir() as d:
            rc, out = child(DIALOGS, DIALOG_INPUT * 5, d)
        self.assertEqual(rc, 0, out)
        lines = [l for l in out.splitlines() if " | " in l]
        # swgcbk and swgcb of the same button: both are called.
        want = "click 2; data 2 user; size 1 300 200; wheel 3 1 | None"
        self.assertEqual(lines, [want] * 5, out)
        for kind in ("click", "data", "size", "wheel"):
            assert_reported(self, kind, out)


PLOTS = r'''
flag = [False]
def proj(x, y):
    if flag[0]:
        raise ValueError("projection raised")
    return [x / 200.0, y / 100.0]
def pie(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
    if flag[0]:
        raise ValueError("pie raised")
    return [nrad, 40 if xper > 40 else noff, angle, nvx, nvy, idrw, iann]
def height(x, y):
    if flag[0]:
        raise ValueError("surface raised")
    return x * y / 10.0
def start(f):
    vexlar.metafl("VXMF")
    vexlar.setfil(f)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
def projection():
    vexlar.setcbk(proj, "MYPR")
    vexlar.projct("MYPR")
    vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
    vexlar.gridmp(1, 1)
    vexlar.endgrf()
def pies():
    vexlar.piecbk(pie)
    vexlar.piegrf(" ", 0, [1.0, 2.0, 5.0], 3)
def surface():
    vexlar.graf3d(-5.0, 5.0, -5.0, 1.0, -5.0, 5.0, -5.0, 1.0, -5.0, 5.0, -5.0, 1.0)
    vexlar.surfun(height, 1, 1.0, 1, 1.0)
    vexlar.endgrf()
for kind, plot in (("projection", projection), ("pie", pies), ("surface", surface)):
    for r in (1, 2, 3):
        flag[0] = r == 2
        start("%s%d.met" % (kind, r))
        plot()
        vexlar.vxlfin()
sys.stdout.write("done\n")
'''


class PlotKinds(unittest.TestCase):

    def test_a_raise_is_reported_and_the_next_plot_is_as_before(self):
        with temp_dir() as d:
            rc, out = child(PLOTS, None, d)
            self.assertEqual(rc, 0, out)
            self.assertIn("done", out)
            for kind in ("projection", "pie", "surface"):
                assert_reported(self, kind, out)
                with open(os.path.join(d, kind + "1.met"), "rb") as f:
                    first = f.read()
                with open(os.path.join(d, kind + "3.met"), "rb") as f:
                    self.assertEqual(f.read(), first, kind)
                self.assertTrue(first)

    def test_a_window_callable_that_raises(self):
        script = r'''
for r in (1, 2):
    def on_size(*args):
        sys.stdout.write("size %r\n" % (args,))
        sys.stdout.flush()
        if r == 1:
            raise ValueError("window raised")
    vexlar.metafl("XWIN")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.winmod("NOER")
    vexlar.wincbk(on_size, "SIZE")
    vexlar.vxlfin()
'''
        with temp_dir() as d:
            rc, out = child(script, "resize 500 400\nresize 400 300\n", d)
        self.assertEqual(rc, 0, out)
        self.assertIn("size (1, 640, 174, 500, 400)", out)
        assert_reported(self, "window", out)
        self.assertIn("size (1, 640, 174, 400, 300)", out)


# A callable that takes its own registration away and then raises: the
# report names it. A bound method, as scripts register them: nothing but
# the registration holds it while it runs, and its repr reads the object
# it is bound to. Each in a plot that calls it.
LEAVING = r'''
class Leaving(object):
    def __init__(self, name, remove):
        self.name, self.remove = name, remove
    def __repr__(self):
        return "<%s callable that left>" % self.name
    def answer(self, *args):
        self.remove()
        raise ValueError(self.name + " raised")
vexlar.metafl("VXMF")
vexlar.setfil("leaving.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.piecbk(Leaving("pie", lambda: vexlar.piecbk(None)).answer)
vexlar.piegrf(" ", 0, [1.0], 1)
vexlar.endgrf()
vexlar.setcbk(Leaving("projection", lambda: vexlar.setcbk(None, "MYPR")).answer, "MYPR")
vexlar.projct("MYPR")
vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
x, y = vexlar.pos2pt(10.0, 20.0)
vexlar.endgrf()
vexlar.vxlfin()
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NOER")
vexlar.wincbk(Leaving("window", lambda: vexlar.wincbk(None, "SIZE")).answer, "SIZE")
vexlar.vxlfin()
sys.stdout.write("done\n")
'''

# Answers whose first item, as it converts, empties the answer list: the
# answer counts as the callable gave it, and the drawing is the one of a
# plain list of the same numbers.
EMPTYING = r'''
emptying = sys.argv[1] == "emptying"
answers = []
class Emptying(object):
    def __init__(self, value):
        self.value = value
    def __float__(self):
        del answers[-1][:]
        return self.value
def answer(first, rest):
    answers.append([Emptying(first) if emptying else first] + rest)
    return answers[-1]
def pie(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
    return answer(nrad * 0.5, [noff + 40, angle + 30.0, nvx, nvy, idrw, iann])
def proj(x, y):
    return answer(x / 200.0, [y / 100.0])
vexlar.metafl("VXMF")
vexlar.setfil("answer.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.piecbk(pie)
vexlar.piegrf(" ", 0, [1.0, 2.0, 5.0], 3)
vexlar.endgrf()
vexlar.setcbk(proj, "MYPR")
vexlar.projct("MYPR")
vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
vexlar.gridmp(1, 1)
vexlar.endgrf()
vexlar.vxlfin()
sys.stdout.write("done\n")
'''


class AnswersThatChange(unittest.TestCase):

    def test_a_callable_that_removes_itself_and_raises_is_reported_by_name(self):
        with temp_dir() as d:
            rc, out = child(LEAVING, "resize 500 400\n", d)
        self.assertEqual(rc, 0, out)
        self.assertIn("done", out)
        self.assertNotIn("repr() failed", out)
        for kind in ("pie", "projection", "window"):
            self.assertIn("Leaving.answer of <%s callable that left>>" % kind, out)
            assert_reported(self, kind, out)

    def test_an_answer_emptied_by_its_own_item_counts_as_given(self):
        files = {}
        for how in ("plain", "emptying"):
            with temp_dir() as d:
                rc, out = child("sys.argv[1:] = [%r]\n" % how + EMPTYING, None, d)
                self.assertEqual(out, "done\n", how)
                self.assertEqual(rc, 0, out)
                with open(os.path.join(d, "answer.met"), "rb") as f:
                    files[how] = f.read()
        self.assertTrue(files["plain"])
        self.assertEqual(files["emptying"], files["plain"])


class Callable(object):
    def __call__(self, *args):
        return None


class ReleasedCallables(unittest.TestCase):

    def assert_released(self, register):
        old = Callable()
        ref = weakref.ref(old)
        register(old)
        del old
        gc.collect()
        self.assertIsNotNone(ref(), "the module holds the registered callable")
        register(Callable())
        gc.collect()
        self.assertIsNone(ref(), "the replaced callable is still alive")

    def test_single_slots_release_the_callable_they_held(self):
        cases = [
            ("setcbk", lambda f: vexlar.setcbk(f, "MYPR")),
            ("setcbk refused", lambda f: vexlar.setcbk(f, "XXXX")),
            ("wincbk", lambda f: vexlar.wincbk(f, "SIZE")),
            ("wincbk refused", lambda f: vexlar.wincbk(f, "XXXX")),
            # At level 0 the library refuses these.
            ("piecbk", lambda f: vexlar.piecbk(f)),
            ("surfun refused", lambda f: vexlar.surfun(f, 1, 1.0, 1, 1.0)),
            ("surfcp refused", lambda f: vexlar.surfcp(f, 0.0, 1.0, 1.0, 0.0, 1.0, 1.0)),
        ]
        for what, register in cases:
            try:
                self.assert_released(register)
            except AssertionError as e:
                self.fail("%s: %s" % (what, e))

    def test_a_widget_entry_releases_the_callable_it_held(self):
        m = vexlar.wgini("VERT")
        try:
            b = vexlar.wgpbut(m, "go")
            self.assert_released(lambda f: vexlar.swgcbk(b, f))
            self.assert_released(lambda f: vexlar.swgcb2(m, f))
            # Refused by the library (a label has no callbacks): replaced all
            # the same.
            lab = vexlar.wglab(m, "label")
            self.assert_released(lambda f: vexlar.swgcb3(lab, f))
        finally:
            vexlar.wgfin()


# Each setter given None removes its callback: the library gets a null
# function, the module lets the callable go, and nothing calls it when the
# plot, the window or the dialog would have.
REMOVED = r'''
import gc, weakref
seen, refs = [], []
class Counter(object):
    def __init__(self, kind):
        self.kind = kind
    def __call__(self, *args):
        seen.append(self.kind)
def remove(register, kind):
    f = Counter(kind)
    refs.append((kind, weakref.ref(f)))
    register(f)
    sys.stdout.write("%s: %r\n" % (kind, register(None)))
def start(name):
    vexlar.metafl("VXMF")
    vexlar.setfil(name)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
start("map.met")
remove(lambda f: vexlar.setcbk(f, "MYPR"), "projection")
vexlar.projct("MYPR")
vexlar.grafmp(-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0)
vexlar.gridmp(1, 1)
vexlar.endgrf()
vexlar.vxlfin()
start("pie.met")
remove(vexlar.piecbk, "pie")
vexlar.piegrf(" ", 0, [1.0, 2.0, 5.0], 3)
vexlar.vxlfin()
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NOER")
remove(lambda f: vexlar.wincbk(f, "SIZE"), "window")
vexlar.vxlfin()
m = vexlar.wgini("VERT")
b = vexlar.wgpbut(m, "go")
d = vexlar.wgdraw(m)
remove(lambda f: vexlar.swgcbk(b, f), "click")
remove(lambda f: vexlar.swgcb(b, f, "user"), "data")
remove(lambda f: vexlar.swgcb2(m, f), "size")
remove(lambda f: vexlar.swgcb3(d, f), "wheel")
vexlar.wgfin()
gc.collect()
sys.stdout.write("called %r kept %r\n" % (seen, [k for k, r in refs if r() is not None]))
'''

# A table full of widget callbacks, and one of them removed: its place
# takes a new pair.
FULL_TABLE = r'''
vexlar.wgini("VERT")
for i in range(1, 201):
    vexlar.swgcb2(i, lambda i, w, h: None)
vexlar.swgcb2(7, None)
vexlar.swgcb2(500, lambda i, w, h: None)
try:
    vexlar.swgcb2(501, lambda i, w, h: None)
except ValueError as e:
    sys.stdout.write("then: %s\n" % e)
vexlar.wgfin()
'''


class RemovedCallbacks(unittest.TestCase):

    def test_none_removes_the_callback_of_every_setter(self):
        with temp_dir() as d:
            rc, out = child(REMOVED, "resize 500 400\n" + DIALOG_INPUT, d)
        self.assertEqual(rc, 0, out)
        for kind in ("projection", "pie", "window", "click", "data", "size", "wheel"):
            self.assertIn("%s: None\n" % kind, out)
        self.assertIn("called [] kept []\n", out)

    def test_a_removal_frees_its_place_in_the_widget_table(self):
        with temp_dir() as d:
            rc, out = child(FULL_TABLE, None, d)
        self.assertEqual(rc, 0, out)
        self.assertIn("then: Too many callback routines\n", out)


# The waits read their input from a pipe that a second Python thread
# writes only after counting; were the lock kept during the wait, the
# counter could not run and the alarm would end the process.
LOCK = r'''
import signal, threading
signal.signal(signal.SIGALRM, signal.SIG_DFL)
signal.alarm(60)
os_mod = __import__("os")
os_mod.mkfifo("input")
count = [0]
waiting = threading.current_thread()
def counter(text):
    while count[0] < 20000:
        count[0] += 1
    fd = os_mod.open("input", os_mod.O_WRONLY)
    os_mod.write(fd, text.encode())
    os_mod.close(fd)
on_thread = []
%s
sys.stdout.write("counted %%d on the waiting thread %%r\n" %% (count[0], on_thread))
vexlar.metafl("VXMF")
vexlar.setfil("after.met")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.axspos(500, 1500)
vexlar.graf(0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0)
vexlar.endgrf()
vexlar.vxlfin()
sys.stdout.write("after: level %%d size %%d\n" %% (vexlar.getlev(), os_mod.path.getsize("after.met")))
'''

WGFIN = r'''
t = threading.Thread(target=counter, args=('widget 2 click\nmenu "&OK"\n',))
t.start()
m = vexlar.wgini("VERT")
b = vexlar.wgpbut(m, "go")
vexlar.swgcbk(b, lambda i: on_thread.append(threading.current_thread() is waiting and count[0] >= 20000))
vexlar.wgfin()
t.join()
'''

CSRPT1 = r'''
t = threading.Thread(target=counter, args=("move 10 10\nclick left 30 40\n",))
t.start()
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NONE")
point = vexlar.csrpt1()
on_thread.append(len(point) == 2 and count[0] >= 20000)
vexlar.vxlfin()
t.join()
'''

# The input dialog's field, OK and Cancel are widgets 1 to 3 outside a
# dialog.
DWGTXT = r'''
t = threading.Thread(target=counter, args=('widget 1 type "typed"\nwidget 2 click\n',))
t.start()
text = vexlar.dwgtxt("Name?", "default")
on_thread.append(text == "typed" and count[0] >= 20000)
t.join()
'''


class InterpreterLock(unittest.TestCase):

    def run_wait(self, body):
        with temp_dir() as d:
            env = {"VEXLAR_WINDOWS": "headless", "VEXLAR_INPUT": os.path.join(d, "input")}
            rc, out = run_script("import sys, vexlar\n" + LOCK % body, cwd=d, env=env)
        self.assertEqual(rc, 0, "the wait kept the lock (exit %d): %s" % (rc, out))
        return out

    def test_wgfin_lets_another_thread_count(self):
        out = self.run_wait(WGFIN)
        self.assertIn("counted 20000 on the waiting thread [True]", out)
        self.assertIn("after: level 0", out)

    def test_csrpt1_lets_another_thread_count(self):
        out = self.run_wait(CSRPT1)
        self.assertIn("counted 20000 on the waiting thread [True]", out)
        self.assertIn("after: level 0", out)

    def test_dwgtxt_lets_another_thread_count(self):
        out = self.run_wait(DWGTXT)
        self.assertIn("counted 20000 on the waiting thread [True]", out)
        self.assertIn("after: level 0", out)

THREADS = r"""
import math, os, signal, threading
signal.signal(signal.SIGALRM, signal.SIG_DFL)
signal.alarm(120)
for d in ("a", "a2", "b", "b2"):
    os.mkdir(d)
def flat(x, y):
    return [x * 4, y * 4]
def bent(x, y):
    r = 400 - 3 * y
    a = x * 3.14159265358979 / 400
    return [r * math.sin(a), 600 - r * math.cos(a)]
def map_plot(fn, name):
    vexlar.metafl("VXMF")
    vexlar.setfil(name)
    vexlar.filmod("DELE")
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.setcbk(fn, "MYPR")
    vexlar.projct("MYPR")
    vexlar.grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0)
    vexlar.gridmp(1, 1)
    vexlar.curvmp([-150.0, -60.0, 30.0, 120.0], [-60.0, 40.0, -20.0, 70.0], 4)
    vexlar.endgrf()
    vexlar.vxlfin()
vexlar.thrini(2)
a_alone, b_alone = threading.Event(), threading.Event()
met = threading.Condition()
ready = [0]
def meet():
    with met:
        ready[0] += 1
        met.notify_all()
        while ready[0] < 2:
            met.wait()
def run_a():
    map_plot(flat, "a/map.met")
    a_alone.set()
    b_alone.wait()
    meet()
    for _ in range(5):
        map_plot(flat, "a2/map.met")
def run_b():
    a_alone.wait()
    map_plot(bent, "b/map.met")
    b_alone.set()
    meet()
    for _ in range(5):
        map_plot(bent, "b2/map.met")
threads = [threading.Thread(target=run_a), threading.Thread(target=run_b)]
for t in threads:
    t.start()
for t in threads:
    t.join()
sys.stdout.write("joined\n")
"""


class ThreadProjections(unittest.TestCase):

    def test_each_thread_draws_its_map_with_its_own_projection(self):
        with temp_dir() as d:
            rc, out = run_script("import sys, vexlar\n" + THREADS, cwd=d)
            self.assertEqual(rc, 0, out)
            self.assertIn("joined", out)
            files = {}
            for name in ("a", "a2", "b", "b2"):
                with open(os.path.join(d, name, "map.met"), "rb") as f:
                    files[name] = f.read()
        self.assertTrue(files["a"])
        self.assertNotEqual(files["a"], files["b"])
        self.assertEqual(files["a2"], files["a"], "thread A's map beside thread B's")
        self.assertEqual(files["b2"], files["b"], "thread B's map beside thread A's")


# Without thread mode the one record serves every thread: callables that
# the main thread registered serve a worker thread's map, pie and surface
# (the worker's projected point is the main thread's), and the window
# callable that the worker registered serves the main thread's end of plot.
PROCESS_SLOTS = r'''
import threading
seen = set()
def called(kind):
    seen.add((kind, threading.current_thread().name))
def project(x, y):
    called("projection")
    return [x / 100.0, y / 100.0]
def pie(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann):
    called("pie")
def height(x, y):
    called("surface")
    return float(x + y)
def on_size(*args):
    called("window")
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.winmod("NOER")
vexlar.piecbk(pie)
vexlar.setcbk(project, "MYPR")
vexlar.projct("MYPR")
vexlar.grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0)
here = vexlar.pos2pt(10.0, 20.0)
seen.clear()
there = []
def worker():
    there.append(vexlar.pos2pt(10.0, 20.0))
    vexlar.endgrf()
    vexlar.piegrf(" ", 0, [1.0, 2.0, 5.0], 3)
    vexlar.endgrf()
    vexlar.graf3d(0.0, 4.0, 0.0, 1.0, 0.0, 4.0, 0.0, 1.0, 0.0, 8.0, 0.0, 2.0)
    vexlar.surfun(height, 1, 1.0, 1, 1.0)
    vexlar.endgrf()
    vexlar.wincbk(on_size, "SIZE")
t = threading.Thread(target=worker, name="worker")
t.start()
t.join()
vexlar.vxlfin()
sys.stdout.write("point %s\n" % ("the same" if there == [here] else "%r, not %r" % (there, here)))
sys.stdout.write("called %s\n" % sorted(seen))
'''


class ProcessSlots(unittest.TestCase):

    def test_callables_of_the_main_thread_serve_a_worker_thread(self):
        with temp_dir() as d:
            rc, out = child(PROCESS_SLOTS, "resize 500 400\n", d)
        self.assertEqual(rc, 0, out)
        self.assertIn("point the same", out)
        calls = [("pie", "worker"), ("projection", "worker"), ("surface", "worker"), ("window", "MainThread")]
        self.assertIn("called %s" % calls, out)


if __name__ == "__main__":
    unittest.main()
