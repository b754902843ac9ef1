#!/usr/bin/env python3
"""Writes the routine reference from the public header.

  gen_reference.py --header include/vexlar.h --examples examples --out DIR

The header is the contract: its sections ("/* ---- Title ---- */") and the
comment above each declaration (or above a run of declarations) are the
whole text of the reference. DIR receives one HTML page per section, an
index of every routine with a search box that needs no network, and the
same text as plain text (vexlar.txt). Each routine links to the examples
that call it, as ../examples/<file>: the reference and the examples are
installed side by side below share/doc/vexlar/.
"""

import argparse
import html
import os
import re
import sys
import textwrap

TOKEN = re.compile(r"/\*.*?\*/|\bVXL_API\b[^;{]*;|\btypedef\b[^;]*;|\n[ \t]*(?=\n)|[^\n]*\S[^\n]*", re.S)
SECTION = re.compile(r"^/\*\s*-{3,}\s*(.*?)\s*-{3,}\s*\*?/?\s*$")


class Group:
    """A comment and the declarations that follow it."""

    def __init__(self, text):
        self.text = text  # the comment's lines
        self.routines = []  # (name, signature)
        self.types = []  # (name, declaration)


class Section:
    def __init__(self, title, intro):
        self.title = title
        self.intro = intro
        self.items = []  # Group, or a list of lines (a comment of its own)
        self.slug = re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-")


def comment_lines(comment):
    """The lines of a /* */ comment without the marks and the star column."""
    body = comment[2:-2]
    lines = [re.sub(r"^\s*\*(?: |$)", "", line).rstrip() for line in body.split("\n")]
    if lines:
        lines[0] = lines[0].strip()
    while lines and not lines[0]:
        lines.pop(0)
    while lines and not lines[-1]:
        lines.pop()
    return lines


def routine_name(declaration):
    return re.match(r"[^(]*?\b(\w+)\s*\(", declaration).group(1)


def type_name(declaration):
    m = re.search(r"\(\s*\*\s*(\w+)\s*\)", declaration) or re.search(r"(\w+)\s*;$", declaration)
    return m.group(1)


def one_line(text):
    return " ".join(text.split())


def parse(path):
    """(the header's opening comment, [Section])."""
    with open(path) as f:
        text = f.read()
    preface, sections = [], []
    section, comment, group = None, None, None
    # A section whose heading comment the first declaration follows at
    # once: that comment describes the declaration too.
    heading_open = False

    def flush_comment():
        nonlocal comment
        if comment is not None and section is not None:
            section.items.append(comment)
        comment = None

    for m in TOKEN.finditer(text):
        token = m.group(0)
        if token.startswith("/*"):
            group = None
            flush_comment()
            first = token.split("\n", 1)[0]
            heading = SECTION.match(first)
            heading_open = bool(heading)
            if heading:
                section = Section(heading.group(1), comment_lines("/*" + token[len(first):]))
                sections.append(section)
            elif section is None and not preface:
                preface = comment_lines(token)
            else:
                comment = comment_lines(token)
        elif token.startswith(("VXL_API", "typedef")):
            if section is None:
                continue
            if group is None:
                if heading_open and comment is None:
                    comment, section.intro = section.intro, []
                group = Group(comment or [])
                comment = None
                section.items.append(group)
            heading_open = False
            declaration = one_line(token)
            if token.startswith("VXL_API"):
                declaration = declaration[len("VXL_API"):].strip()
                group.routines.append((routine_name(declaration), declaration))
            else:
                group.types.append((type_name(declaration), declaration))
        else:
            # A blank line or any other line ends a run of declarations and
            # parts a comment from what comes after it.
            group = None
            heading_open = False
            flush_comment()
    return preface, sections


def example_calls(folder, names):
    """routine name -> sorted example files that call it."""
    calls = {}
    if not folder or not os.path.isdir(folder):
        return calls
    for file in sorted(os.listdir(folder)):
        ext = os.path.splitext(file)[1]
        if ext not in (".c", ".cpp", ".py", ".pl"):
            continue
        with open(os.path.join(folder, file), errors="replace") as f:
            code = f.read()
        if ext in (".c", ".cpp"):
            code = re.sub(r"/\*.*?\*/|//[^\n]*", " ", code, flags=re.S)
            found = re.findall(r"\b(\w+)\s*\(", code)
        else:
            code = re.sub(r"(?m)^\s*#[^\n]*", " ", code)
            prefix = r"\bvexlar\." if ext == ".py" else r"\bVexlar::"
            found = re.findall(prefix + r"(\w+)\s*\(", code)
        for name in set(found) & names:
            calls.setdefault(name, []).append(file)
    return calls


