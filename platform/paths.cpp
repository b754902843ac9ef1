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

bool vx_path_is_removable(const char *name)
{
    struct stat st;
    if (::lstat(vx_native_path(name).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

int vx_removal_refused(const char *name)
{
    const std::string path = vx_native_path(name);
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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
    if (f == nullptr) ::close(fd);
    return f;
}
