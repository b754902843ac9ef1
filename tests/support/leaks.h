// Leak checks inside test children: child processes end with _exit, which
// skips LeakSanitizer's check at exit, so a child asks for one itself.
#ifndef VEXLAR_TESTS_SUPPORT_LEAKS_H
#define VEXLAR_TESTS_SUPPORT_LEAKS_H

// True when LeakSanitizer finds unreachable memory now (it prints the
// report on standard error); always false in builds without it.
bool leaks_found();

#endif
