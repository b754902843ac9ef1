// Running a reference script under the system Python and reading its lines.
//
// The scripts run in one Python worker per test process
// (support/python_worker.py): it imports each script's modules once and
// runs every script in a fresh child of itself, so that a case costs the
// script's work, not the start of numpy or scipy. A run behaves as
// `python3 SCRIPT ARGS...` from the shell: arguments, working folder,
// environment, output and exit status are the caller's. Where the worker
// cannot serve (a forked test child, a command that needs the shell, no
// worker), the command runs through the shell as before.
#ifndef VEXLAR_TESTS_SUPPORT_PYTHON_REF_H
#define VEXLAR_TESTS_SUPPORT_PYTHON_REF_H

#include <string>
#include <vector>

// Run VEXLAR_TEST_PYTHON on the script (a path relative to the source tree)
// with the given arguments; lines receives its standard output split at
// line feeds. False when the interpreter is missing or the script fails.
bool run_python_reference(const std::string &script, const std::string &args, std::vector<std::string> &lines);
// The same with input as the text of a temporary file whose path is the
// script's one argument; the file is removed afterwards.
bool run_python_reference_on(const std::string &script, const std::string &input, std::vector<std::string> &lines);

// What one run of a script printed and how it ended.
struct PythonRun {
    bool served = false;  // false: the worker could not run it (run it through the shell)
    int exit_code = -1;   // exit status, or -1 when a signal ended it
    std::string out;
};

// `VEXLAR_TEST_PYTHON SCRIPT ARGS...` (SCRIPT "-c" takes the code as its
// first argument) in the worker; with_stderr sends standard error into out
// as well (the shell's 2>&1).
PythonRun run_python_in_worker(const std::string &script, const std::vector<std::string> &args, bool with_stderr);

// Splits a command line as the shell would when it is only plain words and
// quoted strings, the test Python first (VEXLAR_TEST_PYTHON or
// /usr/bin/python3): script into script, the rest into args. False for
// anything else (redirections, variables, globs, other programs).
bool split_python_command(const std::string &cmd, std::string &script, std::vector<std::string> &args);

#endif
