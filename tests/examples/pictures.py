#!/usr/bin/env python3
# The gallery's pictures against their references: every file that a reader
# can turn into a picture (raster files as they are; PDF, PostScript, SVG,
# IPE, WMF, EMF and HPGL rasterised by independent tools) is scaled down
# to at most SIDE pixels on its longer side and compared with
# tests/examples/reference/<file name with "_" for ".">.png.
#
#   pictures.py OUT_DIR            compare a rendered gallery folder
#   pictures.py --update OUT_DIR   write the references from it (the
#                                  gallery check's --update is the usual way:
#                                  tools/update_references.sh)
#
# A pixel differs when one of its channels is more than PIXEL_TOLERANCE
# away from the reference; a picture differs when more than
# COUNT_TOLERANCE of its pixels do. Both are loose enough for the small
# shifts that rounding brings, and tight enough that a picture that loses
# its title, its coastlines or its surface fails.
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
SIDE = 320
PIXEL_TOLERANCE = 40
COUNT_TOLERANCE = 0.0005
# Vector files are rasterised at twice the reference size, then scaled
# down like the raster files.
RENDER_SIDE = 2 * SIDE

RASTER = (".png", ".ppm", ".tif", ".bmp", ".gif")


def example_env(build):
    """The environment the examples run in: without VEXLAR (the library
    finds its data itself), with the fixed clock, and with the sanitizer
    runtime loaded first for a sanitizer build (the script interpreters
    are not instrumented)."""
    env = dict(os.environ)
    env.pop("VEXLAR", None)
    env.setdefault("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05")
    preload = env.get("VEXLAR_GALLERY_PRELOAD")
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if not preload and line.startswith("VEXLAR_ASAN_RUNTIME:INTERNAL="):
                    preload = line.split("=", 1)[1].strip()
    except OSError:
        pass
    if preload:
        env["LD_PRELOAD"] = preload
        env["ASAN_OPTIONS"] = "detect_leaks=0:allocator_may_return_null=1"
    return env


def reference_name(name):
    return name.replace(".", "_") + ".png"


def _run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True, **kw)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], r.stdout.strip()[:500]))
    return r


def _open_rgb(path):
    with Image.open(path) as im:
        im.load()
        # A transparent page counts as white, as a viewer shows it.
        if im.mode in ("RGBA", "LA", "P") and ("transparency" in im.info or im.mode != "P"):
            im = im.convert("RGBA")
            page = Image.new("RGBA", im.size, (255, 255, 255, 255))
            page.alpha_composite(im)
            return page.convert("RGB")
        return im.convert("RGB")


def _stack(paths):
    """The pages one below the other."""
    pages = [_open_rgb(p) for p in paths]
    if not pages:
        raise RuntimeError("no page was rendered")
    width = max(p.size[0] for p in pages)
    sheet = Image.new("RGB", (width, sum(p.size[1] for p in pages)), (255, 255, 255))
    y = 0
    for p in pages:
        sheet.paste(p, (0, y))
        y += p.size[1]
    return sheet


def _pages(work, stem):
    return sorted((os.path.join(work, f) for f in os.listdir(work) if f.startswith(stem) and f.endswith(".png")),
                  key=lambda p: (len(p), p))


def _svg(path, work):
    png = os.path.join(work, "svg.png")
    _run(["rsvg-convert", "-w", str(RENDER_SIDE), "-a", "-b", "white", "-o", png, path])
    return _open_rgb(png)


def rasterise(path, work):
    """The picture a file shows (RGB), or None for formats without a
    rasteriser (text metafile, Java, PLY, CGM, the own image format)."""
    ext = os.path.splitext(path)[1].lower()
    if ext in RASTER:
        return _open_rgb(path)
    if ext == ".pdf":
        _run(["pdftoppm", "-png", "-scale-to", str(RENDER_SIDE), path, os.path.join(work, "pdf")])
        return _stack(_pages(work, "pdf"))
    if ext in (".ps", ".eps"):
        crop = ["-dEPSCrop"] if ext == ".eps" else []
        _run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r48", "-dTextAlphaBits=4",
              "-dGraphicsAlphaBits=4"] + crop + ["-sOutputFile=" + os.path.join(work, "ps%03d.png"), path])
        return _stack(_pages(work, "ps"))
    if ext == ".svg":
        return _svg(path, work)
    if ext in (".wmf", ".emf"):
        svg = os.path.join(work, "metafile.svg")
        if ext == ".wmf":
            _run(["wmf2svg", "-o", svg, path])
        else:
            _run(["emf2svg-conv", "-i", path, "-o", svg])
        return _svg(svg, work)
    if ext == ".ipe":
        # LaTeX runs in the scratch folder (the shared default one in the
        # home folder is spoilt by other runs at the same time).
        png = os.path.join(work, "ipe.png")
        _run(["iperender", "-png", "-resolution", "36", os.path.abspath(path), png], cwd=work,
             env=dict(os.environ, IPELATEXDIR=work))
        return _open_rgb(png)
    if ext == ".plt":
        png = os.path.join(work, "hpgl.png")
        _run(["hp2xx", "-q", "-m", "png", "-f", png, path], stdin=subprocess.DEVNULL)
        return _open_rgb(png)
    return None


