#!/usr/bin/env python3
# The search box of the routine reference, run as a reader types into it:
# the page's own script is run by node over the rows of the generated
# index, with a stand-in for the few parts of the page it touches (the box,
# the count, the rows and their display style). Words of a task must find
# their routines, in either spelling of colour, and narrow the list.
# Usage: check_search.py REFERENCE_INDEX_HTML
# Exits 77 (skipped) without node.
import html.parser
import json
import os
import shutil
import subprocess
import sys
import tempfile

# What is typed -> routines that must be shown, and routines that must not.
CASES = [
    ("contour", {"contur", "contur2", "conmat", "conshd"}, {"curve", "setvlt"}),
    ("histogram", {"histog"}, {"contur"}),
    ("bar graph", {"bars", "barwth"}, {"curve"}),
    ("colormap", {"setvlt", "myvlt"}, {"curve"}),
    ("color bar", {"zaxis", "posbar", "graf3"}, {"contur"}),
    ("colour bar", {"zaxis", "posbar", "graf3"}, {"contur"}),
    ("Colour", {"setclr", "setrgb"}, {"legtit"}),
    ("scatter", {"symbol", "rlsymb"}, {"contur"}),
    ("legend", {"legend", "legini"}, {"contur"}),
    ("curve", {"curve"}, {"setvlt"}),
]

DRIVER = r"""
const fs = require("fs"), vm = require("vm");
const page = JSON.parse(fs.readFileSync(process.argv[process.argv.length - 1], "utf8"));
let handler = null;
const searchBox = { value: "", addEventListener: function (kind, f) { if (kind === "input") handler = f; } };
const countText = { textContent: "" };
const tableRows = page.rows.map(function (r) {
  return { name: r.name, textContent: r.text, style: {},
           getAttribute: function (a) { return a === "data-words" ? r.words : null; } };
});
const document = {
  getElementById: function (id) { return id === "search" ? searchBox : id === "count" ? countText : null; },
  querySelectorAll: function (sel) { return sel === "#routines tr" ? tableRows : []; },
};
vm.runInNewContext(page.script, { document: document });
const shown = {};
page.queries.forEach(function (q) {
  searchBox.value = q;
  handler();
  shown[q] = { names: tableRows.filter(function (r) { return r.style.display !== "none"; }).map(function (r) { return r.name; }),
               count: countText.textContent };
});
process.stdout.write(JSON.stringify(shown));
"""


class Index(html.parser.HTMLParser):
    """The rows of the routine table (name, data-words, the text shown) and
    the script."""

    def __init__(self, path):
        super().__init__()
        self.rows, self.script, self._row, self._in_script, self._in_name = [], "", None, False, False
        with open(path, encoding="utf-8") as f:
            self.feed(f.read())

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "tr":
            self._row = {"name": "", "words": a.get("data-words"), "text": ""}
            self.rows.append(self._row)
        elif tag == "td" and a.get("class") == "name":
            self._in_name = True
        elif tag == "script":
            self._in_script = True

    def handle_endtag(self, tag):
        if tag == "tr":
            self._row = None
        elif tag == "td":
            self._in_name = False
        elif tag == "script":
            self._in_script = False

    def handle_data(self, data):
        if self._in_script:
            self.script += data
        elif self._row is not None:
            self._row["text"] += data
            if self._in_name:
                self._row["name"] += data.strip()


def main():
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        print("node is not installed (Debian package nodejs): the search of the reference is not run")
        sys.exit(77)
    index = Index(sys.argv[1])
    if not index.rows or "addEventListener" not in index.script:
        sys.exit("%s: no routine rows or no search script" % sys.argv[1])
    page = {"rows": index.rows, "script": index.script, "queries": [q for q, _, _ in CASES]}
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "page.json")
        with open(data, "w") as f:
            json.dump(page, f)
        out = subprocess.run([node, "-e", DRIVER, data], check=True, stdout=subprocess.PIPE,
                             universal_newlines=True).stdout
    shown = json.loads(out)
    problems = []
    for query, wanted, unwanted in CASES:
        names = set(shown[query]["names"])
        if not wanted <= names:
            problems.append("searching %r does not list %s" % (query, sorted(wanted - names)))
        if names & unwanted:
            problems.append("searching %r lists %s" % (query, sorted(names & unwanted)))
        expected_count = "%d of %d routines" % (len(names), len(index.rows))
        if shown[query]["count"] != expected_count:
            problems.append("searching %r shows the count %r, not %r" % (query, shown[query]["count"], expected_count))
    if problems:
        sys.exit("\n".join(problems))
    print("the search box finds the routines of every task word typed (%s)" % ", ".join(q for q, _, _ in CASES))


if __name__ == "__main__":
    main()
