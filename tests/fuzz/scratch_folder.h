// The scratch folder of a fuzz target: a new folder in the temporary folder
// (TMPDIR, else /tmp) that goes, with everything in it, when the target's
// process ends, however it ends.
//
// libFuzzer ends a run in more than one way. At -max_total_time or -runs it
// calls exit(), which runs the handlers of atexit: the folder goes there,
// before the process is gone, so that whoever waits for the target finds
// the temporary folder as it was. On a crash, a sanitizer's report, an
// input that runs past -timeout, -rss_limit_mb or an interrupt it calls
// _Exit(), which runs none of them, and a kill runs nothing at all: for
// those a small process of its own, started with the folder, waits on a
// pipe that only the target holds open for writing and removes the folder
// once the pipe closes. The atexit handler writes a byte into the pipe
// first, which tells that process that nothing is left to do.
#ifndef VEXLAR_TESTS_FUZZ_SCRATCH_FOLDER_H
#define VEXLAR_TESTS_FUZZ_SCRATCH_FOLDER_H

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vx_fuzz {

struct ScratchFolder {
    std::string path;
    pid_t owner = 0;  // the process that made it (not a forked child)
    int told = -1;    // the pipe's end that the waiting process watches
};

inline ScratchFolder &scratch_folder_record()
{
    static ScratchFolder *s = new ScratchFolder;  // never destroyed: read at exit
    return *s;
}

inline void remove_scratch_folder_at_exit()
{
    ScratchFolder &s = scratch_folder_record();
    if (s.path.empty() || ::getpid() != s.owner) return;
    std::error_code ec;
    std::filesystem::remove_all(s.path, ec);
    const char done = 1;
    while (::write(s.told, &done, 1) < 0 && errno == EINTR) {
    }
}

// Starts the process that removes path once the pipe whose reading end is
// watch closes without a word; false when it cannot be started.
inline bool start_remover(const std::string &path, int watch, int told)
{
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid > 0) return true;
    // Only calls that are safe in a child of a process with threads. The
    // signals that end a terminal's or a script's process group end the
    // target; this process outlives it by the moment it takes to remove
    // the folder.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(sig, SIG_IGN);
    ::close(told);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    char word = 0;
    ssize_t n;
    while ((n = ::read(watch, &word, 1)) < 0 && errno == EINTR) {
    }
    if (n != 0) ::_exit(0);
    ::execl("/bin/rm", "rm", "-rf", "--", path.c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
}

// The process's scratch folder, made on the first call, named prefix and
// six random characters. Aborts when it cannot be made.
inline const std::string &scratch_folder(const char *prefix)
{
    ScratchFolder &s = scratch_folder_record();
    if (!s.path.empty()) return s.path;
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    int ends[2];
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    if (::pipe2(ends, O_CLOEXEC) != 0 || !start_remover(name, ends[0], ends[1])) {
        std::error_code ec;
        std::filesystem::remove_all(name, ec);
        std::abort();
    }
    ::close(ends[0]);
    s.path = name;
    s.owner = ::getpid();
    s.told = ends[1];
    std::atexit(remove_scratch_folder_at_exit);
    return s.path;
}

} // namespace vx_fuzz

#endif
