#!/usr/bin/env python3
# The setup program vexlar-setup, run as a user runs it: from the build's
# distribution folder (the target `distribution`), with its questions
# answered on standard input or by --yes, the registry store in a scratch
# file. Most runs use a small distribution (the data and the documents but
# their largest files, every other row listed as not made) so that a run
# takes a moment; one run installs everything and is compared with cmake
# --install of the same build.
# Usage (after cmake --build BUILD_DIR --target distribution vexlar_setup_test):
#   test_setup.py BUILD_DIR SOURCE_DIR [unittest arguments]
import fcntl
import functools
import hashlib
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

BUILD = os.path.realpath(sys.argv[1])
SOURCE = os.path.realpath(sys.argv[2])
DIST = os.path.join(BUILD, "dist")
TEST_PROGRAM = os.path.join(BUILD, "setup", "vexlar_setup_test")
with open(os.path.join(BUILD, "CMakeCache.txt")) as cache:
    CACHE = cache.read()
SANITIZED = "VEXLAR_SANITIZE:BOOL=ON" in CACHE
# The shared sanitizer runtime of the build's compiler.
ASAN_RUNTIME = "".join(line.split("=", 1)[1] for line in CACHE.splitlines()
                       if line.startswith("VEXLAR_ASAN_RUNTIME:INTERNAL="))


# The Python 2.7 interpreter the build made its module for ("" when none).
PYTHON2 = "".join(line.split("=", 1)[1] for line in CACHE.splitlines()
                  if line.startswith("VEXLAR_PYTHON2:FILEPATH=") and "VEXLAR_PYTHON2_INCLUDE:PATH=/" in CACHE)


@functools.lru_cache(maxsize=None)
def python3_interpreter():
    """The Python 3 the build made its module for, as the interpreter's own
    file: a version manager's launcher in its place runs a shell and more
    programs first, each of them with the sanitizer runtime preloaded."""
    named = "".join(line.split("=", 1)[1] for line in CACHE.splitlines()
                    if line.startswith("VEXLAR_PYTHON3:FILEPATH=")) or "python3"
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return subprocess.run([named, "-c", "import sys; print(sys.executable)"], stdout=subprocess.PIPE,
                          universal_newlines=True, check=True, env=env).stdout.strip()


def sanitizer_env():
    """What a program that loads the (instrumented) installed library needs."""
    if not SANITIZED:
        return {}
    return {"LD_PRELOAD": ASAN_RUNTIME, "ASAN_OPTIONS": "detect_leaks=0"}


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_text(path, text, mode="w"):
    with open(path, mode) as f:
        f.write(text)


def exec_arguments(value):
    """The arguments of a desktop entry's Exec value: the key's string
    escapes undone, then the words split, quoted ones with their
    backslash escapes (of ", `, $ and backslash) undone, and %% read as %."""
    value = value.replace("\\\\", "\\")
    args, word, quoted, i = [], None, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value):
            word += value[i + 1]
            i += 1
        elif c == '"':
            quoted = not quoted
            word = word or ""
        elif c == " " and not quoted:
            if word is not None:
                args.append(word)
            word = None
        else:
            word = (word or "") + c
        i += 1
    if word is not None:
        args.append(word)
    return [a.replace("%%", "%") for a in args]


@functools.lru_cache(maxsize=None)
def table_rows():
    """The rows of the file tables: (name in the distribution, target, size)."""
    out = subprocess.run([os.path.join(BUILD, "setup", "vexlar_setup_list")], stdout=subprocess.PIPE,
                         universal_newlines=True, check=True).stdout
    return tuple(tuple(line.split("\t")) for line in out.splitlines())


