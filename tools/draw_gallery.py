#!/usr/bin/env python3
"""Draws the example gallery into a folder and writes its page.

  draw_gallery.py BUILD_DIR SOURCE_DIR OUT_DIR

Every example that the build can run (the C programs it built, the Python
and Perl scripts when it built those modules) runs in a scratch folder of
its own through examples/run_all.sh, so that each file is known by the
example that wrote it; the files are then gathered in OUT_DIR (emptied
first). The window pictures that rimage keeps in the library's own image
format (*.img) are read back with wimage and written as PNG (<name>.img.png)
by the build's library, since no viewer opens them. OUT_DIR/index.html shows
every picture with the examples that drew it, C, Python and Perl side by
side, each with its source.

Screen and dialog examples draw into windows in memory (VEXLAR_WINDOWS=
headless) and read their user's steps from the input files beside them.
The examples run one at a time, or VEXLAR_JOBS at a time. Fails, naming
the example, when one fails or prints a warning.
"""

import ctypes
import html
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

LANGUAGES = {".c": "C", ".cpp": "C++", ".py": "Python", ".pl": "Perl"}
# What a browser shows by itself; other files are offered as links.
SHOWN = (".png", ".gif", ".bmp", ".svg", ".jpg")
KINDS = {".pdf": "PDF", ".ps": "PostScript", ".eps": "EPS", ".svg": "SVG", ".ppm": "PPM image", ".tif": "TIFF image",
         ".bmp": "BMP image", ".gif": "GIF image", ".png": "PNG image", ".wmf": "WMF metafile", ".emf": "EMF metafile",
         ".cgm": "CGM metafile", ".ipe": "IPE drawing", ".plt": "HPGL plot", ".met": "text metafile",
         ".java": "Java applet source", ".ply": "PLY mesh", ".img": "the library's own image format"}


