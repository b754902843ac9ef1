/*
 * Resolves a font file name to a path by walking the disk afresh on every call, with no result
 * kept between calls. The name goes through vx_native_path first, then each root is walked level
 * by level, and the first hit ends the whole search.
 */
#include "platform/font_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/paths.h"

namespace {

// Font trees are shallow; the bound keeps a looping tree of links finite.
constexpr int kMaxDepth = 6;

bool regular_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> subfolders(const std::string &dir)
{
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent *e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        const std::string path = dir + "/" + entry;
        struct stat st;
        // stat follows links, so a linked folder is walked too; a dangling link fails here and is
        // skipped.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(path);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the same file win each time when two sibling
    // folders hold the name.
    std::sort(out.begin(), out.end());
    return out;
}

bool search(const std::string &root, const std::string &name, std::string *path)
{
    std::vector<std::string> level{root};
    // The root is depth 0, so folders up to six levels below it are looked in.
    for (int depth = 0; depth <= kMaxDepth && !level.empty(); ++depth) {
        std::vector<std::string> next;
        for (const std::string &dir : level) {
            const std::string candidate = dir + "/" + name;
            if (regular_file(candidate)) {
                *path = candidate;
                return true;
            }
            for (std::string &sub : subfolders(dir)) next.push_back(std::move(sub));
        }
        level.swap(next);
    }
    return false;
}

} // namespace

bool vx_find_system_font(const char *name, std::string *path)
{
    if (name == nullptr || name[0] == '\0') return false;
    const std::string file = vx_native_path(name);
    if (file[0] == '/') return false;
    std::vector<std::string> roots{"/usr/share/fonts", "/usr/local/share/fonts"};
    // An empty HOME would otherwise give "/.fonts", a folder at the top of the file system.
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        roots.push_back(std::string(home) + "/.local/share/fonts");
        roots.push_back(std::string(home) + "/.fonts");
    }
    for (const std::string &root : roots)
        if (search(root, file, path)) return true;
    return false;
}
