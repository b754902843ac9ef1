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

// Split a command line into arguments by the rules of a Windows command
// line: blanks and tabs separate, double quotes group (a doubled quote
// inside quotes is one quote), 2n backslashes before a quote give n and the
// quote's meaning, 2n + 1 give n and a plain quote, other backslashes stay.
// False for an unbalanced quote or a line without a program.
bool vx_split_command_line(const std::string &line, std::vector<std::string> *args);

// Start the program of a command line (split as above, searched on PATH,
// never through a shell) without waiting for it. A reaper thread collects
// the child when it ends, so none is left as a zombie and no signal
// handler is installed. False when the line cannot be split or the program
// cannot be started.
bool vx_spawn_detached(const std::string &line);

#endif
