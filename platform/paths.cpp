#include "platform/paths.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string vx_native_path(const char *name)
{
    std::string path = name ? name : "";
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

int vx_file_part_start(const char *name)
{
    int start = 0;
    for (int i = 0; name != nullptr && name[i] != '\0'; ++i)
        if (name[i] == '/' || name[i] == '\\') start = i + 1;
    return start;
}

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

FILE *vx_fopen(const char *name, const char *mode) { return std::fopen(vx_native_path(name).c_str(), mode); }