def listing(folder):
    """Every entry below folder: {relative path: ('d',) | ('l', target) | ('f', bytes digest, mode)}."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for d in list(dirs):
            p = os.path.join(root, d)
            if os.path.islink(p):
                found[os.path.relpath(p, folder)] = ("l", os.readlink(p))
                dirs.remove(d)
            else:
                found[os.path.relpath(p, folder)] = ("d",)
        for f in files:
            p = os.path.join(root, f)
            rel = os.path.relpath(p, folder)
            if os.path.islink(p):
                found[rel] = ("l", os.readlink(p))
            else:
                found[rel] = ("f", hashlib.sha256(read_bytes(p)).hexdigest(), stat.S_IMODE(os.lstat(p).st_mode))
    return found


GALLERY = "share/doc/vexlar/gallery/"


def light(target):
    """The rows below share/ but the largest files, which no run of a small
    distribution reads: the coastline and river files and the gallery's
    pictures (its folder row and its page stay)."""
    picture = target.startswith(GALLERY) and target not in (GALLERY, GALLERY + "index.html")
    return target.startswith("share/") and not target.endswith(".b") and not picture


# Whether the build draws the gallery and installs its page, which the
# Overview menu entry opens: a build without it has no such entry.
GALLERY_BUILT = "VEXLAR_GALLERY:BOOL=OFF" not in CACHE
OVERVIEW = "share/applications/vexlar-overview.desktop"
MENU_FILES = {"etc/xdg/menus/applications-merged/vexlar-vozude.menu",
              "share/desktop-directories/vexlar-vozude.directory",
              "share/applications/vexlar-examples.desktop", "share/applications/vexlar-readme.desktop"} | \
    ({OVERVIEW} if GALLERY_BUILT else set())


def as_user(uid):
    """A preexec_fn: the program runs as the user uid (and its group); None
    for the user that runs the tests."""
    if uid is None or uid == os.geteuid():
        return None

    def apply():
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)
    return apply


def barrier_for(path, uid):
    """The first folder on the way to path that the user uid (in its own
    group alone, as as_user runs it) may not pass, or path itself when it
    may not run it; None when it may run path."""
    def may_pass(where):
        st = os.stat(where)
        shift = 6 if st.st_uid == uid else 3 if st.st_gid == uid else 0
        return st.st_mode & (0o1 << shift) != 0
    way = os.path.realpath(path)
    folder = "/"
    for name in way.split("/")[1:]:
        if not may_pass(folder):
            return folder
        folder = os.path.join(folder, name)
    return None if may_pass(way) else way


class Scratch(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vexlar-setup-")
        self.registry = os.path.join(self.tmp, "registry")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def program_for(self, program, user):
        """program, or, where the user uid may not reach it (a build tree
        below a home folder of mode 0700), a copy of it that the user can
        run; the test is skipped, saying why, when there is none."""
        if user is None or user == os.geteuid() or barrier_for(program, user) is None:
            return program
        copies = tempfile.mkdtemp(prefix="vexlar-setup-programs-")
        self.addCleanup(shutil.rmtree, copies, True)
        os.chmod(copies, 0o755)
        copy = os.path.join(copies, os.path.basename(program))
        shutil.copy2(program, copy)
        barrier = barrier_for(copy, user)
        if barrier is not None:
            self.skipTest("the user %d can reach neither %s nor a copy of it in %s (not past %s)" %
                          (user, program, copies, barrier))
        return copy

    def small_dist(self, name="dist", keep=None):
        """A distribution folder holding the rows whose target keep()
        accepts (of a folder row, the files whose target it accepts), the
        others listed as not made; by default the light rows."""
        keep = keep or light
        folder = os.path.join(self.tmp, name)
        absent = []
        for dist_name, target, _ in table_rows():
            src = os.path.join(DIST, dist_name)
            if keep(target) and os.path.lexists(src):
                os.makedirs(os.path.dirname(os.path.join(folder, dist_name)), exist_ok=True)
                if dist_name.endswith("/"):
                    shutil.copytree(src, os.path.join(folder, dist_name), dirs_exist_ok=True,
                                    ignore=lambda d, names: [n for n in names if not keep(target + n)])
                elif os.path.islink(src):
                    os.symlink(os.readlink(src), os.path.join(folder, dist_name))
                else:
                    shutil.copy2(src, os.path.join(folder, dist_name))
            else:
                absent.append(dist_name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "setup-absent"), "w") as f:
            f.write("".join(n + "\n" for n in absent))
        return folder

    def setup(self, args, cwd, stdin="", env=None, program=TEST_PROGRAM, before=(), preexec_fn=None, raw=False,
              user=None):
        """Run the program (after the command words before, such as a
        wrapper), as the user uid user when given; raw: its output as
        bytes."""
        e = dict(os.environ, VEXLAR_REGISTRY=self.registry)
        for name in ("VEXLAR_SETUP_TEST_STRINGS", "VEXLAR_SETUP_TEST_ITEMS", "VEXLAR_SETUP_TEST_SWAP",
                     "VEXLAR_SETUP_TEST_STOP"):
            e.pop(name, None)
        e.update(env or {})
        program = self.program_for(program, user)
        r = subprocess.run(list(before) + [program] + args, cwd=cwd, input=stdin.encode() if raw else stdin,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=not raw, env=e,
                           preexec_fn=preexec_fn or as_user(user))
        return r.returncode, r.stdout

    def installed_in(self, name, dist):
        """A new folder of the scratch folder named after name, its listing,
        and the prefix p in it where dist is installed."""
        parent = os.path.join(self.tmp, re.sub(r"[ /]", "-", name))
        os.mkdir(parent)
        before = listing(parent)
        p = os.path.join(parent, "p")
        self.assertEqual(self.setup(["--yes", "--prefix", p], dist)[0], 0)
        return parent, before, p

    def installed_as(self, name, dist, user):
        """As installed_in, run by the user uid, whose the new folder and
        the registry store in it are: that folder and the prefix p."""
        parent = os.path.join(self.tmp, re.sub(r"[ /']", "-", name))
        os.mkdir(parent)
        os.chown(parent, user, user)
        self.registry = os.path.join(parent, "registry")
        p = os.path.join(parent, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist, user=user)
        self.assertEqual(rc, 0, out)
        return parent, p

    def registry_values(self):
        if not os.path.exists(self.registry):
            return {}
        values = {}
        for line in read_bytes(self.registry).decode().splitlines(True):
            if "=" in line and not line.startswith("["):
                k, v = line.rstrip("\n").split("=", 1)
                values[k] = v
        return values


class ScriptedRuns(Scratch):
    def test_messages_and_exit_codes(self):
        dist = self.small_dist()
        afile = os.path.join(self.tmp, "afile")
        write_text(afile, "")
        p = os.path.join(self.tmp, "p")
        long_name = os.path.join(self.tmp, "x" * 140)
        # (what, arguments, input, environment, exit code, texts the output holds, texts it lacks)
        cases = [
            ("welcome Cancel", [], "Cancel\n", {}, 0,
             ["VEXLAR Setup: This is the setup program for the graphics software\nVEXLAR 11.5 and "], ["From:"]),
            ("end of input at the folder", [], "OK\n", {}, 0, ["Installation Directory: [/opt/vexlar]"], ["From:"]),
            ("folder Cancel", [], "OK\nCancel\n", {}, 0, [], ["From:"]),
            ("missing parent", [], "OK\n%s/missing/deeper\n" % self.tmp, {}, 1,
             ["Vexlar Setup: Cannot create directory %s/missing/deeper\n" % self.tmp], ["From:"]),
            ("a file in the way", ["--yes", "--prefix", afile], "", {}, 1,
             ["Vexlar Setup: Cannot create directory %s\n" % afile], ["From:"]),
            ("a name too long", ["--yes", "--prefix", long_name], "", {}, 1,
             ["Cannot create directory %s" % long_name], ["From:"]),
            ("too many strings", ["--yes", "--prefix", p], "", {"VEXLAR_SETUP_TEST_STRINGS": "800"}, 1,
             ["setup: <<<< Too many files!\n"], ["This is the setup program", "From:"]),
            ("the registry cannot be written", ["--yes", "--prefix", p + "3"], "",
             {"VEXLAR_REGISTRY": os.path.join(afile, "registry")}, 1,
             ["the registry could not be written (%s/registry)" % afile], ["is ready"]),
            # An item left out is told; the run goes on as before.
            ("too many menu items", ["--yes", "--prefix", p + "2"], "", {"VEXLAR_SETUP_TEST_ITEMS": "60"}, 0,
             ["VEXLAR Setup: <<<< Not enough memory to add item\n"], []),
        ]
        for what, args, stdin, env, code, holds, lacks in cases:
            with self.subTest(what):
                rc, out = self.setup(args, dist, stdin, env)
                self.assertEqual(rc, code, out)
                for text in holds:
                    self.assertIn(text, out)
                for text in lacks:
                    self.assertNotIn(text, out)
        # Nothing was made by the runs that stopped early.
        self.assertFalse(os.path.exists(p))
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "missing")))

    def test_folder_rows(self):
        """A folder row installs every file of its folder; a folder inside
        it is reported, not skipped in silence, and the files still come."""
        dist = self.small_dist()
        rows = {r[0]: r[1] for r in table_rows() if r[0].endswith("/")}
        self.assertIn("doc/reference/", rows)
        os.mkdir(os.path.join(dist, "doc/reference/extra"))
        p = os.path.join(self.tmp, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        self.assertIn("Setup: <<<< Cannot open file doc/reference/extra\n", out)
        for name, target in rows.items():
            if os.path.isdir(os.path.join(dist, name)):
                want = sorted(f for f in os.listdir(os.path.join(dist, name)) if f != "extra")
                self.assertEqual(sorted(os.listdir(os.path.join(p, target))), want, name)
                self.assertEqual(out.count("From: %s  To: %s/%s" % (name, p, target)), 1, out)

    def test_progress_follows_the_weights(self):
        dist = self.small_dist()
        # One more row, of a file that this build does not make and a size
        # that is no number.
        write_text(os.path.join(dist, "setup-absent"), "test-absent\n", "a")
        rc, out = self.setup(["--yes", "--prefix", os.path.join(self.tmp, "p")], dist,
                             env={"VEXLAR_SETUP_TEST_STRINGS": "3"})
        self.assertEqual(rc, 0, out)
        self.assertIn("Not made by this build, left out: test-absent\n", out)
        shown = [int(line.rsplit(" ", 1)[1].rstrip("%")) for line in out.splitlines() if line.startswith("From: ")]
        sizes = [int(r[2]) for r in table_rows()]
        total, running, want = sum(sizes), 0, []
        for s in sizes:
            running += s
            want.append(min(100, int(100.0 / total * running)))
        want.append(100)
        self.assertEqual(len(shown), len(want))
        self.assertEqual(shown, want)
        self.assertEqual(shown[0], int(100.0 * sizes[0] / total))
        self.assertGreater(shown[0], 0)
        # The row without a number added nothing: the row before it is whole.
        self.assertEqual(shown[-2], 100)

    def test_lz_compressed_files_arrive_expanded(self):
        dist = self.small_dist()
        packed = ["README.md", "fonts/complx10.bdf", "map/map0.dat", "examples/world_map.c", "icons/vexlar48.png"]
        originals = {}
        for name in packed:
            path = os.path.join(dist, name)
            originals[name] = read_bytes(path)
            subprocess.run(["mscompress", path], check=True, stdout=subprocess.DEVNULL)
            os.replace(path + "_", path)
            self.assertEqual(read_bytes(path)[:4], b"SZDD")
            check = os.path.join(self.tmp, "msexpand.out")
            with open(path, "rb") as src, open(check, "wb") as dst:
                subprocess.run(["msexpand"], stdin=src, stdout=dst, check=True)
            self.assertEqual(read_bytes(check), originals[name], "msexpand of " + name)
        # A packed file cut short.
        cut = os.path.join(dist, "fonts/helve10.bdf")
        subprocess.run(["mscompress", cut], check=True, stdout=subprocess.DEVNULL)
        data = read_bytes(cut + "_")
        os.remove(cut + "_")
        write_text(cut, data[:len(data) // 2], "wb")
        p = os.path.join(self.tmp, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        self.assertIn("Setup: <<<< Cannot expand file fonts/helve10.bdf\n", out)
        self.assertFalse(os.path.exists(os.path.join(p, "share/vexlar/fonts/helve10.bdf")))
        targets = {r[0]: r[1] for r in table_rows()}
        for name in packed:
            self.assertEqual(read_bytes(os.path.join(p, targets[name])), originals[name], name)

    def test_menu_entries_for_any_folder_name(self):
        dist = self.small_dist()
        for name in ("plain", "we)ird],name $x `y` 100%"):
            with self.subTest(name):
                p = os.path.join(self.tmp, name)
                rc, out = self.setup(["--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out)
                entries = [f for f in MENU_FILES if f.endswith((".desktop", ".directory"))]
                self.assertEqual(sorted(os.listdir(os.path.join(p, "share/applications"))),
                                 sorted(os.path.basename(f) for f in entries if f.endswith(".desktop")))
                for f in entries:
                    r = subprocess.run(["desktop-file-validate", os.path.join(p, f)], stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT, universal_newlines=True)
                    self.assertEqual((r.returncode, r.stdout), (0, ""), f)
                readme = read_bytes(os.path.join(p, "share/applications/vexlar-readme.desktop")).decode()
                self.assertIn("\nName=Readme\n", readme)
                self.assertIn("\nCategories=Science;X-Vexlar-VOZUDE;\n", readme)
                self.assertTrue(os.path.exists(os.path.join(p, "etc/xdg/menus/applications-merged/vexlar-vozude.menu")))
                # The Overview entry opens the installed gallery page, which a
                # build without the gallery leaves out together with the entry.
                page = os.path.join(p, "share/doc/vexlar/gallery/index.html")
                self.assertEqual(os.path.isfile(page), GALLERY_BUILT)
                if not GALLERY_BUILT:
                    continue
                overview = read_bytes(os.path.join(p, OVERVIEW)).decode()
                exec_line = [line for line in overview.splitlines() if line.startswith("Exec=")]
                self.assertEqual(len(exec_line), 1, overview)
                opened = exec_arguments(exec_line[0][len("Exec="):])
                self.assertEqual(opened, ["xdg-open", page])
        # A name the commands cannot carry: no group, the rest installed.
        p = os.path.join(self.tmp, 'say "hi"')
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertIn("<<<< No menu group", out)
        self.assertFalse(os.path.exists(os.path.join(p, "share/applications/vexlar-readme.desktop")))
        self.assertTrue(os.path.exists(os.path.join(p, "share/vexlar/map/map0.dat")))


def installed_files(prefix):
    """What an install at prefix holds but the files that name the prefix
    (the manifest and the menu entries)."""
    return {k: v for k, v in listing(prefix).items() if k != MANIFEST and k not in MENU_FILES}


class DistributionFolders(Scratch):
    """The program installs the distribution beside it, from whatever folder
    it is started; one that lies in no distribution takes the current
    folder's; with neither it stops before it asks or changes anything and
    says where it looked."""

    def test_the_files_beside_the_program_from_any_folder(self):
        dist = self.small_dist(keep=fonts_and_a_link)
        # Another distribution, without the library's link.
        other = self.small_dist("other", keep=fonts_only)
        beside = os.path.join(dist, "vexlar-setup")
        shutil.copy2(TEST_PROGRAM, beside)
        alone = os.path.join(self.tmp, "alone", "vexlar-setup")
        os.makedirs(os.path.dirname(alone))
        shutil.copy2(TEST_PROGRAM, alone)
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.mkdir(elsewhere)
        link = os.path.join(self.tmp, "bin", "vexlar-setup")
        os.makedirs(os.path.dirname(link))
        os.symlink(beside, link)
        _, _, ref = self.installed_in("reference", dist)
        want = installed_files(ref)
        self.assertIn("lib/libvexlar.so", want)
        # (what, the program, the folder it is started from, whether it
        # installs dist)
        cases = [("started from another folder", beside, elsewhere, True),
                 ("started by a link to it from another folder", link, elsewhere, True),
                 ("started from another distribution", beside, other, True),
                 ("lying in no distribution, started in one", alone, dist, True),
                 ("neither beside it nor in the current folder", alone, elsewhere, False)]
        for what, program, cwd, installs in cases:
            with self.subTest(what):
                parent = os.path.join(self.tmp, re.sub(r"[ ,]", "-", what))
                os.mkdir(parent)
                p = os.path.join(parent, "p")
                store = read_bytes(self.registry) if os.path.exists(self.registry) else None
                rc, out = self.setup(["--yes", "--prefix", p], cwd, program=program)
                if not installs:
                    self.assertEqual((rc, out), (1, "VEXLAR Setup: <<<< Cannot find the distribution: looked beside "
                                                    "the program in %s and in the current folder %s\n" %
                                                    (os.path.dirname(alone), elsewhere)))
                    self.assertEqual(os.listdir(parent), [])
                    self.assertEqual(read_bytes(self.registry) if os.path.exists(self.registry) else None, store)
                    continue
                self.assertEqual(rc, 0, out[-2000:])
                self.assertEqual(installed_files(p), want)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], cwd, program=program)
                self.assertEqual(rc, 0, out)
                self.assertEqual(os.listdir(parent), [])


class IncompleteDistributions(Scratch):
    """A distribution that lacks a file its lists name, or holds one that
    cannot be read, installs nothing: before it asks anything the program
    names the first five such files and how many there are, changes
    nothing (an installation it would go over neither), registers nothing,
    gives no advice about the path and ends with exit status 1."""

    def test_nothing_is_asked_or_changed(self):
        # As root, the files are read as the user 65534: mode 000 keeps that
        # user out, not root.
        user = 65534 if os.geteuid() == 0 else os.geteuid()
        os.chmod(self.tmp, 0o755)
        libraries = ("lib/libvexlar.so.11.5", "lib/libvexlar.so.11", "lib/libvexlar.so", "lib/vexlar.pc")
        dist = self.small_dist(keep=lambda t: light(t) or os.path.basename(t).startswith("libvexlar.so") or
                               t.endswith("/pkgconfig/vexlar.pc"))
        parent, p = self.installed_as("installed", dist, user)
        page = sorted(os.listdir(os.path.join(dist, "doc/reference")))[0]
        rows = [name for name, _, _ in table_rows()]

        def only_the_absent_list(d):
            for name in os.listdir(d):
                path = os.path.join(d, name)
                shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
            shutil.copy2(os.path.join(DIST, "setup-absent"), d)

        def replaced(name, make):
            def change(d):
                os.remove(os.path.join(d, name))
                make(os.path.join(d, name))
            return change

        def unreadable(path):
            # A file of its own, not the one the copy's files are links of.
            shutil.copyfile(path, path + ".own")
            os.replace(path + ".own", path)
            os.chmod(path, 0)

        made_absent = set(read_bytes(os.path.join(DIST, "setup-absent")).decode().split())
        everything = [name for name in rows if name not in made_absent]
        # (what, the change to a copy of dist, the files named in list
        # order, how many there are)
        cases = [("a folder that holds only the list of what this build does not make", only_the_absent_list,
                  everything[:5], len(everything)),
                 ("a distribution without its lib folder", lambda d: shutil.rmtree(os.path.join(d, "lib")),
                  list(libraries), 4),
                 ("a file missing", lambda d: os.remove(os.path.join(d, "map/map3.dat")), ["map/map3.dat"], 1),
                 ("a file that cannot be read", lambda d: unreadable(os.path.join(d, "map/map3.dat")),
                  ["map/map3.dat"], 1),
                 ("a folder in place of a file", replaced("map/map3.dat", os.mkdir), ["map/map3.dat"], 1),
                 ("a FIFO in place of a file", replaced("map/map3.dat", os.mkfifo), ["map/map3.dat"], 1),
                 ("a link in place of a file that leads out of its folder",
                  replaced("map/map3.dat", lambda f: os.symlink("../README.md", f)), ["map/map3.dat"], 1),
                 ("the folder of a folder row missing", lambda d: shutil.rmtree(os.path.join(d, "doc/reference")),
                  ["doc/reference/"], 1),
                 ("a file of a folder row that cannot be read",
                  lambda d: unreadable(os.path.join(d, "doc/reference", page)), ["doc/reference/" + page], 1)]
        kept = listing(parent), read_bytes(self.registry)
        for what, change, named, count in cases:
            with self.subTest(what):
                broken = os.path.join(self.tmp, re.sub(r"[ ,]", "-", what))
                shutil.copytree(dist, broken, symlinks=True, copy_function=os.link)
                change(broken)
                text = "VEXLAR Setup: <<<< The distribution is not whole: %d %s missing or cannot be read:\n%s" % (
                    count, "file is" if count == 1 else "files are", "".join(n + "\n" for n in named))
                if count > 5:
                    text += "and %d more.\n" % (count - 5)
                text += "Nothing is installed.\n"
                # Asked nothing, whether the answers come by --yes or would
                # come on its input.
                for args, stdin in ((["--yes", "--prefix", p], ""), ([], "OK\n%s\n" % p)):
                    rc, out = self.setup(args, broken, stdin, user=user)
                    self.assertEqual((rc, out), (1, text))
                    self.assertEqual((listing(parent), read_bytes(self.registry)), kept)
        # And the whole distribution still installs over it.
        rc, out = self.setup(["--yes", "--prefix", p], dist, user=user)
        self.assertEqual(rc, 0, out)
        self.assertTrue(out.endswith("and add %s/bin\n to your path.\n" % p), out[-500:])


class WithoutProc(Scratch):
    """Where there is no /proc (a chroot, a container), the program
    installs, installs again and uninstalls as anywhere: it finds the
    registry store, its own folder and its files without it."""

    def test_install_again_and_uninstall(self):
        dist = self.small_dist(keep=fonts_and_a_link)
        program = os.path.join(dist, "vexlar-setup")
        shutil.copy2(TEST_PROGRAM, program)
        store = os.path.join(self.tmp, "store")
        os.mkdir(store)
        self.registry = os.path.join(store, "registry")
        write_text(self.registry, RegistryStores.STORE)
        parent = os.path.join(self.tmp, "parent")
        os.mkdir(parent)
        p = os.path.join(parent, "p")
        # A mount namespace of its own, whose /proc is an empty file system.
        # What the sanitizers say of the missing /proc goes to a file apart.
        notes = os.path.join(self.tmp, "notes")
        words = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
        words += ["sh", "-c", 'mount -t tmpfs none /proc || exit 77; [ -e /proc/self ] && exit 78; exec "$@" 2>>"$0"',
                  notes]
        values = {"Path": p + "/share/vexlar", "Version": "11.5"}
        # (what, the arguments, the folder it is started from, what it ends
        # with, the store's values afterwards)
        steps = [("an install started from another folder", ["--yes", "--prefix", p], self.tmp,
                  "and add %s/bin\n to your path.\n" % p, values),
                 ("an install again", ["--yes", "--prefix", p], dist, "and add %s/bin\n to your path.\n" % p, values),
                 ("an uninstall that goes by the store", ["--uninstall", "--yes"], self.tmp,
                  "The installation at %s is removed.\n" % p, {})]
        for what, args, cwd, ends, after in steps:
            with self.subTest(what):
                rc, out = self.setup(args, cwd, program=program, before=words)
                if rc == 77:
                    self.skipTest("no file system of its own over /proc here: " + out)
                self.assertEqual(rc, 0, out[-2000:] + read_bytes(notes).decode(errors="replace")[-2000:])
                self.assertNotIn("<<<<", out)
                self.assertTrue(out.endswith(ends), out[-2000:])
                self.assertEqual(self.registry_values(), dict({"Path": "/other"}, **after))
        self.assertEqual(listing(parent), {})
        self.assertEqual(read_bytes(self.registry).decode(), RegistryStores.STORE)


class OtherUsersRuns(Scratch):
    """A run as another user gets a copy of the program that the user can
    reach, wherever the build tree lies (below a home folder of mode 0700,
    as root's usually is)."""

    def test_a_program_out_of_the_users_reach_runs_from_a_copy(self):
        if os.geteuid() != 0:
            self.skipTest("runs as another user need root")
        dist = self.small_dist(keep=fonts_only)
        os.chmod(self.tmp, 0o755)
        home = os.path.join(self.tmp, "home")
        os.mkdir(home, 0o700)
        program = os.path.join(home, "build", "vexlar_setup_test")
        os.makedirs(os.path.dirname(program))
        shutil.copy2(TEST_PROGRAM, program)
        self.assertEqual(barrier_for(program, 65534), home)
        parent = os.path.join(self.tmp, "theirs")
        os.mkdir(parent)
        os.chown(parent, 65534, 65534)
        self.registry = os.path.join(parent, "registry")
        p = os.path.join(parent, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist, program=program, user=65534)
        self.assertEqual(rc, 0, out[-2000:])
        self.assertEqual(os.stat(os.path.join(p, MANIFEST)).st_uid, 65534)
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, program=program, user=65534)
        self.assertEqual(rc, 0, out)
        self.assertEqual(os.listdir(parent), ["registry"])


