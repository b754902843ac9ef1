#include "platform/registry.h"

#include "platform/descriptor.h"
#include "platform/new_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

void (*vx_registry_step)(const char *step) = nullptr;

namespace {

constexpr const char *kDefaultFile = "/etc/vexlar/registry";
constexpr const char *kNoStore = "not a registry store";
constexpr const char *kNoTarget = "a link that leads to no store";
// A store holds a few sections of short values: a larger file is no store,
// nobody reads more of a file than this, and no change makes one.
constexpr off_t kStoreBound = 1 << 20;
// The links followed from the name given to the store, as many as the
// system follows.
constexpr int kLinkBound = 40;
// A change writes the new store as ".NAME.vexlar-partial.XXXXXX" beside it
// (X: letters and digits) before the rename: a name that nobody's own file
// has, so that what a stopped change left is known for what it is.
constexpr const char *kTempMark = ".vexlar-partial.";
constexpr std::size_t kTempChars = 6;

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

// A line of the store and its own line end: LF, CR LF, or, for the last
// line of a file that does not end with a line end, what it ends with ("",
// or a CR alone). A change writes every line it keeps with the end it had.
struct Line {
    std::string text;
    std::string end;
    bool ended() const { return !end.empty() && end.back() == '\n'; }
};

std::vector<Line> split_lines(const std::string &text)
{
    std::vector<Line> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        Line line;
        line.text = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // (Built a character at a time: g++ 12 at -O3 warns (-Wrestrict)
        // about an inlined copy of a literal here.)
        if (end != std::string::npos) line.end.push_back('\n');
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end.insert(line.end.begin(), '\r');
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string text_of(const std::vector<Line> &lines)
{
    std::string text;
    for (const Line &l : lines) text.append(l.text).append(l.end);
    return text;
}

// Put a new line at lines[at], ended as the store ends its lines (as its
// first line, LF in a store without one). A new last line after a last
// line without a line end gives that line one and ends as it ended, so the
// store still ends without one.
void insert_line(std::vector<Line> &lines, std::size_t at, std::string text)
{
    std::string end = "\n";
    for (const Line &l : lines) {
        if (l.ended()) {
            end = l.end;
            break;
        }
    }
    Line line{std::move(text), end};
    if (at == lines.size() && at > 0 && !lines[at - 1].ended()) std::swap(line.end, lines[at - 1].end);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// Remove lines[from] to lines[to - 1]. When they reach the end of a store
// that does not end with a line end, neither does the new last line.
void erase_lines(std::vector<Line> &lines, std::size_t from, std::size_t to)
{
    if (to == lines.size() && from > 0 && !lines[to - 1].ended()) lines[from - 1].end = lines[to - 1].end;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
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

// Why a run may not take the store through the folder st, or null. A run
// as root reads and changes a store only through folders that nobody but
// root can change: no other user may put a link or a file of theirs in the
// place of a folder or of the store, hand root a store (or a value) of
// their making, nor find the temporary file of a change. own: the folder
// that holds the store (or a link to it), which nobody else may write; a
// folder on the way there that others write keeps their hands off what
// root put in it when it has the sticky bit. A user's own run has no more
// rights than the others of its folders: for it the folder held open is
// enough.
const char *folder_refused(const struct stat &st, bool own)
{
    if (::geteuid() != 0) return nullptr;
    if (st.st_uid != 0) return "a folder of another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (own || (st.st_mode & S_ISVTX) == 0))
        return "a folder that other users can write";
    return nullptr;
}

// What a run wants of the store: to read it, to change it, or to change it
// and make its missing folders.
enum class Use { Read, Change, Make };

// A folder of the store's name, held open as it was reached, and its name as
// a message shows it.
struct WayFolder {
    Descriptor fd;
    std::string shown;
};

std::string joined(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A name still to be walked, and the link whose target it came from, as a
// message shows it ("" for a name of the store's name as given).
struct WayName {
    std::string name;
    std::string link;
};

// The names of path, put on *todo (a stack: the next name last) so that its
// first name comes next; "." and empty names are left out. link: the link
// whose target path is, "" for the store's name itself.
void push_names(const std::string &path, const std::string &link, std::vector<WayName> *todo)
{
    std::vector<WayName> names;
    for (std::size_t at = 0; at < path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at && path.compare(at, end - at, ".") != 0) names.push_back({path.substr(at, end - at), link});
        at = end + 1;
    }
    todo->insert(todo->end(), names.rbegin(), names.rend());
}

// Whether this run may follow a link (its status: link) of the folder held
// as folder, as the system follows links when it protects them: in a
// folder that everybody may write and that has the sticky bit, only a link
// of the run's own user or of the folder's owner. Anybody may put a link
// there, under a name that the run then takes for its own; the system's
// refusal to follow it does not help a run that reads links itself.
bool followed_in(const WayFolder &folder, const struct stat &link)
{
    struct stat st;
    if (::fstat(folder.fd.fd, &st) != 0) return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

// Whether a name of todo leads back out of the folder it is walked in.
bool leads_back(const std::vector<WayName> &todo)
{
    for (const WayName &n : todo)
        if (n.name == "..") return true;
    return false;
}

// True, with *why, when folder_refused refuses the folder held as f.
bool refused_way(const WayFolder &f, bool own, std::string *why)
{
    struct stat st;
    if (::fstat(f.fd.fd, &st) != 0) {
        *why = vx_error_text(errno);
        return true;
    }
    const char *refused = folder_refused(st, own);
    if (refused != nullptr) *why = std::string(refused) + " (" + f.shown + ")";
    return refused != nullptr;
}

// The store as a run finds it: its folder, held open from the first look to
// the rename, so that every step reaches the same folder; its name there;
// whether it exists, its owner and mode, and its lines.
struct Store {
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat st = {};
    std::vector<Line> lines;
};

// Open and read the store found at store->name in store->folder (st: its
// entry there, no link); false with *why when it is no store, cannot be
// read, or is not the run's to take (use).
bool read_found(Store *store, const struct stat &st, Use use, std::string *why)
{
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
    // A run changes only a store of its user's; root reads only its own too.
    const uid_t me = ::geteuid();
    if (store->st.st_uid != me && (use != Use::Read || me == 0)) {
        *why = "a store of another user";
        return false;
    }
    store->lines = split_lines(text);
    bool in_section = false;
    for (const Line &line : store->lines) {
        if (use != Use::Read && !store_line(line.text, &in_section)) {
            *why = kNoStore;
            return false;
        }
    }
    store->exists = true;
    return true;
}

// Find the store named, its name taken as it is written, one name at a
// time from "/" (a relative name from the current folder's name), each
// folder held open and checked by folder_refused as it is reached, before
// anything in it is looked at. A link on the way, or at the store's name,
// is followed only from a folder that passed, only when it is root's in a
// run as root, in a shared folder with the sticky bit only when it is the
// run's user's or the folder owner's (followed_in), and what it names is
// walked and checked the same way: no name is resolved by the system in
// one go, so none passes a folder that was not looked at. Use::Make makes
// the missing folders of the name given, and only those the name leads to:
// never a folder of a link's target (a link that leads to no folder is
// refused, as the system refuses it), nor one that a later ".." would leave
// (the system finds no folder there, and neither would a reader of the
// store). False with *why when the store may not be taken:
// something there that is no store (a folder, a device, a FIFO, beyond the
// bound; for a change also a file of other lines), another user's store, a
// folder or link that another user may change, a link that leads nowhere,
// or a store that cannot be read. True with no store when it is not there
// (with no folder open when its folder is not there either, or, for a
// read, is no folder).
bool open_store(const std::string &named, Use use, Store *store, std::string *why)
{
    const std::size_t slash = named.rfind('/');
    const std::string last = named.substr(slash == std::string::npos ? 0 : slash + 1);
    if (last.empty() || last == "." || last == "..") {
        *why = kNoStore;
        return false;
    }
    std::string path = named;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            *why = vx_error_text(errno);
            return false;
        }
        path = std::string(cwd) + "/" + path;
    }
    std::vector<WayName> todo;
    push_names(path, "", &todo);
    std::vector<WayFolder> way;
    way.push_back({Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"});
    if (way.back().fd.fd < 0) {
        *why = vx_error_text(errno);
        return false;
    }
    if (refused_way(way.back(), false, why)) return false;
    const bool root = ::geteuid() == 0;
    // Whether the store's name was a link's, which was followed: what it
    // names must be there.
    bool through_link = false;
    for (int links = 0;;) {
        // A link that ends in ".." names a folder.
        if (todo.empty()) {
            *why = kNoStore;
            return false;
        }
        const WayName next_name = std::move(todo.back());
        todo.pop_back();
        const std::string &name = next_name.name;
        if (name == "..") {
            if (way.size() > 1) way.pop_back();
            continue;
        }
        WayFolder &here = way.back();
        const bool at_store = todo.empty();
        struct stat st;
        const bool there = ::fstatat(here.fd.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!there && errno != ENOENT) {
            *why = vx_error_text(errno);
            return false;
        }
        if (at_store && refused_way(here, true, why)) return false;
        if (there && S_ISLNK(st.st_mode)) {
            if ((root && st.st_uid != 0) || !followed_in(here, st)) {
                *why = "a link of another user (" + joined(here.shown, name) + ")";
                return false;
            }
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(here.fd.fd, name.c_str(), target, sizeof target);
            if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || ++links > kLinkBound) {
                *why = vx_error_text(n < 0 ? errno : n == 0 ? ENOENT : links > kLinkBound ? ELOOP : ENAMETOOLONG);
                return false;
            }
            // The store is what the link leads to, and the link stays.
            through_link = through_link || at_store;
            push_names(std::string(target, static_cast<std::size_t>(n)), joined(here.shown, name), &todo);
            if (target[0] == '/') way.resize(1);
            continue;
        }
        if (at_store) {
            store->folder = std::move(here.fd);
            store->name = name;
            if (there) return read_found(store, st, use, why);
            if (through_link) *why = kNoTarget;
            return !through_link;
        }
        if (!there && (use != Use::Make || through_link)) {
            if (through_link) *why = kNoTarget;
            return !through_link;
        }
        // Only folders that the name leads to are made, as far as the
        // system would take it: a link leads only to a folder that is
        // there, and a name that goes back out of a folder that is not
        // there is no name of any folder.
        if (!there && !next_name.link.empty()) {
            *why = "a link that leads to no folder (" + next_name.link + ")";
            return false;
        }
        if (!there && leads_back(todo)) {
            *why = "a folder that is not there, on a name that goes back by \"..\" (" + joined(here.shown, name) +
                   ")";
            return false;
        }
        if (!there && ::mkdirat(here.fd.fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
            *why = vx_error_text(errno);
            return false;
        }
        const int next = ::openat(here.fd.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A reader finds no store below a file.
            if (use == Use::Read && errno == ENOTDIR) return true;
            *why = vx_error_text(errno);
            return false;
        }
        way.push_back({Descriptor(next), joined(here.shown, name)});
        if (refused_way(way.back(), false, why)) return false;
    }
}

std::string temp_start(const std::string &name) { return "." + name + kTempMark; }

bool temp_chars(std::string_view chars)
{
    for (char c : chars)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Remove what changes of the store stopped before their rename (killed, or
// on a machine that went down) left beside it: the temporary files of this
// run's user that no writer holds. A change holds its temporary file under
// an exclusive lock from its making to its rename.
void remove_stale_temporaries(const Store &store)
{
    const int folder = store.folder.fd;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) ::close(listed);
        return;
    }
    const std::string start = temp_start(store.name);
    std::vector<std::string> found;
    while (const dirent *d = ::readdir(dir)) {
        const std::string_view n = d->d_name;
        if (n.size() == start.size() + kTempChars && n.compare(0, start.size(), start) == 0 &&
            temp_chars(n.substr(start.size())))
            found.emplace_back(n);
    }
    ::closedir(dir);
    for (const std::string &name : found) {
        struct stat st, now;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // Removed only while it is still the file that is held.
        if (fd.fd >= 0 && ::flock(fd.fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd.fd, &st) == 0 &&
            ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == now.st_dev &&
            st.st_ino == now.st_ino)
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// A new temporary file beside the store, created anew (never through a
// link) and locked: its descriptor, its name into *temp and its status
// into *made; -1 with *error.
int make_temporary(const Store &store, std::string *temp, struct stat *made, int *error)
{
    const int folder = store.folder.fd;
    for (int tries = 0; tries < 100; ++tries) {
        *temp = temp_start(store.name) + vx_random_text(kTempChars);
        Descriptor fd(::openat(folder, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        *error = errno;
        if (fd.fd < 0 && *error != EEXIST) return -1;
        if (fd.fd < 0) continue;
        // A change that took the new file for stale before the lock holds
        // it, or has removed it: another name. (On a file system without
        // locks no file is taken for stale.)
        struct stat named;
        if ((::flock(fd.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || ::fstat(fd.fd, made) != 0 ||
            ::fstatat(folder, temp->c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != made->st_ino ||
            named.st_dev != made->st_dev)
            continue;
        return fd.release();
    }
    *error = EEXIST;
    return -1;
}

// Put lines in the store's place: written under a temporary name beside it,
// given the store's group and mode, and renamed onto it, so that a reader
// sees the old store or the new one and nobody else gets to read it
// meanwhile. Every step goes through the store's folder as it was opened,
// and the temporary file goes again on every failure. A new store is 0644.
// A store that would pass the bound is not written.
bool replace_file(const Store &store, const std::vector<Line> &lines, std::string *why)
{
    const std::string text = text_of(lines);
    if (text.size() > static_cast<std::size_t>(kStoreBound)) {
        *why = "the store would grow beyond 1 MiB";
        return false;
    }
    const int folder = store.folder.fd;
    std::string temp;
    struct stat made;
    int error = 0;
    // Held, and so locked, up to the rename.
    const Descriptor fd(make_temporary(store, &temp, &made, &error));
    if (fd.fd < 0) {
        *why = vx_error_text(error);
        return false;
    }
    const auto fail = [why](const char *what) {
        *why = what + vx_error_text(errno);
        return false;
    };
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd.fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) ok = fail("");
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd.fd) != 0) ok = fail("");
    // The store's owner is the running user; a group of its own stays. Its
    // mode comes last: until then nobody else may open the file.
    if (ok && store.exists && made.st_gid != store.st.st_gid &&
        ::fchown(fd.fd, static_cast<uid_t>(-1), store.st.st_gid) != 0)
        ok = fail("cannot keep its owner: ");
    if (ok && ::fchmod(fd.fd, store.exists ? store.st.st_mode & 07777 : 0644) != 0) ok = fail("");
    if (ok && vx_registry_step != nullptr) vx_registry_step("written");
    if (ok && ::renameat(folder, temp.c_str(), folder, store.name.c_str()) == 0) return true;
    if (ok) fail("");
    ::unlinkat(folder, temp.c_str(), 0);
    return false;
}

// Whether this user may give a file the group gid.
bool may_take_group(gid_t gid)
{
    if (::geteuid() == 0 || gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(n > 0 ? n : 0));
    const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

// Open the store for a change (make: making its folders); false with *why.
// Its folder's stale temporary files go.
bool open_for_change(bool make, Store *store, std::string *why)
{
    if (!open_store(vx_registry_file(), make ? Use::Make : Use::Change, store, why)) return false;
    if (store->folder.fd >= 0) remove_stale_temporaries(*store);
    return true;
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
    Store store;
    if (!open_store(vx_registry_file(), Use::Read, &store, why) || !store.exists) return false;
    bool in_key = false;
    for (const Line &line : store.lines) {
        std::string k, n, v;
        if (header_key(line.text, &k)) {
            in_key = same_name(k, key);
        } else if (in_key && value_line(line.text, &n, &v) && same_name(n, name)) {
            *value = v;
            return true;
        }
    }
    return false;
}

bool vx_registry_changeable(std::string *why)
{
    std::string reason;
    if (why == nullptr) why = &reason;
    why->clear();
    Store store;
    if (!open_store(vx_registry_file(), Use::Change, &store, why)) return false;
    if (!store.exists) return true;
    if (::faccessat(store.folder.fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        *why = vx_error_text(errno);
        return false;
    }
    if (!may_take_group(store.st.st_gid)) {
        *why = "cannot keep its owner: " + vx_error_text(EPERM);
        return false;
    }
    return true;
}

void vx_registry_tidy()
{
    Store store;
    std::string why;
    open_for_change(false, &store, &why);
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
    if (!open_for_change(true, &store, why)) return false;
    if (vx_registry_step != nullptr) vx_registry_step("opened");
    std::vector<Line> &lines = store.lines;
    const std::string entry = std::string(name) + "=" + value;

    // Find the key's section; replace the value there, or add it at the end
    // of the section.
    std::size_t section_end = lines.size();
    bool in_key = false, have_key = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string k, n;
        if (header_key(lines[i].text, &k)) {
            if (in_key) {
                section_end = i;
                break;
            }
            in_key = same_name(k, key);
            have_key = have_key || in_key;
        } else if (in_key && value_line(lines[i].text, &n, nullptr) && same_name(n, name)) {
            lines[i].text = entry;
            return replace_file(store, lines, why);
        }
    }
    if (have_key) {
        // Keep blank lines that separate sections after the new value.
        while (section_end > 0 && lines[section_end - 1].text.empty()) --section_end;
        insert_line(lines, section_end, entry);
    } else {
        if (!lines.empty() && !lines.back().text.empty()) insert_line(lines, lines.size(), "");
        // Built by appending: g++ 12 at -O3 warns (-Wrestrict) about
        // the inlined copies of "[" + std::string(key).
        std::string header = "[";
        header += key;
        header += ']';
        insert_line(lines, lines.size(), std::move(header));
        insert_line(lines, lines.size(), entry);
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
    if (!open_for_change(false, &store, why)) return false;
    if (!store.exists) return true;
    if (vx_registry_step != nullptr) vx_registry_step("opened");
    std::vector<Line> &lines = store.lines;
    std::size_t header = 0;
    bool in_key = false, removed = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string k, n;
        if (header_key(lines[i].text, &k)) {
            in_key = same_name(k, key);
            if (in_key) header = i;
        } else if (in_key && value_line(lines[i].text, &n, nullptr) && same_name(n, name)) {
            erase_lines(lines, i, i + 1);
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
        if (header_key(lines[end].text, &k)) break;
        if (value_line(lines[end].text, &n, nullptr)) empty = false;
    }
    if (empty) {
        bool blank_only = true;
        for (std::size_t i = header + 1; i < end; ++i) blank_only = blank_only && lines[i].text.empty();
        if (blank_only) erase_lines(lines, header > 0 && lines[header - 1].text.empty() ? header - 1 : header, end);
    }
    return replace_file(store, lines, why);
}
