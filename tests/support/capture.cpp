#include "support/capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// What body writes on the stream of descriptor fd.
std::string capture(FILE *stream, int fd, const std::function<void()> &body)
{
    std::fflush(stream);
    FILE *tmp = std::tmpfile();
    int saved = dup(fd);
    dup2(fileno(tmp), fd);
    body();
    std::fflush(stream);
    dup2(saved, fd);
    close(saved);
    std::string out;
    std::rewind(tmp);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) out.append(buf, n);
    std::fclose(tmp);
    return out;
}

} // namespace

std::string capture_stdout(const std::function<void()> &body) { return capture(stdout, STDOUT_FILENO, body); }

std::string capture_stderr(const std::function<void()> &body) { return capture(stderr, STDERR_FILENO, body); }

std::string make_temp_dir()
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vexlar-test-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return std::string();
    return tmpl;
}

namespace {

ChildResult in_tempdir(ChildResult (*run)(const std::function<int()> &), const std::function<int()> &body)
{
    std::string dir = make_temp_dir();
    return run([&] {
        if (dir.empty() || chdir(dir.c_str()) != 0) return 99;
        return body();
    });
}

} // namespace

ChildResult run_in_tempdir_child(const std::function<int()> &body) { return in_tempdir(run_in_process, body); }

ChildResult run_in_tempdir_forked(const std::function<int()> &body) { return in_tempdir(run_child, body); }

// A regular file is read in one piece into a string of its size (plot
// files run to tens of megabytes, and a growing stream copies them over
// and over); anything else through the stream.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (in && in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg();
        if (size >= 0 && in.seekg(0, std::ios::beg)) {
            std::string text(static_cast<std::size_t>(size), '\0');
            if (in.read(text.data(), size) && in.peek() == std::ifstream::traits_type::eof()) return text;
        }
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> dir_entries(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}
