#include "platform/paths.h"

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
