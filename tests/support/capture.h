// Capturing what library code prints on standard output or error, and
// running code with a fresh library inside a fresh temporary directory.
#ifndef VEXLAR_TESTS_SUPPORT_CAPTURE_H
#define VEXLAR_TESTS_SUPPORT_CAPTURE_H

#include <functional>
#include <set>
#include <string>

#include "support/child.h"

std::string capture_stdout(const std::function<void()> &body);
// The same for standard error (the library's notes on the input script).
std::string capture_stderr(const std::function<void()> &body);

// A new empty directory under the system's temporary directory (TMPDIR,
// else /tmp), which goes with everything in it when the test that made it
// ends (also one made in a child of the test's): a test run leaves the
// temporary directory as it found it.
std::string make_temp_dir();
// The same for a directory that lasts until the test program ends: data
// that the tests of a run share, made once.
std::string make_lasting_temp_dir();

// run_in_process with the working directory set to a new temporary
// directory: the body's result as a child's, without the fork.
ChildResult run_in_tempdir_child(const std::function<int()> &body);
// The same in a forked child, for bodies that change the process for good
// (resource limits, signal dispositions, thread mode) or check the whole
// process for leaks.
ChildResult run_in_tempdir_forked(const std::function<int()> &body);

// Whole contents of a file ("" when missing).
std::string read_file(const std::string &path);

// The names in a folder, without "." and ".." (none when it cannot be read).
std::set<std::string> dir_entries(const std::string &dir);

#endif
