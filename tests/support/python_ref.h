// Running a reference script under the system Python and reading its lines.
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

#endif
