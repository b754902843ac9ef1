#!/usr/bin/env python3
# Checks the example gallery: runs every example into a fresh folder, hands
# each file it wrote to an independent reader of its format and compares
# its picture with the reference (tests/examples/pictures.py). The library
# finds its data folder itself: VEXLAR is not passed to the examples.
# With --update the pictures become the new references instead
# (tools/update_references.sh).
# The examples, the picture comparisons and the readers run side by side,
# one per core (VEXLAR_GALLERY_JOBS, else VEXLAR_JOBS, to change that); what they find is
# reported in the same order as when they run one after the other.
# Usage: check_gallery.py [--update] BUILD_DIR SOURCE_DIR
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import draw_gallery  # noqa: E402
import pictures  # noqa: E402

updating = sys.argv[1:2] == ["--update"]
build, source = sys.argv[1 + updating], sys.argv[2 + updating]
out = tempfile.mkdtemp(prefix="vexlar-gallery-")
jobs = int(os.environ.get("VEXLAR_GALLERY_JOBS") or os.environ.get("VEXLAR_JOBS") or 0) or len(os.sched_getaffinity(0))
pool = ThreadPoolExecutor(max_workers=jobs)

# What the examples write, by example.
EXPECTED = {
    "function_plot.c": ["function_plot.png"],
    "curves_legend.c": ["curves_legend.pdf"],
    "loglog.c": ["loglog.eps"],
    "exponents.c": ["exponents.ps"],
    "all_formats.c": ["all_formats." + e for e in ("ps", "eps", "pdf", "png", "ppm", "met", "plt", "java", "svg", "ipe",
                                                      "wmf", "emf", "cgm", "tif", "bmp", "gif")],
    "date_series.c": ["date_series.pdf"],
    "colour_bar.c": ["colour_bar.pdf"],
    "contour_lines.c": ["contour_lines.pdf", "contour_lines.png"],
    "shaded_contours.c": ["shaded_contours.pdf", "shaded_contours.png"],
    "scattered_data.c": ["scattered_data.pdf", "scattered_data.png"],
    "fits_image.c": ["fits_image.ppm"],
    "figures.c": ["figures.pdf"],
    "fonts.c": ["fonts.pdf", "fonts.ps", "fonts.png"],
    "antenna_smith.c": ["antenna_smith.pdf"],
    "box3d_views.c": ["box3d_views.pdf"],
    "charts.c": ["charts.pdf", "charts.png"],
    "map_projections.c": ["map_projections.pdf"],
    "function_plot.py": ["function_plot_py.png"],
    "function_plot_svg.py": ["function_plot_py.svg"],
    "date_series.py": ["date_series_py.png"],
    "colour_bar.py": ["colour_bar_py.png"],
    "contour_lines.py": ["contour_lines_py.pdf", "contour_lines_py.png"],
    "colour_matrix.py": ["colour_matrix_py.png"],
    "scattered_data.py": ["scattered_data_py.pdf", "scattered_data_py.png"],
    "fits_image.py": ["fits_image_py.ppm"],
    "figures.py": ["figures_py.png"],
    "fonts.py": ["fonts_py.pdf", "fonts_py.ps", "fonts_py.png"],
    "antenna_smith.py": ["antenna_smith_py.png"],
    "exponents.py": ["exponents_py.ps"],
    "formulas.c": ["formulas.pdf", "formulas.ps"],
    "formulas.py": ["formulas_py.pdf", "formulas_py.ps"],
    "box3d_views.py": ["box3d_views_py.png"],
    "charts.py": ["charts_py.png"],
    "map_projections.py": ["map_projections_py.png"],
    "loglog.pl": ["loglog_pl.pdf"],
    "axes3d.c": ["axes3d.pdf", "axes3d.png"],
    "axes3d.py": ["axes3d_py.png", "axes3d_py.pdf"],
    "image_rows.c": ["image_rows.png", "image_rows.pdf", "image_rows.img", "image_rows_map.png"],
    "image_rows.py": ["image_rows_py.png", "image_rows_py.pdf", "image_rows_py.img", "image_rows_map_py.png"],
    "image_rows.pl": ["image_rows_pl.img"],
    "screen_gallery.c": ["screen_gallery.img"],
    "flow_field.c": ["flow_field.pdf", "flow_field.png"],
    "flow_field.py": ["flow_field_py.pdf", "flow_field_py.png"],
    "lic_texture.c": ["lic_texture.png"],
    "zbuffer.c": ["zbuffer.png", "zbuffer.pdf", "zbuffer.ply"],
    "zbuffer.py": ["zbuffer_py.png", "zbuffer_py.pdf", "zbuffer_py.ply"],
    "shaded_surface.c": ["shaded_surface.png", "shaded_surface.pdf"],
    "shaded_surface.py": ["shaded_surface_py.png", "shaded_surface_py.pdf"],
    "include_files.c": ["include_files_curve.met", "include_files_picture.png", "include_files.pdf"],
    "world_map.c": ["world_map.png", "world_map.pdf"],
    "world_map.py": ["world_map_py.png"],
    "world_map.pl": ["world_map_pl.png"],
    "installed_world.c": ["installed_world.png"],
    "installed_world.py": ["installed_world_py.png"],
    "installed_world.pl": ["installed_world_pl.png"],
    "world_countries.c": ["world_countries.pdf", "world_countries.png"],
    "world_countries.py": ["world_countries_py.png"],
    "logo.c": ["logo.pdf"],
    "logo.py": ["logo_py.png"],
    "all_formats.py": ["all_formats_py.gif"],
    "smooth_triangles.py": ["smooth_triangles_py.png"],
    "fields_tour.c": ["fields_tour.png"],
    "fields_tour.py": ["fields_tour_py.png"],
    "fields_tour.pl": ["fields_tour_pl.png"],
    "isosurface.c": ["isosurface.png"],
    "isosurface.py": ["isosurface_py.png"],
    "mesh_surface.c": ["mesh_surface.pdf"],
    "contours_on_surface.py": ["contours_on_surface_py.png"],
    "solids.c": ["solids.png", "solids.pdf"],
    "solids.py": ["solids_py.png", "solids_py.pdf"],
    "vertex_mesh.py": ["vertex_mesh_py.png"],
    "flow3d.c": ["flow3d.png"],
    "flow3d.py": ["flow3d_py.png"],
    "bars3d.c": ["bars3d.pdf"],
    "quick_plots.c": ["quick_plots.png", "quick_plots_bars.png"],
    "quick_plots.py": ["quick_plots_py.png", "quick_contour_py.png", "quick_surface_py.png"],
    # A screen plot: nothing is written; its input file ends its wait.
    "screen_wait.c": [],
    # The clicks come from cursor_input.input; the curve through them is the
    # picture.
    "cursor_input.c": ["cursor_input.png"],
    "cursor_input.py": ["cursor_input_py.png"],
    "two_windows.c": ["two_windows_1.img", "two_windows_2.img"],
    "two_windows.py": ["two_windows_py_1.img", "two_windows_py_2.img"],
    # Dialogs write nothing; their printed lines are compared below.
    "dialog_hello.c": [],
    "dialog_hello.py": [],
    "dialog_hello.pl": [],
    "widgets_tour.c": [],
    "widgets_tour.py": [],
    "widgets_tour.pl": [],
    # A screen page of callbacks; the window callback's line is compared
    # below.
    "callbacks_tour.c": ["callbacks_tour.img"],
    "callbacks_tour.py": ["callbacks_tour_py.img"],
    "callbacks_tour.pl": ["callbacks_tour_pl.img"],
    # A plot in a dialog's draw widget: its picture, and the lines printed
    # (compared below).
    "dialog_plot.c": ["dialog_plot.img"],
    "dialog_plot.py": ["dialog_plot_py.img"],
    "dialog_plot.pl": ["dialog_plot_pl.img"],
}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True, **kw)