class UninstallSafety(Scratch):
    def test_installing_again_then_uninstalling(self):
        dist = self.small_dist()
        p = os.path.join(self.tmp, "a", "p")
        os.mkdir(os.path.dirname(p))
        before = listing(os.path.dirname(p))
        self.assertEqual(self.setup(["--yes", "--prefix", p], dist)[0], 0)
        font = os.path.join(p, "share/vexlar/fonts/simplx8.bdf")
        write_text(font, "spoilt")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertEqual(read_bytes(font), read_bytes(os.path.join(dist, "fonts/simplx8.bdf")))
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertEqual(listing(os.path.dirname(p)), before)
        # The prefix's own folder went too, and so did the values naming it.
        self.assertEqual(self.registry_values(), {})

    def test_only_unchanged_recorded_files_inside_the_prefix_go(self):
        dist = self.small_dist()
        p = os.path.join(self.tmp, "p")
        os.mkdir(p)
        self.assertEqual(self.setup(["--yes", "--prefix", p], dist)[0], 0)
        outside = os.path.join(self.tmp, "outside")
        os.makedirs(outside)
        examples = os.path.join(p, "share/doc/vexlar/examples")
        # The examples folder replaced by a link to a folder outside with the
        # same files: the files seen through the link are recorded ones, with
        # the recorded digests.
        for f in os.listdir(examples):
            shutil.copy(os.path.join(examples, f), outside)
        shutil.rmtree(examples)
        os.symlink(outside, examples)
        victim = os.path.join(self.tmp, "victim")
        shutil.copy(os.path.join(p, "share/vexlar/map/map1.dat"), victim)
        digest = hashlib.sha256(read_bytes(victim)).hexdigest()
        size = os.path.getsize(victim)
        manifest = os.path.join(p, "share/vexlar/setup-manifest")
        with open(manifest, "a") as m:
            m.write("F\t%s\t%d\t../victim\n" % (digest, size))
            m.write("F\t%s\t%d\t%s\n" % (digest, size, victim))
            m.write("F\t%s\t%d\tshare/vexlar/./map/map1.dat\n" % (digest, size))
        # A recorded file changed, one turned into a pipe, a file the
        # manifest does not name.
        readme = os.path.join(p, "share/doc/vexlar/README.md")
        with open(readme, "a") as f:
            f.write("my note\n")
        pipe = os.path.join(p, "share/vexlar/map/map2.dat")
        os.remove(pipe)
        os.mkfifo(pipe)
        mine = os.path.join(p, "share/vexlar/map/mine.dat")
        write_text(mine, "mine")

        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        self.assertIn("Manifest entry refused: ../victim\n", out)
        self.assertIn("Manifest entry refused: %s\n" % victim, out)
        self.assertIn("Manifest entry refused: share/vexlar/./map/map1.dat\n", out)
        self.assertIn("Not a regular file, kept: %s\n" % pipe, out)
        self.assertIn("Changed since the installation, kept: %s\n" % readme, out)
        self.assertTrue(os.path.exists(victim))
        self.assertEqual(sorted(os.listdir(outside)), sorted(os.listdir(os.path.join(SOURCE, "examples")) and
                                                            os.listdir(outside)))
        self.assertTrue(os.listdir(outside))
        self.assertTrue(os.path.islink(examples))
        for kept in (readme, pipe, mine):
            self.assertTrue(os.path.lexists(kept), kept)
        self.assertFalse(os.path.exists(os.path.join(p, "share/vexlar/map/map0.dat")))
        self.assertFalse(os.path.exists(os.path.join(p, "share/vexlar/fonts")))
        # What stays is kept in the manifest, refused lines as written, and
        # the store still names the installation.
        self.assertNotIn("is removed.\n", out)
        self.assertIn("<<<< Not all of the installation at %s is removed: its manifest keeps what stays.\n" % p, out)
        kept = read_bytes(manifest).decode().splitlines()
        for line in ("F\t%s\t%d\t../victim" % (digest, size), "F\t%s\t%d\t%s" % (digest, size, victim),
                     "F\t%s\t%d\tshare/vexlar/./map/map1.dat" % (digest, size)):
            self.assertIn(line, kept)
        entries = manifest_entries(p)
        for path in ("share/doc/vexlar/README.md", "share/vexlar/map/map2.dat", "share/vexlar/map", "share"):
            self.assertIn(path, entries)
        for path in ("share/vexlar/map/map0.dat", "share/vexlar/fonts"):
            self.assertNotIn(path, entries)
        self.assertEqual(self.registry_values().get("Path"), p + "/share/vexlar")


MANIFEST = "share/vexlar/setup-manifest"


def few_files(target):
    """The rows of a distribution that installs in a moment: fonts, an icon
    and the examples."""
    return target.startswith(("share/vexlar/fonts/", "share/vexlar/icons/", "share/doc/vexlar/examples/"))


def fonts_only(target):
    """The rows of a distribution that installs in a moment: the fonts."""
    return target.startswith("share/vexlar/fonts/")


def manifest_entries(prefix):
    """The manifest's entries: {path relative to the prefix: kind}."""
    entries = {}
    for line in read_bytes(os.path.join(prefix, MANIFEST)).decode().splitlines():
        if line and not line.startswith("#"):
            fields = line.split("\t")
            entries[fields[-1]] = fields[0]
    return entries


def file_size_limit(limit, killed):
    """A preexec_fn: files may grow to limit bytes. A write past it kills the
    writer (killed), or is refused as on a full disk (EFBIG)."""
    def apply():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL if killed else signal.SIG_IGN)
    return apply


def temporary_name(relative):
    """The name a file is written under before it takes its own."""
    folder, name = os.path.split(relative)
    return os.path.join(folder, ".%s.vexlar-partial" % name)


