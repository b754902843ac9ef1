#include "platform/plugins.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/loaded_object.h"

#ifndef VEXLAR_INSTALL_LIBDIR
#define VEXLAR_INSTALL_LIBDIR "/usr/local/lib"
#endif

namespace {

bool is_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::vector<std::string> vx_plugin_dirs()
{
    std::vector<std::string> dirs;
    const char *env = std::getenv("VEXLAR_PLUGIN_DIR");
    if (env != nullptr && *env != '\0') dirs.emplace_back(env);
    const std::string self = vx_loaded_object_path();
    const std::size_t slash = self.rfind('/');
    if (slash != std::string::npos) dirs.push_back(self.substr(0, slash) + "/vexlar");
#ifdef VEXLAR_BUILD_DIR
    const std::string build = vx_real_directory(VEXLAR_BUILD_DIR);
    if (!build.empty() && self.rfind(build + "/", 0) == 0) dirs.push_back(build + "/vexlar");
#endif
    dirs.emplace_back(VEXLAR_INSTALL_LIBDIR "/vexlar");
    return dirs;
}

void *vx_plugin_open(const char *file, std::string *why)
{
    for (const std::string &dir : vx_plugin_dirs()) {
        const std::string path = dir + "/" + file;
        if (!is_file(path)) continue;
        // The first folder that has the file decides: a broken plug-in
        // where the user pointed is not replaced by another one silently.
        void *plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (plugin == nullptr && why != nullptr) {
            const char *text = ::dlerror();
            *why = std::string("cannot load ") + path + ": " + (text != nullptr ? text : "unknown error");
        }
        return plugin;
    }
    if (why != nullptr) *why = std::string(file) + " was not found";
    return nullptr;
}

void *vx_plugin_symbol(void *plugin, const char *name)
{
    if (plugin == nullptr) return nullptr;
    return ::dlsym(plugin, name);
}