def check_png(path):
    r = run(["pngcheck", "-q", path])
    if r.returncode != 0:
        return r.stdout
    with Image.open(path) as im:
        im.load()
    return None


# The standard fonts a PDF must name (pdffonts lists them).
PDF_FONTS = {
    "fonts.pdf": ["Palatino-Roman", "Helvetica-Bold"],
    "fonts_py.pdf": ["Palatino-Roman", "Helvetica-Bold"],
}


def check_pdf(path):
    r = run(["qpdf", "--check", path])
    if r.returncode != 0:
        return r.stdout
    wanted = PDF_FONTS.get(os.path.basename(path), [])
    if wanted:
        r = run(["pdffonts", path])
        listed = [line.split()[0] for line in r.stdout.split("\n")[2:] if line.strip()]
        if r.returncode != 0 or sorted(listed) != sorted(wanted):
            return "pdffonts lists %s, not %s" % (listed, wanted)
    return None


def check_ps(path):
    r = run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", path])
    return None if r.returncode == 0 and "Error" not in r.stdout else r.stdout


def check_ppm(path):
    with Image.open(path) as im:
        im.load()
        return None if im.size[0] > 0 and im.size[1] > 0 else "empty image"


def check_raster(path, tool):
    """PIL decodes the picture and the format's own tool reads the file."""
    with Image.open(path) as im:
        im.load()
        if im.size[0] == 0 or im.size[1] == 0:
            return "empty image"
        if len(im.convert("RGB").getcolors(1 << 16) or ()) < 2:
            return "the picture has one colour"
    r = run(tool + [path])
    return None if r.returncode == 0 else r.stdout


