#!/usr/bin/env python3
"""The link-level layer check catches what it is there for: run on the
objects of tests/library/link_layers/ (a base object calling up into
platform/, a kernel object calling up into output/, a platform object
reading a kernel variable, a codec calling up into a page writer's room of
output/; output/ calling down into the kernel, a page writer down into the
codecs) it fails and names exactly the four upward uses; run on the
objects without the upward owners' side it passes.

Usage: test_link_layers.py CHECKER OBJECT...
"""
import os
import subprocess
import sys


def run(checker, objects):
    p = subprocess.run([sys.executable, checker] + objects, capture_output=True, universal_newlines=True)
    return p.returncode, p.stdout + p.stderr


def main():
    checker = sys.argv[1]
    objects = [p for a in sys.argv[2:] for p in a.split(";") if p]
    by_folder = {os.path.basename(os.path.dirname(p)): p for p in objects}
    failures = []

    code, text = run(checker, objects)
    if code == 77:
        print(text)
        return 77
    uses = sorted(line.strip() for line in text.splitlines() if " uses " in line)
    want = [
        "base/under.cpp.o uses vx_fixture_platform_read() from platform/bottom.cpp.o",
        "kernel/low.cpp.o uses vx_fixture_upward_call() from output/high.cpp.o",
        "output/codecs/codec.cpp.o uses vx_fixture_room_upward() from output/vector/page.cpp.o",
        "platform/bottom.cpp.o uses vx_fixture_kernel_value from kernel/low.cpp.o",
    ]
    if code != 1:
        failures.append("planted upward uses: status %d, not 1" % code)
    if uses != want:
        failures.append("planted upward uses reported as %s, not %s" % (uses, want))

    # Without an owner above, what the kernel object uses is no layer fault
    # (the downward call of output/ has no owner left either).
    code, text = run(checker, [by_folder["kernel"]])
    if code != 0:
        failures.append("the kernel object alone: status %d\n%s" % (code, text))
    # The output object uses the kernel downwards only.
    code, text = run(checker, [by_folder["kernel"], by_folder["output"]])
    if code != 1 or "vx_fixture_downward_call" in text:
        failures.append("a downward call was reported, or the upward one not (status %d)\n%s" % (code, text))
    # Between the rooms: the page writer calls the codecs downwards only.
    code, text = run(checker, [by_folder["codecs"], by_folder["vector"]])
    if code != 1 or "vx_fixture_codec_service" in text or "vx_fixture_room_upward" not in text:
        failures.append("between the rooms a downward call was reported, or the upward one not (status %d)\n%s"
                        % (code, text))
    code, text = run(checker, [by_folder["vector"]])
    if code != 0:
        failures.append("the page writer alone: status %d\n%s" % (code, text))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
