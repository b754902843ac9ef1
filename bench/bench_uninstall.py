# vexlar-setup --uninstall of a manifest of 10,000 to 1,000,000 lines: lines
# of files and folders that are gone, and lines that are refused (and so
# stay in the manifest, which is written again). Prints wall time and peak
# memory per run, and against the run of 10,000 lines of the same kind the
# ratio of the peak memory (goal: about 1, what is held follows what stays,
# not the manifest's length) and of the time a line takes (goal: about 1,
# the time follows the manifest's length linearly).
# Usage: bench_uninstall.py PROGRAM (the vexlar-setup of a release build)
import os
import shutil
import subprocess
import sys
import tempfile
import time

program = os.path.realpath(sys.argv[1])
MANIFEST = "share/vexlar/setup-manifest"


def line(kind, i):
    if kind == "gone":
        return ("D\tshare/vexlar/a-folder-that-is-gone-%07d\n" % i if i % 2 else
                "F\t%s\t1\tshare/vexlar/a-file-that-is-gone-%07d\n" % ("0" * 64, i))
    return "D\t../outside-the-prefix-%07d\n" % i


def run(tmp, kind, lines):
    """Wall time (s) and peak resident size (KiB) of one uninstall."""
    p = os.path.join(tmp, "%s-%d" % (kind, lines))
    os.makedirs(os.path.join(p, "share", "vexlar"))
    with open(os.path.join(p, MANIFEST), "w") as m:
        m.write("# vexlar-setup manifest 1\nD\t.\nD\tshare\nD\tshare/vexlar\n")
        m.writelines(line(kind, i) for i in range(lines))
    env = dict(os.environ, VEXLAR_REGISTRY=os.path.join(tmp, "registry"))
    start = time.perf_counter()
    child = subprocess.Popen([program, "--uninstall", "--yes", "--prefix", p], cwd=tmp, env=env,
                             stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    want = 0 if kind == "gone" else 1
    if os.waitstatus_to_exitcode(status) != want:
        sys.exit("vexlar-setup --uninstall of %d %s lines: exit status %d" % (lines, kind, status))
    shutil.rmtree(p, ignore_errors=True)
    return seconds, usage.ru_maxrss


tmp = tempfile.mkdtemp(prefix="vexlar-bench-uninstall-")
try:
    for kind in ("gone", "refused"):
        base = None
        for lines in (10000, 100000, 1000000):
            seconds, peak = run(tmp, kind, lines)
            base = base or (seconds / lines, peak)
            print("%-40s %9.3f s  %8.1f MiB peak  memory x%.2f  time a line x%.2f" % (
                "uninstall: %d lines %s" % (lines, kind), seconds, peak / 1024.0, peak / base[1],
                seconds / lines / base[0]))
finally:
    shutil.rmtree(tmp)