def scaled(im):
    """The picture with its longer side at most SIDE pixels."""
    w, h = im.size
    if max(w, h) <= SIDE:
        return im
    f = SIDE / float(max(w, h))
    return im.resize((max(1, round(w * f)), max(1, round(h * f))), Image.BOX)


def difference(picture, reference):
    """None when the two agree within the tolerances, else what differs."""
    import numpy as np
    if picture.size != reference.size:
        return "its size is %dx%d, the reference's %dx%d" % (picture.size + reference.size)
    a = np.asarray(picture, dtype=int)
    b = np.asarray(reference, dtype=int)
    d = np.abs(a - b).max(axis=2)
    far = d > PIXEL_TOLERANCE
    count = int(far.sum())
    if count <= COUNT_TOLERANCE * far.size:
        return None
    ys, xs = np.nonzero(far)
    return ("%d of %d pixels (%.2f%%) differ by more than %d (at most %.2f%% may), by up to %d, within x %d..%d, "
            "y %d..%d" % (count, far.size, 100.0 * count / far.size, PIXEL_TOLERANCE, 100.0 * COUNT_TOLERANCE,
                          int(d.max()), xs.min(), xs.max(), ys.min(), ys.max()))


def _picture(out, name):
    """(file name, scaled picture, None, or the error that stopped it)."""
    work = tempfile.mkdtemp(prefix="vexlar-picture-")
    try:
        im = rasterise(os.path.join(out, name), work)
    except (RuntimeError, OSError) as e:
        return name, e
    finally:
        shutil.rmtree(work)
    return name, None if im is None else scaled(im)


def pictures(out, names, pool=None):
    """(file name, scaled picture or the error that stopped it) of every
    file of names in out that has a picture, in the order of the names.
    With a pool (concurrent.futures), the files are rasterised side by
    side."""
    names = [name for name in sorted(names) if os.path.isfile(os.path.join(out, name))]
    found = pool.map(lambda name: _picture(out, name), names) if pool else (_picture(out, name) for name in names)
    for name, im in found:
        if im is not None:
            yield name, im


def compare(out, names, pool=None):
    """Problems, one line each, of the pictures of the files names in out
    against their references."""
    problems = []
    for name, im in pictures(out, names, pool):
        ref = os.path.join(REFERENCES, reference_name(name))
        if isinstance(im, Exception):
            problems.append("%s: cannot be rasterised: %s" % (name, im))
        elif not os.path.exists(ref):
            problems.append("%s: has no reference picture %s" % (name, os.path.relpath(ref)))
        else:
            why = difference(im, _open_rgb(ref))
            if why:
                problems.append("%s differs from its reference %s: %s" % (name, os.path.basename(ref), why))
    return problems


def update(out, names, pool=None):
    """Write the references of the pictures of the files names in out;
    remove the others."""
    os.makedirs(REFERENCES, exist_ok=True)
    written = set()
    for name, im in pictures(out, names, pool):
        if isinstance(im, Exception):
            sys.exit("%s: cannot be rasterised: %s" % (name, im))
        ref = reference_name(name)
        # Optimised and without a time stamp: the bytes depend on the
        # picture only.
        im.save(os.path.join(REFERENCES, ref), optimize=True)
        written.add(ref)
    for old in sorted(set(os.listdir(REFERENCES)) - written):
        if old.endswith(".png"):
            os.remove(os.path.join(REFERENCES, old))
    print("wrote %d reference pictures to %s" % (len(written), REFERENCES))


def compare_folder(out):
    """Problems of a rendered gallery folder: every reference must have its
    file there, and its picture must match. Files without a reference (left
    from other runs) are not looked at."""
    names = [n for n in os.listdir(out) if os.path.exists(os.path.join(REFERENCES, reference_name(n)))]
    drawn = {reference_name(n) for n in names}
    problems = ["%s: no file in %s draws this reference" % (ref, out)
                for ref in sorted(os.listdir(REFERENCES)) if ref.endswith(".png") and ref not in drawn]
    return problems + compare(out, names)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args[:1] == ["--update"]:
        update(args[1], os.listdir(args[1]))
    else:
        found = compare_folder(args[0])
        if found:
            sys.exit("\n".join(found))
        print("every picture matches its reference")
