// The library's data directory (vxlenv, qqgenv) and the user id.
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/loaded_object.h"
#include "platform/registry.h"

#ifndef VEXLAR_INSTALL_DATADIR
#define VEXLAR_INSTALL_DATADIR "/usr/local/share/vexlar"
#endif
// The build tree and the source data folder it was configured from; a
// library loaded from inside that build tree reads the source data.
#ifndef VEXLAR_BUILD_DIR
#define VEXLAR_BUILD_DIR ""
#endif
#ifndef VEXLAR_SOURCE_DATADIR
#define VEXLAR_SOURCE_DATADIR ""
#endif

namespace {

// The environment variable name, when it is set to something.
const char *env_value(const char *name)
{
    const char *v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? v : nullptr;
}

// True when path is folder or lies below it.
bool inside(const std::string &path, const std::string &folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

std::string find_data_beside(const std::string &object)
{
    const size_t slash = object.rfind('/');
    if (slash == std::string::npos) return "";
    const std::string home = object.substr(0, slash);
    if (inside(home, vx_real_directory(VEXLAR_BUILD_DIR))) {
        const std::string source = vx_real_directory(VEXLAR_SOURCE_DATADIR);
        if (!source.empty()) return source;
    }
    // An installed library sits in <prefix>/lib (or a folder below it, as
    // the Perl module does): the nearest folder above it with share/vexlar.
    for (std::string folder = home; !folder.empty();) {
        const std::string data = vx_real_directory((folder + "/share/vexlar").c_str());
        if (!data.empty()) return data;
        const size_t up = folder.rfind('/');
        folder = up == std::string::npos ? "" : folder.substr(0, up);
    }
    return "";
}

} // namespace

const char *vx_install_data_directory() { return VEXLAR_INSTALL_DATADIR; }

std::string vx_data_beside(const std::string &object) { return find_data_beside(object); }

const char *vx_default_data_directory()
{
    // The library does not move while it runs: looked up once.
    static const std::string found = [] {
        const std::string beside = find_data_beside(vx_loaded_object_path());
        return beside.empty() ? std::string(vx_install_data_directory()) : beside;
    }();
    return found.c_str();
}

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
        qqscpy(dir, vx_default_data_directory(), n);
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
