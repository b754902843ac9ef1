#include "support/child.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/process_state.h"
#include "vexlar.h"

ChildResult run_child(const std::function<int()> &body)
{
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

namespace {

// What a body may change that a child would have taken with it.
struct ProcessState {
    std::string cwd;
    std::vector<std::string> environment;
    std::string c_locale;
    std::locale cpp_locale;
};

ProcessState save_process()
{
    ProcessState st;
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) st.cwd = buf;
    st.environment = environment_now();
    if (const char *name = std::setlocale(LC_ALL, nullptr); name != nullptr) st.c_locale = name;
    return st;
}

void restore_process(const ProcessState &st)
{
    set_environment(st.environment);
    std::locale::global(st.cpp_locale);
    if (!st.c_locale.empty()) std::setlocale(LC_ALL, st.c_locale.c_str());
    if (!st.cwd.empty() && ::chdir(st.cwd.c_str()) != 0) std::abort();
}

} // namespace

ChildResult run_in_process(const std::function<int()> &body)
{
    // A failed expectation inside the body would die with the child: the
    // child reports it through its exit code instead.
    if (qqgglb() != nullptr || vx_thread_mode_on())
        return run_child([&] {
            const int code = body();
            return code == 0 && ::testing::Test::HasFailure() ? 1 : code;
        });
    ChildResult r;
    std::fflush(nullptr);
    FILE *tmp = std::tmpfile();
    if (tmp == nullptr) return r;
    const ProcessState saved = save_process();
    const int out = ::dup(STDOUT_FILENO);
    ::dup2(fileno(tmp), STDOUT_FILENO);
    const int code = body();
    // A watchdog the body set for itself would go with a child.
    ::alarm(0);
    std::fflush(nullptr);
    // What the body printed ends here; the clean-up's messages would never
    // have reached the parent of a child.
    const off_t end = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    drop_library();
    std::fflush(nullptr);
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
    restore_process(saved);
    r.exit_code = code & 0xff;
    if (end > 0) {
        r.out.resize(static_cast<std::size_t>(end));
        std::size_t got = 0;
        for (ssize_t n; got < r.out.size(); got += static_cast<std::size_t>(n)) {
            n = ::pread(fileno(tmp), r.out.data() + got, r.out.size() - got, static_cast<off_t>(got));
            if (n <= 0) break;
        }
        r.out.resize(got);
    }
    std::fclose(tmp);
    return r;
}
