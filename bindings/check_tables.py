#!/usr/bin/env python3
"""Checks the binding tables for completeness and prints their figures.

  check_tables.py --header include/vexlar.h

Fails (exit 1) when a table row is malformed, when a table does not hold
exactly the subs or functions of its module's list, when a group count or
the set of lock-releasing wrappers differs from the figures the modules are
specified with, when the two tables disagree on a routine's prototype, or
when the header declares a routine that no table row accounts for,
declares it with other types than the tables, without a comment that
describes it, or with a comment that tells another routine's job (the
docstrings and the Perl POD are made of those comments).  Then it runs the generator
on the header and on a scratch copy without the declarations of two
routines, and shows that declaring them makes their wrappers appear.
"""

import argparse
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate  # noqa: E402
import tables    # noqa: E402

# The figures each module is specified with.
PERL_TOTAL = 798
PERL_GROUPS = {
    "kernel-a": 120, "kernel-b": 100, "output": 55, "charts": 174, "fields": 26, "plot3d": 82,
    "widgets": 128, "callbacks": 8,
    "core-small": 8, "core-int": 14, "core-dbl": 41, "core-writeback": 4, "core-computed": 8,
    "core-transform": 7, "core-matrix": 19, "core-retmatrix": 4,
}
PERL_SCALAR = 693          # the scalar wrappers: every group outside the module core
PERL_ONLY = {"freeptr", "getplv", "swapi2", "swapi4"}
PERL_MIRRORS = {"vxlini", "splmod", "imgmod"}

PYTHON_TOTAL = 804
PYTHON_ROUTINES = 795
PYTHON_GROUPS = {
    "callbacks": 10, "start": 1, "kernel-a": 123, "kernel-b": 110, "output": 55, "charts": 205,
    "fields": 56, "plot3d": 102, "widgets": 133, "quickplot": 9,
}
PYTHON_RELEASED = 178
PYTHON_RELEASED_GROUPS = {"kernel-a": 6, "kernel-b": 11, "fields": 30, "plot3d": 26}
PYTHON_ONLY = {"swgcb", "plot", "scattr", "plot3", "surf3", "surface", "surshade", "contour",
               "conshade", "setvar"}

# Routines that the growth demonstration declares in its scratch header.
GROWTH = ["gwgint", "gwgflt"]


class Check:
    def __init__(self):
        self.failures = []

    def expect(self, cond, message):
        if not cond:
            self.failures.append(message)
        return cond

    def same(self, label, got, want):
        return self.expect(got == want, "%s: %s, expected %s" % (label, got, want))


def count_by(rows, key):
    out = {}
    for r in rows:
        out[key(r)] = out.get(key(r), 0) + 1
    return out


def check_names(ck, label, rows, list_file, total, expected_groups):
    """The rows against the module's list, its size and its group figures."""
    names = {r.name for r in rows}
    listed = set(tables.read_list(list_file))
    ck.same("%s rows" % label, len(rows), total)
    ck.expect(names == listed, "%s table and %s differ: only in the table %s, only in the list %s"
              % (label, list_file, sorted(names - listed), sorted(listed - names)))
    groups = count_by(rows, lambda r: r.group)
    for g, n in expected_groups.items():
        ck.same("%s group %s" % (label, g), groups.get(g, 0), n)
    return groups


def check_perl(ck, rows):
    groups = check_names(ck, "Perl", rows, "perl_subs.txt", PERL_TOTAL, PERL_GROUPS)
    scalar = sum(1 for r in rows if not r.group.startswith("core-"))
    ck.same("Perl scalar wrappers", scalar, PERL_SCALAR)
    perlonly = {r.name for r in rows if "perlonly" in r.cls_list()}
    ck.same("Perl-only subs", sorted(perlonly), sorted(PERL_ONLY))
    mirrors = {r.name for r in rows if "mirroring" in r.cls_list()}
    ck.same("Perl mirroring wrappers", sorted(mirrors), sorted(PERL_MIRRORS))
    for r in rows:
        if r.group == "callbacks":
            ck.expect(r.hand and "callback" in r.cls_list(), "%s: callback registration must be hand-written" % r.where())
        if r.group.startswith("core-"):
            ck.expect("array" in r.cls_list(), "%s: module-core sub without class array" % r.where())
        if r.name != r.called:
            ck.expect((r.name, r.called) == ("polar", "grafp"), "%s calls %s" % (r.name, r.called))
    return groups


