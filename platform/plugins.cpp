#include "platform/plugins.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/loaded_object.h"

#ifndef VEXLAR_INSTALL_LIBDIR
#define VEXLAR_INSTALL_LIBDIR "/usr/local/lib"
#endif
// The library folder below an installation's prefix ("lib", or an absolute
// folder when the build was configured with one).
#ifndef VEXLAR_INSTALL_LIBDIR_NAME
#define VEXLAR_INSTALL_LIBDIR_NAME "lib"
#endif

namespace {

bool is_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The plug-in folder of the installation that holds folder: a script
// module lies below <prefix>/lib (lib/python3.N/site-packages, the Perl
// architecture folder), wherever the prefix was installed or moved to. The
// nearest folder above with <libdir>/vexlar is taken; the walk ends at the
// installation's prefix (the folder with share/vexlar), so that another
// installation further up is never reached.
std::string installed_plugin_dir(std::string folder)
{
    const std::string libdir = VEXLAR_INSTALL_LIBDIR_NAME;
    if (!libdir.empty() && libdir[0] == '/') return "";
    while (!folder.empty()) {
        const std::string dir = (folder == "/" ? std::string() : folder) + "/" + libdir + "/vexlar";
        if (is_directory(dir)) return dir;
        if (is_directory((folder == "/" ? std::string() : folder) + "/share/vexlar") || folder == "/") break;
        folder = parent(folder);
    }
    return "";
}

} // namespace

std::vector<std::string> vx_plugin_dirs()
{
    std::vector<std::string> dirs;
    const auto add = [&dirs](const std::string &dir) {
        if (dir.empty()) return;
        for (const std::string &d : dirs)
            if (d == dir) return;
        dirs.push_back(dir);
    };
    const char *env = std::getenv("VEXLAR_PLUGIN_DIR");
    if (env != nullptr && *env != '\0') add(env);
    const std::string self = vx_loaded_object_path();
    const std::string home = parent(self);
    if (!home.empty()) add(home + "/vexlar");
#ifdef VEXLAR_BUILD_DIR
    const std::string build = vx_real_directory(VEXLAR_BUILD_DIR);
    if (!build.empty() && self.rfind(build + "/", 0) == 0) add(build + "/vexlar");
#endif
    if (!home.empty()) add(installed_plugin_dir(home));
    add(VEXLAR_INSTALL_LIBDIR "/vexlar");
    return dirs;
}

void *vx_plugin_open(const char *file, std::string *why, std::string *found)
{
    for (const std::string &dir : vx_plugin_dirs()) {
        const std::string path = dir + "/" + file;
        if (!is_file(path)) continue;
        if (found != nullptr) *found = path;
        // The first folder that has the file decides: a broken plug-in
        // where the user pointed is not replaced by another one silently.
        void *plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (plugin == nullptr && why != nullptr) {
            const char *error = ::dlerror();
            std::string text = error != nullptr ? error : "unknown error";
            // The loader's text starts with the file's name as a rule.
            if (text.rfind(path + ": ", 0) == 0) text.erase(0, path.size() + 2);
            *why = std::string("cannot load ") + path + ": " + text;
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

void *vx_plugin_entry(const char *file, const char *entry, const char *noun, std::string *why, std::string *path)
{
    void *plugin = vx_plugin_open(file, why, path);
    if (plugin == nullptr) return nullptr;
    void *symbol = vx_plugin_symbol(plugin, entry);
    if (symbol == nullptr) *why = vx_plugin_refusal(noun, std::string("has no entry ") + entry, *path);
    return symbol;
}

std::string vx_plugin_refusal(const char *noun, const std::string &what, const std::string &path)
{
    return std::string(noun) + " " + what + " (" + path + ")";
}

std::string vx_plugin_version_refusal(const char *noun, uint32_t version, uint32_t expected, const std::string &path)
{
    char text[64];
    std::snprintf(text, sizeof text, "is of interface version %#x, not %#x", version, expected);
    return vx_plugin_refusal(noun, text, path);
}
