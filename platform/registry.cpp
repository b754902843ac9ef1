#include "platform/registry.h"

#include "platform/descriptor.h"
#include "platform/new_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

void (*vx_registry_step)(const char *step) = nullptr;

namespace {

constexpr const char *kDefaultFile = "/etc/vexlar/registry";
constexpr const char *kNoStore = "not a registry store";
// A store holds a few sections of short values: a larger file is no store,
// and nobody reads more of a file than this.
constexpr off_t kStoreBound = 1 << 20;
// The links followed from the name given to the store, as many as the
// system follows.
constexpr int kLinkBound = 40;

using Descriptor = VxDescriptor;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string &a, const char *b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The text of the store open as fd into *text, its status into *st; false
// with *why when it is no store or cannot be read. Only a regular file of
// at most kStoreBound bytes is a store: a FIFO, a device or a folder named
// as the store is neither waited for nor read without end.
bool read_store(int fd, struct stat *st, std::string *text, std::string *why)
{
    if (::fstat(fd, st) != 0) {
        *why = vx_error_text(errno);
        return false;
    }
    if (!S_ISREG(st->st_mode) || st->st_size > kStoreBound) {
        *why = kNoStore;
        return false;
    }
    text->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = vx_error_text(errno);
            return false;
        }
        if (n == 0) return true;
        text->append(buf, static_cast<std::size_t>(n));
        // Nor is a file that grows past the bound while it is read.
        if (text->size() > static_cast<std::size_t>(kStoreBound)) {
            *why = kNoStore;
            return false;
        }
    }
}

// The lines of text, without their line ends (LF or CR LF).
std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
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

// Why a change may not go through the folder st, or null. A run as root
// changes a store only through folders that nobody but root can change: no
// other user may put a link or a file of theirs in the place of a folder or
// of the store while root changes it, nor find its temporary file, nor
// hand root a store of their making. own: the folder that holds the store
// (or a link to it), which nobody else may write; a folder on the way there
// that others write keeps their hands off what root put in it when it has
// the sticky bit. A user's own run has no more rights than the others of
// its folders: for it the folder held open is enough.
const char *folder_refused(const struct stat &st, bool own)
{
    if (::geteuid() != 0) return nullptr;
    if (st.st_uid != 0) return "a folder of another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (own || (st.st_mode & S_ISVTX) == 0))
        return "a folder that other users can write";
    return nullptr;
}

// dir (absolute) as realpath gives it into *real, with the folders at its
// end that are not there (yet) split off into *missing; false with *why.
bool real_folder(std::string dir, std::string *real, std::vector<std::string> *missing, std::string *why)
{
    missing->clear();
    char buf[PATH_MAX];
    while (::realpath(dir.c_str(), buf) == nullptr) {
        const std::size_t slash = dir.rfind('/');
        if (errno != ENOENT || slash == std::string::npos) {
            *why = vx_error_text(errno);
            return false;
        }
        if (slash + 1 < dir.size()) missing->insert(missing->begin(), dir.substr(slash + 1));
        dir.resize(slash == 0 ? 1 : slash);
    }
    *real = buf;
    return true;
}

// The folder real (as realpath gives it), then the folders missing in it,
// made where they are not there, opened from the root one at a time with
// no link followed, each checked by folder_refused as it is opened: what a
// change then does through the descriptor reaches that folder, whatever
// takes its name meanwhile. -1 with *why.
int open_folder(const std::string &real, const std::vector<std::string> &missing, std::string *why)
{
    std::vector<std::string> names;
    for (std::size_t at = 1; at < real.size();) {
        std::size_t end = real.find('/', at);
        if (end == std::string::npos) end = real.size();
        names.push_back(real.substr(at, end - at));
        at = end + 1;
    }
    const std::size_t made_from = names.size();
    names.insert(names.end(), missing.begin(), missing.end());
    Descriptor fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string shown = "/";
    for (std::size_t i = 0;; ++i) {
        struct stat st;
        if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0) {
            *why = vx_error_text(errno);
            return -1;
        }
        if (const char *refused = folder_refused(st, i == names.size())) {
            *why = std::string(refused) + " (" + shown + ")";
            return -1;
        }
        if (i == names.size()) break;
        const char *name = names[i].c_str();
        if (i >= made_from && ::mkdirat(fd.fd, name, 0755) != 0 && errno != EEXIST) {
            *why = vx_error_text(errno);
            return -1;
        }
        const int next = ::openat(fd.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            *why = vx_error_text(errno);
            return -1;
        }
        fd.reset(next);
        shown += (i > 0 ? "/" : "") + names[i];
    }
    const int open = fd.fd;
    fd.fd = -1;
    return open;
}

// The store as a change finds it: its folder, held open from the first
// look to the rename, so that every step reaches the same folder; its name
// there; whether it exists, its owner and mode, and its lines.
struct Store {
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat st = {};
    std::vector<std::string> lines;
};