class InterruptedInstalls(Scratch):
    """An install that stops part way, killed or on a full disk, leaves every
    file whole or not there under its name, and the record that the
    uninstall goes by; the uninstall then removes what it left. A file-size
    limit stands for both: a write past it kills the writer, or, with the
    signal ignored, fails as on a full disk."""

    def test_files_whole_or_absent_and_the_record_kept(self):
        # Files of some kilobytes, so that a manifest outgrows them all.
        dist = self.small_dist(keep=few_files)
        # (what, installed before, the limit: in the middle of the files
        # larger than the manifest, or above them all with the manifest
        # larger still, killed)
        cases = [("killed in a first install", False, "middle", True),
                 ("disk full in a first install", False, "middle", False),
                 ("killed in a re-install", True, "middle", True),
                 ("disk full in a re-install", True, "middle", False),
                 ("disk full at the manifest", True, "above", False),
                 ("killed at the manifest", True, "above", True)]
        for what, again, where, killed in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                want = {k: v for k, v in listing(p).items() if k != MANIFEST}
                sizes = sorted(os.path.getsize(os.path.join(p, k)) for k, v in want.items() if v[0] == "f")
                larger = [s for s in sizes if s > 2 * os.path.getsize(os.path.join(p, MANIFEST))]
                limit = larger[len(larger) // 2] if where == "middle" else sizes[-1] + 1
                if where == "above":
                    # The manifest of an older installation, larger than any file.
                    with open(os.path.join(p, MANIFEST), "a") as m:
                        m.write("".join("D\tshare/vexlar/gone-%06d\n" % i for i in range(limit // 20 + 1)))
                if not again:
                    self.assertEqual(self.setup(["--uninstall", "--yes", "--prefix", p], dist)[0], 0)
                    self.assertEqual(listing(parent), before)
                rc, out = self.setup(["--yes", "--prefix", p], dist, preexec_fn=file_size_limit(limit, killed))
                self.assertEqual(rc, -signal.SIGXFSZ if killed else 1, out[-2000:])
                got = listing(p)
                # Every file under its final name is whole; a re-install
                # that stopped left the earlier files in place.
                for k, v in got.items():
                    if k in want:
                        self.assertEqual(v, want[k], k)
                    else:
                        self.assertTrue(k == MANIFEST or k.endswith(".vexlar-partial"), k)
                if again:
                    self.assertEqual({k for k in want if k not in got}, set())
                if not killed and where == "above":
                    # A manifest that cannot be written stops the install
                    # before any file is written.
                    self.assertNotIn("From:", out)
                    self.assertIn("Setup: <<<< Cannot create file %s/%s\n" % (p, MANIFEST), out)
                elif not killed:
                    self.assertIn("Setup: <<<< Cannot copy file", out)
                    self.assertIn("The installation of VEXLAR is not complete:\nfiles could not be installed,", out)
                # A killed run leaves the file it was writing.
                self.assertEqual(any(k.endswith(".vexlar-partial") for k in got), killed, got.keys())
                # The uninstall goes by the record, a first install's too:
                # every installed file goes, and so does the file that a
                # killed run was writing.
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out)
                self.assertNotIn("Changed since the installation", out)
                self.assertIn("The installation at %s is removed.\n" % p, out)
                self.assertEqual(listing(parent), before)

    def test_temporary_files_go_unless_a_writer_holds_them(self):
        """Beside an installed file, the uninstall removes a file under its
        temporary name once no writer holds it (a reader's shared lock is no
        writer's); one that a running install writes stays, is told and
        keeps its entry for a later run. Nothing else goes: a temporary name
        of a file the manifest does not name, a link under a temporary name."""
        dist = self.small_dist(keep=few_files)
        parent, before, p = self.installed_in("leftovers", dist)
        fonts = "share/vexlar/fonts/"
        outside = os.path.join(self.tmp, "outside")
        write_text(outside, "not the installation's")
        # (what, the temporary file, the lock held on it (None: not a
        # file), whether the uninstall leaves it)
        cases = [("no writer", temporary_name(fonts + "complx14.bdf"), 0, False),
                 ("no writer, beside a menu entry", temporary_name(sorted(MENU_FILES)[0]), 0, False),
                 ("a reader", temporary_name(fonts + "complx12.bdf"), fcntl.LOCK_SH, False),
                 ("a running install", temporary_name(fonts + "complx10.bdf"), fcntl.LOCK_EX, True),
                 ("of a file not installed", temporary_name(fonts + "mine.bdf"), 0, True),
                 ("a link", temporary_name(fonts + "helve10.bdf"), None, True)]
        locks = []
        for what, temp, lock, _ in cases:
            path = os.path.join(p, temp)
            if lock is None:
                os.symlink(outside, path)
                continue
            write_text(path, "cut")
            if lock:
                f = open(path, "rb")
                self.addCleanup(f.close)
                fcntl.flock(f, lock | fcntl.LOCK_NB)
                locks.append(f)
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        for what, temp, lock, stays in cases:
            with self.subTest(what):
                self.assertEqual(os.path.lexists(os.path.join(p, temp)), stays)
                told = "VEXLAR Setup: <<<< Being written by a running installation, kept: %s\n" % os.path.join(p, temp)
                self.assertEqual(told in out, lock == fcntl.LOCK_EX, out)
        self.assertEqual(read_bytes(outside), b"not the installation's")
        self.assertIn("VEXLAR Setup: <<<< Not all of the installation at %s is removed: its manifest "
                      "keeps what stays.\n" % p, out)
        self.assertEqual({e for e, k in manifest_entries(p).items() if k != "D"}, {fonts + "complx10.bdf"})
        # Once its writer is gone, the next run removes it; the files that
        # are no installation's keep their folder, which is told.
        for f in locks:
            f.close()
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        self.assertIn("VEXLAR Setup: Folder not empty, kept: %s\n" % os.path.join(p, fonts[:-1]), out)
        self.assertNotIn("is removed.\n", out)
        self.assertEqual({k for k, v in listing(parent).items() if k not in before and v[0] != "d"},
                         {os.path.join("p", temp) for _, temp, lock, stays in cases if stays and lock != fcntl.LOCK_EX} |
                         {os.path.join("p", MANIFEST)})


def fonts_and_a_link(target):
    """The rows of a distribution that installs in a moment in a few steps:
    three fonts and the library's link."""
    return target in ("share/vexlar/fonts/complx10.bdf", "share/vexlar/fonts/helve10.bdf",
                      "share/vexlar/fonts/simplx8.bdf") or target.endswith("/libvexlar.so")


class StoppedInstalls(Scratch):
    """An install or an upgrade stopped at any step (its writes of the
    registry store too), killed or on a full disk, leaves a record by which
    the uninstall removes every file and folder it wrote, whichever bytes a
    file holds; a run again finishes it and leaves nothing of the stopped
    one."""

    def two_releases(self):
        """A distribution and a later one whose files and link all differ."""
        old = self.small_dist("old", keep=fonts_and_a_link)
        new = self.small_dist("new", keep=fonts_and_a_link)
        for name in os.listdir(os.path.join(new, "fonts")):
            with open(os.path.join(new, "fonts", name), "a") as f:
                f.write("COMMENT a later release\n" * 2000)
        link = os.path.join(new, "lib", "libvexlar.so")
        os.remove(link)
        os.symlink("libvexlar.so.11.5", link)
        return old, new

    def assert_removed(self, parent, p, dist):
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertNotIn("Changed since the installation", out)
        self.assertIn("The installation at %s is removed.\n" % p, out)
        self.assertEqual(listing(parent), {})
        self.assertEqual(self.registry_values(), {})

    def test_killed_at_every_step(self):
        old, new = self.two_releases()
        # The store in a folder of its own: a run stopped while it wrote the
        # store leaves nothing there that the next run does not remove.
        store = os.path.join(self.tmp, "store")
        os.mkdir(store)
        self.registry = os.path.join(store, "registry")
        # What a whole install of the later release leaves.
        _, _, ref = self.installed_in("reference", new)
        # (The menu entries name the prefix.)
        want = {k: v for k, v in listing(ref).items() if k != MANIFEST and k not in MENU_FILES}
        self.assertEqual(self.setup(["--uninstall", "--yes", "--prefix", ref], new)[0], 0)
        # (what, the release installed before)
        for what, first in (("a first install", None), ("an upgrade", old)):
            steps = 0
            for step in range(1, 1000):
                with self.subTest(what, step=step):
                    parent = os.path.join(self.tmp, "%s-%d" % (what.replace(" ", "-"), step))
                    os.mkdir(parent)
                    p = os.path.join(parent, "p")
                    if first:
                        self.assertEqual(self.setup(["--yes", "--prefix", p], first)[0], 0)
                    rc, out = self.setup(["--yes", "--prefix", p], new, env={"VEXLAR_SETUP_TEST_STOP": str(step)})
                    if rc == 0:
                        break
                    self.assertEqual(rc, -signal.SIGKILL, out[-2000:])
                    steps = step
                    if not os.path.exists(os.path.join(p, MANIFEST)):
                        # Stopped before its manifest was first written: it
                        # made none but the manifest's own folders.
                        self.assertIsNone(first)
                        self.assertIn(sorted(k for k in listing(parent)),
                                      [["p"], ["p", "p/share"], ["p", "p/share", "p/share/vexlar"]])
                        shutil.rmtree(parent)
                        continue
                    if step % 3 == 0:
                        # Run again, it finishes the install as a whole one.
                        rc, out = self.setup(["--yes", "--prefix", p], new)
                        self.assertEqual(rc, 0, out[-2000:])
                        self.assertEqual({k: v for k, v in listing(p).items() if k != MANIFEST and
                                          k not in MENU_FILES}, want)
                    self.assert_removed(parent, p, new)
                    self.assertLessEqual(set(os.listdir(store)), {"registry"})
                    shutil.rmtree(parent)
                    if os.path.exists(self.registry):
                        os.remove(self.registry)
            # Every file and link a step of its own, and more.
            self.assertGreater(steps, len([v for v in want.values() if v[0] != "d"]), what)

    def test_a_full_disk_at_any_point(self):
        """A small file system of its own in a mount namespace, from too
        small for the manifest to large enough for everything."""
        old, new = self.two_releases()
        words = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
        script = ('mount -t tmpfs -o size="$1" none "$2" || exit 77\n'
                  'if [ -n "$4" ]; then (cd "$4" && "$0" --yes --prefix "$2/p" >/dev/null) || exit 78; fi\n'
                  'cd "$3" && "$0" --yes --prefix "$2/p"; echo "== install $?"\n'
                  'if [ -e "$2/p" ]; then "$0" --uninstall --yes --prefix "$2/p"; echo "== uninstall $?"; fi\n'
                  'echo "== left"; find "$2" -mindepth 1\n')
        stopped = {}
        # (what, the release installed before, file system sizes in kB)
        cases = [("a first install", None, range(4, 330, 32)), ("an upgrade", old, range(180, 420, 24))]
        for what, first, sizes in cases:
            for size in sizes:
                with self.subTest(what, size=size):
                    disk = os.path.join(self.tmp, "disk")
                    os.makedirs(disk, exist_ok=True)
                    r = subprocess.run(words + ["sh", "-c", script, TEST_PROGRAM, "%dk" % size, disk, new, first or ""],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True,
                                       env=dict(os.environ, VEXLAR_REGISTRY=self.registry))
                    if r.returncode == 77:
                        self.skipTest("no tmpfs in a mount namespace here: " + r.stdout)
                    if r.returncode == 78:
                        continue
                    install = re.search(r"^== install (\d+)$", r.stdout, re.M)
                    self.assertIsNotNone(install, r.stdout[-2000:])
                    self.assertIn(install.group(1), ("0", "1"), r.stdout[-2000:])
                    if install.group(1) == "1":
                        stopped.setdefault(what, []).append(size)
                    if "== uninstall" in r.stdout:
                        self.assertIn("== uninstall 0\n", r.stdout, r.stdout[-3000:])
                        self.assertIn("is removed.\n", r.stdout)
                        self.assertNotIn("Changed since the installation", r.stdout)
                    self.assertEqual(r.stdout.split("== left\n", 1)[1], "", r.stdout[-3000:])
                    self.assertEqual(self.registry_values(), {})
        # Both stopped part way at some sizes and went through at others.
        for what, first, sizes in cases:
            self.assertTrue(0 < len(stopped.get(what, [])) < len(sizes), (what, stopped))

    def test_a_writers_own_leftovers_go_with_a_run_again(self):
        """What a stopped write left under a writer's own name beside an
        installed file goes when the install runs again, unless a writer
        holds it or it is another user's; names of another form stay."""
        dist = self.small_dist(keep=fonts_only)
        parent, _, p = self.installed_in("own names", dist)
        fonts = os.path.join(p, "share/vexlar/fonts")
        other_user = os.geteuid() == 0
        # (the name beside complx10.bdf, how it lies there, whether it stays)
        cases = [(".complx10.bdf.vexlar-partial.Ab3xY9", "left", False),
                 (".complx12.bdf.vexlar-partial.Zz0000", "left", False),
                 (".complx14.bdf.vexlar-partial.Qw3rty", "held", True),
                 (".helve10.bdf.vexlar-partial.Qw3rt", "left", True),
                 (".mine.bdf.vexlar-partial.Ab3xY9", "left", True),
                 (".manifest.vexlar-partial.Ab3xY9", "left", True)]
        if other_user:
            cases.append((".helve12.bdf.vexlar-partial.n0b0dy", "another user's", True))
        for name, how, _ in cases:
            path = os.path.join(fonts, name)
            write_text(path, "cut")
            if how == "held":
                f = open(path, "rb")
                self.addCleanup(f.close)
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            elif how == "another user's":
                os.chown(path, 65534, 65534)
        # Beside the manifest too.
        manifest_left = os.path.join(p, "share/vexlar/.setup-manifest.vexlar-partial.Ab3xY9")
        write_text(manifest_left, "cut")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertFalse(os.path.exists(manifest_left))
        for name, how, stays in cases:
            with self.subTest(name):
                self.assertEqual(os.path.exists(os.path.join(fonts, name)), stays)


class StoppedUninstalls(Scratch):
    """An uninstall stopped at any step (killed, or on a machine that went
    down), also once its manifest is gone or while it writes the registry
    store, is finished by a later run, given the prefix or going by the
    store: everything the install made goes, and the store is as it was
    before the install, with nothing of the stopped run beside it."""

    def test_killed_at_every_step(self):
        dist = self.small_dist(keep=fonts_and_a_link)
        store = os.path.join(self.tmp, "store")
        os.mkdir(store)
        self.registry = os.path.join(store, "registry")
        steps = 0
        for step in range(1, 1000):
            # The later run names the prefix at every other step.
            later = ["--uninstall", "--yes"] + (["--prefix"] if step % 2 else [])
            with self.subTest(step=step, later=later):
                write_text(self.registry, RegistryStores.STORE)
                parent = os.path.join(self.tmp, "stopped-%d" % step)
                os.mkdir(parent)
                p = os.path.join(parent, "p")
                self.assertEqual(self.setup(["--yes", "--prefix", p], dist)[0], 0)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist,
                                     env={"VEXLAR_SETUP_TEST_STOP": str(step)})
                if rc == 0:
                    self.assertIn("The installation at %s is removed.\n" % p, out)
                    break
                self.assertEqual(rc, -signal.SIGKILL, out[-2000:])
                steps = step
                rc, out = self.setup(later + ([p] if step % 2 else []), dist)
                self.assertEqual(rc, 0, out)
                self.assertTrue(out.endswith("The installation at %s is removed.\n" % p), out)
                self.assertEqual(listing(parent), {})
                self.assertEqual(read_bytes(self.registry).decode(), RegistryStores.STORE)
                self.assertEqual(os.listdir(store), ["registry"])
                os.rmdir(parent)
        # Every file, link and folder a step of its own, and the store's.
        self.assertGreater(steps, 12)


class RegistryStores(Scratch):
    """The install writes the store's own section only: an existing store
    keeps its other lines, its owner, group and mode, and so does the
    uninstall; a file that is no store is refused and left as it was."""

    STORE = "# kept\n[SOFTWARE\\Other]\nPath=/other\n\n; a remark\n"

    def test_stores_and_what_is_no_store(self):
        dist = self.small_dist(keep=few_files)
        group = 65534 if os.geteuid() == 0 else os.getegid()
        # (what, text or None for a folder, mode, group, whether it is a store)
        # Remarks that the values would bring past 1 MiB.
        full = "#" + "r" * ((1 << 20) - 80) + "\n"
        cases = [("a private store of another group", self.STORE, 0o600, group, True),
                 ("a store others may read", self.STORE, 0o640, os.getegid(), True),
                 ("an empty store", "", 0o600, group, True),
                 ("a store of CR LF lines, the last without one", self.STORE.replace("\n", "\r\n")[:-2], 0o600,
                  group, True),
                 ("a store that the values would bring past 1 MiB", full, 0o600, group, False),
                 ("a password file", "root:x:0:0:root:/root:/bin/sh\n", 0o644, group, False),
                 ("values outside any section", "PATH=/bin\nLANG=C\n", 0o644, group, False),
                 ("a NUL byte", "[SOFTWARE\\Other]\nPath=/x\0y\n", 0o600, group, False),
                 ("a folder", None, 0o755, os.getegid(), False)]
        for what, text, mode, group, store in cases:
            with self.subTest(what):
                folder = os.path.join(self.tmp, re.sub(r"[ ']", "-", what))
                os.mkdir(folder, 0o755)
                self.registry = os.path.join(folder, "registry")
                if text is None:
                    os.mkdir(self.registry)
                else:
                    write_text(self.registry, text)
                owner = os.geteuid()
                os.chown(self.registry, owner, group)
                os.chmod(self.registry, mode)
                p = os.path.join(folder, "p")
                rc, out = self.setup(["--yes", "--prefix", p], dist)
                st = os.lstat(self.registry)
                self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid), (mode, owner, group))
                self.assertEqual(sorted(os.listdir(folder)), ["p", "registry"])
                if not store:
                    self.assertEqual(rc, 1, out)
                    self.assertIn("VEXLAR Setup: <<<< Cannot write the registry %s: " % self.registry, out)
                    self.assertIn("the registry could not be written (%s)" % self.registry, out)
                    if text is not None:
                        self.assertEqual(read_bytes(self.registry), text.encode())
                    continue
                self.assertEqual(rc, 0, out)
                # The store's own line ends, and a last line without one stays so.
                end = "\r\n" if "\r\n" in text else "\n"
                ended = text.endswith("\n") or not text
                self.assertEqual(read_bytes(self.registry).decode(),
                                 text + (end if text and not ended else "") + (end if text else "") +
                                 end.join(["[SOFTWARE\\Vexlar]", "Path=%s/share/vexlar" % p, "Version=11.5"]) +
                                 (end if ended else ""))
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out)
                st = os.lstat(self.registry)
                self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid), (mode, owner, group))
                self.assertEqual(read_bytes(self.registry).decode(), text)

    def test_a_link_to_a_store_stays_a_link(self):
        dist = self.small_dist(keep=few_files)
        target = os.path.join(self.tmp, "store")
        write_text(target, self.STORE)
        os.chmod(target, 0o640)
        os.symlink(target, self.registry)
        p = os.path.join(self.tmp, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertEqual(os.readlink(self.registry), target)
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
        self.assertIn("Path=%s/share/vexlar\n" % p, read_bytes(target).decode())


class UninstallFailures(Scratch):
    """What cannot be removed is told with its reason, stays in the
    manifest, and the run fails; a second run, once it can, removes it."""

    def read_only_folder(self, folder):
        """Make folder's entries refuse changes until writable(folder); None,
        or the reason why this cannot be done here."""
        if os.geteuid() != 0:
            os.chmod(folder, 0o555)
            self.addCleanup(os.chmod, folder, 0o755)
            return None
        # Root passes over the mode bits, not over the immutable flag.
        r = subprocess.run(["chattr", "+i", folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           universal_newlines=True)
        if r.returncode != 0:
            return "as root a folder's mode stops no removal, and chattr +i is refused here: " + r.stdout
        self.addCleanup(subprocess.run, ["chattr", "-i", folder], stderr=subprocess.DEVNULL)
        return None

    def writable(self, folder):
        if os.geteuid() != 0:
            os.chmod(folder, 0o755)
        else:
            subprocess.run(["chattr", "-i", folder], check=True)

    def read_only_mount(self, folder):
        """Command words that run a program with folder bound read-only onto
        itself in a mount namespace of its own (as root, or in a user
        namespace); a reason instead when that cannot be done here."""
        words = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
        words += ["sh", "-c", 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"', folder]
        probe = subprocess.run(words + ["sh", "-c", 'touch "$0/probe"', folder], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, universal_newlines=True)
        if "Read-only file system" not in probe.stdout:
            return None, "no read-only bind mount here: " + probe.stdout.strip()
        return words, None

    def test_what_stays_is_told_and_kept_in_the_manifest(self):
        dist = self.small_dist(keep=few_files)
        # (what, how the folder refuses, the folder: its own entries stay)
        cases = [("files in a read-only folder", "folder", "share/vexlar/fonts"),
                 ("a folder in a read-only folder", "folder", "share/doc"),
                 ("files on a read-only mount", "mount", "share/doc/vexlar/examples")]
        for what, how, folder in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                entries = manifest_entries(p)
                stays = {e: k for e, k in entries.items() if os.path.dirname(e) == folder}
                self.assertTrue(stays)
                # What a killed install left beside a file there stays too.
                left = [temporary_name(e) for e, k in sorted(stays.items()) if k == "F"][:1]
                for temp in left:
                    write_text(os.path.join(p, temp), "cut")
                wrapper, reason = ((), self.read_only_folder(os.path.join(p, folder))) if how == "folder" else \
                    self.read_only_mount(os.path.join(p, folder))
                if reason:
                    self.skipTest(reason)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, before=wrapper)
                self.assertEqual(rc, 1, out)
                self.assertNotIn("is removed.", out)
                self.assertIn("VEXLAR Setup: <<<< Not all of the installation at %s is removed: its manifest "
                              "keeps what stays.\n" % p, out)
                for e, kind in dict(stays, **{temp: "F" for temp in left}).items():
                    self.assertRegex(out, r"VEXLAR Setup: <<<< Cannot remove%s, kept: %s \([A-Z][a-z -]+\)\n" % (
                        " folder" if kind == "D" else "", re.escape(os.path.join(p, e))))
                    self.assertTrue(os.path.lexists(os.path.join(p, e)), e)
                kept = manifest_entries(p)
                self.assertEqual({e for e, k in kept.items() if k != "D"}, {e for e, k in stays.items() if k != "D"})
                self.assertEqual({e for e, k in kept.items() if k == "D"},
                                 {e for e, k in entries.items() if k == "D" and os.path.isdir(os.path.join(p, e))})
                # The store still names the installation, for the next run.
                self.assertEqual(self.registry_values().get("Path"), p + "/share/vexlar")
                if how == "folder":
                    self.writable(os.path.join(p, folder))
                rc, out = self.setup(["--uninstall", "--yes"], dist)
                self.assertEqual(rc, 0, out)
                self.assertIn("The installation at %s is removed.\n" % p, out)
                self.assertEqual(listing(parent), before)
                self.assertEqual(self.registry_values(), {})

    def test_manifest_line_ends(self):
        """Lines that end in CR LF are read as lines; the messages of a plain
        run are exactly these two."""
        dist = self.small_dist(keep=few_files)
        # (what, the manifest's text from its text as written)
        cases = [("as written", lambda t: t),
                 ("CR LF", lambda t: t.replace(b"\n", b"\r\n")),
                 ("CR LF on every other line",
                  lambda t: b"".join(l + (b"\r\n" if i % 2 else b"\n") for i, l in enumerate(t.splitlines())))]
        for what, change in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                manifest = os.path.join(p, MANIFEST)
                write_text(manifest, change(read_bytes(manifest)), "wb")
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual((rc, out), (0, "VEXLAR Setup: Remove the installation of VEXLAR at %s?\n"
                                                "VEXLAR Setup: The installation at %s is removed.\n" % (p, p)))
                self.assertEqual(listing(parent), before)


class UninstallRaces(Scratch):
    """A writer of the prefix who swaps a folder for a link to a folder
    outside, between the uninstall's look at an entry and its removal,
    reaches nothing outside."""

    def test_a_folder_swapped_for_a_link_before_a_removal(self):
        dist = self.small_dist(keep=few_files)
        for folder in ("share/vexlar/fonts", "share/vexlar", "share"):
            with self.subTest(folder):
                parent, _, p = self.installed_in(folder, dist)
                # Outside: the same files, with the digests the manifest holds.
                outside = os.path.join(parent, "outside")
                shutil.copytree(os.path.join(p, folder), outside, symlinks=True)
                before = listing(outside)
                self.setup(["--uninstall", "--yes", "--prefix", p], dist,
                           env={"VEXLAR_SETUP_TEST_SWAP": "%s=%s" % (folder, outside)})
                self.assertTrue(os.path.islink(os.path.join(p, folder)), "the folder was swapped")
                self.assertEqual(listing(outside), before)


class HostileManifestLines(Scratch):
    def test_messages_show_bytes_that_do_not_print_and_cut_long_lines(self):
        dist = self.small_dist(keep=few_files)
        p = os.path.join(self.tmp, "p")
        self.assertEqual(self.setup(["--yes", "--prefix", p], dist)[0], 0)
        long_path = "../" + "\u00e9" * 300
        # A file of the user's, with a name that would steer a terminal.
        write_text(os.path.join(p, "share", "n\x1b[31m"), "mine")
        # (manifest line, the message about it)
        cases = [(b"x" * 1000000,
                  b"<<<< Manifest line refused: " + b"x" * 200 + b"... (a line of 1000000 bytes)"),
                 (b"F\x00\x1b[2J\x7f", b"<<<< Manifest line refused: F\\x00\\x1B[2J\\x7F"),
                 (b"D\t../\x07\x9b\xff", b"<<<< Manifest entry refused: ../\\x07\\x9B\\xFF"),
                 (b"D\t" + long_path.encode(), b"<<<< Manifest entry refused: " + long_path[:200].encode() +
                  b"... (a line of %d bytes)" % len(long_path.encode())),
                 (b"F\t" + b"0" * 64 + b"\t4\tshare/n\x1b[31m", b"<<<< Manifest entry refused: share/n\\x1B[31m")]
        with open(os.path.join(p, MANIFEST), "ab") as m:
            for line, _ in cases:
                m.write(line + b"\n")
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, raw=True)
        self.assertEqual(rc, 1, out[:2000])
        lines = out.split(b"\n")
        for line, message in cases:
            self.assertIn(b"VEXLAR Setup: " + message, lines)
        for line in lines:
            self.assertLess(len(line), 700, line[:100])
            self.assertIsNone(re.search(rb"[\x00-\x1f\x7f]", line), line[:300])
        self.assertTrue(os.path.exists(os.path.join(p, "share", "n\x1b[31m")))
        # Refused lines stay in the manifest as written, the longest too.
        kept = read_bytes(os.path.join(p, MANIFEST)).split(b"\n")
        for line, _ in cases:
            self.assertIn(line, kept)


class ManifestRules(Scratch):
    """A line whose path holds a NUL or another control byte is refused, in
    the uninstall and when a re-install keeps the lines of an earlier
    manifest: the system never gets a name other than the one checked."""

    def planted(self, p):
        """Beside the prefix p: a file whose digest the lines know, a
        dotfile, an empty folder and a link; and the lines that reach them
        with ".." and a NUL (which the system reads as the end of the name)
        or with other control bytes. (files, lines)"""
        parent = os.path.dirname(p)
        victim = os.path.join(parent, "victim")
        write_text(victim, "outside")
        write_text(os.path.join(parent, ".dot"), "outside")
        os.mkdir(os.path.join(parent, "empty"))
        os.symlink("somewhere", os.path.join(parent, "alink"))
        digest = hashlib.sha256(b"outside").hexdigest().encode()
        lines = [b"F\t" + digest + b"\t7\t..\x00/victim",
                 b"F\t" + digest + b"\t7\tshare/..\x00/..\x00/victim",
                 b"F\t" + b"0" * 64 + b"\t1\t..\x00/dot\x00",
                 b"D\t..\x00/empty",
                 b"L\tsomewhere\t..\x00/alink",
                 b"D\tshare/\x1b]0;t\x07",
                 b"F\t" + digest + b"\t7\t..\x7f/victim",
                 b"F\t" + digest + b"\t7\t" + p.encode() + b"/..\x00/victim"]
        return {"victim": "f", ".dot": "f", "empty": "d", "alink": "l"}, lines

    def test_lines_with_control_bytes_are_refused_and_reach_nothing(self):
        dist = self.small_dist(keep=few_files)
        parent, _, p = self.installed_in("nul", dist)
        files, lines = self.planted(p)
        before = listing(parent)
        with open(os.path.join(p, MANIFEST), "ab") as m:
            m.write(b"".join(line + b"\n" for line in lines))
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, raw=True)
        self.assertEqual(rc, 1, out)
        for line in lines:
            with self.subTest(line):
                shown = re.sub(rb"[\x00-\x1f\x7f]", lambda m: b"\\x%02X" % m.group()[0], line.rsplit(b"\t", 1)[1])
                self.assertIn(b"VEXLAR Setup: <<<< Manifest entry refused: " + shown + b"\n", out)
        self.assertNotIn(b"is removed.\n", out)
        for name in files:
            self.assertTrue(os.path.lexists(os.path.join(parent, name)), name)
        self.assertEqual({k: v for k, v in listing(parent).items() if not k.startswith("p")},
                         {k: v for k, v in before.items() if not k.startswith("p")})
        # The refused lines stay in the manifest as they were.
        kept = read_bytes(os.path.join(p, MANIFEST)).split(b"\n")
        for line in lines:
            self.assertIn(line, kept)

    def test_a_reinstall_keeps_only_lines_that_pass_the_rules(self):
        dist = self.small_dist(keep=few_files)
        parent, before, p = self.installed_in("reinstall", dist)
        files, lines = self.planted(p)
        os.mkdir(os.path.join(p, "share", "extra"))
        # An earlier entry that passes: kept, so that the uninstall removes it.
        good = b"D\tshare/extra"
        refused = [b"D\t../outside", b"F\tx\t1", b"# a remark"]
        with open(os.path.join(p, MANIFEST), "ab") as m:
            m.write(b"".join(line + b"\n" for line in lines + [good] + refused))
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        kept = read_bytes(os.path.join(p, MANIFEST)).split(b"\n")
        self.assertIn(good, kept)
        for line in lines + refused:
            self.assertNotIn(line, kept)
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertIn("The installation at %s is removed.\n" % p, out)
        self.assertEqual(set(listing(parent)), set(before) | set(files))


