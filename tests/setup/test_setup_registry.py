#!/usr/bin/env python3
# The setup program and the registry store it writes: a store that the
# run may not change (another user's, or in a folder that another user may
# change), a store that refuses the uninstall's change until it is
# repaired, and something named as the store that is no file. Runs as
# test_setup.py does, with its helpers.
# Usage (after cmake --build BUILD_DIR --target distribution vexlar_setup_test):
#   test_setup_registry.py BUILD_DIR SOURCE_DIR [unittest arguments]
import hashlib
import os
import re
import stat
import sys
import unittest

import test_setup
from test_setup import MANIFEST, Scratch, few_files, listing, read_bytes, write_text

OTHER_USER = 65534
# A run that waits for a FIFO's writer is stopped (a safety net: the
# outcome is what the tests check).
STOPPED_AFTER = ("timeout", "-s", "KILL", "300")


def store_text(p):
    """A store that names the installation at p among other lines."""
    return "# kept\n[SOFTWARE\\Other]\nPath=/other\n\n[SOFTWARE\\Vexlar]\nPath=%s/share/vexlar\nVersion=11.5\n" % p


def state(path):
    """What lies at path: its kind and mode, owner and group, and a file's digest."""
    st = os.lstat(path)
    digest = hashlib.sha256(read_bytes(path)).hexdigest() if stat.S_ISREG(st.st_mode) else None
    return st.st_mode, st.st_uid, st.st_gid, digest


class RegistryRefusals(Scratch):
    """A store that another user owns, or whose folder another user owns
    or can write, is not changed: a root run refuses it with a message and
    exit code 1, and leaves the store and its folder as they were. The
    files are installed all the same; the uninstall, whose read follows
    the same rules, changes nothing, whether it is given the prefix or
    would go by the store, and says why."""

    def test_stores_that_others_may_change(self):
        if os.geteuid() != 0:
            self.skipTest("other users' files need root")
        dist = self.small_dist(keep=few_files)
        # (what, the store's owner, its folder's owner and mode, the reason told)
        cases = [("another user's store", OTHER_USER, 0, 0o755, "a store of another user"),
                 ("a folder of another user", 0, OTHER_USER, 0o755, "a folder of another user (%s)"),
                 ("a folder its group can write", 0, 0, 0o775, "a folder that other users can write (%s)"),
                 ("a shared folder with the sticky bit", 0, 0, 0o1777, "a folder that other users can write (%s)")]
        for what, store_owner, folder_owner, folder_mode, why in cases:
            with self.subTest(what):
                parent = os.path.join(self.tmp, what.replace(" ", "-").replace("'", ""))
                os.mkdir(parent)
                p = os.path.join(parent, "p")
                folder = os.path.join(self.tmp, what.replace(" ", "-").replace("'", "") + "-store")
                os.mkdir(folder)
                self.registry = os.path.join(folder, "registry")
                write_text(self.registry, store_text(p))
                os.chmod(self.registry, 0o600)
                os.chown(self.registry, store_owner, store_owner)
                os.chmod(folder, folder_mode)
                os.chown(folder, folder_owner, folder_owner)
                kept = state(self.registry), sorted(os.listdir(folder))
                why = why.replace("%s", folder)
                rc, out = self.setup(["--yes", "--prefix", p], dist)
                self.assertEqual(rc, 1, out)
                self.assertIn("VEXLAR Setup: <<<< Cannot write the registry %s: %s\n" % (self.registry, why), out)
                self.assertIn("the registry could not be written (%s)" % self.registry, out)
                self.assertEqual((state(self.registry), sorted(os.listdir(folder))), kept)
                installed = listing(parent)
                for args in (["--prefix", p], []):
                    rc, out = self.setup(["--uninstall", "--yes"] + args, dist)
                    self.assertEqual((rc, out), (1, "VEXLAR Setup: <<<< Cannot read the registry %s: %s\n" %
                                                 (self.registry, why)))
                    self.assertEqual(listing(parent), installed)
                    self.assertEqual((state(self.registry), sorted(os.listdir(folder))), kept)


