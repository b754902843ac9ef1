#!/usr/bin/env python3
# tools/README.md keeps up with tools/:
#  - every file and folder of tools/ is named there (as `name`, `tools/name`
#    or a path below `tools/name/`);
#  - every path below tools/ that it names exists, and so does every tool
#    that a heading or the first column of the helpers' table names.
# Usage: check_tools_readme.py SOURCE_DIR
import os
import re
import sys

SOURCE = os.path.realpath(sys.argv[1])
TOOLS = os.path.join(SOURCE, "tools")
README = os.path.join(TOOLS, "README.md")


def named(text):
    """The first word of every `...` span of the readme."""
    return [m.group(1).split()[0] for m in re.finditer(r"`([^`]+)`", text) if m.group(1).split()]


def listed_tools(text):
    """The tools that the headings and the first column of the helpers'
    table name."""
    places, heading = [], ""
    for line in text.splitlines():
        if line.startswith("#"):
            heading = line
            places.append(line)
        elif heading == "## Build and test helpers" and line.startswith("|") and line.count("|") > 2:
            places.append(line.split("|")[1])
    return {word for place in places for word in named(place)}


def problems(text, entries):
    words = named(text)
    found = []
    for entry in entries:
        if not any(w == entry or w.startswith(entry + "/") or w == "tools/" + entry or
                   w.startswith("tools/" + entry + "/") for w in words):
            found.append("tools/%s is not named in tools/README.md" % entry)
    for word in set(words) | listed_tools(text):
        path = word if word.startswith("tools/") else None
        if path is None and word in listed_tools(text) and re.match(r"^[\w.-]+\.\w+$", word):
            path = "tools/" + word
        if path is not None and not os.path.exists(os.path.join(SOURCE, path)):
            found.append("tools/README.md names %s, which does not exist" % word)
    return found


def main():
    with open(README) as f:
        text = f.read()
    entries = sorted(e for e in os.listdir(TOOLS) if e != "README.md" and not e.startswith(".") and
                     e != "__pycache__")
    found = problems(text, entries)
    # Planted faults: a tool that the readme does not name, and a tool that
    # it names but that is gone.
    if not problems(text, entries + ["planted_tool.py"]):
        found.append("a tool missing from the readme went unnoticed")
    if not problems(text + "\n## Planted: `gone_tool.py`\n", entries):
        found.append("a readme entry of a missing tool went unnoticed")
    if found:
        sys.exit("\n".join(found))
    print("tools/README.md names the %d entries of tools/" % len(entries))


if __name__ == "__main__":
    main()
