#!/usr/bin/env python3
# A dialog program run headless with its user's steps read from an input
# script (VEXLAR_INPUT, strict: a wait the script leaves without input
# fails): it ends normally, reports nothing on standard error and prints
# the lines of the expect file.
#   scripted_dialog.py INPUT EXPECT PROGRAM [ARG...]
import os
import subprocess
import sys

input_path, expect_path = sys.argv[1:3]
env = dict(os.environ, VEXLAR_WINDOWS="headless", VEXLAR_INPUT=input_path, VEXLAR_WINDOWS_STRICT="1")
env.pop("DISPLAY", None)
p = subprocess.run(sys.argv[3:], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
out, err = p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")
with open(expect_path) as f:
    expect = f.read()
problems = []
if p.returncode != 0:
    problems.append("ended with %s" % p.returncode)
if err:
    problems.append("standard error:\n" + err[-2000:])
if out != expect:
    problems.append("printed:\n%s\nexpected:\n%s" % (out, expect))
print("\n".join(problems) or "%s: the expected lines" % os.path.basename(sys.argv[3]))
sys.exit(1 if problems else 0)
