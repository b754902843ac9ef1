#include "setup/setup.h"

#include "platform/new_files.h"
#include "setup/leftovers.h"
#include "setup/sha256.h"
#include "setup/szdd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_setup {

namespace {

// A source of the distribution (path in the folder open as dist).
bool read_whole(int dist, const char *path, std::vector<std::uint8_t> *data)
{
    const int fd = ::openat(dist, path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = read_descriptor(fd, data);
    ::close(fd);
    return ok;
}

void report(const Run &run, const char *what, const char *name)
{
    char text[kPathBound + 1];
    copy_bounded(text, what, kPathBound);
    append_bounded(text, name, kPathBound);
    show_message(run, text, "Setup");
}

// The name a link to be put at path is made under first.
std::string link_temp_name(const std::string &path)
{
    const std::size_t slash = path.rfind('/') + 1;
    return path.substr(0, slash) + "." + path.substr(slash) + ".vexlar-link";
}

// Whether another user's file holds the name a link to be put at target
// (relative below the prefix) is made under first: another than the
// installer, as the leftovers of files take it (the owner of what lies at
// target, else the installation's). A link there is what a stopped run of
// the installer left, and goes; another user's file stays, told, and the
// link is not made.
bool others_at_link_temp(const Run &run, const std::string &target, const std::string &relative)
{
    struct stat left, beside;
    if (::lstat(link_temp_name(target).c_str(), &left) != 0) return false;
    const uid_t installer = ::lstat(target.c_str(), &beside) == 0 ? beside.st_uid : run.installer;
    if (left.st_uid == installer) return false;
    tell_others(shown_entry(run.install_dir, link_temp_name(relative)));
    return true;
}

// A link to `to` at target, in place of a file or link there (not of a
// folder). It is made under a name of its own beside target and renamed
// onto it, so that a run that stops leaves the earlier entry or the new
// link, never neither.
bool make_link(const Run &run, const char *to, const std::string &target)
{
    const std::string temp = link_temp_name(target);
    // What a run that stopped before the rename left.
    ::unlink(temp.c_str());
    if (::symlink(to, temp.c_str()) != 0) return false;
    if (run.at_step) run.at_step("written");
    if (::rename(temp.c_str(), target.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// After a replacement that did not happen, the entry of path names again
// what it named before: before, this run's own entry when it had one.
void restore_entry(Run &run, const Installed &before, bool ours)
{
    if (ours) note_entry(run, before);
    else forget_entry(run, before.path);
}

} // namespace

bool install_bytes(Run &run, const std::string &target, const std::string &relative, const void *data,
                   std::size_t size, unsigned mode)
{
    if (run.manifest_failed) return false;
    Sha256 sum;
    sum.update(data, size);
    const Installed settled{'F', relative, sum.hex(), std::to_string(size)};
    const bool ours = run.recorded_at.count(relative) != 0;
    Installed before = recorded_entry(run, relative);
    before.path = relative;
    if (!clear_leftovers(run, target, relative)) return false;
    if (before.kind == 'F' && before.recorded == settled.recorded && before.sizes == settled.sizes)
        note_entry(run, settled);
    else if (!record_entries(run, {replacing_entry(run, 'F', relative, settled.recorded, settled.sizes)}))
        return false;
    std::FILE *stream = nullptr;
    int error = 0;
    VxNewFile *file = vx_new_file_create_native(target, VxNewName::Replace, "wb", &stream, &error);
    bool ok = file != nullptr;
    if (ok) {
        if (vx_new_file_set_mode(file, mode) != 0 || (size > 0 && std::fwrite(data, 1, size, stream) != size))
            vx_new_file_refuse(file);
        else if (run.at_step && std::fflush(stream) == 0)
            run.at_step("written");
        ok = vx_new_file_commit(file, stream) == 0;
    }
    if (!ok) {
        restore_entry(run, before, ours);
        return false;
    }
    note_entry(run, settled);
    if (run.at_step) run.at_step("file");
    return true;
}

bool install_link(Run &run, const std::string &target, const std::string &relative, const char *to)
{
    if (run.manifest_failed) return false;
    const Installed settled{'L', relative, to, ""};
    const bool ours = run.recorded_at.count(relative) != 0;
    Installed before = recorded_entry(run, relative);
    before.path = relative;
    const std::string temp = link_temp_name(relative);
    if (others_at_link_temp(run, target, relative)) return false;
    std::vector<Installed> entries{{'L', temp, to, ""}};
    if (!(before.kind == 'L' && before.recorded == settled.recorded))
        entries.push_back(replacing_entry(run, 'L', relative, to, ""));
    if (!record_entries(run, entries)) return false;
    const bool ok = make_link(run, to, target);
    forget_entry(run, temp);
    if (!ok) {
        restore_entry(run, before, ours);
        return false;
    }
    note_entry(run, settled);
    if (run.at_step) run.at_step("link");
    return true;
}

bool read_descriptor(int fd, std::vector<std::uint8_t> *data)
{
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data->insert(data->end(), buf, buf + n);
    }
}

bool clear_leftovers(Run &run, const std::string &target, const std::string &relative)
{
    const std::size_t slash = target.rfind('/');
    const int folder =
        ::open(slash == 0 ? "/" : target.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return true;
    const std::string name = target.substr(slash + 1);
    // A leftover is a writer's of the installation when it is the user's
    // whose file is there.
    struct stat st;
    const uid_t installer = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_uid : run.installer;
    bool others_at_temp = false;
    run.leftovers.kept(run.install_dir, folder, name, relative, installer, &others_at_temp);
    ::close(folder);
    return !others_at_temp;
}

bool write_new_file(const std::string &path, const void *data, std::size_t size, unsigned mode)
{
    std::FILE *stream = nullptr;
    int error = 0;
    VxNewFile *file = vx_new_file_create_native(path, VxNewName::Replace, "wb", &stream, &error);
    if (file == nullptr) return false;
    if (vx_new_file_set_mode(file, mode) != 0 || (size > 0 && std::fwrite(data, 1, size, stream) != size))
        vx_new_file_refuse(file);
    return vx_new_file_commit(file, stream) == 0;
}

long long size_weight(const char *text)
{
    long long v = 0;
    for (int i = 0; text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v > LLONG_MAX / 10 - 9) return v;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

int progress_percent(long long total, long long *running, long long weight, int row, int rows)
{
    *running += weight;
    if (row == rows - 1) return 100;
    // With no weight at all nothing has a share until the last row.
    if (total <= 0) return 0;
    const double p = 100.0 / static_cast<double>(total) * static_cast<double>(*running);
    return p >= 100.0 ? 100 : static_cast<int>(p);
}

int expand_file(Run &run, const char *source, const char *target, const char *relative)
{
    struct stat st;
    if (::fstatat(run.dist, source, &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
        report(run, "<<<< Cannot open file ", source);
        return 1;
    }
    if (S_ISLNK(st.st_mode)) {
        // The library's links name a file beside them; they stay links.
        char to[PATH_MAX];
        const ssize_t n = ::readlinkat(run.dist, source, to, sizeof to - 1);
        if (n <= 0 || std::memchr(to, '/', static_cast<std::size_t>(n)) != nullptr) {
            report(run, "<<<< Cannot open file ", source);
            return 1;
        }
        to[n] = '\0';
        if (!install_link(run, target, relative, to)) {
            if (!run.manifest_failed) report(run, "<<<< Cannot create file ", target);
            return 1;
        }
        return 0;
    }
    std::vector<std::uint8_t> data;
    if (!read_whole(run.dist, source, &data)) {
        report(run, "<<<< Cannot open file ", source);
        return 1;
    }
    if (szdd_is_compressed(data.data(), data.size())) {
        std::vector<std::uint8_t> expanded;
        if (!szdd_expand(data.data(), data.size(), &expanded)) {
            report(run, "<<<< Cannot expand file ", source);
            return 1;
        }
        data.swap(expanded);
    }
    const unsigned mode = (st.st_mode & 0111) ? 0755 : 0644;
    struct stat old;
    if (::lstat(target, &old) == 0 && S_ISDIR(old.st_mode)) {
        report(run, "<<<< Cannot create file ", target);
        return 1;
    }
    if (!install_bytes(run, target, relative, data.data(), data.size(), mode)) {
        if (!run.manifest_failed) report(run, "<<<< Cannot copy file ", target);
        return 1;
    }
    return 0;
}

namespace {

// Whether a file of the distribution (path in the folder open as dist) can
// be installed as expand_file installs it: a regular file that opens for
// reading, or a link that names a file beside it (which it stays; the file
// it names is a row of its own).
bool source_readable(int dist, const std::string &path)
{
    struct stat st;
    if (::fstatat(dist, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        char to[PATH_MAX];
        const ssize_t n = ::readlinkat(dist, path.c_str(), to, sizeof to - 1);
        return n > 0 && std::memchr(to, '/', static_cast<std::size_t>(n)) == nullptr;
    }
    if (!S_ISREG(st.st_mode)) return false;
    // Opened, not only looked at: the file's mode and access list say
    // whether this user may read it, and for root they say nothing.
    const int fd = ::openat(dist, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

} // namespace

bool check_distribution(const Run &run, char **list, int count)
{
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (int i = 0; i + 2 < count; i += 3) {
        const std::string name = list[i];
        // A source of several rows is one file.
        if (run.absent.count(name) != 0 || !seen.insert(name).second) continue;
        if (name.empty() || name.back() != '/') {
            if (!source_readable(run.dist, name)) missing.push_back(name);
            continue;
        }
        // A folder row: the folder, and each file in it (its folders are
        // not taken, and copy_folder tells them).
        const int fd = ::openat(run.dist, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (dir == nullptr) {
            if (fd >= 0) ::close(fd);
            missing.push_back(name);
            continue;
        }
        std::vector<std::string> files;
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                files.push_back(name + entry->d_name);
        ::closedir(dir);
        std::sort(files.begin(), files.end());
        for (const std::string &file : files) {
            struct stat st;
            const bool folder = ::fstatat(run.dist, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            if (!folder && !source_readable(run.dist, file)) missing.push_back(file);
        }
    }
    if (missing.empty()) return true;
    // The first few by name, and how many in all.
    constexpr std::size_t kNamed = 5;
    char text[kBoxBound + 1];
    const std::string many = std::to_string(missing.size());
    copy_bounded(text, "<<<< The distribution is not whole: ", kBoxBound);
    append_bounded(text, many.c_str(), kBoxBound);
    append_bounded(text, missing.size() == 1 ? " file is missing or cannot be read:\n"
                                             : " files are missing or cannot be read:\n",
                   kBoxBound);
    for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i) {
        append_bounded(text, missing[i].c_str(), kBoxBound);
        append_bounded(text, "\n", kBoxBound);
    }
    if (missing.size() > kNamed) {
        append_bounded(text, "and ", kBoxBound);
        append_bounded(text, std::to_string(missing.size() - kNamed).c_str(), kBoxBound);
        append_bounded(text, " more.\n", kBoxBound);
    }
    append_bounded(text, "Nothing is installed.", kBoxBound);
    show_message(run, text, "VEXLAR Setup");
    return false;
}

// Every file of the distribution's folder source (a name ending in "/") into
// the folder target; subfolders are not taken. 0, or 1 after a message.
int copy_folder(Run &run, const char *source, const char *target, const char *relative)
{
    const int fd = ::openat(run.dist, source, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) ::close(fd);
        report(run, "<<<< Cannot open file ", source);
        return 1;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    int failed = 0;
    for (const std::string &name : names) {
        if (run.manifest_failed) return 1;
        const std::string from = source + name, to = target + name, rel = relative + name;
        struct stat st;
        if (from.size() > static_cast<std::size_t>(kPathBound) || to.size() > static_cast<std::size_t>(kPathBound)) {
            report(run, "<<<< Cannot create file ", to.substr(0, kPathBound).c_str());
            failed = 1;
        } else if (::fstatat(run.dist, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            report(run, "<<<< Cannot open file ", from.c_str());
            failed = 1;
        } else if (expand_file(run, from.c_str(), to.c_str(), rel.c_str()) != 0) {
            failed = 1;
        }
    }
    return failed;
}

int copy_files(Run &run, char **list, int count)
{
    const int rows = count / 3;
    long long total = 0, running = 0;
    for (int r = 0; r < rows; ++r) total += size_weight(list[3 * r + 2]);
    // Nothing is made once what is made cannot be recorded.
    for (int r = 0; r < rows && !run.manifest_failed; ++r) {
        const char *name = list[3 * r], *relative = list[3 * r + 1];
        const int percent = progress_percent(total, &running, size_weight(list[3 * r + 2]), r, rows);
        char source[kPathBound + 1], target[kPathBound + 1];
        copy_bounded(source, name, kPathBound);
        copy_bounded(target, run.install_dir, kPathBound);
        append_bounded(target, "/", kPathBound);
        const int len = append_bounded(target, relative, kPathBound);
        std::cout << "From: " << source << "  To: " << target << "  " << percent << "%\n";
        if (run.absent.count(name) != 0) {
            std::cout << "Not made by this build, left out: " << name << "\n";
            continue;
        }
        if (static_cast<std::size_t>(len) != std::strlen(run.install_dir) + 1 + std::strlen(relative)) {
            report(run, "<<<< Cannot create file ", target);
            run.files_failed = true;
            continue;
        }
        const bool folder = name[0] != '\0' && name[std::strlen(name) - 1] == '/';
        if ((folder ? copy_folder(run, source, target, relative) : expand_file(run, source, target, relative)) != 0)
            run.files_failed = true;
    }
    std::cout.flush();
    return 0;
}

} // namespace vx_setup
