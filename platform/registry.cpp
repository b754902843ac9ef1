#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Create the missing directories above file (like mkdir -p of its parent).
void make_parent_dirs(const std::string &file)
{
    for (std::size_t at = file.find('/', 1); at != std::string::npos; at = file.find('/', at + 1)) {
        const std::string dir = file.substr(0, at);
        if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
}

bool replace_file(const std::string &file, const std::vector<std::string> &lines)
{
    make_parent_dirs(file);
    std::string tmp = file + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), file.c_str()) == 0) return true;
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

bool vx_registry_write(const char *key, const char *name, const char *value)
{
    if (!valid_entry(key, name, value)) return false;
    const std::string file = vx_registry_file();
    bool found = false;
    std::vector<std::string> lines = read_lines(file, &found);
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
            return replace_file(file, lines);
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
    return replace_file(file, lines);
}

bool vx_registry_delete(const char *key, const char *name)
{
    if (key == nullptr || name == nullptr) return false;
    const std::string file = vx_registry_file();
    bool found = false;
    std::vector<std::string> lines = read_lines(file, &found);
    if (!found) return true;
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
    return replace_file(file, lines);
}
