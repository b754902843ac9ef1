#include "platform/loaded_object.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace {

std::string real_path(const char *name)
{
    if (name == nullptr || *name == '\0') return "";
    char *resolved = ::realpath(name, nullptr);
    if (resolved == nullptr) return "";
    std::string path = resolved;
    std::free(resolved);
    return path;
}

} // namespace

std::string vx_loaded_object_path()
{
    // Any address inside the library's code names the object it came from.
    Dl_info info{};
    link_map *map = nullptr;
    if (::dladdr1(reinterpret_cast<void *>(&vx_loaded_object_path), &info, reinterpret_cast<void **>(&map),
                  RTLD_DL_LINKMAP) == 0)
        return "";
    // The program itself has an empty name in the loader's list (dladdr
    // then reports argv[0], which need not be a path from here).
    if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') return real_path(map->l_name);
    if (map != nullptr && map->l_name != nullptr) return real_path("/proc/self/exe");
    return real_path(info.dli_fname);
}

std::string vx_real_directory(const char *name)
{
    const std::string path = real_path(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return path;
}
