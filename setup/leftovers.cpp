#include "setup/leftovers.h"

#include "base/utf8.h"
#include "platform/new_files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_setup {

namespace {

// The characters of a writer's own name behind the temporary name and a
// point.
constexpr std::size_t kOwnNameChars = 6;

// The file part of the name under which a writer writes the file name of
// the folder open as holder before it takes its name; empty when it cannot
// be told here. vx_new_file_temp_name reads a "\" as a folder separator, so
// a name that holds one is asked for with a stand-in in its place, and
// taken only when the answer is the name itself in the temporary form.
std::string temp_name_in(int holder, const std::string &name)
{
    std::string asked = name;
    for (char &c : asked)
        if (c == '\\') c = '_';
    std::string temp = vx_new_file_temp_name(through(holder, asked).c_str());
    temp.erase(0, temp.rfind('/') + 1);
    if (asked == name) return temp;
    if (temp.size() < name.size() + 1 || temp.compare(1, asked.size(), asked) != 0) return "";
    return temp.replace(1, name.size(), name);
}

void tell_written(const std::string &shown)
{
    std::cout << "VEXLAR Setup: <<<< Being written by a running installation, kept: " << shown << "\n";
}

} // namespace

void tell_others(const std::string &shown)
{
    std::cout << "VEXLAR Setup: <<<< Another user's file, kept: " << shown << "\n";
}

std::string shown_entry(const std::string &prefix, const std::string &relative)
{
    return relative == "." ? prefix : prefix + "/" + vx_shown_line(relative);
}

void tell_kept(const char *what, const std::string &shown, int error)
{
    std::cout << "VEXLAR Setup: <<<< " << what << ", kept: " << shown << " (" << vx_error_text(error) << ")\n";
}

std::string through(int folder, const std::string &name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

bool Leftovers::kept(const std::string &prefix, int holder, const std::string &name, const std::string &relative,
                     uid_t installer, bool *others_at_temp)
{
    if (others_at_temp != nullptr) *others_at_temp = false;
    const std::string temp = temp_name_in(holder, name);
    if (temp.empty()) return false;
    const std::string folder = relative.substr(0, relative.size() - name.size());
    bool kept = temp_kept(prefix, holder, name, temp, folder + temp, installer, others_at_temp);
    for (const std::string &own : own_names_in(holder, folder))
        if (own.size() == temp.size() + 1 + kOwnNameChars && own.compare(0, temp.size() + 1, temp + ".") == 0 &&
            own_kept(prefix, holder, own, folder + own, installer))
            kept = true;
    return kept;
}

bool Leftovers::temp_kept(const std::string &prefix, int holder, const std::string &name, const std::string &temp,
                          const std::string &shown_as, uid_t installer, bool *others_at_temp)
{
    struct stat st;
    if (::fstatat(holder, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(st.st_mode) && st.st_uid != installer) {
        tell_others(shown_entry(prefix, shown_as));
        if (others_at_temp != nullptr) *others_at_temp = true;
        return true;
    }
    std::string removed;
    int error = 0;
    const VxLeftover left = vx_remove_leftover_native(through(holder, name), &removed, &error);
    if (left != VxLeftover::Written && left != VxLeftover::Failed) return false;
    if (left == VxLeftover::Failed)
        tell_kept("Cannot remove", shown_entry(prefix, shown_as), error);
    else
        tell_written(shown_entry(prefix, shown_as));
    return true;
}

// A writer's own file (own, in the folder open as holder), which it locks
// (exclusively) as it makes it and holds locked while it runs: it goes when
// no writer holds it. True when it stays, told.
bool Leftovers::own_kept(const std::string &prefix, int holder, const std::string &own, const std::string &shown_as,
                         uid_t installer)
{
    struct stat st, now;
    if (::fstatat(holder, own.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_uid != installer) {
        tell_others(shown_entry(prefix, shown_as));
        return true;
    }
    const int fd = ::openat(holder, own.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        tell_kept("Cannot remove", shown_entry(prefix, shown_as), errno);
        return true;
    }
    bool stays = false;
    // Only a writer's exclusive lock stands in the way of a shared one: a
    // reader's does not keep the file.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) tell_written(shown_entry(prefix, shown_as));
        else tell_kept("Cannot remove", shown_entry(prefix, shown_as), errno);
        stays = true;
    } else if (::fstat(fd, &st) == 0 && ::fstatat(holder, own.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               st.st_dev == now.st_dev && st.st_ino == now.st_ino &&
               ::unlinkat(holder, own.c_str(), 0) != 0 && errno != ENOENT) {
        // Removed only while it is still the file that is held.
        tell_kept("Cannot remove", shown_entry(prefix, shown_as), errno);
        stays = true;
    }
    ::close(fd);
    return stays;
}

const std::vector<std::string> &Leftovers::own_names_in(int holder, const std::string &folder)
{
    const auto found = own_names_.find(folder);
    if (found != own_names_.end()) return found->second;
    std::vector<std::string> &names = own_names_[folder];
    const int fd = ::openat(holder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    // A temporary name (".NAME.vexlar-partial"), a point and the writer's
    // own characters.
    const std::string_view mark = ".vexlar-partial.";
    while (const dirent *d = ::readdir(dir)) {
        const std::string_view n = d->d_name;
        if (n.size() > mark.size() + kOwnNameChars + 1 && n[0] == '.' &&
            n.compare(n.size() - kOwnNameChars - mark.size(), mark.size(), mark) == 0)
            names.emplace_back(n);
    }
    ::closedir(dir);
    return names;
}

} // namespace vx_setup
