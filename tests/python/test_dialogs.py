# Dialogs from Python: widget callbacks run on the script's thread with the
# user object, bad callables are refused, and registrations over many
# dialogs replace their entries instead of filling the table.
import os
import subprocess
import sys
import tempfile
import threading
import unittest

import vexlar

CHILD = r'''
import threading, vexlar
seen = []
m = vexlar.wgini("VERT")
b = vexlar.wgpbut(m, "go")
def plain(i):
    seen.append(("plain", i, threading.current_thread().ident))
class User(object):
    pass
user = User()
user.name = "kept"
vexlar.swgcbk(b, plain)
vexlar.swgcb(b, lambda i, d: seen.append(("data", i, d.name)), user)
del user
vexlar.wgfin()
print(repr(seen[0][:2]) + " " + str(seen[0][2] == threading.current_thread().ident) + " " + repr(seen[1]))
'''


class DialogCallbacks(unittest.TestCase):
    def test_callbacks_run_on_the_scripts_thread_with_the_user_object(self):
        handle, path = tempfile.mkstemp(suffix=".txt")
        os.write(handle, b'widget 2 click\nmenu "&OK"\n')
        os.close(handle)
        try:
            env = dict(os.environ, VEXLAR_INPUT=path, VEXLAR_WINDOWS="headless")
            out = subprocess.check_output([sys.executable, "-c", CHILD], env=env)
        finally:
            os.remove(path)
        self.assertEqual(out.decode().strip(), "('plain', 2) True ('data', 2, 'kept')")

    def test_a_non_callable_is_refused(self):
        vexlar.wgini("VERT")
        with self.assertRaises(TypeError) as caught:
            vexlar.swgcbk(2, 3)
        self.assertEqual(str(caught.exception), "parameter must be callable")
        vexlar.wgfin()

    def test_the_same_dialog_a_thousand_times_keeps_the_table(self):
        calls = []
        for _ in range(1000):
            m = vexlar.wgini("VERT")
            b = vexlar.wgpbut(m, "go")
            vexlar.swgcbk(b, calls.append)
            vexlar.swgcb2(m, lambda i, w, h: None)
            vexlar.wgfin()
        # 201 distinct pairs fill it: a clear error, nothing stored.
        vexlar.wgini("VERT")
        with self.assertRaises(ValueError) as caught:
            for i in range(1, 400):
                vexlar.swgcb2(i, lambda i, w, h: None)
        self.assertEqual(str(caught.exception), "Too many callback routines")
        vexlar.wgfin()


# Two threads, each with its own library state, run dialogs through wgfin
# at the same time (wgfin lets the other thread run); without input each
# dialog ends as OK. A deadlock is ended by the alarm.
THREADS = r'''
import signal, threading, vexlar
signal.signal(signal.SIGALRM, signal.SIG_DFL)
signal.alarm(120)
vexlar.thrini(2)
ended = {}
def run(k):
    ids = []
    for _ in range(50):
        m = vexlar.wgini("VERT")
        b = vexlar.wgpbut(m, "go %d" % k)
        vexlar.swgcbk(b, lambda i: None)
        vexlar.swgcb2(m, lambda i, w, h: None)
        vexlar.wgfin()
        ids.append(b)
    ended[k] = ids
threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print(sorted(ended) == [0, 1] and all(ids == [2] * 50 for ids in ended.values()))
'''


class DialogThreads(unittest.TestCase):
    def test_two_threads_each_run_their_dialogs(self):
        env = dict(os.environ, VEXLAR_WINDOWS="headless")
        env.pop("VEXLAR_INPUT", None)
        out = subprocess.check_output([sys.executable, "-c", THREADS], env=env)
        self.assertEqual(out.decode().strip(), "True")


if __name__ == "__main__":
    unittest.main()