def check_python(ck, rows):
    groups = check_names(ck, "Python", rows, "python_methods.txt", PYTHON_TOTAL, PYTHON_GROUPS)
    ck.same("Python routine functions", sum(1 for r in rows if not r.own), PYTHON_ROUTINES)
    released = {r.name for r in rows if r.lock == "released" and not r.own}
    listed_rel = set(tables.read_list("python_released.txt"))
    ck.same("Python lock-releasing wrappers", len(released), PYTHON_RELEASED)
    ck.expect(released == listed_rel, "released wrappers differ from the list: %s / %s"
              % (sorted(released - listed_rel), sorted(listed_rel - released)))
    relg = count_by([r for r in rows if r.name in released], lambda r: r.group)
    for g, n in PYTHON_RELEASED_GROUPS.items():
        ck.same("Python released in %s" % g, relg.get(g, 0), n)
    for r in rows:
        if r.group == "callbacks":
            ck.expect(r.hand, "%s: callback registration must be hand-written" % r.where())
        if r.name != r.called and not r.own:
            ck.expect((r.name, r.called) == ("polar", "grafp"), "%s calls %s" % (r.name, r.called))
    return groups, released


def check_between(ck, perl_rows, py_rows):
    perl = {r.name: r for r in perl_rows}
    py = {r.name: r for r in py_rows}
    ck.same("Perl-only names", sorted(set(perl) - set(py)), sorted(PERL_ONLY))
    ck.same("Python-only names", sorted(set(py) - set(perl)), sorted(PYTHON_ONLY))
    for name in sorted(set(perl) & set(py)):
        a, b = perl[name].proto, py[name].proto
        ck.expect(a.text() == b.text(), "%s: Perl row has %s, Python row %s" % (name, a.text(), b.text()))


def check_header(ck, header, perl_rows, py_rows):
    declared = tables.parse_header(header)
    unwrapped = set(tables.read_list("unwrapped.txt"))
    called = {r.called for r in perl_rows + py_rows if not r.own}
    for name in sorted(declared):
        ck.expect(name in called or name in unwrapped,
                  "the header declares %s, which no table row wraps (add rows or list it in lists/unwrapped.txt)" % name)
    for msg in generate.check_prototypes(perl_rows + py_rows, declared):
        ck.expect(False, msg)
    # The docstrings and the Perl POD are the header's comments.
    for name in generate.undescribed(declared, tables.header_descriptions(header)):
        ck.expect(False, "the header declares %s without a comment that describes it" % name)
    # ... and each comment tells its own routines' jobs.
    for fault in tables.description_faults(header):
        ck.expect(False, fault)
    return declared


def run_generator(header, out):
    code = generate.main(["--header", header, "--out", out, "--quiet", "--strict"])
    if code != 0:
        return None
    perl = tables.read_text(os.path.join(out, "perl_wrappers.cpp"))
    py = tables.read_text(os.path.join(out, "python_wrappers.cpp"))
    return {
        "perl_gen": set(re.findall(r"^XS_INTERNAL\(XS_Vexlar_(\w+)\)", perl, re.M)),
        "perl_reg": set(re.findall(r'\{"Vexlar::(\w+)"', perl)),
        "py_gen": set(re.findall(r"^static PyObject \*vexlar_(\w+)\(", py, re.M)),
        "py_reg": set(re.findall(r'^    \{"(\w+)", vexlar_', py, re.M)),
    }


def growth(ck, header, perl_rows):
    # The routines are declared in the header: a scratch copy without their
    # declarations is the "before", the header itself the "after".
    with tempfile.TemporaryDirectory() as tmp:
        text = tables.read_text(header)
        for n in GROWTH:
            text, count = re.subn(r"^VXL_API [^;(]*\b%s\([^;]*\);\n" % n, "", text, flags=re.M)
            ck.expect(count == 1, "%s is declared once in %s" % (n, header))
        scratch = os.path.join(tmp, "vexlar.h")
        tables.write_text(scratch, text)
        before = run_generator(scratch, os.path.join(tmp, "before"))
        if not ck.expect(before is not None, "the generator failed on the scratch header"):
            return None
        after = run_generator(header, os.path.join(tmp, "after"))
        if not ck.expect(after is not None, "the generator failed on %s" % header):
            return None
    for key in before:
        added = after[key] - before[key]
        ck.expect(added == set(GROWTH), "declaring %s added %s to %s" % (GROWTH, sorted(added), key))
    return before, after


# The screen, widget and callback family: the routines that have no script
# form, and the data callback that only Python has.
FAMILY_GROUPS = ["widgets", "callbacks"]
FAMILY_UNWRAPPED = ["winfin", "swgmod"]


