#!/usr/bin/env python3
# The documents of an installed copy, as a reader finds them: the build is
# installed into a scratch prefix and share/doc/vexlar is read.
#  - reference/index.html lists every routine that include/vexlar.h
#    declares (as the export list reads the header, bindings/tables.py), each
#    with its signature and the header's comment above it (the text of its
#    docstring and POD entry);
#  - every link and picture of every page resolves, anchors included;
#  - gallery/index.html shows every picture of its folder, and the build's
#    gallery shows each window picture (*.img) through its PNG;
#  - every example source of examples/ is installed.
# Planted faults (a picture gone, a picture not on the page, a routine left
# out of the index, another routine's description, a dead anchor) must each
# be found.
# Usage: check_docs.py BUILD_DIR SOURCE_DIR
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

BUILD, SOURCE = (os.path.realpath(a) for a in sys.argv[1:3])
with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
    # Built with -DVEXLAR_GALLERY=OFF: no gallery to look at.
    GALLERY = "VEXLAR_GALLERY:BOOL=OFF" not in cache.read()
sys.path.insert(0, os.path.join(SOURCE, "bindings"))
import tables  # noqa: E402

EXAMPLE_KINDS = (".c", ".cpp", ".py", ".pl", ".input", ".fits")


class Page(html.parser.HTMLParser):
    """The links (href, src) and ids of one page, and the routine rows of a
    reference index (name, signature, description)."""

    def __init__(self, path):
        super().__init__()
        self.links, self.ids, self.rows = [], set(), []
        self._cell, self._row = None, None
        with open(path, encoding="utf-8") as f:
            self.feed(f.read())

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        for key in ("href", "src"):
            if key in a:
                self.links.append(a[key])
        if tag == "tr":
            self._row = []
        elif tag == "td" and self._row is not None:
            self._cell = []
            self._row.append(self._cell)
        elif tag == "br" and self._cell is not None:
            self._cell.append("\n")

    def handle_endtag(self, tag):
        if tag == "td":
            self._cell = None
        elif tag == "tr" and self._row is not None:
            cells = ["".join(c) for c in self._row]
            if len(cells) == 2:
                signature, _, text = cells[1].partition("\n")
                self.rows.append((cells[0].strip(), signature.strip(), text.strip()))
            self._row = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)


def pages(root):
    for folder, _, files in os.walk(root):
        for f in sorted(files):
            if f.endswith(".html"):
                yield os.path.join(folder, f)


def dead_links(root):
    """Links of the pages below root that lead nowhere: a missing file, or
    an anchor that the page it names lacks."""
    problems, parsed = [], {}

    def ids(path):
        if path not in parsed:
            parsed[path] = Page(path).ids
        return parsed[path]

    for path in pages(root):
        for link in Page(path).links:
            url = urllib.parse.urlsplit(link)
            if url.scheme or url.netloc:
                problems.append("%s: a link leaves the installation: %s" % (os.path.relpath(path, root), link))
                continue
            target = os.path.normpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(url.path))) \
                if url.path else path
            if not os.path.isfile(target):
                problems.append("%s: dead link %s" % (os.path.relpath(path, root), link))
            elif url.fragment and target.endswith(".html") and url.fragment not in ids(target):
                problems.append("%s: no anchor #%s in %s" % (os.path.relpath(path, root), url.fragment,
                                                               os.path.relpath(target, root)))
    return problems


def reference_problems(reference):
    """What the index lacks of the routines the header declares."""
    header = os.path.join(SOURCE, "include", "vexlar.h")
    declared = tables.parse_header(header)
    described = tables.header_descriptions(header)
    rows = Page(os.path.join(reference, "index.html")).rows
    listed = {name: (signature, text) for name, signature, text in rows}
    problems = ["reference/index.html lists %s twice" % n for n in sorted(listed) if [r[0] for r in rows].count(n) > 1]
    problems += ["reference/index.html lacks %s" % n for n in sorted(set(declared) - set(listed))]
    problems += ["reference/index.html lists %s, which the header does not declare" % n
                 for n in sorted(set(listed) - set(declared))]
    for name in sorted(set(declared) & set(listed)):
        signature, text = listed[name]
        if not re.search(r"\b%s\s*\(" % re.escape(name), signature):
            problems.append("reference/index.html: the signature of %s is %r" % (name, signature))
        if not text:
            problems.append("reference/index.html: %s has no description" % name)
        elif " ".join(text.split()) != " ".join(" ".join(described.get(name, [])).split()):
            # The docstrings and the POD show that comment: all three agree.
            problems.append("reference/index.html: the description of %s is not the header's comment above it" % name)
    return problems


