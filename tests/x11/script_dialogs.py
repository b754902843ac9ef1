#!/usr/bin/env python3
# A dialog program run twice: headless, with its user's steps read from an
# input script (VEXLAR_INPUT), and on the display of tests/support/
# with_xvfb.sh through the GTK plug-in, with the same steps sent by
# x11_drive. Both runs print the same lines, and those the expect file
# names when one is given.
#   script_dialogs.py X11_DRIVE PLUGIN_DIR INPUT EXPECT|- PROGRAM [ARG...]
# PROGRAM is a C program, or a .py or .pl script run by Python or Perl
# (PYTHONPATH and PERL5LIB name the modules). Exit 77 (skipped) without a
# display or without the module a script needs.
import os
import subprocess
import sys
import tempfile
import time

import script_program

drive, plugins, input_path, expect_path = sys.argv[1:5]
program = sys.argv[5:]
program = script_program.command(program)

# The steps in groups: a line 'window "TITLE"' aims the steps after it at
# the window of that title (x11_drive input TITLE ...), a bare "window" at
# the dialogs again (x11_drive widgets ...), as in the headless script.
groups = [(None, [])]
with open(input_path) as f:
    for line in f:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.split()[0] == "window":
            title = line[len("window"):].strip()
            groups.append((title.strip('"') if title else None, []))
        else:
            groups[-1][1].append(line)

problems = []


def wait_for_the_wait(pid, limit=30.0):
    """Until the program's main thread sleeps in poll (its wait for events)
    for a while: a plot window's input sent before the wait starts is not
    the wait's. A round trip to the server polls only for a moment, and a
    thread woken from poll but not yet run is still in the call, runnable.
    At once when the program has ended."""
    until = time.time() + limit
    quiet = 0
    while quiet < 8 and time.time() < until:
        try:
            with open("/proc/%d/stat" % pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/syscall" % pid) as f:
                call = f.read().split()[0]
        except (OSError, IndexError):
            state, call = "", ""
        if state in ("", "Z"):
            return
        quiet = quiet + 1 if state == "S" and call in ("7", "271") else 0  # poll, ppoll (x86-64)
        time.sleep(0.005)


def finish(p, what):
    try:
        out, err = p.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        problems.append("%s did not end" % what)
    if p.returncode != 0:
        problems.append("%s ended with %s: %s" % (what, p.returncode, err.decode(errors="replace")[-2000:]))
    return out.decode(errors="replace").splitlines()


env = dict(os.environ, VEXLAR_WINDOWS="headless", VEXLAR_INPUT=input_path)
env.pop("DISPLAY")
headless = finish(subprocess.Popen(program, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE), "the headless run")

handle, trace = tempfile.mkstemp(prefix="vexlar-ui-trace-")
os.close(handle)
try:
    env = dict(os.environ, VEXLAR_WINDOWS="x11", VEXLAR_PLUGIN_DIR=plugins, VEXLAR_UI_TRACE=trace)
    env.pop("VEXLAR_INPUT", None)
    shown = subprocess.Popen(program, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    started = time.time()
    for title, steps in groups:
        if not steps:
            continue
        verb = ["widgets"] if title is None else ["input", title]
        if title is not None:
            # x11_drive looks for the window for a minute: a loaded machine
            # may take long to start the program.
            subprocess.run([drive, "wait", title], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for_the_wait(shown.pid)
        # Dialog steps one at a time, each once the program has taken the one
        # before, as headless: the toolkit has read its input (it answers a
        # ping after it) and the program's thread has run what it called
        # (a callback that reads the widgets) and waits again. A step sent
        # at once would change a widget under the callback of the last.
        for batch in [steps] if title is not None else [[step] for step in steps]:
            user = subprocess.run([drive] + verb + batch, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if user.returncode != 0:
                problems.append("x11_drive: " + user.stdout.decode(errors="replace").strip())
                break
            if title is None:
                subprocess.run([drive, "settle"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                wait_for_the_wait(shown.pid)
        if problems:
            break
    if problems:
        # A user that failed closes nothing: the program is ended here.
        time.sleep(1)
        shown.kill()
    display = finish(shown, "the run on the display")
finally:
    os.remove(trace)

if display != headless:
    problems.append("on the display:\n  %s\nheadless:\n  %s" % ("\n  ".join(display), "\n  ".join(headless)))
if expect_path != "-":
    with open(expect_path) as f:
        expect = f.read().splitlines()
    if headless != expect:
        problems.append("headless:\n  %s\nexpected:\n  %s" % ("\n  ".join(headless), "\n  ".join(expect)))
for p in problems:
    print(p)
print("%s: %s" % (os.path.basename(sys.argv[5]), "failed" if problems else "same lines headless and on the display"))
sys.exit(1 if problems else 0)
