"""The interpreter lock is released around the library calls that the tables
mark: a second Python thread runs while such a call is inside the library.

Each case blocks the library call on a pipe that only the second thread
empties or fills, a few bytes per step, each step a line of Python.  Were the
lock kept, that thread could not take a step and the call would never
return; an alarm then ends the process and the case fails.  The cases run in
a fresh process each, so that an alarm ends only that one."""

import unittest

from vxtest import run_script, temp_dir

PRELUDE = """
import os, signal, sys, threading
signal.signal(signal.SIGALRM, signal.SIG_DFL)
signal.alarm(120)
import vexlar
steps = [0]
def drain(fd, size):
    while True:
        chunk = os.read(fd, size)
        if not chunk:
            break
        steps[0] += 1
def feed(path, data, size):
    fd = os.open(path, os.O_WRONLY)
    for i in range(0, len(data), size):
        os.write(fd, data[i:i + size])
        steps[0] += 1
    os.close(fd)
"""

WRITFL = PRELUDE + """
os.mkfifo("pipe")
data = bytes(bytearray(range(256))) * 4096
reader = threading.Thread(target=lambda: drain(os.open("pipe", os.O_RDONLY), 512))
reader.start()
assert vexlar.openfl("pipe", 1, 1) == 0
n = vexlar.writfl(1, data, len(data))
vexlar.closfl(1)
reader.join()
sys.stdout.write("written %d in %d steps\\n" % (n, steps[0]))
"""

READFL = PRELUDE + """
os.mkfifo("pipe")
data = bytes(bytearray(range(256))) * 256
writer = threading.Thread(target=feed, args=("pipe", data, 64))
writer.start()
assert vexlar.openfl("pipe", 1, 0) == 0
got, n = vexlar.readfl(1, len(data))
writer.join()
vexlar.closfl(1)
sys.stdout.write("read %d in %d steps, same %s\\n" % (n, steps[0], got == data))
"""

# vxlfin ends with its report on standard output, which here is a full
# pipe: the report is written while the second thread empties the pipe.
VXLFIN = PRELUDE + """
import fcntl
vexlar.metafl("VXMF")
vexlar.setfil("plot.met")
vexlar.vxlini()
r, w = os.pipe()
saved = os.dup(1)
os.dup2(w, 1)
os.close(w)
flags = fcntl.fcntl(1, fcntl.F_GETFL)
fcntl.fcntl(1, fcntl.F_SETFL, flags | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(1, b"x" * size)
    except OSError:
        pass
fcntl.fcntl(1, fcntl.F_SETFL, flags)
reader = threading.Thread(target=drain, args=(r, 16))
reader.start()
vexlar.vxlfin()
os.dup2(saved, 1)
reader.join()
sys.stdout.write("ended at level %d after %d steps\\n" % (vexlar.getlev(), steps[0]))
"""


class ReleasedCallTest(unittest.TestCase):

    def run_case(self, script):
        with temp_dir() as d:
            rc, out = run_script(script, cwd=d)
        self.assertEqual(rc, 0, "the call did not return (exit %d): %s" % (rc, out))
        return out

    def test_writfl_lets_a_reader_thread_run(self):
        self.assertIn("written 1048576 in", self.run_case(WRITFL))

    def test_openfl_and_readfl_let_a_writer_thread_run(self):
        self.assertIn("read 65536 in 1024 steps, same True", self.run_case(READFL))

    def test_vxlfin_lets_another_thread_run(self):
        self.assertIn("ended at level 0", self.run_case(VXLFIN))


if __name__ == "__main__":
    unittest.main()
