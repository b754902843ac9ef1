// Run a piece of test code in a child process and collect what it printed
// on standard output and how it ended. Process-wide state (thread mode, the
// one record of the process, exit paths) is tested this way so that each
// case starts from a fresh library.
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

#endif