def paragraphs(lines):
    """Comment lines as HTML: running text joined into paragraphs, indented
    lines (tables and code in the comments) kept as they are."""
    out, prose, block = [], [], []

    def close():
        if prose:
            out.append("<p>%s</p>" % html.escape(" ".join(prose)))
            prose.clear()
        if block:
            out.append("<pre>%s</pre>" % html.escape("\n".join(block)))
            block.clear()

    for line in lines:
        if not line.strip():
            close()
        elif line.startswith("  "):
            if prose:
                close()
            block.append(line)
        else:
            if block:
                close()
            prose.append(line.strip())
    close()
    return "\n".join(out)


STYLE = """body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.4; }
code, pre { font-family: monospace; }
pre { background: #f4f4f4; padding: 0.4em; overflow-x: auto; }
.decl { background: #eef2f8; padding: 0.3em 0.5em; margin: 0.2em 0; font-family: monospace; }
.group { border-top: 1px solid #ccc; padding-top: 0.5em; margin-top: 1em; }
.examples { font-size: 90%; color: #444; }
table { border-collapse: collapse; width: 100%; }
td { vertical-align: top; border-top: 1px solid #ddd; padding: 0.3em; }
td.name { font-family: monospace; white-space: nowrap; }
td.text code { font-size: 90%; }
nav { margin: 0.5em 0 1em; }
#search { font-size: 110%; width: 100%; padding: 0.3em; }"""


def page(title, body):
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n"
            "<style>\n%s\n</style>\n</head>\n<body>\n%s\n</body>\n</html>\n" % (html.escape(title), STYLE, body))


def section_page(sections, i, calls):
    s = sections[i]
    nav = ['<a href="index.html">All routines</a>']
    if i > 0:
        nav.append('previous: <a href="%s.html">%s</a>' % (sections[i - 1].slug, html.escape(sections[i - 1].title)))
    if i + 1 < len(sections):
        nav.append('next: <a href="%s.html">%s</a>' % (sections[i + 1].slug, html.escape(sections[i + 1].title)))
    body = ["<nav>%s</nav>" % " &middot; ".join(nav), "<h1>%s</h1>" % html.escape(s.title)]
    if s.intro:
        body.append(paragraphs(s.intro))
    for item in s.items:
        if not isinstance(item, Group):
            body.append('<div class="group">%s</div>' % paragraphs(item))
            continue
        parts = ['<div class="group">']
        for name, decl in item.types:
            parts.append('<div class="decl" id="%s">%s</div>' % (name, html.escape(decl)))
        for name, decl in item.routines:
            parts.append('<div class="decl" id="%s">%s</div>' % (name, html.escape(decl)))
        parts.append(paragraphs(item.text))
        for name, _ in item.routines:
            files = calls.get(name, [])
            if files:
                links = ", ".join('<a href="../examples/%s">%s</a>' % (f, f) for f in files)
                parts.append('<p class="examples"><code>%s</code> in the examples: %s</p>' % (name, links))
        parts.append("</div>")
        body.append("\n".join(parts))
    return page("Vexlar: %s" % s.title, "\n".join(body))


