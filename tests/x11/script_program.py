# The command that runs a C program, a Python script or a Perl script on
# the display, for the display tests' replays; a missing display or module
# ends the test as skipped (77).
import os
import sys


def command(program):
    if "DISPLAY" not in os.environ:
        print("no display: skipped")
        sys.exit(77)
    if program[0].endswith(".py"):
        if not os.environ.get("PYTHONPATH"):
            print("no Python module: skipped")
            sys.exit(77)
        return [sys.executable] + program
    if program[0].endswith(".pl"):
        if not os.environ.get("PERL5LIB") or not os.path.exists(os.environ["PERL5LIB"]):
            print("no Perl module: skipped")
            sys.exit(77)
        return ["perl"] + program
    return program
