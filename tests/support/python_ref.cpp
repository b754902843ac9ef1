#include "support/python_ref.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/capture.h"

extern char **environ;

namespace {

// The worker of this process. A forked test child does not share its
// parent's: owner tells them apart, and the child runs scripts through the
// shell.
struct Worker {
    std::mutex lock;
    pid_t owner = 0;
    pid_t pid = 0;
    int fd = -1;
    bool failed = false;
};

Worker &worker()
{
    static Worker *w = new Worker;  // never destroyed: used up to the end
    return *w;
}

void stop(Worker &w)
{
    if (w.fd >= 0) ::close(w.fd);
    if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
    }
    w.fd = -1;
    w.pid = 0;
    w.failed = true;
}

// At the program's end the worker sees its socket close and ends; it is
// waited for, so that its time (and that of every script it ran) counts
// in the program's own, as a script run through the shell does.
void end_worker()
{
    Worker &w = worker();
    if (w.pid <= 0 || w.owner != ::getpid()) return;
    ::close(w.fd);
    ::waitpid(w.pid, nullptr, 0);
    w.fd = -1;
    w.pid = 0;
}

bool start(Worker &w)
{
    if (::access(VEXLAR_TEST_PYTHON, X_OK) != 0) return false;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    const std::string script = std::string(VEXLAR_SOURCE_DIR) + "/tests/support/python_worker.py";
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(sv[0]);
        ::close(sv[1]);
        return false;
    }
    if (pid == 0) {
        // The socket becomes descriptor 3 (without close-on-exec), standard
        // input is empty; output and errors go where the test's go.
        if (sv[1] == 3 ? ::fcntl(3, F_SETFD, 0) != 0 : ::dup2(sv[1], 3) != 3) ::_exit(127);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, 0) != 0) ::_exit(127);
        ::execl(VEXLAR_TEST_PYTHON, VEXLAR_TEST_PYTHON, script.c_str(), "3", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(sv[1]);
    static const bool waited_at_exit = std::atexit(end_worker) == 0;
    (void)waited_at_exit;
    w.pid = pid;
    w.fd = sv[0];
    w.owner = ::getpid();
    return true;
}

bool send_all(int fd, const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool read_some(int fd, char *buf, std::size_t len, std::size_t &got)
{
    for (;;) {
        const ssize_t n = ::read(fd, buf, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got = static_cast<std::size_t>(n);
        return true;
    }
}

// The reply: "exit CODE LENGTH\n" or "signal NUMBER LENGTH\n", then the
// output.
bool read_reply(int fd, PythonRun &run)
{
    std::string header;
    char c;
    std::size_t got = 0;
    while (header.empty() || header.back() != '\n') {
        if (!read_some(fd, &c, 1, got)) return false;
        header += c;
    }
    char kind[16] = {};
    int code = 0;
    unsigned long length = 0;
    if (std::sscanf(header.c_str(), "%15s %d %lu", kind, &code, &length) != 3) return false;
    run.out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        if (!read_some(fd, &run.out[done], length - done, got)) return false;
        done += got;
    }
    run.exit_code = std::strcmp(kind, "exit") == 0 ? code : -1;
    return true;
}

std::string request(const std::string &script, const std::vector<std::string> &args, bool with_stderr)
{
    std::string body;
    auto field = [&body](const std::string &s) {
        if (!body.empty()) body += '\0';
        body += s;
    };
    char cwd[4096];
    field(::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".");
    field(with_stderr ? "1" : "0");
    field(script);
    field(std::to_string(args.size()));
    for (const std::string &a : args) field(a);
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) field(*e);
    return std::to_string(body.size()) + "\n" + body;
}

// One word of a shell command line at pos, when it is plain: letters,
// digits and a few harmless signs, or text in single quotes, or in double
// quotes without anything the shell would expand there.
bool plain_word(const std::string &cmd, std::size_t &pos, std::string &word)
{
    static const char *plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./,:=+@%-";
    word.clear();
    while (pos < cmd.size() && cmd[pos] != ' ' && cmd[pos] != '\t') {
        const char c = cmd[pos];
        if (c == '\'' || c == '"') {
            const std::size_t end = cmd.find(c, pos + 1);
            if (end == std::string::npos) return false;
            const std::string inner = cmd.substr(pos + 1, end - pos - 1);
            if (c == '"' && inner.find_first_of("$`\\!") != std::string::npos) return false;
            word += inner;
            pos = end + 1;
        } else if (std::strchr(plain, c) != nullptr) {
            word += c;
            ++pos;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool split_python_command(const std::string &cmd, std::string &script, std::vector<std::string> &args)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    for (;;) {
        while (pos < cmd.size() && (cmd[pos] == ' ' || cmd[pos] == '\t')) ++pos;
        if (pos == cmd.size()) break;
        std::string word;
        if (!plain_word(cmd, pos, word)) return false;
        words.push_back(word);
    }
    if (words.size() < 2 || (words[0] != VEXLAR_TEST_PYTHON && words[0] != "/usr/bin/python3")) return false;
    // Interpreter options other than -c change how it runs: the shell's.
    if (words[1].empty() || (words[1][0] == '-' && words[1] != "-c")) return false;
    script = words[1];
    args.assign(words.begin() + 2, words.end());
    return true;
}

PythonRun run_python_in_worker(const std::string &script, const std::vector<std::string> &args, bool with_stderr)
{
    PythonRun run;
    Worker &w = worker();
    const pid_t self = ::getpid();
    if (w.owner != 0 && w.owner != self) return run;
    // VEXLAR_TEST_PYTHON_WORKER=0: every script through the shell, to tell
    // the worker's part in a failure.
    const char *use = std::getenv("VEXLAR_TEST_PYTHON_WORKER");
    if (use != nullptr && std::strcmp(use, "0") == 0) return run;
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.failed || (w.pid == 0 && !start(w))) {
        w.failed = true;
        return run;
    }
    if (!send_all(w.fd, request(script, args, with_stderr)) || !read_reply(w.fd, run)) {
        stop(w);
        run = PythonRun();
        return run;
    }
    run.served = true;
    return run;
}

namespace {

// Splits output into lines at line feeds (text after the last one is no
// line).
void split_lines(const std::string &out, std::vector<std::string> &lines)
{
    // Whole lines at once: references print millions of short lines, and a
    // character at a time costs more than the reference itself under the
    // sanitizers. A last line without its newline is left out, as before.
    std::size_t from = 0;
    for (std::size_t nl; (nl = out.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.emplace_back(out, from, nl - from);
}

} // namespace

bool run_python_reference(const std::string &script, const std::string &args, std::vector<std::string> &lines)
{
    lines.clear();
    if (access(VEXLAR_TEST_PYTHON, X_OK) != 0) return false;
    const std::string cmd = std::string(VEXLAR_TEST_PYTHON) + " '" + VEXLAR_SOURCE_DIR + "/" + script + "' " + args;
    std::string path;
    std::vector<std::string> words;
    if (split_python_command(cmd, path, words)) {
        const PythonRun run = run_python_in_worker(path, words, false);
        if (run.served) {
            split_lines(run.out, lines);
            return run.exit_code == 0 && !lines.empty();
        }
    }
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return false;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    split_lines(out, lines);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !lines.empty();
}

bool run_python_reference_on(const std::string &script, const std::string &input, std::vector<std::string> &lines)
{
    lines.clear();
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/input.txt";
    FILE *f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    std::fputs(input.c_str(), f);
    std::fclose(f);
    const bool ok = run_python_reference(script, "'" + path + "'", lines);
    std::remove(path.c_str());
    rmdir(dir.c_str());
    return ok;
}
