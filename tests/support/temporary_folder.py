#!/usr/bin/env python3
"""The tests' temporary folder: the TMPDIR of every test of the build
(cmake/test_environment.cmake), a folder of its own below the system's
temporary folder. It is made empty before the tests and looked at after
them: a test run leaves it as it found it, so a test that leaves anything
there (a folder of make_temp_dir, a file of tempfile, ...) fails the run,
which names what it left. The folder goes either way.

usage: temporary_folder.py make FOLDER
       temporary_folder.py check FOLDER
"""
import os
import stat
import sys


def remove(folder):
    """folder with everything in it; folders that a test closed are opened
    up first, and no link is followed."""
    if not os.path.lexists(folder):
        return
    for root, dirs, files in os.walk(folder, topdown=True):
        for d in dirs:
            path = os.path.join(root, d)
            if not os.path.islink(path):
                os.chmod(path, stat.S_IRWXU)
    for root, dirs, files in os.walk(folder, topdown=False):
        for name in files + dirs:
            path = os.path.join(root, name)
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            else:
                os.remove(path)
    os.rmdir(folder)


def main():
    step, folder = sys.argv[1], sys.argv[2]
    if step == "make":
        remove(folder)
        os.makedirs(folder)
        # As the system's temporary folder: every user may make files in
        # it (the tests run programs as other users too), only their own.
        os.chmod(folder, 0o1777)
        return 0
    left = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    remove(folder)
    if not left:
        print("the tests left their temporary folder %s as they found it" % folder)
        return 0
    print("the tests left %d entries in their temporary folder %s:" % (len(left), folder))
    for name in left[:50]:
        print("  " + name)
    if len(left) > 50:
        print("  ...")
    return 1


if __name__ == "__main__":
    sys.exit(main())
