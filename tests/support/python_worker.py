"""Runs the reference scripts of one test process.

The C++ tests measure their output with Python scripts (numpy, scipy,
meshio, shapely, PIL ...), one run per case; importing those modules costs
far more than most scripts' work. The test program starts this worker once
(tests/support/python_ref.cpp) and hands it each run: the worker imports
the modules the script imports, once, and then runs the script in a forked
child of itself, as `python3 SCRIPT ARGS...` would run it: its own
argument list, working folder, environment, standard output (and standard
error, where asked) and exit status, with __name__ == "__main__" and the
script's folder first on the module path. Nothing a script does reaches
the next one: each runs in a child of the clean worker. Its output is what
the child (and what the child waited for) wrote by the time it ended.

Usage: python_worker.py FD   (FD: the socket to the test process)

Request: "LENGTH\\n" and LENGTH bytes of NUL-separated fields: working
folder, "1" to send standard error with standard output (else "0"), the
script (or "-c" and the code), the number of arguments, the arguments, then
the environment's entries. Reply: "exit CODE LENGTH\\n" or
"signal NUMBER LENGTH\\n" and LENGTH bytes of output.
"""
import ast
import atexit
import gc
import importlib
import importlib.util
import os
import runpy
import sys
import traceback

# Modules that failed to import: the script reports that itself.
_failed = set()
_parsed = set()


def _local_file(name, folder):
    """The file of a module that lives in the script's folder, or None."""
    top = name.split(".")[0]
    for candidate in (os.path.join(folder, top + ".py"), os.path.join(folder, top, "__init__.py")):
        if os.path.isfile(candidate):
            return candidate
    return None


def preload(script):
    """Imports, in the worker itself, the installed modules that the script
    (and the modules of its own folder that it imports) import anywhere in
    their code, so that each forked run finds them loaded."""
    if script in _parsed:
        return
    _parsed.add(script)
    folder = os.path.dirname(os.path.abspath(script))
    try:
        with open(script, "rb") as f:
            tree = ast.parse(f.read(), script)
    except (OSError, SyntaxError, ValueError):
        return
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names = [a.name for a in node.names]
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names = [node.module]
        else:
            continue
        for name in names:
            local = _local_file(name, folder)
            if local is not None:
                preload(local)
                continue
            if name in sys.modules or name in _failed:
                continue
            try:
                if importlib.util.find_spec(name.split(".")[0]) is None:
                    _failed.add(name)
                    continue
                importlib.import_module(name)
            except Exception:
                _failed.add(name)


def run_child(fields, out_fd):
    """In the forked child: becomes the script's process and never returns."""
    cwd, merge, script = fields[0], fields[1], fields[2]
    argc = int(fields[3])
    args = fields[4:4 + argc]
    env = fields[4 + argc:]
    code = 1
    try:
        os.dup2(out_fd, 1)
        if merge == "1":
            os.dup2(out_fd, 2)
        os.close(out_fd)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.close(null)
        os.chdir(cwd)
        os.environ.clear()
        for entry in env:
            name, eq, value = entry.partition("=")
            if eq:
                os.environ[name] = value
        if script == "-c":
            sys.argv = ["-c"] + args[1:]
            sys.path.insert(0, "")
            namespace = {"__name__": "__main__", "__builtins__": __builtins__}
            exec(compile(args[0] if args else "", "<string>", "exec"), namespace)
        else:
            sys.argv = [script] + args
            sys.path.insert(0, os.path.dirname(os.path.realpath(script)))
            runpy.run_path(os.path.abspath(script), run_name="__main__")
        code = 0
    except SystemExit as e:
        if e.code is None:
            code = 0
        elif isinstance(e.code, int):
            code = e.code & 0xFF
        else:
            print(e.code, file=sys.stderr)
            code = 1
    except BaseException:
        traceback.print_exc()
        code = 1
    try:
        atexit._run_exitfuncs()
        sys.stdout.flush()
        sys.stderr.flush()
    except BaseException:
        pass
    os._exit(code)


def read_exact(sock_fd, n):
    data = bytearray()
    while len(data) < n:
        chunk = os.read(sock_fd, n - len(data))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def read_request(sock_fd):
    header = bytearray()
    while not header.endswith(b"\n"):
        c = os.read(sock_fd, 1)
        if not c:
            return None
        header += c
    body = read_exact(sock_fd, int(header))
    if body is None:
        return None
    return [os.fsdecode(f) for f in body.split(b"\0")]


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def serve(sock_fd):
    # The worker's own folder is no module folder of the scripts; each run
    # puts its script's folder first.
    del sys.path[0]
    while True:
        fields = read_request(sock_fd)
        if fields is None:
            return
        if fields[2] != "-c":
            preload(fields[2])
        sys.stdout.flush()
        sys.stderr.flush()
        # What the worker holds now (the modules above all) stays out of
        # the children's garbage collections: a collection that walked it
        # would write to every page of it, and each page written is copied
        # for the child.
        gc.freeze()
        # The output goes to a file in memory that the worker hands on
        # without reading it: tens of megabytes through the worker's own
        # heap would be copied, and copied again page by page for the
        # next child.
        out = os.memfd_create("python_ref_output", os.MFD_CLOEXEC)
        pid = os.fork()
        if pid == 0:
            os.close(sock_fd)
            run_child(fields, out)
        _, status = os.waitpid(pid, 0)
        length = os.fstat(out).st_size
        if os.WIFSIGNALED(status):
            head = "signal %d %d\n" % (os.WTERMSIG(status), length)
        else:
            head = "exit %d %d\n" % (os.WEXITSTATUS(status), length)
        write_all(sock_fd, head.encode())
        sent = 0
        while sent < length:
            sent += os.sendfile(sock_fd, out, sent, length - sent)
        os.close(out)


if __name__ == "__main__":
    serve(int(sys.argv[1]))