// Find and read the store named for a change; make: make its missing
// folders. False with *why when it may not be changed: something there
// that is no store (a folder, a device, a FIFO, a file of other lines or
// beyond the bound), another user's store, a folder on the way that
// another user may change (folder_refused), a link that leads nowhere, or
// a store that cannot be read. True with no folder open when neither the
// store nor its folder is there and make is not set.
bool open_store(const std::string &named, bool make, Store *store, std::string *why)
{
    std::string path = named;
    std::string real;
    for (int links = 0;; ++links) {
        if (path.empty()) {
            *why = kNoStore;
            return false;
        }
        if (path[0] != '/') {
            char cwd[PATH_MAX];
            if (links == 0 && ::getcwd(cwd, sizeof cwd) == nullptr) {
                *why = vx_error_text(errno);
                return false;
            }
            path = (links == 0 ? std::string(cwd) : real) + "/" + path;
        }
        const std::size_t slash = path.rfind('/');
        store->name = path.substr(slash + 1);
        if (store->name.empty() || store->name == "." || store->name == "..") {
            *why = kNoStore;
            return false;
        }
        std::vector<std::string> missing;
        if (!real_folder(path.substr(0, slash == 0 ? 1 : slash), &real, &missing, why)) return false;
        if (!missing.empty() && (links > 0 || !make)) {
            if (links == 0) return true;
            *why = "a link that leads to no store";
            return false;
        }
        store->folder.reset(open_folder(real, missing, why));
        if (store->folder.fd < 0) return false;
        struct stat st;
        if (::fstatat(store->folder.fd, store->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && links == 0) return true;
            *why = errno == ENOENT ? "a link that leads to no store" : vx_error_text(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            // The store is what the link leads to, and the link stays.
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(store->folder.fd, store->name.c_str(), target, sizeof target);
            if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || links == kLinkBound) {
                *why = vx_error_text(n < 0 ? errno : n == 0 ? ENOENT : links == kLinkBound ? ELOOP : ENAMETOOLONG);
                return false;
            }
            path.assign(target, static_cast<std::size_t>(n));
            continue;
        }
        // What is no file is not even opened: opening a device may do
        // something.
        if (!S_ISREG(st.st_mode)) {
            *why = kNoStore;
            return false;
        }
        const Descriptor fd(
            ::openat(store->folder.fd, store->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        std::string text;
        if (fd.fd < 0) {
            *why = vx_error_text(errno);
            return false;
        }
        if (!read_store(fd.fd, &store->st, &text, why)) return false;
        if (store->st.st_uid != ::geteuid()) {
            *why = "a store of another user";
            return false;
        }
        store->lines = split_lines(text);
        bool in_section = false;
        for (const std::string &line : store->lines) {
            if (!store_line(line, &in_section)) {
                *why = kNoStore;
                return false;
            }
        }
        store->exists = true;
        return true;
    }
}

// Put lines in the store's place: written under a temporary name beside it
// (created anew, never through a link), given the store's group and mode,
// and renamed onto it, so that a reader sees the old store or the new one
// and nobody else gets to read it meanwhile. Every step goes through the
// store's folder as it was opened, and the temporary file goes again on
// every failure. A new store is 0644.
bool replace_file(const Store &store, const std::vector<std::string> &lines, std::string *why)
{
    const int folder = store.folder.fd;
    std::string temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = store.name + "." + vx_random_text(6);
        fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *why = vx_error_text(errno);
        return false;
    }
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    const auto fail = [why](const char *what) {
        *why = what + vx_error_text(errno);
        return false;
    };
    struct stat made;
    bool ok = ::fstat(fd, &made) == 0 || fail("");
    // The store's owner is the running user; a group of its own stays.
    if (ok && store.exists && made.st_gid != store.st.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), store.st.st_gid) != 0)
        ok = fail("cannot keep its owner: ");
    if (ok && ::fchmod(fd, store.exists ? store.st.st_mode & 07777 : 0644) != 0) ok = fail("");
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) ok = fail("");
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = fail("");
    if (::close(fd) != 0 && ok) ok = fail("");
    if (ok && vx_registry_step != nullptr) vx_registry_step("written");
    if (ok && ::renameat(folder, temp.c_str(), folder, store.name.c_str()) == 0) return true;
    if (ok) fail("");
    ::unlinkat(folder, temp.c_str(), 0);
    return false;
}

} // namespace

std::string vx_registry_file()
{
    const char *env = std::getenv("VEXLAR_REGISTRY");
    return (env != nullptr && *env != '\0') ? std::string(env) : std::string(kDefaultFile);
}

bool vx_registry_read(const char *key, const char *name, std::string *value, std::string *why)
{
    std::string reason;
    if (why == nullptr) why = &reason;
    why->clear();
    if (key == nullptr || name == nullptr || value == nullptr) return false;
    // The name is resolved once, to a descriptor that opens nothing; what
    // is no file is not even opened, and the file read is the one looked
    // at.
    const std::string file = vx_registry_file();
    const Descriptor at(::open(file.c_str(), O_PATH | O_CLOEXEC));
    struct stat st;
    if (at.fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) *why = vx_error_text(errno);
        return false;
    }
    if (::fstat(at.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = kNoStore;
        return false;
    }
    const std::string opened = "/proc/self/fd/" + std::to_string(at.fd);
    const Descriptor fd(::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    std::string text;
    if (fd.fd < 0) {
        *why = vx_error_text(errno);
        return false;
    }
    if (!read_store(fd.fd, &st, &text, why)) return false;
    bool in_key = false;
    for (const std::string &line : split_lines(text)) {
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
    if (!open_store(vx_registry_file(), true, &store, why)) return false;
    if (vx_registry_step != nullptr) vx_registry_step("opened");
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
    if (!open_store(vx_registry_file(), false, &store, why)) return false;
    if (!store.exists) return true;
    if (vx_registry_step != nullptr) vx_registry_step("opened");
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
