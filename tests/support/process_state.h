// Pieces of the process that a test or a plot body may change and that the
// test program puts back: the environment and the library's record.
#ifndef VEXLAR_TESTS_SUPPORT_PROCESS_STATE_H
#define VEXLAR_TESTS_SUPPORT_PROCESS_STATE_H

#include <string>
#include <vector>

// The environment as NAME=VALUE entries.
std::vector<std::string> environment_now();
// The environment becomes exactly the given entries.
void set_environment(const std::vector<std::string> &entries);
// The library as a new process finds it: thread mode off, the record freed
// with everything it owns (a plot left open goes without writing anything
// more: the release hooks close its files and free its buffers).
void drop_library();

#endif