class LeftoverOwners(Scratch):
    """What a stopped writer left beside an installed file goes only when
    the installed file's owner left it: another user's file there is kept
    and told, whatever its mode and whether the folder is sticky (root
    would remove it, a plain owner could not). A name with a "\\" is a name
    like any other."""

    def test_another_users_leftover_is_kept_and_told(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give a file to another user")
        dist = self.small_dist(keep=few_files)
        font = "share/vexlar/fonts/complx14.bdf"
        # (what, the leftover's mode, the folder's extra mode bits)
        cases = [("readable", 0o644, 0), ("private", 0o600, 0), ("in a sticky folder", 0o644, stat.S_ISVTX | 0o777)]
        for what, mode, folder_mode in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                temp = os.path.join(p, temporary_name(font))
                write_text(temp, "another user's")
                os.chown(temp, 65534, 65534)
                os.chmod(temp, mode)
                if folder_mode:
                    os.chmod(os.path.dirname(temp), folder_mode)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 1, out)
                self.assertIn("VEXLAR Setup: <<<< Another user's file, kept: %s\n" % temp, out)
                self.assertEqual(read_bytes(temp), b"another user's")
                self.assertFalse(os.path.exists(os.path.join(p, font)))
                self.assertIn(font, manifest_entries(p))
                self.assertNotIn("is removed.\n", out)
                # Once its owner has taken it away, the rest goes.
                os.remove(temp)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out)
                self.assertEqual(listing(parent), before)

    def test_writers_own_names_go_unless_held_or_another_users(self):
        """A writer has its file under a name of its own (the temporary name,
        a point and six characters) before it takes the temporary name: left
        there, it goes as a file under the temporary name goes."""
        dist = self.small_dist(keep=few_files)
        parent, before, p = self.installed_in("own names", dist)
        fonts = "share/vexlar/fonts/"
        # (what, the file, the lock held on it, its owner (None: the
        # installer), the message that tells it stays (None: it goes))
        cases = [("no writer", temporary_name(fonts + "complx14.bdf") + ".Ab12Cd", 0, None, None),
                 ("a reader", temporary_name(fonts + "helve10.bdf") + ".Rr00rr", fcntl.LOCK_SH, None, None),
                 ("a running install", temporary_name(fonts + "complx10.bdf") + ".QQ11qq", fcntl.LOCK_EX, None,
                  "<<<< Being written by a running installation, kept"),
                 ("another user's", temporary_name(fonts + "complx12.bdf") + ".Zz00zz", 0, 65534,
                  "<<<< Another user's file, kept"),
                 ("the manifest's, while something else stays", temporary_name(MANIFEST) + ".x9Y8z7", 0, None,
                  "")]
        if os.geteuid() != 0:
            cases = [c for c in cases if c[3] is None]
        locks = []
        for what, name, lock, owner, told in cases:
            path = os.path.join(p, name)
            write_text(path, "cut")
            if owner is not None:
                os.chown(path, owner, owner)
            if lock:
                f = open(path, "rb")
                self.addCleanup(f.close)
                fcntl.flock(f, lock | fcntl.LOCK_NB)
                locks.append(f)
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 1, out)
        for what, name, lock, owner, told in cases:
            with self.subTest(what):
                self.assertEqual(os.path.exists(os.path.join(p, name)), told is not None)
                if told:
                    self.assertIn("VEXLAR Setup: %s: %s\n" % (told, os.path.join(p, name)), out)
        # Once they are let go, the next run leaves nothing.
        for f in locks:
            f.close()
        for what, name, lock, owner, told in cases:
            if owner is not None:
                os.remove(os.path.join(p, name))
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertEqual(listing(parent), before)

    def test_a_leftover_beside_a_name_with_a_backslash_goes(self):
        reference = "share/doc/vexlar/reference/"
        dist = self.small_dist(keep=lambda t: few_files(t) or t in (reference, reference + "2d-axis-systems.html"))
        name = "we\\ird.html"
        write_text(os.path.join(dist, "doc/reference", name), "a page")
        parent, before, p = self.installed_in("backslash", dist)
        self.assertTrue(os.path.isfile(os.path.join(p, reference, name)))
        temp = os.path.join(p, temporary_name(reference + name))
        write_text(temp, "cut")
        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        self.assertIn("The installation at %s is removed.\n" % p, out)
        self.assertEqual(listing(parent), before)


