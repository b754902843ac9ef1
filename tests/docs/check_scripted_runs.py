#!/usr/bin/env python3
# The readme's section "Windows, dialogs and scripted runs" (installed with
# the documents) keeps up with the library:
#  - every environment variable that the library reads (a getenv of a
#    VEXLAR name in its sources) is named there;
#  - every word that the readers of the input script accept (the verbs,
#    actions, buttons, keys and answers of platform/input_script.cpp,
#    platform/toolkit_headless_input.cpp and platform/toolkit_headless.cpp)
#    is named there;
#  - its worked example quotes examples/dialog_hello.input as it is, its
#    run line names the script and the built program where they are, the
#    folder it names for an installed copy is where the examples are
#    installed, and the example run with it prints the lines the section
#    shows.
# Usage: check_scripted_runs.py BUILD_DIR SOURCE_DIR
import os
import re
import subprocess
import sys

BUILD, SOURCE = (os.path.realpath(a) for a in sys.argv[1:3])
LIBRARY_FOLDERS = ("base", "kernel", "output", "charts", "fields", "plot3d", "gui", "quick", "platform",
                   "perl", "python")
SCRIPT_READERS = ("platform/input_script.cpp", "platform/toolkit_headless_input.cpp",
                  "platform/toolkit_headless.cpp")
problems = []


def section(text, title):
    """The lines of a readme section, up to the next heading of its level or above."""
    lines = text.splitlines()
    level = title.split()[0]
    start = lines.index(title)
    end = next((i for i in range(start + 1, len(lines))
                if lines[i].startswith("#") and len(lines[i].split()[0]) <= len(level)), len(lines))
    return lines[start + 1:end]


def named(word, text):
    return re.search(r"(?<![A-Za-z0-9_])" + re.escape(word) + r"(?![A-Za-z0-9_])", text) is not None


def variables_read():
    found = set()
    for folder in LIBRARY_FOLDERS:
        for root, _, files in os.walk(os.path.join(SOURCE, folder)):
            for f in files:
                if os.path.splitext(f)[1] in (".c", ".cpp", ".h", ".xs", ".pm", ".py"):
                    with open(os.path.join(root, f), encoding="utf-8", errors="replace") as src:
                        found.update(re.findall(r'getenv\(\s*"(VEXLAR[A-Z0-9_]*)"', src.read()))
    return found


def script_words():
    words = set()
    for reader in SCRIPT_READERS:
        with open(os.path.join(SOURCE, reader), encoding="utf-8") as f:
            code = f.read()
        # Compared words: the verb, the action and their arguments.
        words.update(re.findall(r'\b(?:verb|action|how|button|dir|shift|name) [!=]= "([^"]+)"', code))
        # The tables of key names and of answers.
        words.update(re.findall(r'\{"([A-Z]+)", (?:VX_KEY_[A-Z]+|VX_ANSWER_[A-Z]+|\d+)\}', code))
    return words


with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
    readme = f.read()
try:
    body = section(readme, "### Windows, dialogs and scripted runs")
except ValueError:
    body = []
    problems.append("README.md has no section \"### Windows, dialogs and scripted runs\"")
text = "\n".join(body)

for variable in sorted(variables_read()):
    if not named(variable, text):
        problems.append("the environment variable %s is read by the library but not named in the section" % variable)
words = script_words()
if not {"click", "widget", "type", "RETURN", "YES"} <= words:
    problems.append("the script readers' words were not found (%s): has a reader moved?" % sorted(words))
for word in sorted(words):
    if not named(word, text):
        problems.append("the input script's word %r is not named in the section" % word)

# The worked example: the script and the lines, each an indented block.
blocks, block = [], []
for line in body + [""]:
    if line.startswith("    "):
        block.append(line[4:])
    elif block and line.strip() == "":
        blocks.append(block)
        block = []
with open(os.path.join(SOURCE, "examples", "dialog_hello.input"), encoding="utf-8") as f:
    script = f.read().splitlines()
if script not in blocks:
    problems.append("the section does not quote examples/dialog_hello.input as it is")
# The run line: the script from the source folder, the program from the
# build folder (written as build/).
run_line = next((b[0].split() for b in blocks if b and b[0].startswith("VEXLAR_INPUT=")), None)
if run_line is None:
    problems.append("the section does not show the run of dialog_hello with its script")
else:
    script_path, program = run_line[0].split("=", 1)[1], run_line[-1]
    if not os.path.isfile(os.path.join(SOURCE, script_path)):
        problems.append("the run line's script %s is not in the source folder" % script_path)
    built = os.path.join(BUILD, program[len("build/"):]) if program.startswith("build/") else ""
    if os.path.realpath(built) != os.path.realpath(os.path.join(BUILD, "examples", "example_dialog_hello")):
        problems.append("the run line's program %s is not the built example" % program)
with open(os.path.join(SOURCE, "docs", "CMakeLists.txt"), encoding="utf-8") as f:
    docs_cmake = f.read()
doc_dir = re.search(r"set\(VEXLAR_DOC_DIR \$\{CMAKE_INSTALL_DATADIR\}/(\S+)\)", docs_cmake)
installed = "$PREFIX/share/%s/examples" % (doc_dir.group(1) if doc_dir else "?")
if doc_dir is None or "DESTINATION ${VEXLAR_DOC_DIR}/examples" not in docs_cmake or not named(installed, text):
    problems.append("the section does not name %s, where the examples are installed" % installed)
printed = next((b for b in blocks if b and b[0].startswith("dialog_hello: ")), None)
example = os.path.join(BUILD, "examples", "example_dialog_hello")
if printed is None:
    problems.append("the section does not show what dialog_hello prints")
elif not os.path.exists(example):
    problems.append("%s was not built" % example)
else:
    env = dict(os.environ, VEXLAR_INPUT=os.path.join(SOURCE, "examples", "dialog_hello.input"),
               VEXLAR_WINDOWS_STRICT="1")
    env.pop("DISPLAY", None)
    run = subprocess.run([example], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if run.returncode != 0 or run.stdout.decode().splitlines() != printed:
        problems.append("dialog_hello with its script printed\n  %s\n(exit %d, %s) where the section shows\n  %s" %
                        ("\n  ".join(run.stdout.decode().splitlines()), run.returncode,
                         run.stderr.decode(errors="replace").strip(), "\n  ".join(printed)))

for p in problems:
    print(p)
print("the section on scripted runs: %s" % ("%d problems" % len(problems) if problems else "up to date"))
sys.exit(1 if problems else 0)
