// Every test starts from the process as the test program found it: a
// listener of the test program resets the library and the process before
// each test (isolation.cpp), so that tests pass in any order and in one
// process.
#ifndef VEXLAR_TESTS_SUPPORT_ISOLATION_H
#define VEXLAR_TESTS_SUPPORT_ISOLATION_H

struct PlotState;

// Thread mode off, the caller's record freed with everything it owns (a
// plot left open included, without writing anything more), and the working
// directory and the environment as at the start of the program. The next
// routine of the library makes a new record with the first-use defaults.
void reset_process();
// reset_process, then the new record (level 0, no device, messages on
// standard output), for tests that reset between their own cases.
PlotState *fresh_state();

#endif
