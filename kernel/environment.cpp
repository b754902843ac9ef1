// The library's data directory (vxlenv, qqgenv) and the user id.
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/registry.h"

#ifndef VEXLAR_INSTALL_DATADIR
#define VEXLAR_INSTALL_DATADIR "/usr/local/share/vexlar"
#endif

namespace {

// The environment variable name, when it is set to something.
const char *env_value(const char *name)
{
    const char *v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

} // namespace

const char *vx_install_data_directory() { return VEXLAR_INSTALL_DATADIR; }

void qqgenv(const char *selector, char *dir, int n)
{
    if (selector == nullptr || dir == nullptr) return;
    const bool library = std::strcmp(selector, "VEXLAR") == 0;
    const bool given = std::strcmp(selector, "VXLENV") == 0;
    if (const char *env = env_value(library || given ? "VEXLAR" : selector)) {
        qqscpy(dir, env, n);
        return;
    }
    if (!library) return;
    std::string path;
    if (vx_registry_read("SOFTWARE\\Vexlar", "Path", &path) && !path.empty())
        qqscpy(dir, path.c_str(), n);
    else
        qqscpy(dir, vx_install_data_directory(), n);
}

void vx_data_directory(PlotState *s, char *dir, int n)
{
    if (s->file_library_dir_set == 1) {
        qqscpy(dir, s->file_library_dir, n);
        qqgenv("VXLENV", dir, n);
    } else {
        dir[0] = '\0';
        qqgenv("VEXLAR", dir, n);
    }
}

extern "C" {

VXL_API void vxlenv(const char *directory)
{
    PlotState *s = jqqlev(0, 3, "vxlenv");
    if (s == nullptr) return;
    char key[5] = {0};
    qqscpy(key, directory, 4);
    upstr(key);
    if (std::strcmp(key, "NONE") == 0) {
        s->file_library_dir_set = 0;
        return;
    }
    qqscpy(s->file_library_dir, directory, 256);
    s->file_library_dir_set = 1;
}

VXL_API const short *gusrid(void)
{
    static const short user_id = 0;
    return &user_id;
}

} // extern "C"