def check_family(ck, perl_rows, py_rows, declared):
    """Returns, per module and family group, (rows, rows whose routine is
    not declared yet)."""
    unwrapped = set(tables.read_list("unwrapped.txt"))
    for name in FAMILY_UNWRAPPED:
        ck.expect(name in unwrapped, "lists/unwrapped.txt does not name %s, which no module wraps" % name)
    ck.expect(all(r.name != "swgcb" for r in perl_rows), "the Perl table has swgcb, which has no Perl form")
    report = []
    for label, rows in (("Perl", perl_rows), ("Python", py_rows)):
        for g in FAMILY_GROUPS:
            in_group = [r for r in rows if r.group == g]
            waiting = sorted(r.name for r in in_group if r.called not in declared)
            report.append((label, g, len(in_group), waiting))
    return report


def main(argv=None):
    ap = argparse.ArgumentParser(description="check the binding tables")
    ap.add_argument("--header", default=os.path.join(HERE, "..", "include", "vexlar.h"))
    args = ap.parse_args(argv)
    ck = Check()
    perl_rows, e1 = tables.load("perl")
    py_rows, e2 = tables.load("python")
    for e in e1 + e2:
        ck.expect(False, e)
    if e1 or e2:
        print("\n".join(ck.failures))
        return 1
    pg = check_perl(ck, perl_rows)
    yg, released = check_python(ck, py_rows)
    check_between(ck, perl_rows, py_rows)
    declared = check_header(ck, args.header, perl_rows, py_rows)
    grown = growth(ck, args.header, perl_rows)
    family = check_family(ck, perl_rows, py_rows, declared)

    ph = sum(1 for r in perl_rows if r.hand)
    yh = sum(1 for r in py_rows if r.hand)
    print("Perl module: %d subs (%d scalar wrappers, %d array wrappers of the module core)"
          % (len(perl_rows), sum(v for k, v in pg.items() if not k.startswith("core-")),
             sum(v for k, v in pg.items() if k.startswith("core-"))))
    print("  by group: " + ", ".join("%s %d" % (g, pg.get(g, 0)) for g in tables.PERL_GROUPS))
    print("  regular %d, hand-written %d; Perl-only: %s" % (len(perl_rows) - ph, ph, " ".join(sorted(PERL_ONLY))))
    print("Python module: %d method-table entries (%d library routines, %d quick-plot functions)"
          % (len(py_rows), sum(1 for r in py_rows if not r.own), sum(1 for r in py_rows if r.own)))
    print("  by group: " + ", ".join("%s %d" % (g, yg.get(g, 0)) for g in tables.PYTHON_GROUPS))
    print("  regular %d, hand-written %d (%d of them module functions of its own); Python-only: %s"
          % (len(py_rows) - yh, yh, sum(1 for r in py_rows if r.own), " ".join(sorted(PYTHON_ONLY))))
    print("  lock released around %d library calls (plus the %d quick plots)"
          % (len(released), sum(1 for r in py_rows if r.own and r.lock == "released")))
    perl_due = generate.due_rows(perl_rows, declared)
    py_due = generate.due_rows(py_rows, declared)
    print("Header: %d routines declared" % len(declared))
    for label, due, rows in (("Perl", perl_due, perl_rows), ("Python", py_due, py_rows)):
        hand = [r.name for r in due if r.hand]
        print("  %s: %d of %d rows due: %d generated, %d hand-written (%s)"
              % (label, len(due), len(rows), len(due) - len(hand), len(hand), " ".join(hand) or "none"))
    unwrapped = sorted(n for n in declared if n in set(tables.read_list("unwrapped.txt")))
    if unwrapped:
        print("  not wrapped by either module: %s" % " ".join(unwrapped))
    for label, g, total, waiting in family:
        if waiting:
            print("  %s group %s: %d of %d rows due; waiting for their routine: %s"
                  % (label, g, total - len(waiting), total, " ".join(waiting)))
        else:
            print("  %s group %s: complete (%d rows)" % (label, g, total))
    if grown:
        before, after = grown
        print("Growth: declaring %s in a scratch header: Perl %d -> %d generated subs, Python %d -> %d generated functions"
              % (", ".join(GROWTH), len(before["perl_gen"]), len(after["perl_gen"]),
                 len(before["py_gen"]), len(after["py_gen"])))
    if ck.failures:
        print("\nFAILED:")
        print("\n".join("  " + f for f in ck.failures))
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