class RegistryRepairs(Scratch):
    """An uninstall whose store refuses the change that it is to make (to
    remove the values that name the installation) changes nothing and says
    why, before it asks; so does every later run while the store refuses,
    and the first run after the store is repaired removes the installation
    and the values: exit code 0, the store as it was before the install."""

    def test_nothing_goes_until_the_store_takes_the_change(self):
        dist = self.small_dist(keep=few_files)
        other = "# kept\n[SOFTWARE\\Other]\nPath=/other\n"

        def cannot_write(why, p):
            return (re.escape("VEXLAR Setup: <<<< Cannot write the registry %s: " % self.registry) + why + "\n" +
                    re.escape("VEXLAR Setup: <<<< Nothing of the installation at %s is removed: the registry "
                              "cannot take the change.\n" % p))

        def stray_line(folder, p):
            with open(os.path.join(folder, "registry"), "a") as f:
                f.write("not a line of a store\n")
            return cannot_write(re.escape("not a registry store"), p), \
                lambda: self.cut_last_line(os.path.join(folder, "registry"))

        def read_only_folder(folder, p):
            reason = test_setup.UninstallFailures.read_only_folder(self, folder)
            if reason:
                self.skipTest(reason)
            return cannot_write("(Permission denied|Operation not permitted)", p), \
                lambda: test_setup.UninstallFailures.writable(self, folder)

        def another_users_store(folder, p):
            if os.geteuid() != 0:
                self.skipTest("other users' files need root")
            os.chown(os.path.join(folder, "registry"), OTHER_USER, OTHER_USER)
            # Root does not even read it.
            return re.escape("VEXLAR Setup: <<<< Cannot read the registry %s: a store of another user\n" %
                             self.registry), lambda: os.chown(os.path.join(folder, "registry"), 0, 0)

        # (what, how the store refuses: (a pattern of what is told, its repair))
        cases = [("a line that is not a store's", stray_line), ("a read-only store folder", read_only_folder),
                 ("another user's store", another_users_store)]
        # The later runs name the prefix, or go by the store.
        for what, refuse in cases:
            for later in (["--prefix"], []):
                with self.subTest(what, later=later):
                    name = what.replace(" ", "-").replace("'", "") + str(len(later))
                    folder = os.path.join(self.tmp, name + "-store")
                    os.mkdir(folder, 0o755)
                    self.registry = os.path.join(folder, "registry")
                    write_text(self.registry, other)
                    parent, before, p = self.installed_in(name, dist)
                    self.assertEqual(read_bytes(self.registry).decode(), store_text(p))
                    installed = listing(parent)
                    told, repair = refuse(folder, p)
                    args = ["--uninstall", "--yes"] + ([later[0], p] if later else [])
                    for run in (["--uninstall", "--yes", "--prefix", p], args):
                        rc, out = self.setup(run, dist)
                        self.assertEqual(rc, 1, out)
                        self.assertRegex(out, "^" + told + "$")
                        self.assertEqual(listing(parent), installed)
                    repair()
                    self.assertEqual(read_bytes(self.registry).decode(), store_text(p))
                    rc, out = self.setup(args, dist)
                    self.assertEqual((rc, out), (0, "VEXLAR Setup: Remove the installation of VEXLAR at %s?\n"
                                                    "VEXLAR Setup: The installation at %s is removed.\n" % (p, p)))
                    self.assertEqual(read_bytes(self.registry).decode(), other)
                    self.assertEqual(listing(parent), before)

    @staticmethod
    def cut_last_line(path):
        text = read_bytes(path).decode()
        write_text(path, text[:text.rstrip("\n").rfind("\n") + 1])


class RegistryNotAFile(Scratch):
    """Only a regular file of at most 1 MiB is a store. Anything else named
    as the store (a FIFO, a device, a folder, a larger file) is refused
    with a message and left as it is: the install ends with exit code 1,
    the uninstall stops before it changes anything. Neither waits for a
    FIFO's writer nor reads a device without end."""

    def test_what_is_no_file_is_refused(self):
        dist = self.small_dist(keep=few_files)

        def fifo(path, p):
            os.mkfifo(path)

        def device(path, p):
            if os.geteuid() == 0:
                os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 5))
            else:
                os.symlink("/dev/zero", path)

        def folder(path, p):
            os.mkdir(path)

        def larger_file(path, p):
            write_text(path, store_text(p))
            os.truncate(path, (1 << 20) + 1)

        for what, make in (("a FIFO", fifo), ("a device", device), ("a folder", folder),
                           ("a file over 1 MiB", larger_file)):
            with self.subTest(what):
                parent = os.path.join(self.tmp, what.replace(" ", "-"))
                os.mkdir(parent)
                p = os.path.join(parent, "p")
                self.registry = os.path.join(parent, "registry")
                make(self.registry, p)
                kept = state(self.registry)
                told = "<<<< Cannot write the registry %s: not a registry store\n" % self.registry
                rc, out = self.setup(["--yes", "--prefix", p], dist, before=STOPPED_AFTER)
                self.assertEqual(rc, 1, out[-2000:])
                self.assertIn("VEXLAR Setup: " + told, out)
                installed = listing(p)
                self.assertIn(MANIFEST, installed)
                rc, out = self.setup(["--uninstall", "--yes", "--prefix", p], dist, before=STOPPED_AFTER)
                self.assertEqual((rc, out), (1, "VEXLAR Setup: <<<< Cannot read the registry %s: not a registry "
                                                "store\n" % self.registry))
                self.assertEqual(listing(p), installed)
                self.assertEqual(state(self.registry), kept)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
