// Capturing what library code prints on standard output, and running code
// in a child process inside a fresh temporary directory.
#ifndef VEXLAR_TESTS_SUPPORT_CAPTURE_H
#define VEXLAR_TESTS_SUPPORT_CAPTURE_H

#include <functional>
#include <string>

#include "support/child.h"

std::string capture_stdout(const std::function<void()> &body);

// A new empty directory under the system's temporary directory.
std::string make_temp_dir();

// run_child with the working directory set to a new temporary directory.
ChildResult run_in_tempdir_child(const std::function<int()> &body);

// Whole contents of a file ("" when missing).
std::string read_file(const std::string &path);

#endif
