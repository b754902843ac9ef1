#!/usr/bin/env python3
"""The link-level layer check catches what it is there for. Run on the
objects of tests/library/link_layers/, which plant one use against the
order in every folder (base/ calls up into platform/, platform/ reads a
kernel variable, the kernel calls up into output/, output/ into the
charts, a codec into a page writer's room of output/, the charts into the
fields, the fields into plot3d/, plot3d/ into gui/'s screen driver, the
screen driver into gui/'s widgets above it, the widgets into the quick
plots and the quick plots into gui/, which lie side by side; inside the
widgets' room, the store into the dialogs above it) beside the allowed
downward uses (output/ into the kernel, a page writer into the codecs,
the widgets into the screen driver and the dialogs into the store, each
top folder into the ones below it), it fails and names exactly the
planted uses; run on objects without the planted owners' side it passes.
An object of a folder the order does not place fails it too.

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
    # The widgets' room has two objects: the store's apart, the dialog's by
    # its folder.
    store = next(p for p in objects if os.path.basename(p).startswith("widget_store."))
    by_folder = {os.path.basename(os.path.dirname(p)): p for p in objects if p != store}
    placed = [p for p in objects if p != by_folder["unplaced"]]
    failures = []

    code, text = run(checker, placed)
    if code == 77:
        print(text)
        return 77
    uses = sorted(line.strip() for line in text.splitlines() if " uses " in line)
    want = [
        "base/under.cpp.o uses vx_fixture_platform_read() from platform/bottom.cpp.o",
        "charts/chart.cpp.o uses vx_fixture_fields_service(int) from fields/field.cpp.o",
        "fields/field.cpp.o uses vx_fixture_plot3d_service(int) from plot3d/solid.cpp.o",
        "gui/screen/window.cpp.o uses vx_fixture_widgets_service(int) from gui/widgets/dialog.cpp.o",
        "gui/widgets/dialog.cpp.o uses vx_fixture_quick_service(int) from quick/quick.cpp.o",
        "gui/widgets/widget_store.cpp.o uses vx_fixture_widgets_service(int) from gui/widgets/dialog.cpp.o",
        "kernel/low.cpp.o uses vx_fixture_upward_call() from output/high.cpp.o",
        "output/codecs/codec.cpp.o uses vx_fixture_room_upward() from output/vector/page.cpp.o",
        "output/high.cpp.o uses vx_fixture_charts_service(int) from charts/chart.cpp.o",
        "platform/bottom.cpp.o uses vx_fixture_kernel_value from kernel/low.cpp.o",
        "plot3d/solid.cpp.o uses vx_fixture_gui_service(int) from gui/screen/window.cpp.o",
        "quick/quick.cpp.o uses vx_fixture_gui_service(int) from gui/screen/window.cpp.o",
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

    # Inside gui/: the widgets call the screen driver downwards only.
    code, text = run(checker, [by_folder["screen"], by_folder["widgets"]])
    if code != 1 or "vx_fixture_gui_service" in text or "vx_fixture_widgets_service" not in text:
        failures.append("inside gui/ a downward call was reported, or the upward one not (status %d)\n%s"
                        % (code, text))
    code, text = run(checker, [by_folder["widgets"]])
    if code != 0:
        failures.append("the widgets alone: status %d\n%s" % (code, text))
    # Inside the widgets' room: the dialogs call the store downwards only.
    code, text = run(checker, [store, by_folder["widgets"]])
    if code != 1 or "vx_fixture_store_service" in text or "vx_fixture_widgets_service" not in text:
        failures.append("inside the widgets' room a downward call was reported, or the store's upward one not "
                        "(status %d)\n%s" % (code, text))
    code, text = run(checker, [store])
    if code != 0:
        failures.append("the store alone: status %d\n%s" % (code, text))

    # The quick plots use the charts downwards; the charts' own upward call
    # has no owner here.
    code, text = run(checker, [by_folder["charts"], by_folder["quick"]])
    if code != 0:
        failures.append("the quick plots over the charts: status %d\n%s" % (code, text))
    # An object of a folder the order does not place is refused, not passed
    # over, even beside objects that keep the order.
    code, text = run(checker, [by_folder["kernel"], by_folder["unplaced"]])
    if code != 1 or "unplaced/loose.cpp.o" not in text:
        failures.append("an object of an unplaced folder: status %d\n%s" % (code, text))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
