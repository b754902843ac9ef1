#!/usr/bin/env python3
"""Compares one file of every writer with its committed golden copy, so
that any change of the bytes a writer produces shows in review as a diff of
tests/output/golden/.

The files come from the test drawings of tools/byte_identity_page.c (the
same drawings that tools/byte_identity.sh compares between two builds),
drawn under the fixed clock so that dated formats repeat. PDFs are compared
after qpdf has written them again with every stream uncompressed: what the
page holds is the point, not the compressor's bytes. The large pixel files
(PPM, the PostScript and PDF raster pages) are kept gzip-compressed and
compared after decompression.

Usage: writer_goldens.py PROGRAM [--update] [--keep DIR]
PROGRAM is the compiled tools/byte_identity_page.c. --update writes the
goldens afresh (tools/update_goldens.sh); --keep leaves the files of a
failed comparison in DIR. Exit status 0 when every golden matches, 1 when
one differs or is missing, 77 (skipped) when qpdf is not installed and
everything but the PDFs matches.
"""
import difflib
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GOLDEN_DIR = os.path.join(ROOT, "tests", "output", "golden")
FIXED_TIME = "2026-01-02T03:04:05"
REGENERATE = "tools/update_goldens.sh [BUILD_DIR]"

# One file per writer: the golden's name, the file the drawing program
# writes, whether it is a PDF (compared uncompressed) and whether the
# golden is kept gzip-compressed. The smallest file of each writer that
# still has its second page or its portrait layout is chosen.
GOLDENS = [
    ("postscript.ps", "ps_page.ps", False, False),
    ("pdf.pdf", "pdf_page.pdf", True, False),
    ("pdf_raster.pdf.gz", "virt_port.pdf", True, True),
    ("ps_raster.ps.gz", "virt_port_raster.ps", False, True),
    ("ppm.ppm.gz", "ppm.ppm", False, True),
    ("png.png", "png_page.png", False, False),
    ("svg.svg", "svg_port.svg", False, False),
    ("ipe.ipe", "ipe_port.ipe", False, False),
    ("hpgl.hpg", "hpgl_port.hpg", False, False),
    ("applet.java", "applet_port.java", False, False),
    ("vxmf.met", "vxmf.met", False, False),
    ("wmf.wmf", "wmf.wmf", False, False),
    ("emf.emf", "emf.emf", False, False),
]


def draw(program, out_dir):
    env = dict(os.environ, VEXLAR=os.path.join(ROOT, "data"), VEXLAR_FIXED_TIME=FIXED_TIME)
    run = subprocess.run([os.path.abspath(program)], cwd=out_dir, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if run.returncode != 0:
        sys.stdout.write(run.stdout.decode("latin-1")[-4000:])
        sys.exit("the drawing program failed with status %d" % run.returncode)


def uncompressed_pdf(path):
    return subprocess.check_output(["qpdf", "--static-id", "--stream-data=uncompress",
                                    "--object-streams=disable", path, "-"])


def first_difference(expected, got):
    """Where two files part: the first differing lines of a text file, or
    the first differing byte offset."""
    try:
        a = expected.decode("ascii").splitlines()
        b = got.decode("ascii").splitlines()
    except UnicodeDecodeError:
        n = next((i for i, (x, y) in enumerate(zip(expected, got)) if x != y), min(len(expected), len(got)))
        return "    %d bytes expected, %d written; first difference at byte %d\n" % (len(expected), len(got), n)
    lines = list(difflib.unified_diff(a, b, "golden", "written", n=1, lineterm=""))
    shown = [l[:160] for l in lines[:24]]
    if len(lines) > 24:
        shown.append("... (%d more diff lines)" % (len(lines) - 24))
    return "".join("    " + l + "\n" for l in shown)


def main():
    args = sys.argv[1:]
    update = "--update" in args
    keep = None
    if "--keep" in args:
        keep = args[args.index("--keep") + 1]
        args = args[:args.index("--keep")] + args[args.index("--keep") + 2:]
    args = [a for a in args if a != "--update"]
    if len(args) != 1:
        sys.exit(__doc__)
    have_qpdf = shutil.which("qpdf") is not None
    if update and not have_qpdf:
        sys.exit("qpdf is needed to write the PDF goldens (tools/deps.sh --test installs it)")

    failures, skipped = [], []
    with tempfile.TemporaryDirectory(prefix="vexlar-goldens-") as out_dir:
        draw(args[0], out_dir)
        for golden, written, is_pdf, packed in GOLDENS:
            path = os.path.join(out_dir, written)
            if not os.path.exists(path):
                failures.append("%s: the drawing program wrote no %s\n" % (golden, written))
                continue
            if is_pdf and not have_qpdf:
                skipped.append(golden)
                continue
            got = uncompressed_pdf(path) if is_pdf else open(path, "rb").read()
            golden_path = os.path.join(GOLDEN_DIR, golden)
            if update:
                with open(golden_path, "wb") as f:
                    f.write(gzip.compress(got, 9, mtime=0) if packed else got)
                continue
            if not os.path.exists(golden_path):
                failures.append("%s: no golden (from %s)\n" % (golden, written))
                continue
            expected = open(golden_path, "rb").read()
            if packed:
                expected = gzip.decompress(expected)
            if expected == got:
                continue
            failures.append("%s differs from %s:\n%s" % (golden, written, first_difference(expected, got)))
            if keep:
                os.makedirs(keep, exist_ok=True)
                with open(os.path.join(keep, golden[:-3] if packed else golden), "wb") as f:
                    f.write(got)

    known = {g[0] for g in GOLDENS}
    stale = sorted(set(os.listdir(GOLDEN_DIR)) - known) if os.path.isdir(GOLDEN_DIR) else []
    if update:
        for name in stale:
            os.remove(os.path.join(GOLDEN_DIR, name))
        print("wrote %d goldens into %s" % (len(GOLDENS), os.path.relpath(GOLDEN_DIR, ROOT)))
        return 0
    failures += ["%s: a golden that no writer's file is compared with\n" % name for name in stale]
    if failures:
        sys.stdout.write("".join(failures))
        if keep:
            print("The written files are kept in %s." % keep)
        print("A writer's bytes changed. If the change is intended, write the goldens afresh with\n"
              "    %s\n"
              "and commit tests/output/golden/ with the change, so that review sees the diff." % REGENERATE)
        return 1
    if skipped:
        print("qpdf is not installed: %s not compared" % ", ".join(skipped))
        return 77
    print("%d goldens match" % len(GOLDENS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