class UninstallOutcomes(Scratch):
    """"is removed" only when everything went, with rc 0; a run that keeps
    or refuses anything says what stays, ends with rc 1 and keeps what
    stays in its manifest, which is there to keep it."""

    def test_what_stays_keeps_the_manifest(self):
        dist = self.small_dist(keep=few_files)
        font = "share/vexlar/fonts/complx14.bdf"

        def refused_line(p):
            with open(os.path.join(p, MANIFEST), "a") as m:
                m.write("F\t%s\t1\t../elsewhere\n" % ("0" * 64))
            return "<<<< Manifest entry refused: ../elsewhere\n", ["share/vexlar", "share", "."], \
                ["F\t%s\t1\t../elsewhere" % ("0" * 64)]

        def malformed_line(p):
            with open(os.path.join(p, MANIFEST), "a") as m:
                m.write("X\tnothing\n")
            return "<<<< Manifest line refused: X\tnothing\n", ["share/vexlar", "share", "."], ["X\tnothing"]

        def changed_file(p):
            write_text(os.path.join(p, font), "mine now")
            return "Changed since the installation, kept: %s/%s\n" % (p, font), \
                [font, "share/vexlar/fonts", "share/vexlar", "share", "."], []

        def own_file_beside_the_manifest(p):
            write_text(os.path.join(p, "share", "mine"), "mine")
            return "Folder not empty, kept: %s/share\n" % p, ["share/vexlar", "share", "."], []

        def parent_read_only(p):
            reason = UninstallFailures.read_only_folder(self, os.path.dirname(p))
            if reason:
                self.skipTest(reason)
            return "<<<< Cannot remove folder, kept: %s (" % p, ["share/vexlar", "share", "."], []

        # (what, the change: (the message, entries the manifest keeps, lines it keeps as written))
        cases = [("a refused line", refused_line), ("a malformed line", malformed_line),
                 ("a changed file", changed_file), ("a file of the user's beside the manifest's folder",
                                                     own_file_beside_the_manifest),
                 ("the prefix's parent read-only", parent_read_only)]
        for what, change in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                message, entries, lines = change(p)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 1, out)
                self.assertIn("VEXLAR Setup: " + message, out)
                self.assertNotIn("is removed.\n", out)
                self.assertTrue(out.endswith("VEXLAR Setup: <<<< Not all of the installation at %s is removed: "
                                             "its manifest keeps what stays.\n" % p), out)
                self.assertTrue(os.path.isfile(os.path.join(p, MANIFEST)))
                self.assertEqual(set(manifest_entries(p)) - {"../elsewhere", "nothing"}, set(entries))
                kept = read_bytes(os.path.join(p, MANIFEST)).decode().splitlines()
                for line in lines:
                    self.assertIn(line, kept)
                self.assertEqual(self.registry_values().get("Path"), p + "/share/vexlar")


class UninstallMemory(Scratch):
    """The uninstall holds what stays, not the manifest: a manifest of
    150,000 lines of entries that are gone costs about
    what a small one costs."""

    def peak_kib(self, args, cwd):
        """The peak resident size of one run of the program, in KiB."""
        env = dict(os.environ, VEXLAR_REGISTRY=self.registry)
        # Freed blocks go back at once, so that the peak shows what is held.
        env["ASAN_OPTIONS"] = "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0"
        child = subprocess.Popen([TEST_PROGRAM] + args, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT)
        out = child.stdout.read()
        child.stdout.close()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(child.returncode, 0, out[-2000:])
        return usage.ru_maxrss

    def test_a_long_manifest_of_what_is_gone_is_not_held(self):
        dist = self.small_dist(keep=few_files)
        peaks = []
        for what, lines in (("small", 0), ("long", 150000)):
            parent, before, p = self.installed_in(what, dist)
            with open(os.path.join(p, MANIFEST), "a") as m:
                for i in range(lines):
                    m.write("D\tshare/vexlar/a-folder-that-is-gone-since-long-ago-%07d\n" % i if i % 2 else
                            "F\t%s\t1\tshare/vexlar/a-file-that-is-gone-since-long-ago-%07d\n" % ("0" * 64, i))
            self.assertGreater(os.path.getsize(os.path.join(p, MANIFEST)), lines * 60)
            peaks.append(self.peak_kib(["--uninstall", "--yes", "--prefix", p], dist))
            self.assertEqual(listing(parent), before)
        # Holding the manifest's 12 MB, or a string a line, takes far more.
        self.assertLess(peaks[1] - peaks[0], 8 * 1024, peaks)


