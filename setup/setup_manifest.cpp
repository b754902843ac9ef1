#include "setup/setup.h"

#include "platform/registry.h"
#include "setup/sha256.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_setup {

namespace {

// The entries of a manifest's text: its lines but the remarks and the empty
// ones, each without the CR of a CR LF line end (a manifest that an editor
// saved that way).
std::vector<std::string> manifest_lines(const std::vector<std::uint8_t> &text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n') ++end;
        std::string line(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end));
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(std::move(line));
    }
    return lines;
}

constexpr const char *kManifestHead = "# vexlar-setup manifest 1\n";

} // namespace

// The manifest: a line per folder made ("D\t<path>"), per file
// ("F\t<sha-256>\t<size>\t<path>") and per link ("L\t<target>\t<path>"),
// paths relative to the prefix, in the order made. Installing again over an
// installation keeps the lines of the earlier manifest that this run did
// not replace (above all the folders, which exist now and are not made
// again), so that uninstalling still removes them. The new manifest takes
// the place of the earlier one in one step: when it cannot be written, the
// earlier one stays.
bool write_manifest(Run &run)
{
    std::string text = kManifestHead;
    const std::string path = std::string(run.install_dir) + "/" + kManifest;
    std::set<std::string> now;
    for (const Installed &e : run.record) now.insert(e.path);
    std::vector<std::uint8_t> old;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !read_descriptor(fd, &old))) old.clear();
    if (fd >= 0) ::close(fd);
    for (const std::string &line : manifest_lines(old)) {
        const std::size_t tab = line.rfind('\t');
        if (tab != std::string::npos && now.count(line.substr(tab + 1)) == 0) text += line + "\n";
    }
    for (const Installed &e : run.record) {
        if (e.kind == 'D') text += "D\t" + e.path + "\n";
        else if (e.kind == 'L') text += "L\t" + e.sha + "\t" + e.path + "\n";
        else text += "F\t" + e.sha + "\t" + std::to_string(e.size) + "\t" + e.path + "\n";
    }
    if (write_new_file(path, text.data(), text.size(), 0644)) return true;
    std::cout << "Setup: <<<< Cannot create file " << path << "\n";
    return false;
}

namespace {

// A manifest path made relative to the prefix, or false when it may not be
// touched: empty, "." or ".." parts, or absolute outside the prefix.
bool safe_relative(const std::string &prefix, std::string path, std::string *out)
{
    if (!path.empty() && path[0] == '/') {
        if (path.compare(0, prefix.size() + 1, prefix + "/") != 0) return false;
        path = path.substr(prefix.size() + 1);
    }
    if (path.empty()) return false;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "." || part == "..") return false;
    if (path.back() == '/') return false;
    *out = path;
    return true;
}

// True when every folder between the prefix and the entry is a real folder,
// no link: nothing below is reached through a link out of the prefix.
bool real_folders(const std::string &prefix, const std::string &relative)
{
    for (std::size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1)) {
        struct stat st;
        if (::lstat((prefix + "/" + relative.substr(0, at)).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

std::vector<std::string> split_tabs(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

} // namespace

int uninstall(Run &run)
{
    std::string given = run.install_dir;
    if (!run.prefix_given) {
        std::string data;
        const std::string tail = "/share/vexlar";
        if (vx_registry_read(kRegistryKey, "Path", &data) && data.size() > tail.size() &&
            data.compare(data.size() - tail.size(), tail.size(), tail) == 0)
            given = data.substr(0, data.size() - tail.size());
        else
            given = kDefaultPrefix;
    }
    char resolved[PATH_MAX];
    if (::realpath(given.c_str(), resolved) == nullptr) {
        std::cout << "VEXLAR Setup: <<<< No installation at " << given << "\n";
        return 1;
    }
    const std::string prefix = resolved;
    const std::string manifest = prefix + "/" + kManifest;
    struct stat st;
    std::ifstream in;
    if (::lstat(manifest.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !real_folders(prefix, kManifest) ||
        (in.open(manifest), !in)) {
        std::cout << "VEXLAR Setup: <<<< No setup manifest at " << manifest << "\n";
        return 1;
    }
    if (!ask_ok_cancel(run, ("Remove the installation of VEXLAR at " + prefix + "?").c_str(), "VEXLAR Setup"))
        return 0;

    std::string data;
    // Looked at before anything goes: the prefix's own folder may go too.
    // The store holds the prefix as it was given at the installation: this
    // one, through a link or not.
    char named[PATH_MAX];
    const std::string tail = "/share/vexlar";
    const bool ours = vx_registry_read(kRegistryKey, "Path", &data) && data.size() > tail.size() &&
                      data.compare(data.size() - tail.size(), tail.size(), tail) == 0 &&
                      ::realpath(data.substr(0, data.size() - tail.size()).c_str(), named) != nullptr &&
                      prefix == named;
    int status = 0;
    std::vector<std::string> folders;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = split_tabs(line);
        const char kind = f[0].size() == 1 ? f[0][0] : '?';
        const std::size_t want = kind == 'D' ? 2 : kind == 'L' ? 3 : kind == 'F' ? 4 : 0;
        std::string rel;
        if (want == 0 || f.size() != want) {
            std::cout << "VEXLAR Setup: <<<< Manifest line refused: " << line << "\n";
            status = 1;
            continue;
        }
        if (kind == 'D' && f[1] == ".") {
            folders.push_back(".");
            continue;
        }
        if (!safe_relative(prefix, f[want - 1], &rel) || !real_folders(prefix, rel)) {
            std::cout << "VEXLAR Setup: <<<< Manifest entry refused: " << f[want - 1] << "\n";
            status = 1;
            continue;
        }
        const std::string path = prefix + "/" + rel;
        if (::lstat(path.c_str(), &st) != 0) continue; // gone already
        if (kind == 'D') {
            folders.push_back(rel);
        } else if (kind == 'L') {
            char to[PATH_MAX];
            const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
            if (!S_ISLNK(st.st_mode) || n < 0 || std::string(to, static_cast<std::size_t>(n)) != f[1]) {
                std::cout << "VEXLAR Setup: Changed since the installation, kept: " << path << "\n";
                continue;
            }
            ::unlink(path.c_str());
        } else {
            if (!S_ISREG(st.st_mode)) {
                std::cout << "VEXLAR Setup: <<<< Not a regular file, kept: " << path << "\n";
                status = 1;
                continue;
            }
            std::string sha;
            std::uint64_t size = 0;
            if (!sha256_file(path.c_str(), &sha, &size) || sha != f[1] || std::to_string(size) != f[2]) {
                std::cout << "VEXLAR Setup: Changed since the installation, kept: " << path << "\n";
                continue;
            }
            ::unlink(path.c_str());
        }
    }
    ::unlink(manifest.c_str());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const std::string path = *it == "." ? prefix : prefix + "/" + *it;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::rmdir(path.c_str()) != 0 && errno != ENOENT)
            std::cout << "VEXLAR Setup: Folder not empty, kept: " << path << "\n";
    }
    if (ours) {
        if (!vx_registry_delete(kRegistryKey, "Path") || !vx_registry_delete(kRegistryKey, "Version")) {
            std::cout << "VEXLAR Setup: <<<< Cannot write the registry " << vx_registry_file() << "\n";
            status = 1;
        }
    }
    std::cout << "VEXLAR Setup: The installation at " << prefix << " is removed.\n";
    return status;
}

} // namespace vx_setup