def check_tiff(path):
    problem = check_raster(path, ["tiffinfo"])
    return problem or check_raster(path, ["tiffdump"])


def check_gif(path):
    return check_raster(path, ["giftext"])


def check_bmp(path):
    return check_raster(path, ["/usr/bin/identify", "-verbose"])


def check_met(path):
    # A header of two numbers, then 10-character fields ending in the end
    # field 9.
    with open(path) as f:
        lines = f.read().split("\n")
    if len(lines[0].split()) != 2:
        return "bad header " + repr(lines[0])
    fields = [float(line[i:i + 10]) for line in lines[1:] for i in range(0, len(line.rstrip()), 10)]
    return None if fields and int(fields[-1]) == 9 else "no end field"


def check_hpgl(path):
    r = run(["hp2xx", "-m", "hpgl", "-f", path + ".hp2xx", path], stdin=subprocess.DEVNULL)
    ignored = re.search(r"HPGL command\(s\) ignored: (\d+)", r.stdout)
    if r.returncode != 0 or (ignored and int(ignored.group(1)) != 0):
        return r.stdout
    return None


def check_java(path):
    classes = tempfile.mkdtemp(prefix="vexlar-java-")
    try:
        r = run(["javac", "-d", classes, path])
        return None if r.returncode == 0 else r.stdout
    finally:
        shutil.rmtree(classes)


def check_svg(path):
    r = run(["xmllint", "--noout", path])
    if r.returncode != 0:
        return r.stdout
    png = path + ".png"
    r = run(["rsvg-convert", "-o", png, path])
    return None if r.returncode == 0 else r.stdout


def check_ipe(path):
    r = run(["xmllint", "--noout", path])
    if r.returncode != 0:
        return r.stdout
    # LaTeX runs in a folder of its own: the shared default one in the
    # home folder is spoilt by other iperender runs at the same time.
    folder = tempfile.mkdtemp(prefix="vexlar-ipe-")
    try:
        r = run(["iperender", "-png", path, path + ".png"], cwd=folder, env=dict(os.environ, IPELATEXDIR=folder))
    finally:
        shutil.rmtree(folder)
    return None if r.returncode == 0 else r.stdout


def check_img(path):
    # The library's own image format: 80 header bytes, the rows after them.
    with open(path, "rb") as f:
        data = f.read()
    if data[:14] != b"!Bitmap VEXLAR":
        return "no own-format header"
    v = [int(t) for t in data[20:80].split()]
    return None if len(v) == 9 and len(data) == 80 + v[1] * v[3] else "size does not match the header %s" % v


