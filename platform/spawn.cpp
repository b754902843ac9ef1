/*
 * Runs other programs from an argument vector, either waiting for the result or leaving the child
 * to run on. Both starters pass posix_spawnp pointers into strings they do not copy, so those
 * strings must stay alive and unchanged until the call returns. The waiting one folds the child's
 * end into a single int; the detached one first splits its command line, then leaves the wait to a
 * thread of its own.
 */
#include "platform/spawn.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

int vx_spawn_wait(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return kVxSpawnFailed;

    int status = 0;
    pid_t got;
    // A signal handled in this thread can interrupt the wait with EINTR while the child still
    // runs, so only that error is retried.
    do {
        got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid) return kVxSpawnFailed;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kVxSpawnFailed;
}

bool vx_split_command_line(const std::string &line, std::vector<std::string> *args)
{
    args->clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (true) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t k = i;
                while (k < n && line[k] == '\\') ++k;
                const std::size_t count = k - i;
                // The run of backslashes counts only when a quote follows it: three and a quote
                // give one backslash and a literal quote (3 / 2 = 1, odd), two and a quote give
                // one backslash and leave the quote to the next turn.
                if (k < n && line[k] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg.push_back('"');
                        i = k + 1;
                    } else {
                        i = k;  // the quote keeps its meaning
                    }
                } else {
                    arg.append(count, '\\');
                    i = k;
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes, "a""b" gives a"b and the group stays open. Outside them, "" opens
                // and closes at once, which yields an empty argument.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(line[i++]);
        }
        if (quoted) {
            args->clear();
            return false;
        }
        args->push_back(arg);
    }
    // An empty program name also gives false, but *args then keeps what was split.
    return !args->empty() && !args->front().empty();
}

bool vx_spawn_detached(const std::string &line)
{
    std::vector<std::string> args;
    if (!vx_split_command_line(line, &args)) return false;
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    try {
        // pid is captured by value because the thread may outlive this call.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread: wait here rather than leave a zombie.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return true;
}