# Words a reader may type for the task a section serves, besides the words
# of its title and its routines' texts: other names of the same things.
TASK_WORDS = {
    "Threads and the state record": "thread multithreading parallel",
    "Sorting, byte order and bit transfer": "sort sorting endian swap bits",
    "Text conversion": "unicode utf-8 uppercase string length",
    "Number formatting": "format number to string decimal",
    "Binary file units": "file read write binary input output",
    "Screen windows": "window display screen monitor",
    "Cursor input on screen windows": "mouse click cursor pointer interactive input",
    "Several screen windows": "multiple windows",
    "Window options, queries and the window callback": "window screen display resize",
    "Messages and warnings": "error errors warning log diagnostics",
    "Devices and plot files": "output format file name save export",
    "Vector fonts": "font typeface",
    "Hardware, PostScript, bitmap and TrueType fonts": "font typeface ttf",
    "Text": "text string label annotation write",
    "Formula notation": "math mathematics equation latex tex superscript subscript",
    "Start and end of a plot": "begin start open close finish end output",
    "Page set-up": "paper size landscape portrait a4 letter margin",
    "Colours": "colormap color map palette color table rgb hsv",
    "Line styles and widths": "dashed dotted line width thickness",
    "Legends": "legend key",
    "2D axis systems": "axes axis plot graph coordinate system xy",
    "Axis settings": "ticks tick labels axis title",
    "Label types": "tick labels date time format",
    "Automatic scaling": "autoscale auto range limits",
    "Calendar": "date dates day",
    "Colour-bar axis system": "colorbar color scale heatmap heat map",
    "Polar axis systems and Smith charts": "polar plot radar impedance",
    "Grids, lines through the origin and single axes": "grid gridlines axis line",
    "3D axis system": "3d three-dimensional box",
    "Map projections and map axis systems": "map maps geographic projection world coastlines",
    "Areas, hatching and patterns": "fill filled hatch hatching polygon",
    "Geometric figures": "shapes circle rectangle ellipse polygon",
    "Vectors and wind barbs": "arrow arrows",
    "Blanking regions": "mask exclude clip",
    "Curves": "line plot graph xy series data",
    "Splines, Bezier curves and linear fits": "interpolation smoothing regression fit",
    "Bar graphs": "bar chart bar graph column chart histogram",
    "Error bars, histograms and shaded curves": "histogram error bars fill between",
    "Pie charts": "pie chart",
    "Quick plots": "quick simple one call",
    "Symbols": "marker markers scatter points",
    "Contour lines": "contour contours isoline isolines level lines",
    "Shaded contours": "filled contours contour bands",
    "Scattered data": "triangulation delaunay gridding interpolation irregular",
    "Vector fields": "quiver arrows flow field",
    "Streamlines": "flow field",
    "3D streamlines, 3D vectors and 3D vector fields": "flow quiver arrows 3d",
    "Line integral convolution": "flow texture lic",
    "Hidden surfaces: z-buffer, depth sort, PLY mesh": "hidden surface removal depth",
    "Lighting and materials": "light lights shading",
    "Shaded surfaces": "surface 3d plot",
    "Mesh surfaces": "surface wireframe 3d plot",
    "Raster files and page export": "png bmp gif tiff ppm export save image",
    "Image mode and image files": "image pixel pixels bitmap raster",
    "Transparency": "alpha opacity translucent",
    "Dialog widgets: callbacks and item lists": "gui dialog widget event",
    "Dialog widgets: dialogs and the first creators": "gui dialog widget button form",
    "Dialog settings": "gui dialog widget",
    "Dialog widgets: images, lists, composite and menu widgets": "gui dialog widget menu",
    "Dialog widgets: tables": "gui dialog widget table spreadsheet",
    "The logo": "logo",
}


def search_words(text):
    """Text as the search box compares it: lower case, with the British
    spellings the library uses in their American form, so that either
    finds the other (the page's script does the same to what is typed)."""
    text = text.lower()
    for british, american in SPELLINGS:
        text = text.replace(british, american)
    return " ".join(text.split())


SPELLINGS = (("colour", "color"), ("grey", "gray"), ("centre", "center"))

SEARCH = """<script>
// Shows the rows that hold every word typed: in the routine's name,
// signature or description, its section's title or the section's task words
// (each row's data-words, which spell colour as color).
var box = document.getElementById("search"), count = document.getElementById("count");
var rows = Array.prototype.slice.call(document.querySelectorAll("#routines tr"));
var texts = rows.map(function (r) { return r.getAttribute("data-words"); });
function searchWords(text) {
  text = text.toLowerCase();
  %s
  return text;
}
function filter() {
  var words = searchWords(box.value).split(/\\s+/).filter(function (w) { return w; });
  var shown = 0;
  rows.forEach(function (r, i) {
    var hit = words.every(function (w) { return texts[i].indexOf(w) >= 0; });
    r.style.display = hit ? "" : "none";
    if (hit) shown++;
  });
  count.textContent = shown + " of " + rows.length + " routines";
}
box.addEventListener("input", filter);
filter();
</script>""" % "\n  ".join('text = text.split("%s").join("%s");' % pair for pair in SPELLINGS)


