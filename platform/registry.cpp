#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char *kDefaultFile = "/etc/vexlar/registry";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string &a, const char *b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::vector<std::string> read_lines(const std::string &file, bool *found)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    *found = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The key of a section header line ("[key]"), or false.
bool header_key(const std::string &line, std::string *key)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    *key = line.substr(1, line.size() - 2);
    return true;
}

// Name and value of a value line ("name=value"), or false.
bool value_line(const std::string &line, std::string *name, std::string *value)
{
    if (line.empty() || line[0] == '[' || line[0] == '#' || line[0] == ';') return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    *name = line.substr(0, eq);
    if (value != nullptr) *value = line.substr(eq + 1);
    return true;
}

bool has_any(const char *text, const char *chars) { return std::strpbrk(text, chars) != nullptr; }

bool valid_entry(const char *key, const char *name, const char *value)
{
    if (key == nullptr || name == nullptr || value == nullptr) return false;
    if (*key == '\0' || has_any(key, "\r\n]")) return false;
    if (*name == '\0' || has_any(name, "\r\n=") || std::strchr("[#; \t", name[0]) != nullptr) return false;
    return !has_any(value, "\r\n");
}

// A line that a store may hold: blank, a remark, a section header or a
// value, the last only in a section (*in_section: a header came before).
bool store_line(const std::string &line, bool *in_section)
{
    if (line.find('\0') != std::string::npos) return false;
    std::string key, name;
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#' || line[0] == ';') return true;
    if (header_key(line, &key)) return *in_section = true;
    return *in_section && value_line(line, &name, nullptr);
}

// The store as a writer finds it: the file that takes the new text (the
// file named, or the one a link there leads to), whether it exists, its
// owner and mode, and its lines.
struct Store {
    std::string file;
    bool exists = false;
    struct stat st = {};
    std::vector<std::string> lines;
};

// Read the store named file for a change. False with *why when it may not
// be changed: something there that is no store (a folder, a device, a file
// of other lines), or a store that cannot be read.
bool open_store(const std::string &named, Store *store, std::string *why)
{
    store->file = named;
    struct stat st;
    if (::lstat(named.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The store is what the link leads to, and the link stays.
        char *real = ::realpath(named.c_str(), nullptr);
        if (real == nullptr) {
            *why = "a link that leads to no store";
            return false;
        }
        store->file = real;
        std::free(real);
    }
    const int fd = ::open(store->file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        *why = std::strerror(errno);
        return false;
    }
    std::string text;
    bool ok = ::fstat(fd, &store->st) == 0;
    if (ok && !S_ISREG(store->st.st_mode)) {
        ::close(fd);
        *why = "not a registry store";
        return false;
    }
    char buf[65536];
    for (ssize_t n; ok && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        else text.append(buf, static_cast<std::size_t>(n));
    }
    const int error = errno;
    ::close(fd);
    if (!ok) {
        *why = std::strerror(error);
        return false;
    }
    store->exists = true;
    std::size_t at = 0;
    bool in_section = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!store_line(line, &in_section)) {
            *why = "not a registry store";
            return false;
        }
        store->lines.push_back(std::move(line));
    }
    return true;
}

// Create the missing directories above file (like mkdir -p of its parent).
void make_parent_dirs(const std::string &file)
{
    for (std::size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
        const std::string dir = file.substr(0, at);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
}

// Put lines in the store's place: written under a temporary name beside it
// (created anew, never through a link), given the store's owner and mode,
// and renamed onto it, so that a reader sees the old store or the new one
// and nobody else gets to read it meanwhile. A new store is 0644.
bool replace_file(const Store &store, const std::vector<std::string> &lines, std::string *why)
{
    const std::string &file = store.file;
    if (!store.exists) make_parent_dirs(file);
    std::string tmp = file + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    bool ok = true;
    if (store.exists && (store.st.st_uid != ::geteuid() || store.st.st_gid != ::getegid()) &&
        ::fchown(fd, store.st.st_uid, store.st.st_gid) != 0) {
        *why = std::string("cannot keep its owner: ") + std::strerror(errno);
        ok = false;
    }
    if (ok && ::fchmod(fd, store.exists ? store.st.st_mode & 07777 : 0644) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *why = std::strerror(n < 0 ? errno : ENOSPC);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && ::fsync(fd) != 0) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(tmp.c_str(), file.c_str()) == 0) return true;
    if (ok) *why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
}

} // namespace