def check_metafile(path):
    # The converter's SVG must be well-formed and draw something.
    svg = os.path.join(out, os.path.basename(path) + ".svg")
    if path.endswith(".wmf"):
        r = run(["wmf2svg", "-o", svg, path])
    else:
        r = run(["emf2svg-conv", "-i", path, "-o", svg])
    if r.returncode != 0 or not os.path.exists(svg):
        return r.stdout or "no SVG"
    problem = check_svg(svg)
    if problem is not None:
        return problem
    with open(svg) as f:
        return None if re.search(r"<(path|polyline|line|polygon)\b", f.read()) else "the SVG draws nothing"


def check_ply(path):
    # meshio reads the mesh; every face refers to a stored vertex.
    import meshio
    try:
        mesh = meshio.read(path, file_format="ply")
    except Exception as e:  # meshio raises many kinds of errors
        return "meshio cannot read it: %s" % e
    faces = sum(len(block.data) for block in mesh.cells)
    if len(mesh.points) == 0 or faces == 0:
        return "an empty mesh"
    if any(block.data.max() >= len(mesh.points) for block in mesh.cells):
        return "a face refers to a missing vertex"
    return None


def check_cgm(path):
    # The independent walker reads every element; a plot draws polylines.
    r = run([sys.executable, os.path.join(source, "tests", "output", "vector", "cgm_walker.py"), path])
    if r.returncode != 0 or "bad:" in r.stdout:
        return r.stdout[-500:] or "the walker failed"
    return None if " POLYLINE " in r.stdout else "the CGM file draws nothing"


CHECKS = {".png": check_png, ".pdf": check_pdf, ".ps": check_ps, ".eps": check_ps, ".ppm": check_ppm,
          ".met": check_met, ".plt": check_hpgl, ".java": check_java, ".svg": check_svg, ".ipe": check_ipe,
          ".img": check_img, ".wmf": check_metafile, ".emf": check_metafile, ".ply": check_ply,
          ".cgm": check_cgm, ".tif": check_tiff, ".gif": check_gif, ".bmp": check_bmp}
TOOLS = {".png": "pngcheck", ".pdf": "qpdf", ".ps": "gs", ".eps": "gs", ".plt": "hp2xx", ".java": "javac",
         ".svg": "rsvg-convert", ".ipe": "iperender", ".wmf": "wmf2svg", ".emf": "emf2svg-conv", ".tif": "tiffinfo",
         ".gif": "giftext", ".bmp": "/usr/bin/identify"}

env = pictures.example_env(build)
# The script that runs an example hands the sanitizer runtime to the
# example alone.
script_env = dict(env)
if "LD_PRELOAD" in script_env:
    script_env["VEXLAR_EXAMPLE_PRELOAD"] = script_env.pop("LD_PRELOAD")
# The interpreter that python3 starts, found once for all examples (a
# launcher such as pyenv's shim takes seconds each time).
if not script_env.get("VEXLAR_PYTHON"):
    found = run(["python3", "-c", "import sys; print(sys.executable)"], env=script_env)
    if found.returncode == 0 and found.stdout.strip():
        script_env["VEXLAR_PYTHON"] = found.stdout.strip().split("\n")[-1]

def render(example):
    """Runs one example in a folder of its own (so that no two examples
    share a scratch file): (its output, the folder, the files it wrote)."""
    folder = os.path.join(out, "run", example)
    r, written = draw_gallery.render(build, source, example, folder, script_env)
    return r, folder, written


# The longest examples first, so that none of them is left running alone
# at the end.
SLOW_FIRST = ["all_formats.c", "world_countries.c", "world_map.c", "map_projections.c", "fields_tour.pl"]
order = sorted(draw_gallery.gallery_examples(build, source), key=lambda e: (e not in SLOW_FIRST, SLOW_FIRST.index(e) if e in SLOW_FIRST else 0, e))
gallery_problems, writer_of, printed, _ = draw_gallery.gather(
    [(example, r, folder, written) for example, (r, folder, written) in sorted(zip(order, pool.map(render, order)))], out)
shutil.rmtree(os.path.join(out, "run"))
# The dialog example prints the same lines in every language.
hello = {e: [line for line in printed[e].split("\n") if line.startswith("dialog_hello:")]
         for e in printed if e.startswith("dialog_hello.")}
