#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

void (*vx_file_step)(const char *step) = nullptr;

bool vx_path_exists(const char *name)
{
    struct stat st;
    return ::lstat(vx_native_path(name).c_str(), &st) == 0;
}

int vx_read_refused(const char *name)
{
    const int fd = ::open(vx_native_path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int vx_remove_file(const char *name) { return ::unlink(vx_native_path(name).c_str()) == 0 ? 0 : -1; }

namespace {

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

// The entry as the *at calls take it: "" is the folder itself.
const char *entry_at(const std::string &file) { return file.empty() ? "." : file.c_str(); }

} // namespace

VxFolder::~VxFolder()
{
    if (fd_ >= 0) ::close(fd_);
}

VxFolder::VxFolder(VxFolder &&other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }

VxFolder &VxFolder::operator=(VxFolder &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

int VxFolder::open(const std::string &path)
{
    if (fd_ >= 0) ::close(fd_);
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // Open to be read where it may be (its default access list is read
    // through it); a folder that may be searched and written but not read
    // is held as a place.
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    error_ = fd_ >= 0 ? 0 : errno;
    if (fd_ >= 0 && vx_file_step != nullptr) vx_file_step("opened");
    return error_;
}

int VxFolder::share(VxFolder *other) const
{
    if (fd_ < 0) return error();
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    if (other->fd_ >= 0) ::close(other->fd_);
    other->fd_ = fd;
    other->error_ = 0;
    return 0;
}

std::string VxFolder::entry(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool VxFolder::has(const std::string &file) const
{
    struct stat st;
    return fd_ >= 0 && ::fstatat(fd_, entry_at(file), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int VxFolder::lookup_refused(const std::string &file) const
{
    if (fd_ < 0) return error_ == ENOENT ? 0 : error_;
    struct stat st;
    if (::fstatat(fd_, entry_at(file), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno == ENOENT) return 0;
    return errno;
}

bool VxFolder::is_removable(const std::string &file) const
{
    struct stat st;
    if (fd_ < 0 || ::fstatat(fd_, entry_at(file), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

int VxFolder::removal_refused(const std::string &file) const
{
    if (fd_ < 0) return error_;
    if (::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) != 0) return errno;
    struct stat folder, entry;
    if (::fstat(fd_, &folder) != 0) return errno;
    if ((folder.st_mode & S_ISVTX) == 0 || ::fstatat(fd_, entry_at(file), &entry, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    const uid_t me = ::geteuid();
    return (me == 0 || entry.st_uid == me || folder.st_uid == me) ? 0 : EPERM;
}

int VxFolder::remove(const std::string &file) const
{
    if (fd_ < 0) return error_;
    return ::unlinkat(fd_, entry_at(file), 0) == 0 ? 0 : errno;
}

FILE *VxFolder::create_new_file(const std::string &file, const char *mode) const
{
    if (fd_ < 0) {
        errno = error_;
        return nullptr;
    }
    const int fd = ::openat(fd_, entry_at(file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
}

FILE *VxFolder::open_for_append(const std::string &file, int *error, const char **reason) const
{
    *error = 0;
    *reason = nullptr;
    struct stat folder, st;
    if (fd_ < 0 || ::fstat(fd_, &folder) != 0) {
        *error = fd_ < 0 ? error_ : errno;
        return nullptr;
    }
    const uid_t me = ::geteuid();
    const bool shared = (folder.st_uid != me && (folder.st_mode & S_IWUSR) != 0) ||
                        (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // Looked at first, so that a FIFO or device is never opened at all;
    // what was opened is looked at again, in case the name changed between.
    const char *name = entry_at(file);
    if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (*reason = append_refused(st, shared)) != nullptr)
        return nullptr;
    const int fd =
        ::openat(fd_, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (*reason = append_refused(st, shared)) != nullptr)
            return nullptr;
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

ssize_t VxFolder::attribute(const char *name, void *buf, std::size_t size) const
{
    if (fd_ < 0) {
        errno = error_;
        return -1;
    }
    const ssize_t n = ::fgetxattr(fd_, name, buf, size);
    if (n >= 0 || errno != EBADF) return n;
    // A folder held as a place: its attributes are read through the
    // descriptor's own name, which leads to the same folder.
    const std::string own = "/proc/self/fd/" + std::to_string(fd_);
    return ::getxattr(own.c_str(), name, buf, size);
}

FILE *vx_create_new_file(const char *name, const char *mode)
{
    const std::string path = vx_native_path(name);
    VxFolder folder;
    folder.open(path);
    return folder.create_new_file(VxFolder::entry(path), mode);
}
