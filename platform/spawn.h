// Starting other programs. A program is started directly with an argument
// vector, never through a shell, so no character of an argument can change
// what is run.
#ifndef VEXLAR_PLATFORM_SPAWN_H
#define VEXLAR_PLATFORM_SPAWN_H

#include <string>
#include <vector>

// Exit status of a program that could not be started (as a shell reports a
// command it cannot find).
constexpr int kVxSpawnFailed = 127;

// Start `program` (searched on PATH when it contains no "/") with the given
// arguments (argv[0] is the program name itself), in the caller's
// environment, and wait for it to end. Returns its exit status 0..255,
// 128 + n when signal n ended it, or kVxSpawnFailed when it could not be
// started or waited for.
int vx_spawn_wait(const std::string &program, const std::vector<std::string> &args);

#endif