def index_page(preface, sections, routines):
    body = ["<h1>Vexlar routine reference</h1>", paragraphs(preface), "<h2>Sections</h2>", "<ul>"]
    for s in sections:
        n = sum(len(g.routines) for g in s.items if isinstance(g, Group))
        body.append('<li><a href="%s.html">%s</a> (%d)</li>' % (s.slug, html.escape(s.title), n))
    body += ["</ul>", "<h2>All routines</h2>",
             '<p><input id="search" type="search" placeholder="Search names, arguments and descriptions" '
             'autofocus> <span id="count">%d routines</span></p>' % len(routines),
             '<table id="routines">']
    for name, decl, section, text in routines:
        description = " ".join(t.strip() for t in text)
        words = search_words(" ".join([name, decl, description, section.title, TASK_WORDS.get(section.title, "")]))
        body.append('<tr data-words="%s"><td class="name"><a href="%s.html#%s">%s</a></td>'
                    '<td class="text"><code>%s</code><br>%s</td></tr>'
                    % (html.escape(words), section.slug, name, name, html.escape(decl), html.escape(description)))
    body += ["</table>", SEARCH]
    return page("Vexlar routine reference", "\n".join(body))


def wrap(lines, indent):
    """Comment lines as plain text: running text refilled, indented lines kept."""
    out, prose = [], []

    def close():
        if prose:
            out.extend(textwrap.wrap(" ".join(prose), 78 - len(indent), initial_indent=indent,
                                     subsequent_indent=indent))
            prose.clear()

    for line in lines:
        if not line.strip():
            close()
            out.append("")
        elif line.startswith("  "):
            close()
            out.append(indent + line)
        else:
            prose.append(line.strip())
    close()
    return out


def plain_text(preface, sections):
    out = ["VEXLAR(3)", "", "NAME", "    vexlar - the routine interface of the Vexlar plotting library", "",
           "DESCRIPTION"] + wrap(preface, "    ") + [""]
    for s in sections:
        out += [s.title.upper(), ""]
        if s.intro:
            out += wrap(s.intro, "    ") + [""]
        for item in s.items:
            if not isinstance(item, Group):
                out += wrap(item, "    ") + [""]
                continue
            out += ["    " + decl for _, decl in item.types + item.routines]
            out += wrap(item.text, "        ") + [""]
    return "\n".join(out).rstrip("\n") + "\n"


def write(path, text):
    # Unchanged text keeps the file's time.
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--header", required=True)
    ap.add_argument("--examples")
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    preface, sections = parse(args.header)
    routines = []
    for s in sections:
        for g in s.items:
            if isinstance(g, Group):
                routines += [(name, decl, s, g.text) for name, decl in g.routines]
    names = [r[0] for r in routines]
    slugs = [s.slug for s in sections]
    stale = sorted(set(TASK_WORDS) - {s.title for s in sections})
    if stale:
        sys.exit("gen_reference.py: task words for sections that %s does not have: %s" % (args.header, stale))
    if len(set(names)) != len(names) or len(set(slugs)) != len(slugs) or "index" in slugs:
        sys.exit("gen_reference.py: a routine or a section title appears twice in %s" % args.header)
    calls = example_calls(args.examples, set(names))
    os.makedirs(args.out, exist_ok=True)
    wanted = {"index.html", "vexlar.txt"}
    for i, s in enumerate(sections):
        write(os.path.join(args.out, s.slug + ".html"), section_page(sections, i, calls))
        wanted.add(s.slug + ".html")
    routines.sort(key=lambda r: r[0])
    write(os.path.join(args.out, "index.html"), index_page(preface, sections, routines))
    write(os.path.join(args.out, "vexlar.txt"), plain_text(preface, sections))
    # Pages of sections that are gone.
    for old in os.listdir(args.out):
        if old not in wanted:
            os.remove(os.path.join(args.out, old))
    return 0


if __name__ == "__main__":
    sys.exit(main())