def cache_value(build, key):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def example_env(build):
    """The environment of the examples: windows in memory, the library's
    data found by the library itself, and for a sanitizer build its runtime
    loaded first into the examples (run_all.sh hands it to them alone)."""
    env = dict(os.environ, VEXLAR_WINDOWS="headless")
    env.pop("VEXLAR", None)
    runtime = cache_value(build, "VEXLAR_ASAN_RUNTIME")
    if runtime and "VEXLAR_EXAMPLE_PRELOAD" not in env:
        env["VEXLAR_EXAMPLE_PRELOAD"] = env.pop("LD_PRELOAD", "") or runtime
        env["ASAN_OPTIONS"] = "detect_leaks=0:allocator_may_return_null=1"
    if not env.get("VEXLAR_PYTHON"):
        # The interpreter that python3 starts, found once (a launcher such
        # as pyenv's shim takes a large part of a second each time).
        r = subprocess.run(["python3", "-c", "import sys; print(sys.executable)"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, universal_newlines=True, env=env)
        if r.returncode == 0 and r.stdout.strip():
            env["VEXLAR_PYTHON"] = r.stdout.strip().split("\n")[-1]
    return env


def gallery_examples(build, source):
    """The examples that run_all.sh runs with this build, by their file names."""
    folder = os.path.join(build, "examples")
    names = [f[len("example_"):] + ".c" for f in os.listdir(folder)
             if f.startswith("example_") and os.access(os.path.join(folder, f), os.X_OK)] if os.path.isdir(folder) else []
    here = os.path.join(source, "examples")
    python = os.path.join(build, "python")
    if os.path.isdir(python) and any(f.startswith("py3") for f in os.listdir(python)):
        names += [f for f in os.listdir(here) if f.endswith(".py")]
    if os.path.isdir(os.path.join(build, "perl", "lib")):
        names += [f for f in os.listdir(here) if f.endswith(".pl")]
    return sorted(names)


def render(build, source, example, folder, env):
    """Runs one example in a folder of its own: (the run, the files it wrote)."""
    r = subprocess.run(["bash", os.path.join(source, "examples", "run_all.sh"), build, folder, example],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True, env=env)
    written = sorted(f for f in os.listdir(folder) if not f.endswith(".fits")) if os.path.isdir(folder) else []
    return r, written


def gather(runs, out):
    """Moves the files of the runs [(example, run, its folder, its files)]
    into out: (the problems: failed runs and files that two examples
    write; {file: example}; {example: its output}; {example: its files})."""
    problems, writer, printed, written = [], {}, {}, {}
    for example, r, folder, files in runs:
        printed[example] = r.stdout
        if r.returncode != 0:
            problems.append(r.stdout.rstrip())
        for name in files:
            if name in writer:
                problems.append("%s and %s both write %s" % (writer[name], example, name))
                continue
            writer[name] = example
            os.rename(os.path.join(folder, name), os.path.join(out, name))
        written[example] = [f for f in files if writer.get(f) == example]
    return problems, writer, printed, written


def img_to_png(library, img, png):
    """In this process: the own-format picture img as the PNG png, drawn by
    the library (a raster of the picture's size, wimage, vxlfin)."""
    with open(img, "rb") as f:
        header = f.read(80)
    width, height = (int(t) for t in header[20:80].split()[:2])
    lib = ctypes.CDLL(library)
    lib.metafl(b"PNG")
    lib.imgfmt(b"RGB")
    lib.winsiz(width, height)
    lib.setfil(png.encode())
    lib.filmod(b"DELETE")
    lib.vxlini()
    lib.errmod(b"PROT", b"OFF")
    lib.wimage(img.encode())
    lib.vxlfin()


def convert_windows(build, out, names, env):
    """Writes <name>.png beside each own-format picture; the problems."""
    imgs = [n for n in names if n.endswith(".img")]
    if not imgs:
        return []
    child = dict(env)
    runtime = child.pop("VEXLAR_EXAMPLE_PRELOAD", "")
    if runtime:
        child["LD_PRELOAD"] = runtime
    problems = []
    for name in imgs:
        r = subprocess.run([sys.executable, os.path.abspath(__file__), "--png", os.path.join(build, "libvexlar.so"),
                            os.path.join(out, name), os.path.join(out, name + ".png")], env=child,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
        if r.returncode != 0 or r.stdout.strip() or not os.path.exists(os.path.join(out, name + ".png")):
            problems.append("%s could not be written as PNG: %s" % (name, r.stdout.strip()[-500:]))
    return problems


def summary(path):
    """The words after "name - " in the example's opening comment, up to the
    end of its first sentence."""
    with open(path, errors="replace") as f:
        head = f.read(2000)
    lines = []
    for line in head.split("\n"):
        text = re.sub(r"^\s*(/\*+|\*+/?|#+)", "", line).strip()
        if not text or line.strip().startswith(("use ", "import ", "#include")):
            if lines:
                break
            continue
        lines.append(text)
    text = " ".join(lines)
    m = re.match(r"\S+\s+-\s+(.*)", text)
    text = m.group(1) if m else text
    end = re.search(r"[.:](\s|$)", text)
    text = text[:end.start()] + "." if end else text
    return text[:1].upper() + text[1:]


def file_html(name):
    stem, ext = os.path.splitext(name)
    if ext == ".img":
        return ('<figure><a href="%s.png"><img src="%s.png" alt="%s" loading="lazy"></a>'
                "<figcaption>%s (a window picture in the library&#x27;s own image format, shown as PNG)</figcaption>"
                "</figure>" % ((html.escape(name),) * 4))
    if ext in SHOWN:
        return ('<figure><a href="%s"><img src="%s" alt="%s" loading="lazy"></a><figcaption>%s</figcaption></figure>'
                % ((html.escape(name),) * 4))
    return '<a class="file" href="%s">%s</a> (%s)' % (html.escape(name), html.escape(name), KINDS.get(ext, ext[1:]))


STYLE = """body { font-family: sans-serif; max-width: 75em; margin: 1em auto; padding: 0 1em; }
h2 { border-top: 1px solid #999; padding-top: 0.5em; }
figure { display: inline-block; margin: 0.3em; vertical-align: top; }
figure img { max-width: 420px; max-height: 320px; border: 1px solid #ccc; }
figcaption { font-size: 85%; max-width: 420px; }
.files { margin: 0.3em 0; }
.file { margin-right: 0.3em; }
pre { background: #f4f4f4; padding: 0.4em; overflow-x: auto; font-size: 85%; }"""


def page(source, examples, written, printed):
    """The gallery page: one part per subject (the examples of one name in
    their languages), each example's files and its source."""
    subjects = {}
    for example in examples:
        subjects.setdefault(os.path.splitext(example)[0], []).append(example)
    order = list(LANGUAGES)
    body = ["<h1>Vexlar example gallery</h1>",
            "<p>Each example in <code>examples/</code> drew the files below its name; pictures a browser cannot show "
            "(PDF, PostScript, metafiles, ...) are links to the file. The window pictures that the screen and dialog "
            "examples keep in the library&#x27;s own image format are shown as PNG. The screen and dialog examples "
            "ran with windows in memory, fed by the input files beside them.</p>", "<ul>"]
    for stem in sorted(subjects):
        body.append('<li><a href="#%s">%s</a></li>' % (stem, stem))
    body.append("</ul>")
    for stem in sorted(subjects):
        group = sorted(subjects[stem], key=lambda e: order.index(os.path.splitext(e)[1]))
        body.append('<h2 id="%s">%s</h2>' % (stem, html.escape(stem)))
        body.append("<p>%s</p>" % html.escape(summary(os.path.join(source, "examples", group[0]))))
        for example in group:
            body.append("<h3>%s (%s)</h3>" % (html.escape(example), LANGUAGES[os.path.splitext(example)[1]]))
            files = written.get(example, [])
            shown = [f for f in files if f.endswith(SHOWN + (".img",))]
            others = [f for f in files if f not in shown]
            if shown:
                body.append("<div>%s</div>" % "\n".join(file_html(f) for f in shown))
            if others:
                body.append('<div class="files">%s</div>' % ", ".join(file_html(f) for f in others))
            if not files:
                lines = printed.get(example, "").strip()
                body.append("<p>It writes no file%s</p>" % (", and prints:" if lines else "."))
                if lines:
                    body.append("<pre>%s</pre>" % html.escape(lines))
            with open(os.path.join(source, "examples", example), errors="replace") as f:
                code = f.read()
            body.append("<details><summary>Source of %s</summary><pre>%s</pre></details>"
                        % (html.escape(example), html.escape(code)))
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vexlar example gallery"
            "</title>\n<style>\n%s\n</style>\n</head>\n<body>\n%s\n</body>\n</html>\n" % (STYLE, "\n".join(body)))


def main(argv):
    if argv[:1] == ["--png"]:
        img_to_png(*argv[1:4])
        return 0
    if len(argv) != 3:
        sys.exit(__doc__)
    build, source, out = (os.path.abspath(a) for a in argv)
    env = example_env(build)
    shutil.rmtree(out, ignore_errors=True)
    scratch = os.path.join(out, ".run")
    os.makedirs(scratch)
    examples = gallery_examples(build, source)
    jobs = int(os.environ.get("VEXLAR_JOBS") or 1)
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        runs = list(pool.map(lambda e: render(build, source, e, os.path.join(scratch, e), env), examples))
    problems, writer, printed, written = gather(
        [(e, r, os.path.join(scratch, e), files) for e, (r, files) in zip(examples, runs)], out)
    shutil.rmtree(scratch)
    problems += convert_windows(build, out, list(writer), env)
    if problems:
        sys.exit("the gallery could not be drawn:\n" + "\n".join(problems))
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(page(source, examples, written, printed))
    print("drew %d files of %d examples into %s" % (len(writer), len(examples), out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