class FullInstall(Scratch):
    """Everything the build makes, against cmake --install, then used and
    uninstalled."""

    def test_install_use_uninstall(self):
        p = os.path.join(self.tmp, "p")
        os.mkdir(p)
        before = listing(p)
        rc, out = self.setup(["--yes", "--prefix", p], DIST, program=os.path.join(DIST, "vexlar-setup"))
        self.assertEqual(rc, 0, out)
        self.assertTrue(out.endswith("VEXLAR Setup: The installation of VEXLAR is ready.\n \n"
                                     "Set the environment variable VEXLAR to\n%s/share/vexlar\n \n"
                                     "and add %s/bin\n to your path.\n" % (p, p)), out[-400:])
        self.assertEqual(self.registry_values(), {"Path": p + "/share/vexlar", "Version": "11.5"})

        ref = os.path.join(self.tmp, "ref")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", ref], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, VEXLAR_INSTALL_SHORELINES="0"))
        got, want = listing(p), listing(ref)
        extra = {k for k in got if k not in want and got[k][0] != "d"}
        self.assertEqual(extra, MENU_FILES | {"share/vexlar/setup-manifest"})
        # The folders come from the tables: those of the rows that this build
        # does not make (a build without the gallery) are made all the same.
        absent = set(read_bytes(os.path.join(DIST, "setup-absent")).decode().splitlines())
        tables_only = {t[:i] for n, t, _ in table_rows() if n in absent
                       for i, c in enumerate(t) if c == "/"} - set(want)
        self.assertEqual({k: v for k, v in got.items() if k not in extra | tables_only and
                          not k.startswith(("etc", "share/appl", "share/desk"))},
                         {k: v for k, v in want.items()})
        # The modes too are those of cmake --install.
        self.assertEqual(got["bin/vexlar-setup"][2], 0o755)
        self.assertEqual(got["include/vexlar.h"][2], 0o644)

        self.installed_copy_draws(p)

        rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], DIST, program=os.path.join(p, "bin/vexlar-setup"))
        self.assertEqual(rc, 0, out)
        self.assertEqual(listing(p), before)
        self.assertEqual(self.registry_values(), {})

    def installed_copy_draws(self, p):
        """installed_world from C, C++, Python and Perl against the installed
        copy, VEXLAR unset: the same picture, its data found through the
        registry store."""
        env = dict(os.environ, VEXLAR_REGISTRY=self.registry, VEXLAR_FIXED_TIME="2026-01-02T03:04:05")
        env.pop("VEXLAR", None)
        env.pop("LD_PRELOAD", None)
        run_env = dict(env, **sanitizer_env())
        libdir = os.path.join(p, "lib")
        work = os.path.join(self.tmp, "draw")
        os.mkdir(work)
        exe = os.path.join(work, "installed_world")
        subprocess.run(["cc", "-o", exe, os.path.join(p, "share/doc/vexlar/examples/installed_world.c"),
                        "-I" + os.path.join(p, "include"), "-L" + libdir, "-lvexlar", "-Wl,-rpath," + libdir],
                       check=True, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        exe_cpp = os.path.join(work, "installed_world_cpp")
        subprocess.run(["c++", "-o", exe_cpp, os.path.join(p, "share/doc/vexlar/examples/installed_world.cpp"),
                        "-I" + os.path.join(p, "include"), "-L" + libdir, "-lvexlar", "-Wl,-rpath," + libdir],
                       check=True, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        pm = [r for r in listing(p) if r.endswith("/Vexlar.pm")][0]
        py = [r for r in listing(p) if os.path.basename(r).startswith("vexlar") and "python3" in r][0]
        runs = [("C", [exe], "installed_world.png"), ("C++", [exe_cpp], "installed_world_cpp.png"),
                ("Python", [python3_interpreter(), os.path.join(SOURCE, "examples/installed_world.py")],
                 "installed_world_py.png"),
                ("Perl", ["perl", "-I" + os.path.dirname(os.path.join(p, pm)),
                          os.path.join(SOURCE, "examples/installed_world.pl")], "installed_world_pl.png")]
        pictures = []
        for what, cmd, name in runs:
            e = dict(run_env, PYTHONPATH=os.path.dirname(os.path.join(p, py)))
            r = subprocess.run(cmd, cwd=work, env=e, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               universal_newlines=True)
            self.assertEqual((r.returncode, r.stdout), (0, ""), what)
            pictures.append(read_bytes(os.path.join(work, name)))
        for what, picture in zip(runs[1:], pictures[1:]):
            self.assertEqual(picture, pictures[0], what[0])
        # The registry is where the data folder comes from: a store that
        # names an empty folder leaves the map without its files.
        empty = os.path.join(self.tmp, "empty")
        os.mkdir(empty)
        other = os.path.join(self.tmp, "other-registry")
        with open(other, "w") as f:
            f.write("[SOFTWARE\\Vexlar]\nPath=%s\n" % empty)
        r = subprocess.run([exe], cwd=work, env=dict(run_env, VEXLAR_REGISTRY=other), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, universal_newlines=True)
        self.assertIn("Warning 36", r.stdout)


@unittest.skipUnless(os.environ.get("DISPLAY"), "no display (run under tests/support/with_xvfb.sh)")
class InstalledX11Plugin(Scratch):
    def test_screen_plot_loads_the_installed_plugin(self):
        dist = self.small_dist(keep=lambda t: t.startswith(("share/", "include/", "lib/libvexlar", "lib/vexlar/")))
        p = os.path.join(self.tmp, "p")
        rc, out = self.setup(["--yes", "--prefix", p], dist)
        self.assertEqual(rc, 0, out)
        libdir = os.path.join(p, "lib")
        exe = os.path.join(self.tmp, "maps_probe")
        subprocess.run(["cc", "-o", exe, os.path.join(SOURCE, "tests/x11/maps_probe.c"), "-I" + os.path.join(p, "include"),
                        "-L" + libdir, "-lvexlar", "-Wl,-rpath," + libdir], check=True,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        env = dict(os.environ, VEXLAR_REGISTRY=self.registry, **sanitizer_env())
        env.pop("VEXLAR", None)
        env.pop("VEXLAR_WINDOWS", None)
        r = subprocess.run([exe, "XWIN"], cwd=self.tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           universal_newlines=True)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn(os.path.join(libdir, "vexlar", "libvexlar-x11.so"), r.stdout)


class InstalledScreens(Scratch):
    """cmake --install to a scratch prefix, not the configured one, then
    moved: a C program, the Python modules (3, and 2.7 when built) and the
    Perl module draw in a window on the display (DISPLAY of with_xvfb.sh),
    each finding the X11 plug-in of its own installation."""

    def test_every_caller_gets_a_window(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no display")
        installed = os.path.join(self.tmp, "installed")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", installed], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, VEXLAR_INSTALL_SHORELINES="0"))
        p = os.path.join(self.tmp, "moved")
        os.rename(installed, p)
        files = listing(p)
        plugin = [r for r in files if r.endswith("/vexlar/libvexlar-x11.so")]
        self.assertTrue(plugin, "the X11 plug-in is installed")
        libdir = os.path.join(p, os.path.dirname(os.path.dirname(plugin[0])))
        env = dict(os.environ, **sanitizer_env())
        for name in ("VEXLAR", "VEXLAR_WINDOWS", "VEXLAR_PLUGIN_DIR", "VEXLAR_INPUT", "PYTHONPATH", "PERL5LIB"):
            env.pop(name, None)
        exe = os.path.join(self.tmp, "installed_window")
        subprocess.run(["cc", "-o", exe, os.path.join(SOURCE, "tests/setup/installed_window.c"),
                        "-I" + os.path.join(p, "include"), "-L" + libdir, "-lvexlar", "-Wl,-rpath," + libdir],
                       check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        pm = [r for r in files if r.endswith("/Vexlar.pm")][0]
        runs = [("C", [exe], env)]
        for version, interpreter in (("python3", python3_interpreter()), ("python2.7", PYTHON2)):
            module = [r for r in files if os.path.basename(r).startswith("vexlar") and r.endswith(".so")
                      and "/%s" % version in r]
            if module and interpreter:
                runs.append((version, [interpreter, os.path.join(SOURCE, "tests/setup/installed_window.py")],
                             dict(env, PYTHONPATH=os.path.dirname(os.path.join(p, module[0])))))
        runs.append(("Perl", ["perl", "-I" + os.path.dirname(os.path.join(p, pm)),
                              os.path.join(SOURCE, "tests/setup/installed_window.pl")], env))
        self.assertGreaterEqual(len(runs), 3)
        for what, cmd, run_env in runs:
            with self.subTest(what):
                r = subprocess.run(cmd, cwd=self.tmp, env=run_env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, universal_newlines=True, timeout=300)
                self.assertEqual(r.returncode, 0, r.stdout)
                self.assertIn("display XWIN\n", r.stdout)
                self.assertIn("Map State: IsViewable", r.stdout)
                self.assertNotIn("Warning", r.stdout)


def stat_listing(folder):
    """Every entry below folder and folder itself, by what lstat tells of it
    (a FIFO is not opened): {relative path: (mode, owner, size, mtime)}."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in [""] + dirs + files if root == folder else dirs + files:
            st = os.lstat(os.path.join(root, name))
            found[os.path.relpath(os.path.join(root, name), folder)] = (st.st_mode, st.st_uid, st.st_size,
                                                                         st.st_mtime_ns)
    return found


class UnreadableManifests(Scratch):
    """A re-install that cannot read the manifest of the installation it
    goes over stops with a message and rc 1 before it changes anything: a
    run that went on would write a record without what that manifest held
    (the folders above all), which an uninstall then leaves behind."""

    def test_a_reinstall_that_cannot_read_the_manifest_changes_nothing(self):
        dist = self.small_dist(keep=fonts_only)
        # As root, the user's own installation, run by that user: mode 000
        # keeps the user out, not root.
        user = 65534 if os.geteuid() == 0 else os.geteuid()
        os.chmod(self.tmp, 0o755)

        def unreadable(m):
            os.chmod(m, 0)
            return lambda: os.chmod(m, 0o644)

        def moved_aside(make):
            def change(m):
                os.rename(m, m + ".aside")
                make(m)
                return lambda: (os.rmdir(m) if os.path.isdir(m) and not os.path.islink(m) else os.remove(m),
                                os.rename(m + ".aside", m))
            return change

        # (what, the change to the manifest: it gives what puts it back,
        # the reason told)
        cases = [("mode 000", unreadable, "Permission denied"),
                 ("a folder in its place", moved_aside(os.mkdir), "Not a regular file"),
                 ("a link to it in its place", moved_aside(lambda m: os.symlink("setup-manifest.aside", m)),
                  "Not a regular file"),
                 ("a FIFO in its place", moved_aside(os.mkfifo), "Not a regular file")]
        for what, change, reason in cases:
            with self.subTest(what):
                parent, p = self.installed_as(what, dist, user)
                manifest = os.path.join(p, MANIFEST)
                put_back = change(manifest)
                changed = stat_listing(parent)
                rc, out = self.setup(["--yes", "--prefix", p], dist, user=user)
                self.assertEqual(rc, 1, out)
                self.assertIn("Setup: <<<< Cannot read the manifest %s (%s)\n" % (manifest, reason), out)
                self.assertNotIn("From:", out)
                self.assertEqual(stat_listing(parent), changed)
                # What it records is all there for the uninstall.
                put_back()
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, user=user)
                self.assertEqual(rc, 0, out)
                self.assertEqual(sorted(os.listdir(parent)), ["registry"])


class LongManifestLines(Scratch):
    """A remark names nothing, however long it is, and is passed over
    without being held; any other line longer than an entry takes (8 KiB)
    is refused by the uninstall, and one rule serves the re-install: it
    keeps no line that the uninstall would refuse."""

    def test_remarks_of_any_length_and_entries_over_8_kib(self):
        dist = self.small_dist(keep=fonts_only)
        # A path inside the prefix that is not there, of parts the system
        # takes, n bytes long.
        def path(n):
            whole, rest = divmod(n - 1, 250)
            return ("x" * 249 + "/") * whole + "y" * (rest + 1)
        digest = "0" * 64
        # (what, the line, whether the uninstall refuses it)
        cases = [("a remark of 100000 bytes", "# " + "r" * 99998, False),
                 ("a folder entry of 8192 bytes", "D\t" + path(8190), False),
                 ("a folder entry of 8193 bytes", "D\t" + path(8191), True),
                 ("a file entry of 9000 bytes", "F\t%s\t1\t%s" % (digest, path(9000 - 69)), True)]
        for what, line, refused in cases:
            with self.subTest(what):
                self.assertEqual(len(line), int(re.search(r"\d+", what).group()))
                parent, _, p = self.installed_in(what, dist)
                manifest = os.path.join(p, MANIFEST)
                # A re-install keeps only the entries that an uninstall acts on.
                write_text(manifest, line + "\n", "a")
                rc, out = self.setup(["--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out[-2000:])
                self.assertEqual(line in read_bytes(manifest).decode().splitlines(),
                                 not refused and not line.startswith("#"))
                write_text(manifest, line + "\n", "a")
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 1 if refused else 0, out[-2000:])
                self.assertEqual("VEXLAR Setup: <<<< Manifest line refused: " in out, refused, out[-2000:])
                self.assertEqual("(a line of %d bytes)\n" % len(line) in out, refused, out[-2000:])
                if refused:
                    self.assertIn(line, read_bytes(manifest).decode().splitlines())
                else:
                    self.assertEqual(os.listdir(parent), [])

    def test_a_long_remark_is_not_held_by_a_reinstall(self):
        dist = self.small_dist(keep=fonts_only)
        peaks = []
        for what, megabytes in (("short", 0), ("long", 48)):
            _, _, p = self.installed_in(what, dist)
            # Written a part at a time: the test's own memory is what the
            # program starts with.
            with open(os.path.join(p, MANIFEST), "a") as m:
                m.write("# a remark")
                for _ in range(megabytes):
                    m.write("r" * (1 << 20))
                m.write("\n")
            peaks.append(UninstallMemory.peak_kib(self, ["--yes", "--prefix", p], dist))
        self.assertLess(peaks[1] - peaks[0], 16 * 1024, peaks)


class ReinstallLeftovers(Scratch):
    """A re-install takes what a stopped writer left beside a file as the
    uninstall does: another user's file is kept and told. Where it holds the
    file's temporary name, whose place the writer would take, the file is
    not written and the run says so (rc 1); the entry stays for a later
    run."""

    def test_another_users_leftover_is_kept_and_told(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give a file to another user")
        dist = self.small_dist(keep=fonts_only)
        os.chmod(self.tmp, 0o755)
        font = "share/vexlar/fonts/complx14.bdf"
        temp = temporary_name(font)
        # (what, the leftover, its mode, the folder's mode, who runs the
        # install (its owner) and who left it)
        cases = [("readable", temp, 0o644, 0o755, 0, 65534),
                 ("private", temp, 0o600, 0o755, 0, 65534),
                 ("in a sticky folder", temp, 0o644, stat.S_ISVTX | 0o777, 0, 65534),
                 ("under a writer's own name", temp + ".Ab12Cd", 0o644, 0o755, 0, 65534),
                 ("the owner's run in a shared group folder", temp, 0o644, 0o775, 65534, 65533),
                 ("beside the manifest", temporary_name(MANIFEST), 0o644, 0o755, 0, 65534)]
        for what, name, mode, folder_mode, runner, other in cases:
            with self.subTest(what):
                parent, p = self.installed_as(what, dist, runner)
                left = os.path.join(p, name)
                os.chown(os.path.dirname(left), runner, other)
                os.chmod(os.path.dirname(left), folder_mode)
                write_text(left, "another user's")
                os.chown(left, other, other)
                os.chmod(left, mode)
                rc, out = self.setup(["--yes", "--prefix", p], dist, user=runner)
                self.assertIn("VEXLAR Setup: <<<< Another user's file, kept: %s\n" % left, out)
                self.assertEqual(read_bytes(left), b"another user's")
                self.assertEqual(os.lstat(left).st_uid, other)
                at_temp = name in (temp, temporary_name(MANIFEST))
                self.assertEqual(rc, 1 if at_temp else 0, out)
                self.assertEqual("Setup: <<<< Cannot copy file %s\n" % os.path.join(p, font) in out, name == temp, out)
                # Without a manifest written, nothing is made.
                self.assertEqual("Setup: <<<< Cannot create file %s\n" % os.path.join(p, MANIFEST) in out,
                                 "From:" not in out)
                self.assertEqual("From:" in out, name != temporary_name(MANIFEST))
                self.assertIn(font, manifest_entries(p))
                # Once its owner has taken it away, the rest goes.
                os.remove(left)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, user=runner)
                self.assertEqual(rc, 0, out)
                self.assertEqual(sorted(os.listdir(parent)), ["registry"])

    def test_another_users_file_at_a_links_first_name_is_kept_and_told(self):
        # A link is made under a name of its own beside its place first; what
        # a stopped run of the installer left there goes, another user's file
        # stays and is told, and the link is not made (rc 1).
        if os.geteuid() != 0:
            self.skipTest("needs root to give a file to another user")
        dist = self.small_dist(keep=fonts_and_a_link)
        os.chmod(self.tmp, 0o755)
        link = [target for _, target, _ in table_rows() if target.endswith("/libvexlar.so")][0]
        folder, name = os.path.split(link)
        first = os.path.join(folder, ".%s.vexlar-link" % name)
        # (what, who runs the install (its owner), who left it, a link or a
        # file)
        cases = [("the installer's link", 0, 0, True),
                 ("another user's link", 0, 65534, True),
                 ("another user's file", 0, 65534, False),
                 ("the owner's run in a shared group folder", 65534, 65533, False)]
        for what, runner, other, as_link in cases:
            with self.subTest(what):
                parent, p = self.installed_as(what, dist, runner)
                left = os.path.join(p, first)
                os.chown(os.path.dirname(left), runner, other)
                os.chmod(os.path.dirname(left), 0o775)
                if as_link:
                    os.symlink("elsewhere", left)
                else:
                    write_text(left, "another user's")
                os.lchown(left, other, other)
                rc, out = self.setup(["--yes", "--prefix", p], dist, user=runner)
                kept = other != runner
                self.assertEqual(rc, 1 if kept else 0, out)
                self.assertEqual("VEXLAR Setup: <<<< Another user's file, kept: %s\n" % left in out, kept, out)
                self.assertEqual("Setup: <<<< Cannot create file %s\n" % os.path.join(p, link) in out, kept, out)
                self.assertEqual(os.path.lexists(left), kept)
                if kept:
                    self.assertEqual(os.lstat(left).st_uid, other)
                    self.assertEqual(os.readlink(left) if as_link else read_bytes(left),
                                     "elsewhere" if as_link else b"another user's")
                    os.remove(left)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, user=runner)
                self.assertEqual(rc, 0, out)
                self.assertEqual(sorted(os.listdir(parent)), ["registry"])


class ManifestRecords(Scratch):
    """The manifest as the uninstall keeps it and as an upgrade writes it:
    the lines of one path together name what it may hold; a folder whose
    name something else has taken keeps its entry; and an upgrade writes
    the manifest as often as its work asks, not once per entry."""

    def test_the_lines_of_one_path_together_name_what_it_holds(self):
        dist = self.small_dist(keep=fonts_and_a_link)
        font = "share/vexlar/fonts/complx10.bdf"
        link = [target for _, target, _ in table_rows() if target.endswith("/libvexlar.so")][0]
        wrong = {"F": "F\t%s\t3\t%s" % ("0" * 64, font), "L": "L\tsomewhere-else\t%s" % link}
        # (what, the path and the kind of the wrong line, whether the file
        # is changed too, so that no line names it)
        cases = [("a file", font, "F", False), ("a link", link, "L", False), ("a changed file", font, "F", True)]
        for what, path, kind, changed in cases:
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                manifest = os.path.join(p, MANIFEST)
                lines = read_bytes(manifest).decode().splitlines()
                right = [line for line in lines if line.endswith("\t" + path)]
                self.assertEqual(len(right), 1, lines)
                # The wrong line first, the right one later.
                lines.insert(1, wrong[kind])
                write_text(manifest, "\n".join(lines) + "\n")
                if changed:
                    write_text(os.path.join(p, path), "mine now")
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                told = "VEXLAR Setup: Changed since the installation, kept: %s/%s\n" % (p, path)
                self.assertEqual(out.count(told), 1 if changed else 0, out)
                if not changed:
                    self.assertEqual(rc, 0, out)
                    self.assertEqual(listing(parent), before)
                    continue
                self.assertEqual(rc, 1, out)
                kept = read_bytes(manifest).decode().splitlines()
                self.assertIn(wrong[kind], kept)
                self.assertIn(right[0], kept)

    def test_a_folder_that_another_name_holds_keeps_its_entry(self):
        """A folder whose name a link or a file holds at the uninstall is not
        removed, nor what the manifest records below it, and its entry
        stays: once the folder is back, a later run removes everything."""
        dist = self.small_dist(keep=fonts_only)
        folder = "share/vexlar/fonts"
        # (what is put in the folder's place)
        for what in ("a link", "a file"):
            with self.subTest(what):
                parent, before, p = self.installed_in(what, dist)
                aside = os.path.join(parent, "aside")
                os.rename(os.path.join(p, folder), aside)
                if what == "a link":
                    os.symlink(aside, os.path.join(p, folder))
                else:
                    write_text(os.path.join(p, folder), "mine")
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 1, out)
                self.assertIn("VEXLAR Setup: <<<< Not a folder, kept: %s/%s\n" % (p, folder), out)
                self.assertEqual(manifest_entries(p).get(folder), "D")
                self.assertTrue(os.listdir(aside))
                os.remove(os.path.join(p, folder))
                os.rename(aside, os.path.join(p, folder))
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist)
                self.assertEqual(rc, 0, out)
                self.assertEqual(listing(parent), before)

    def written_bytes(self, args, cwd):
        """The bytes that one run of the program writes (its wchar), and
        its exit code: a shell that waits for it counts them as its own."""
        script = '"$@"; rc=$?; sed -n "s/^wchar: //p" /proc/$$/io; exit $rc'
        rc, out = self.setup(args, cwd, before=["sh", "-c", script, "sh"])
        return rc, int(out.rsplit("\n", 2)[-2])

    def test_an_upgrade_writes_what_its_work_asks(self):
        """An upgrade over a manifest of many lines that it does not take
        over writes them a few times, not once for every entry it changes;
        a stopped upgrade leaves a record the uninstall takes (see
        StoppedInstalls)."""
        old = self.small_dist("old", keep=fonts_only)
        new = self.small_dist("new", keep=fonts_only)
        for name in os.listdir(os.path.join(new, "fonts")):
            write_text(os.path.join(new, "fonts", name), "COMMENT a later release\n", "a")
        extra = "".join("D\tshare/vexlar/a-folder-of-an-older-release-%06d\n" % i for i in range(20000))
        written = []
        for what, lines in (("plain", ""), ("many lines", extra)):
            parent, before, p = self.installed_in(what, old)
            write_text(os.path.join(p, MANIFEST), lines, "a")
            rc, n = self.written_bytes(["--yes", "--prefix", p], new)
            self.assertEqual(rc, 0)
            written.append(n)
            rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], new)
            self.assertEqual(rc, 0, out)
            self.assertEqual(listing(parent), before)
        # Written whole at the start and at the end: twice what the earlier
        # manifest holds, where a write for every changed entry (13 of
        # them) is more than a dozen times.
        self.assertLess(written[1] - written[0], 3 * len(extra), written)


if __name__ == "__main__":
    if not os.path.isdir(DIST):
        sys.exit("no distribution folder: cmake --build %s --target distribution" % BUILD)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
