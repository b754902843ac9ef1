"""Helpers shared by the tests of the vexlar module (Python 2.7 and 3)."""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import vexlar

PY3 = sys.version_info[0] >= 3
SOURCE_DIR = os.environ.get("VEXLAR_SOURCE_DIR",
                            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


@contextlib.contextmanager
def temp_dir():
    path = tempfile.mkdtemp(prefix="vexlar_py_")
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)


def run_script(code, cwd=None, env=None):
    """Run code under this interpreter in a fresh process (the module found
    as in this one; env adds to the environment); return (exit code,
    standard output and error)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    proc = subprocess.Popen([sys.executable, "-c", code], cwd=cwd, env=full_env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.communicate()[0]
    return proc.returncode, out.decode("latin-1")


def numpy_interpreter():
    """An interpreter with numpy that loads this module: this one, or the
    system's Python of the same version; None without one."""
    for exe in (sys.executable, "/usr/bin/python3"):
        try:
            out = subprocess.check_output([exe, "-c", "import sys, numpy; print(sys.version_info[:2])"],
                                          stderr=subprocess.STDOUT)
        except (OSError, subprocess.CalledProcessError):
            continue
        if out.decode().strip() == str(tuple(sys.version_info[:2])):
            return exe
    return None


def quiet_plot(test, code, name):
    """Run the plot script code in a fresh directory; test that it ended
    well and printed nothing; return the bytes of the file name it wrote."""
    with temp_dir() as d:
        rc, out = run_script(code, cwd=d)
        test.assertEqual(rc, 0, out)
        test.assertEqual(out, "")
        with open(os.path.join(d, name), "rb") as f:
            return f.read()


class PlotTestCase(unittest.TestCase):
    """A test run inside an open plot on the text metafile, in a temporary
    folder (self.dir)."""

    def setUp(self):
        self.dir_cm = temp_dir()
        self.dir = self.dir_cm.__enter__()
        vexlar.metafl("VXMF")
        vexlar.setfil(os.path.join(self.dir, "p.met"))
        vexlar.vxlini()

    def tearDown(self):
        vexlar.vxlfin()
        self.dir_cm.__exit__(None, None, None)


LITTLE_MEMORY = """
import os, resource
if "asan" not in os.environ.get("LD_PRELOAD", ""):
    pages = int(open("/proc/self/statm").read().split()[0])
    limit = pages * resource.getpagesize() + (256 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
"""


def run_with_little_memory(code, cwd=None):
    """run_script with too little memory for a buffer of 2 GiB: under
    AddressSanitizer through its allocation cap, else through the
    address-space limit."""
    asan = os.environ.get("ASAN_OPTIONS", "") + ":max_allocation_size_mb=256"
    return run_script(LITTLE_MEMORY + code, cwd=cwd, env={"ASAN_OPTIONS": asan})


def to_bytes(values):
    return bytes(bytearray(values))
