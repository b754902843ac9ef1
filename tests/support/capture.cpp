#include "support/capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

// Everything in the folder open as dir goes (not dir itself): what a link
// names is never touched, and a folder that a test closed to its owner is
// opened up first.
void empty_folder(int dir)
{
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (d == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string &name : names) {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(dir, name.c_str(), 0700, 0);
            const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                empty_folder(sub);
                ::close(sub);
            }
        }
        ::unlinkat(dir, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
    }
}

void remove_folder(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fchmod(fd, 0700);
    empty_folder(fd);
    ::close(fd);
    ::rmdir(path);
}

// The folders that make_temp_dir made since the test began, in the test
// program or in a child of it (a process forked by the test, which ends on
// its own): a page that every child shares, mapped before the first test.
struct MadeFolders {
    static constexpr std::size_t kSlots = 8192, kBytes = 256;
    std::atomic<std::uint32_t> count;
    char paths[kSlots][kBytes];
};

MadeFolders *made_folders()
{
    static MadeFolders *const made = [] {
        void *page = ::mmap(nullptr, sizeof(MadeFolders), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? nullptr : new (page) MadeFolders{};
    }();
    return made;
}

// Those that make_lasting_temp_dir made, which the program made itself.
std::vector<std::string> &lasting_folders()
{
    static std::vector<std::string> folders;
    return folders;
}

std::string new_folder(const char *start)
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + start + "XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return std::string();
    return tmpl;
}

class RemoveTempFolders : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        MadeFolders *made = made_folders();
        if (made == nullptr) return;
        const std::uint32_t n = made->count.exchange(0);
        for (std::uint32_t i = 0; i < n && i < MadeFolders::kSlots; ++i) remove_folder(made->paths[i]);
    }
    void OnTestProgramEnd(const testing::UnitTest &) override
    {
        for (const std::string &folder : lasting_folders()) remove_folder(folder.c_str());
        lasting_folders().clear();
    }
};

const bool g_registered = [] {
    made_folders();
    testing::UnitTest::GetInstance()->listeners().Append(new RemoveTempFolders);
    return true;
}();

} // namespace

std::string make_temp_dir()
{
    const std::string folder = new_folder("vexlar-test-");
    MadeFolders *made = made_folders();
    if (folder.empty() || made == nullptr) return folder;
    const std::uint32_t slot = made->count.fetch_add(1);
    if (slot < MadeFolders::kSlots && folder.size() < MadeFolders::kBytes) {
        std::memcpy(made->paths[slot], folder.c_str(), folder.size() + 1);
    } else {
        std::fprintf(stderr, "make_temp_dir: %s is not removed with its test (too many folders, or too long a name)\n",
                     folder.c_str());
    }
    return folder;
}

std::string make_lasting_temp_dir()
{
    const std::string folder = new_folder("vexlar-lasting-");
    if (!folder.empty()) lasting_folders().push_back(folder);
    return folder;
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
