#!/usr/bin/env python3
"""Every test of the build runs apart from the machine's own state.

Reads the build's tests (ctest --show-only=json-v1) and works out, for each,
the environment it gets from a machine that has its own registry store,
home, XDG folders, module paths and temporary folder set: each test must
get a registry file of its own and a home of its own inside the build
folder, none of the machine's module paths, and the tests' temporary folder
(which the run checks is left as it was found) in place of the machine's.
Fails naming the tests that do not.

usage: check_test_environment.py BUILD_DIR
"""
import json
import os
import subprocess
import sys

MACHINE = {
    "VEXLAR_REGISTRY": "/etc/vexlar/registry",
    "HOME": "/root",
    "XDG_CONFIG_HOME": "/root/.config",
    "XDG_DATA_HOME": "/root/.local/share",
    "XDG_CACHE_HOME": "/root/.cache",
    "XDG_STATE_HOME": "/root/.local/state",
    "PYTHONUSERBASE": "/root/.local",
    "PYTHONPATH": "/usr/local/lib/site",
    "PERL5LIB": "/usr/local/lib/perl",
    "TMPDIR": "/tmp",
}
OWN_FOLDERS = ("VEXLAR_REGISTRY", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME")


def environment_of(test):
    env = dict(MACHINE)
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    for pair in props.get("ENVIRONMENT", []):
        name, _, value = pair.partition("=")
        env[name] = value
    for change in props.get("ENVIRONMENT_MODIFICATION", []):
        name, _, rest = change.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        elif op == "reset":
            env[name] = MACHINE.get(name, "")
    return env


def main():
    build = os.path.realpath(sys.argv[1])
    out = subprocess.run(["ctest", "--test-dir", build, "-N", "--show-only=json-v1"], stdout=subprocess.PIPE,
                         check=True).stdout
    tests = json.loads(out.decode())["tests"]
    faults = []
    registries = {}
    for test in tests:
        env = environment_of(test)
        name = test["name"]
        for variable in OWN_FOLDERS:
            value = env.get(variable, "")
            if not value.startswith(build + "/"):
                faults.append("%s: %s is %r, not a folder of the build's" % (name, variable, value))
        for variable in ("PYTHONUSERBASE", "PYTHONPATH", "PERL5LIB"):
            if env.get(variable) == MACHINE[variable]:
                faults.append("%s: keeps the machine's %s" % (name, variable))
        if env.get("TMPDIR") == MACHINE["TMPDIR"]:
            faults.append("%s: keeps the machine's temporary folder" % name)
        other = registries.setdefault(env.get("VEXLAR_REGISTRY"), name)
        if other != name:
            faults.append("%s: shares its registry store with %s" % (name, other))
    for fault in faults:
        print(fault)
    print("%d tests, %d faults" % (len(tests), len(faults)))
    return 1 if faults or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
