// Run a piece of test code in a child process and collect what it printed
// on standard output and how it ended. Process-wide state (thread mode, the
// one record of the process, exit paths) is tested this way so that each
// case starts from a fresh library.
//
// Most plots need no process of their own, only a fresh library: they run
// in the test process through run_in_process, which gives the same result
// at a fraction of the cost of a fork of the sanitizer build.
#ifndef VEXLAR_TESTS_SUPPORT_CHILD_H
#define VEXLAR_TESTS_SUPPORT_CHILD_H

#include <functional>
#include <string>

struct ChildResult {
    int exit_code = -1;   // exit status, or -1 when killed by a signal
    int signal = 0;
    std::string out;      // everything written to standard output
};

// The body's return value becomes the exit code of the child.
ChildResult run_child(const std::function<int()> &body);

// body in this process as if in a child: what it writes on standard output
// (at the descriptor level, so tools it starts are caught too) is
// collected, its return value is the exit code (modulo 256, as a child's),
// and afterwards the process is as before: the library's record and thread
// mode are dropped (a plot left open goes without writing anything more),
// and the working directory, the environment and the locales are restored.
// Only for bodies that leave the process alive and change nothing else for
// good (no exit path, no signal handlers, no threads left running). When
// the caller holds a record of the library (which a child would inherit and
// leave alone), the body runs in a child after all.
ChildResult run_in_process(const std::function<int()> &body);

#endif