if "dialog_hello.c" in hello:
    if len(hello["dialog_hello.c"]) != 3:
        gallery_problems.append("dialog_hello.c printed %s" % hello["dialog_hello.c"])
    for e, lines in hello.items():
        if lines != hello["dialog_hello.c"]:
            gallery_problems.append("%s printed %s, dialog_hello.c %s" % (e, lines, hello["dialog_hello.c"]))
# So does the tour of every widget kind.
tour = {e: [line for line in printed[e].split("\n") if line.startswith("widgets_tour:")]
        for e in printed if e.startswith("widgets_tour.")}
if "widgets_tour.c" in tour:
    if len(tour["widgets_tour.c"]) != 3:
        gallery_problems.append("widgets_tour.c printed %s" % tour["widgets_tour.c"])
    for e, lines in tour.items():
        if lines != tour["widgets_tour.c"]:
            gallery_problems.append("%s printed %s, widgets_tour.c %s" % (e, lines, tour["widgets_tour.c"]))
# And the tour of callbacks its window callback's line.
calls = {e: [line for line in printed[e].split("\n") if line.startswith("callbacks_tour:")]
         for e in printed if e.startswith("callbacks_tour.")}
if "callbacks_tour.c" in calls:
    if calls["callbacks_tour.c"] != ["callbacks_tour: window 1 is now 700 x 500"]:
        gallery_problems.append("callbacks_tour.c printed %s" % calls["callbacks_tour.c"])
    for e, lines in calls.items():
        if lines != calls["callbacks_tour.c"]:
            gallery_problems.append("%s printed %s, callbacks_tour.c %s" % (e, lines, calls["callbacks_tour.c"]))
# The plot in a dialog: two plots, then the values the dialog ended with.
plotted = {e: [line for line in printed[e].split("\n") if line.startswith("dialog_plot:")]
           for e in printed if e.startswith("dialog_plot.")}
if "dialog_plot.c" in plotted:
    if plotted["dialog_plot.c"] != ["dialog_plot: plotted 6 points with line width 3",
                                    "dialog_plot: plotted 6 points with line width 6",
                                    "dialog_plot: x 0 1 2 3 4 5", "dialog_plot: y 1 4 1.5 7 6 9",
                                    "dialog_plot: line width 6"]:
        gallery_problems.append("dialog_plot.c printed %s" % plotted["dialog_plot.c"])
    for e, lines in plotted.items():
        if lines != plotted["dialog_plot.c"]:
            gallery_problems.append("%s printed %s, dialog_plot.c %s" % (e, lines, plotted["dialog_plot.c"]))
if gallery_problems:
    sys.exit("the gallery failed:\n" + "\n".join(gallery_problems))

if updating:
    pictures.update(out, [name for files in EXPECTED.values() for name in files], pool)
    shutil.rmtree(out)
    sys.exit(0)

failures = []
examples = sorted(f for f in os.listdir(os.path.join(source, "examples")) if f.endswith((".c", ".py", ".pl")))
for example in examples:
    if example == "first_steps.c":
        continue
    if example not in EXPECTED:
        failures.append("%s: no files listed for it in this check" % example)


def solid_mask(path, background):
    """The pixels of coloured or shaded objects: neither the page's
    background nor the pure black or white of lines and text."""
    import numpy as np
    a = np.asarray(Image.open(path).convert("RGB")).astype(int)
    hi, lo = a.max(axis=2), a.min(axis=2)
    return ~((hi <= 8) | (lo >= 247) | (np.abs(a - background).max(axis=2) <= 8))


def near(mask, reach):
    import numpy as np
    grown = mask.copy()
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            grown |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return grown