def gallery_problems(gallery):
    """Files of the gallery folder that its page does not show."""
    index = os.path.join(gallery, "index.html")
    if not os.path.isfile(index):
        return ["%s is missing" % index]
    shown = {os.path.normpath(urllib.parse.unquote(urllib.parse.urlsplit(link).path)) for link in Page(index).links}
    problems = []
    files = sorted(f for f in os.listdir(gallery) if f != "index.html")
    for f in files:
        # A window picture of the own image format is shown as its PNG.
        if f not in shown and not (f.endswith(".img") and f + ".png" in shown):
            problems.append("%s: %s is not on the page" % (os.path.basename(gallery), f))
    return problems


def example_problems(examples):
    wanted = sorted(f for f in os.listdir(os.path.join(SOURCE, "examples")) if f.endswith(EXAMPLE_KINDS))
    have = set(os.listdir(examples)) if os.path.isdir(examples) else set()
    return ["examples/%s is not installed" % f for f in wanted if f not in have]


def check(doc):
    problems = reference_problems(os.path.join(doc, "reference")) + dead_links(doc)
    if GALLERY:
        problems += gallery_problems(os.path.join(doc, "gallery"))
    return problems + example_problems(os.path.join(doc, "examples"))


def planted(doc, scratch):
    """Each planted fault must be found: (what, change, text of the problem)."""

    def edit_index(old, new):
        def change(d):
            path = os.path.join(d, "reference", "index.html")
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(re.sub(old, new, text, count=1))
        return change

    cases = [("a routine left out of the index", edit_index(r'<tr[^>]*><td class="name"><a href="[^"]*#curve">.*?</tr>\n', ""),
              "reference/index.html lacks curve"),
             ("an anchor that names no routine", edit_index('#vxlini"', '#vxlinx"'), "no anchor #vxlinx"),
             ("a description that is another routine's",
              edit_index(r'(#wglab">wglab</a></td><td class="text"><code>[^<]*</code><br>)[^<]*',
                         r'\1Closes the running dialog as its OK does.'),
              "the description of wglab is not the header's comment"),
             ("a section page gone", lambda d: os.remove(os.path.join(d, "reference", "curves.html")),
              "dead link curves.html")]
    if GALLERY:
        picture = sorted(f for f in os.listdir(os.path.join(doc, "gallery")) if f.endswith(".png"))[0]
        cases += [("a picture removed", lambda d: os.remove(os.path.join(d, "gallery", picture)),
                   "dead link %s" % picture),
                  ("a picture not on the page",
                   lambda d: shutil.copy(os.path.join(d, "gallery", picture), os.path.join(d, "gallery", "unlisted.png")),
                   "unlisted.png is not on the page")]
    problems = []
    for what, change, expected in cases:
        copy = os.path.join(scratch, "planted")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(doc, copy)
        change(copy)
        found = check(copy)
        if not any(expected in p for p in found):
            problems.append("planted fault not found (%s): wanted %r among %s" % (what, expected, found[:5]))
    return problems


def main():
    scratch = tempfile.mkdtemp(prefix="vexlar-docs-")
    try:
        prefix = os.path.join(scratch, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, VEXLAR_INSTALL_SHORELINES="0"))
        doc = os.path.join(prefix, "share", "doc", "vexlar")
        problems = check(doc)
        # The build's own gallery folder still holds the window pictures.
        if GALLERY:
            problems += gallery_problems(os.path.join(BUILD, "gallery"))
        if not problems:
            problems = planted(doc, scratch)
    finally:
        shutil.rmtree(scratch)
    if problems:
        sys.exit("\n".join(problems))
    print("the reference lists every routine; every link of the installed documents resolves; %severy "
          "example is installed; the planted faults were found"
          % ("the gallery page shows every picture; " if GALLERY else "(no gallery in this build) "))


if __name__ == "__main__":
    main()
