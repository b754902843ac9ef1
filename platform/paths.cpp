#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool vx_path_exists(const char *name)
{
    struct stat st;
    return ::lstat(vx_native_path(name).c_str(), &st) == 0;
}

int vx_lookup_refused(const char *name)
{
    struct stat st;
    if (::lstat(vx_native_path(name).c_str(), &st) == 0 || errno == ENOENT) return 0;
    return errno;
}

bool vx_path_is_removable(const char *name)
{
    struct stat st;
    if (::lstat(vx_native_path(name).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

namespace {

// The folder of a path as the system names it.
std::string folder_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

constexpr const char *kSymbolicLink = "a symbolic link, which is not followed";
constexpr const char *kNotPlainFile = "not a plain file";
constexpr const char *kOthersFile = "a file of another user in a folder that others can write";
constexpr const char *kOtherNames = "a file with other names in a folder that others can write";

// Why an existing entry (st, from lstat or fstat) is not appended to, or
// null. shared: somebody else can write its folder.
const char *append_refused(const struct stat &st, bool shared)
{
    if (S_ISLNK(st.st_mode)) return kSymbolicLink;
    if (!S_ISREG(st.st_mode)) return kNotPlainFile;
    if (shared && st.st_uid != ::geteuid()) return kOthersFile;
    if (shared && st.st_nlink > 1) return kOtherNames;
    return nullptr;
}

} // namespace

int vx_removal_refused(const char *name)
{
    const std::string path = name != nullptr ? name : "";
    const std::string dir = folder_of(path);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    struct stat folder, entry;
    if (::stat(dir.c_str(), &folder) != 0) return errno;
    if ((folder.st_mode & S_ISVTX) == 0 || ::lstat(path.c_str(), &entry) != 0) return 0;
    const uid_t me = ::geteuid();
    return (me == 0 || entry.st_uid == me || folder.st_uid == me) ? 0 : EPERM;
}

int vx_read_refused(const char *name)
{
    const int fd = ::open(vx_native_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int vx_remove_file(const char *name) { return ::unlink(vx_native_path(name).c_str()) == 0 ? 0 : -1; }

FILE *vx_create_new_file(const char *name, const char *mode)
{
    const std::string path = vx_native_path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

FILE *vx_open_for_append(const char *name, int *error, const char **reason)
{
    *error = 0;
    *reason = nullptr;
    const std::string path = vx_native_path(name);
    struct stat folder, st;
    if (::stat(folder_of(path).c_str(), &folder) != 0) {
        *error = errno;
        return nullptr;
    }
    const uid_t me = ::geteuid();
    const bool shared = (folder.st_uid != me && (folder.st_mode & S_IWUSR) != 0) ||
                        (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // Looked at first, so that a FIFO or device is never opened at all;
    // what was opened is looked at again, in case the name changed between.
    if (::lstat(path.c_str(), &st) == 0 && (*reason = append_refused(st, shared)) != nullptr) return nullptr;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        if (::lstat(path.c_str(), &st) == 0 && (*reason = append_refused(st, shared)) != nullptr) return nullptr;
        *error = e;
        return nullptr;
    }
    FILE *f = nullptr;
    if (::fstat(fd, &st) != 0) {
        *error = errno;
    } else if ((*reason = append_refused(st, shared)) == nullptr) {
        // Writes to a regular file never wait; the flag only kept the open
        // from waiting.
        ::fcntl(fd, F_SETFL, O_APPEND);
        f = ::fdopen(fd, "a");
        if (f == nullptr) *error = errno;
    }
    if (f == nullptr) ::close(fd);
    return f;
}