# The solids' smooth PNG (z-buffer) and their depth-sorted PDF, rendered by
# Ghostscript at the PNG's size, show the same silhouettes.
def solids_silhouettes():
    failures = []
    png, pdf = os.path.join(out, "solids.png"), os.path.join(out, "solids.pdf")
    if os.path.exists(png) and os.path.exists(pdf):
        w, h = Image.open(png).size
        with open(pdf, "rb") as f:
            box = re.search(rb"/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)", f.read())
        rendered = os.path.join(out, "solids_pdf.png")
        # The page's long side spans the PNG's width (the page is turned).
        side = max(abs(float(box.group(3)) - float(box.group(1))), abs(float(box.group(4)) - float(box.group(2)))) if box else 0
        r = run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m", "-r%.4f" % (72.0 * w / side if side else 72),
                 "-dGraphicsAlphaBits=1", "-dTextAlphaBits=1", "-sOutputFile=" + rendered, pdf])
        if not box or r.returncode != 0 or not os.path.exists(rendered) or Image.open(rendered).size[0] < w - 2:
            failures.append("solids.pdf: Ghostscript could not render it at the PNG's size: " + r.stdout[:500])
        else:
            a = solid_mask(png, Image.open(png).convert("RGB").getpixel((0, 0)))
            b = solid_mask(rendered, (255, 255, 255))
            rows, cols = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
            a, b = a[:rows, :cols], b[:rows, :cols]
            if a.sum() < 5000:
                failures.append("solids.png shows almost no solids (%d pixels)" % a.sum())
            else:
                lost = (a & ~near(b, 2)).sum() / float(a.sum())
                extra = (b & ~near(a, 2)).sum() / float(max(b.sum(), 1))
                if lost > 0.03 or extra > 0.03:
                    failures.append("solids.png and solids.pdf differ in silhouette: %.1f%% of the PNG's solid pixels "
                                    "and %.1f%% of the PDF's lie apart" % (100 * lost, 100 * extra))
    return failures


def read(example, name):
    """What the independent reader of its format finds wrong with a file
    that the example wrote, or None."""
    path = os.path.join(out, name)
    ext = os.path.splitext(name)[1]
    if not os.path.exists(path):
        return "%s did not write %s" % (example, name)
    if ext in TOOLS and shutil.which(TOOLS[ext]) is None:
        return "%s: the reader %s is not installed" % (name, TOOLS[ext])
    problem = CHECKS[ext](path)
    return "%s: %s" % (name, problem.strip()[:2000]) if problem else None


readings = [pool.submit(read, example, name) for example, files in sorted(EXPECTED.items()) for name in files]
silhouettes = pool.submit(solids_silhouettes)
picture_problems = pictures.compare(out, [name for files in EXPECTED.values() for name in files], pool)
failures += [problem for problem in (f.result() for f in readings) if problem]
# Twins that draw the same picture give the same bytes.
for a, b in [("fits_image.ppm", "fits_image_py.ppm"), ("contour_lines.png", "contour_lines_py.png"),
             ("image_rows.png", "image_rows_py.png"), ("image_rows.img", "image_rows_py.img"),
             ("image_rows.img", "image_rows_pl.img"), ("zbuffer.png", "zbuffer_py.png"),
             ("zbuffer.ply", "zbuffer_py.ply"), ("all_formats.gif", "all_formats_py.gif"),
             ("shaded_surface.png", "shaded_surface_py.png"), ("fields_tour.png", "fields_tour_py.png"),
             ("fields_tour.png", "fields_tour_pl.png"),
             ("isosurface.png", "isosurface_py.png"),
             ("solids.png", "solids_py.png"), ("flow3d.png", "flow3d_py.png"),
             ("world_map.png", "world_map_py.png"), ("world_map_py.png", "world_map_pl.png"),
             ("callbacks_tour.img", "callbacks_tour_py.img"),
             ("callbacks_tour.img", "callbacks_tour_pl.img"), ("dialog_plot.img", "dialog_plot_py.img"),
             ("dialog_plot.img", "dialog_plot_pl.img")]:
    pa, pb = os.path.join(out, a), os.path.join(out, b)
    if os.path.exists(pa) and os.path.exists(pb):
        with open(pa, "rb") as fa, open(pb, "rb") as fb:
            if fa.read() != fb.read():
                failures.append("%s and %s differ" % (a, b))


failures += silhouettes.result()
shutil.rmtree(out)
if picture_problems:
    failures += picture_problems
    failures.append("(a deliberate change of these pictures: bash tools/update_references.sh BUILD_DIR, "
                    "and commit tests/examples/reference/ with it)")
if failures:
    sys.exit("\n".join(failures))
print("gallery: %d files checked" % sum(len(v) for v in EXPECTED.values()))