std::string vx_registry_file()
{
    const char *env = std::getenv("VEXLAR_REGISTRY");
    return (env != nullptr && *env != '\0') ? std::string(env) : std::string(kDefaultFile);
}

bool vx_registry_read(const char *key, const char *name, std::string *value)
{
    if (key == nullptr || name == nullptr || value == nullptr) return false;
    bool found = false;
    const std::vector<std::string> lines = read_lines(vx_registry_file(), &found);
    bool in_key = false;
    for (const std::string &line : lines) {
        std::string k, n, v;
        if (header_key(line, &k)) {
            in_key = same_name(k, key);
        } else if (in_key && value_line(line, &n, &v) && same_name(n, name)) {
            *value = v;
            return true;
        }
    }
    return false;
}

bool vx_registry_write(const char *key, const char *name, const char *value, std::string *why)
{
    std::string reason;
    if (why == nullptr) why = &reason;
    why->clear();
    if (!valid_entry(key, name, value)) {
        *why = "a name or value that the store cannot hold";
        return false;
    }
    Store store;
    if (!open_store(vx_registry_file(), &store, why)) return false;
    std::vector<std::string> &lines = store.lines;
    const std::string entry = std::string(name) + "=" + value;

    // Find the key's section; replace the value there, or add it at the end
    // of the section.
    std::size_t section_end = lines.size();
    bool in_key = false, have_key = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string k, n;
        if (header_key(lines[i], &k)) {
            if (in_key) {
                section_end = i;
                break;
            }
            in_key = same_name(k, key);
            have_key = have_key || in_key;
        } else if (in_key && value_line(lines[i], &n, nullptr) && same_name(n, name)) {
            lines[i] = entry;
            return replace_file(store, lines, why);
        }
    }
    if (have_key) {
        // Keep blank lines that separate sections after the new value.
        while (section_end > 0 && lines[section_end - 1].empty()) --section_end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
    } else {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        // Built by appending: g++ 12 at -O3 warns (-Wrestrict) about
        // the inlined copies of "[" + std::string(key).
        std::string header = "[";
        header += key;
        header += ']';
        lines.push_back(std::move(header));
        lines.push_back(entry);
    }
    return replace_file(store, lines, why);
}

bool vx_registry_delete(const char *key, const char *name, std::string *why)
{
    std::string reason;
    if (why == nullptr) why = &reason;
    why->clear();
    if (key == nullptr || name == nullptr) return false;
    Store store;
    if (!open_store(vx_registry_file(), &store, why)) return false;
    if (!store.exists) return true;
    std::vector<std::string> &lines = store.lines;
    std::size_t header = 0;
    bool in_key = false, removed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string k, n;
        if (header_key(lines[i], &k)) {
            in_key = same_name(k, key);
            if (in_key) header = i;
        } else if (in_key && value_line(lines[i], &n, nullptr) && same_name(n, name)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            break;
        }
    }
    if (!removed) return true;
    // A key with no value left goes too, with the blank line before it.
    std::size_t end = header + 1;
    bool empty = true;
    for (; end < lines.size(); ++end) {
        std::string k, n;
        if (header_key(lines[end], &k)) break;
        if (value_line(lines[end], &n, nullptr)) empty = false;
    }
    if (empty) {
        bool blank_only = true;
        for (std::size_t i = header + 1; i < end; ++i) blank_only = blank_only && lines[i].empty();
        if (blank_only) {
            const std::size_t from = header > 0 && lines[header - 1].empty() ? header - 1 : header;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    return replace_file(store, lines, why);
}
