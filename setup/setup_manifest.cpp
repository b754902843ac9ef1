#include "setup/setup.h"

#include "base/utf8.h"
#include "platform/descriptor.h"
#include "platform/new_files.h"
#include "platform/registry.h"
#include "setup/leftovers.h"
#include "setup/manifest_lines.h"
#include "setup/sha256.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_setup {

namespace {

using Descriptor = VxDescriptor;

// The folder that holds relative (a path below the prefix), opened from
// the prefix's descriptor one folder at a time with no link followed, and
// the entry's own name into *name. Every removal goes through such a
// descriptor: a writer of the prefix who puts a link in place of a folder
// meanwhile reaches nothing outside it. -1 with errno when a folder on the
// way is missing (ENOENT), a link or no folder, or when relative holds a
// NUL (EINVAL), which would hand the system a shorter name than the one
// that was checked.
int open_holder(int prefix, const std::string &relative, std::string *name)
{
    if (relative.find('\0') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::fcntl(prefix, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    for (std::size_t at; fd >= 0 && (at = relative.find('/', start)) != std::string::npos; start = at + 1) {
        const int next =
            ::openat(fd, relative.substr(start, at - start).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    *name = relative.substr(start);
    return fd;
}

// What the uninstall did with an entry.
enum class Outcome {
    Removed,
    Gone,    // not there (any more)
    Kept,    // not the file or link that was installed: the user's now
    Failed,  // the system refused
    Odd,     // not a regular file where one was installed, or no folder
             // where a folder was
    Refused, // below a link: never touched
};

// What a file or link that the uninstall kept as changed holds: a file's
// digest and size text, a link's target (known once it was read).
struct Held {
    std::string now, size;
    bool known = false;
};

struct Removal {
    Run &run;
    const std::string &prefix;
    int prefix_fd;
    // Who owns the installation: its manifest's owner.
    uid_t owner;
    // An entry as the messages show it.
    std::string shown(const std::string &relative) const { return shown_entry(prefix, relative); }
    Outcome failed(const char *what, const std::string &relative, int error) const
    {
        tell_kept(what, shown(relative), error);
        return Outcome::Failed;
    }
    // An entry whose folder could not be opened: gone with it, below a
    // link or no folder (refused), or kept for the system's reason.
    Outcome unreachable(const char *what, const std::string &relative, int error) const
    {
        if (error == ENOENT) return Outcome::Gone;
        if (error == ELOOP || error == ENOTDIR) return Outcome::Refused;
        return failed(what, relative, error);
    }
    Outcome file_or_link(const ManifestEntry &e, bool look_beside, bool *leftover_stays, Held *held) const;
    Outcome entry(int holder, const std::string &name, const ManifestEntry &e, Held *held) const;
    bool leftover_kept(int holder, const std::string &name, const std::string &relative, uid_t installer) const
    {
        return leftovers.kept(prefix, holder, name, relative, installer);
    }
    mutable Leftovers leftovers;
    bool folder_there(const std::string &relative) const;
    Outcome folder(const std::string &relative) const;
    bool folder_can_go(const std::string &relative, const std::string &inner) const;
    bool manifest_folders_can_go(const std::vector<std::string> &folders, const std::string &manifest_name) const;
};

Outcome Removal::file_or_link(const ManifestEntry &e, bool look_beside, bool *leftover_stays, Held *held) const
{
    *leftover_stays = false;
    std::string name;
    const Descriptor holder(open_holder(prefix_fd, e.path, &name));
    if (holder.fd < 0) return unreachable("Cannot remove", e.path, errno);
    // Whose file it is, while it is still there: a leftover beside it is
    // taken for a writer's of the installation only when it is that user's.
    struct stat st;
    const uid_t installer = ::fstatat(holder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_uid : owner;
    const Outcome outcome = entry(holder.fd, name, e, held);
    if (e.kind == 'F' && look_beside) *leftover_stays = leftover_kept(holder.fd, name, e.path, installer);
    return outcome;
}

Outcome Removal::entry(int holder, const std::string &name, const ManifestEntry &e, Held *held) const
{
    struct stat st;
    if (::fstatat(holder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::Gone : failed("Cannot read", e.path, errno);
    if (e.kind == 'L') {
        char to[PATH_MAX];
        const ssize_t n = S_ISLNK(st.st_mode) ? ::readlinkat(holder, name.c_str(), to, sizeof to - 1) : -1;
        if (n < 0) return Outcome::Kept;
        held->now.assign(to, static_cast<std::size_t>(n));
        held->size.clear();
        held->known = true;
        if (!recorded_as(e.recorded, "", held->now, "")) return Outcome::Kept;
    } else {
        if (!S_ISREG(st.st_mode)) {
            std::cout << "VEXLAR Setup: <<<< Not a regular file, kept: " << shown(e.path) << "\n";
            return Outcome::Odd;
        }
        const Descriptor file(::openat(holder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.fd < 0) return failed("Cannot read", e.path, errno);
        std::uint64_t bytes = 0;
        if (!sha256_descriptor(file.fd, &held->now, &bytes)) return failed("Cannot read", e.path, errno);
        held->size = std::to_string(bytes);
        held->known = true;
        if (!recorded_as(e.recorded, e.size, held->now, held->size)) return Outcome::Kept;
    }
    if (run.before_removal) run.before_removal(prefix, e.path);
    if (::unlinkat(holder, name.c_str(), 0) != 0)
        return errno == ENOENT ? Outcome::Gone : failed("Cannot remove", e.path, errno);
    if (run.at_step) run.at_step("removed");
    return Outcome::Removed;
}

// False when the folder relative is gone: nothing of it is left to remove
// or to keep. Something else that has its name now (a link, a file) keeps
// the entry, so that a later run, once a folder is back there or the name
// is free, still finishes.
bool Removal::folder_there(const std::string &relative) const
{
    if (relative == ".") return true;
    std::string name;
    const Descriptor holder(open_holder(prefix_fd, relative, &name));
    if (holder.fd < 0) return errno != ENOENT;
    struct stat st;
    return ::fstatat(holder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The folder that holds the prefix, and the prefix's name in it, as the
// prefix's descriptor still names it: -1 when that name holds another
// folder by now.
int open_prefix_holder(int prefix_fd, const std::string &prefix, std::string *name)
{
    const std::size_t slash = prefix.rfind('/');
    if (slash == std::string::npos || slash + 1 == prefix.size()) {
        errno = EBUSY;
        return -1;
    }
    *name = prefix.substr(slash + 1);
    const int fd = ::open(slash == 0 ? "/" : prefix.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat a, b;
    if (fd >= 0 && (::fstat(prefix_fd, &a) != 0 || ::fstatat(fd, name->c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0 ||
                    a.st_dev != b.st_dev || a.st_ino != b.st_ino)) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

Outcome Removal::folder(const std::string &relative) const
{
    std::string name;
    const Descriptor holder(relative == "." ? open_prefix_holder(prefix_fd, prefix, &name)
                                            : open_holder(prefix_fd, relative, &name));
    if (holder.fd < 0) return unreachable("Cannot remove folder", relative, errno);
    struct stat st;
    if (::fstatat(holder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::Gone : failed("Cannot remove folder", relative, errno);
    // Only a folder: whatever took its place since is not ours, and stays
    // with the entry.
    if (!S_ISDIR(st.st_mode)) {
        std::cout << "VEXLAR Setup: <<<< Not a folder, kept: " << shown(relative) << "\n";
        return Outcome::Odd;
    }
    if (::unlinkat(holder.fd, name.c_str(), AT_REMOVEDIR) == 0) {
        if (run.at_step) run.at_step("removed");
        return Outcome::Removed;
    }
    if (errno == ENOENT) return Outcome::Removed;
    if (errno == ENOTEMPTY || errno == EEXIST) {
        std::cout << "VEXLAR Setup: Folder not empty, kept: " << shown(relative) << "\n";
        return Outcome::Kept;
    }
    return failed("Cannot remove folder", relative, errno);
}

// Whether the folder relative, which holds the manifest, can go once the
// manifest and the folder inner in it (empty: none) have gone: it holds
// nothing else, and its own folder lets it go. The manifest goes only when
// all of these can: once it is gone, nothing keeps what stays. When one
// cannot go, the reason is told.
bool Removal::folder_can_go(const std::string &relative, const std::string &inner) const
{
    std::string name;
    const Descriptor holder(relative == "." ? open_prefix_holder(prefix_fd, prefix, &name)
                                            : open_holder(prefix_fd, relative, &name));
    if (holder.fd < 0) {
        failed("Cannot remove folder", relative, errno);
        return false;
    }
    const int fd = ::openat(holder.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        failed("Cannot remove folder", relative, error);
        return false;
    }
    bool empty = true;
    errno = 0;
    while (const dirent *d = ::readdir(dir)) {
        const std::string_view n = d->d_name;
        if (n != "." && n != ".." && n != inner) empty = false;
    }
    struct stat folder, self;
    const int listed = errno;
    const bool stat_ok = ::fstat(holder.fd, &folder) == 0 && ::fstat(::dirfd(dir), &self) == 0;
    ::closedir(dir);
    if (listed != 0) {
        failed("Cannot remove folder", relative, listed);
        return false;
    }
    if (!empty) {
        std::cout << "VEXLAR Setup: Folder not empty, kept: " << shown(relative) << "\n";
        return false;
    }
    int refused = ::faccessat(holder.fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
    // In a folder with the sticky bit only the owner of an entry or of the
    // folder removes it.
    const uid_t me = ::geteuid();
    if (refused == 0 && stat_ok && (folder.st_mode & S_ISVTX) != 0 && me != 0 && self.st_uid != me &&
        folder.st_uid != me)
        refused = EPERM;
    if (refused != 0) failed("Cannot remove folder", relative, refused);
    return refused == 0;
}

// The folders that hold the manifest (folders, the deepest first) can go
// once it has: each holds nothing but the manifest or the next of them.
bool Removal::manifest_folders_can_go(const std::vector<std::string> &folders, const std::string &manifest_name) const
{
    const std::string manifest = kManifest;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::size_t from = folders[i] == "." ? 0 : folders[i].size() + 1;
        const std::string inner = manifest.substr(from, manifest.find('/', from) - from);
        const std::string inner_path = folders[i] == "." ? inner : folders[i] + "/" + inner;
        const bool inner_goes = inner_path == manifest ? inner == manifest_name : i > 0 && folders[i - 1] == inner_path;
        if (!folder_can_go(folders[i], inner_goes ? inner : std::string())) return false;
    }
    return true;
}

// How the uninstall knows an entry that stays: its kind and path.
std::string stay_key(const ManifestEntry &e) { return std::string(1, e.kind) + e.path; }

// Bytes start to start + length of the file fd onto stream; false when
// they cannot all be read.
bool copy_bytes(int fd, std::uint64_t start, std::uint64_t length, std::FILE *stream)
{
    std::vector<char> chunk(65536);
    for (std::uint64_t done = 0; done < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
        const ssize_t n = ::pread(fd, chunk.data(), want, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), stream);
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Write the manifest (name in the folder open as folder, read from in)
// again with what stays: the refused lines and every line of the entries
// in stays (which together say what a path may hold), each as it was
// written, in its order. Written through the folder's
// descriptor, as the removals go, and in place of the earlier one in one
// step; false when it cannot be written (the earlier one stays).
bool keep_what_stays(int in, int folder, const std::string &name, const std::string &prefix,
                     const std::set<std::string> &stays)
{
    std::FILE *stream = nullptr;
    int error = 0;
    VxNewFile *file = vx_new_file_create_native(through(folder, name), VxNewName::Replace, "wb", &stream, &error);
    if (file == nullptr) return false;
    if (vx_new_file_set_mode(file, 0644) != 0) vx_new_file_refuse(file);
    std::fputs(kManifestHead, stream);
    ManifestReader reader(in);
    std::string line;
    std::uint64_t length = 0, start = 0;
    ManifestEntry e;
    while (reader.next(&line, &length, &start)) {
        const ManifestLine read = read_manifest_line(prefix, line, length, &e);
        if (read == ManifestLine::Remark) continue;
        if (read == ManifestLine::Entry && stays.count(stay_key(e)) == 0) continue;
        // A line longer than the reader holds is copied from the file.
        if (length == line.size()) std::fwrite(line.data(), 1, line.size(), stream);
        else if (!copy_bytes(in, start, length, stream)) vx_new_file_refuse(file);
        std::fputc('\n', stream);
    }
    if (reader.error() != 0) vx_new_file_refuse(file);
    return vx_new_file_commit(file, stream) == 0;
}

// The folders that hold the manifest, the deepest first: "share/vexlar",
// "share" and the prefix (".").
std::vector<std::string> manifest_folders()
{
    std::vector<std::string> folders;
    const std::string manifest = kManifest;
    for (std::size_t at = manifest.rfind('/'); at != std::string::npos && at > 0; at = manifest.rfind('/', at - 1))
        folders.push_back(manifest.substr(0, at));
    folders.push_back(".");
    return folders;
}

// What lies at the folder relative below the prefix open as prefix_fd.
enum class Left { Gone, EmptyFolder, Other };

Left left_at(int prefix_fd, const std::string &relative)
{
    std::string name;
    const Descriptor holder(open_holder(prefix_fd, relative, &name));
    if (holder.fd < 0) return errno == ENOENT || errno == ENOTDIR ? Left::Gone : Left::Other;
    const int fd = ::openat(holder.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Left::Gone : Left::Other;
    DIR *dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return Left::Other;
    }
    Left left = Left::EmptyFolder;
    while (const dirent *d = ::readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) left = Left::Other;
    ::closedir(dir);
    return left;
}

} // namespace

int finish_uninstall(Run &run, const std::string &prefix, int prefix_fd, bool ours)
{
    if (ours && !store_takes_change(prefix)) return 1;
    if (!ask_ok_cancel(run, ("Remove the installation of VEXLAR at " + prefix + "?").c_str(), "VEXLAR Setup"))
        return 0;
    // The data folder the manifest was in, then the folders above it up to
    // the prefix, each while it is an empty folder: nothing records any
    // more which of them the install made. One that holds anything stays,
    // and so does every folder above it.
    for (const std::string &relative : prefix_fd < 0 ? std::vector<std::string>() : manifest_folders()) {
        std::string name;
        const Descriptor holder(relative == "." ? open_prefix_holder(prefix_fd, prefix, &name)
                                                : open_holder(prefix_fd, relative, &name));
        int error = holder.fd < 0 ? errno : 0;
        if (error == 0 && ::unlinkat(holder.fd, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
        if (error == 0 && run.at_step) run.at_step("removed");
        if (error != 0 && error != ENOENT) break;
    }
    if (ours && !remove_registry_values(prefix)) return 1;
    if (!ours) vx_registry_tidy();
    std::cout << "VEXLAR Setup: The installation at " << prefix << " is removed.\n";
    return 0;
}

int uninstall(Run &run)
{
    // The store names the installation to remove when no prefix is given,
    // and its values go with the installation that they name.
    std::string named;
    if (!registry_prefix(&named)) return 1;
    const std::string given = run.prefix_given ? run.install_dir : named.empty() ? kDefaultPrefix : named;
    char resolved[PATH_MAX];
    if (::realpath(given.c_str(), resolved) == nullptr) {
        if (registry_values_left(named, given)) return finish_uninstall(run, named, -1, true);
        std::cout << "VEXLAR Setup: <<<< No installation at " << given << "\n";
        return 1;
    }
    const std::string prefix = resolved;
    const std::string manifest = prefix + "/" + kManifest;
    const Descriptor prefix_fd(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::string manifest_name;
    const Descriptor manifest_folder(prefix_fd.fd < 0 ? -1 : open_holder(prefix_fd.fd, kManifest, &manifest_name));
    const Descriptor in(manifest_folder.fd < 0 ? -1
                                               : ::openat(manifest_folder.fd, manifest_name.c_str(),
                                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Looked at before anything goes: the prefix's own folder may go too.
    const bool ours = !named.empty() && same_prefix(named, prefix);
    struct stat manifest_st;
    if (in.fd < 0 || ::fstat(in.fd, &manifest_st) != 0 || !S_ISREG(manifest_st.st_mode)) {
        // An uninstall stopped once its manifest went left the data folder
        // it was in, empty, or, further on, the store's values.
        const Left data = prefix_fd.fd < 0 || in.fd >= 0 ? Left::Other : left_at(prefix_fd.fd, manifest_folders()[0]);
        if (data == Left::EmptyFolder || (ours && data == Left::Gone))
            return finish_uninstall(run, prefix, prefix_fd.fd, ours);
        std::cout << "VEXLAR Setup: <<<< No setup manifest at " << manifest << "\n";
        return 1;
    }
    // The store's values go last; a store that cannot take that change
    // stops the uninstall before it removes anything.
    if (ours && !store_takes_change(prefix)) return 1;
    if (!ask_ok_cancel(run, ("Remove the installation of VEXLAR at " + prefix + "?").c_str(), "VEXLAR Setup"))
        return 0;

    const Removal removal{run, prefix, prefix_fd.fd, manifest_st.st_uid, {}};
    // What stays: the entries kept, refused or failed ("kind path"; a
    // refused line stays by the rules alone), and whether anything does.
    // Held are only these and the folders that are there: a manifest of a
    // million lines that are gone costs a line's memory.
    std::set<std::string> stays;
    bool anything_stays = false;
    std::set<std::string> folders;
    // The files and links kept as changed (by their key, in the order met):
    // what they hold, whether a leftover beside them stays too, and how
    // they are shown. They are told once the whole manifest is read: a later
    // line for the same path that records what one holds removes it.
    struct Changed {
        Held held;
        bool beside = false, again = false;
        std::string path;
    };
    std::map<std::string, Changed> changed;
    std::vector<std::string> changed_order;
    const auto refuse = [&anything_stays](const std::string &as_written) {
        std::cout << "VEXLAR Setup: <<<< Manifest entry refused: " << vx_shown_line(as_written) << "\n";
        anything_stays = true;
    };
    std::string line;
    std::uint64_t length = 0, start = 0;
    ManifestEntry e;
    ManifestReader reader(in.fd);
    while (reader.next(&line, &length, &start)) {
        const ManifestLine read = read_manifest_line(prefix, line, length, &e);
        if (read == ManifestLine::Remark) continue;
        if (read == ManifestLine::LineRefused) {
            std::cout << "VEXLAR Setup: <<<< Manifest line refused: " << shown_held(line, length) << "\n";
            anything_stays = true;
        } else if (read == ManifestLine::EntryRefused) {
            refuse(e.written);
        } else if (e.kind == 'D') {
            if (removal.folder_there(e.path)) folders.insert(e.path);
        } else {
            // An entry that stays is looked at once, however often the
            // manifest names it; one kept as changed once more, by a later
            // line that records what it held.
            const std::string key = stay_key(e);
            const auto was = changed.find(key);
            const bool again = was != changed.end() && !was->second.again && was->second.held.known &&
                               recorded_as(e.recorded, e.size, was->second.held.now, was->second.held.size);
            if (stays.count(key) != 0 && !again) continue;
            bool beside = false;
            Held held;
            const Outcome outcome = removal.file_or_link(e, !again, &beside, &held);
            if (again) beside = was->second.beside;
            if (outcome == Outcome::Refused) refuse(e.written);
            if (outcome == Outcome::Kept) {
                if (!again) changed_order.push_back(key);
                changed[key] = Changed{held, beside, again, e.path};
            } else if (again) {
                changed.erase(was);
            }
            if (beside || (outcome != Outcome::Removed && outcome != Outcome::Gone)) stays.insert(key);
            else stays.erase(key);
        }
    }
    for (const std::string &key : changed_order) {
        const auto kept = changed.find(key);
        if (kept != changed.end())
            std::cout << "VEXLAR Setup: Changed since the installation, kept: " << removal.shown(kept->second.path)
                      << "\n";
    }
    if (!stays.empty()) anything_stays = true;
    if (reader.error() != 0) {
        // What was not read stays as the manifest holds it.
        std::cout << "VEXLAR Setup: <<<< Cannot read the manifest " << manifest << " ("
                  << vx_error_text(reader.error()) << ")\n";
        std::cout << "VEXLAR Setup: <<<< Not all of the installation at " << prefix
                  << " is removed: its manifest keeps what stays.\n";
        return 1;
    }
    // The folders, the deepest first; those that hold the manifest last.
    std::vector<std::string> order(folders.begin(), folders.end());
    const auto depth = [](const std::string &p) {
        return p == "." ? -1 : static_cast<int>(std::count(p.begin(), p.end(), '/'));
    };
    std::stable_sort(order.begin(), order.end(),
                     [&depth](const std::string &a, const std::string &b) { return depth(a) > depth(b); });
    const auto holds_manifest = [](const std::string &relative) {
        const std::string path = kManifest;
        return relative == "." || path.compare(0, relative.size() + 1, relative + "/") == 0;
    };
    std::vector<std::string> last;
    const auto remove_folder = [&](const std::string &relative) {
        const Outcome outcome = removal.folder(relative);
        if (outcome == Outcome::Refused) refuse(relative);
        if (outcome != Outcome::Removed && outcome != Outcome::Gone) {
            stays.insert("D" + relative);
            anything_stays = true;
        }
        return outcome == Outcome::Removed || outcome == Outcome::Gone;
    };
    for (const std::string &folder : order) {
        if (holds_manifest(folder)) last.push_back(folder);
        else remove_folder(folder);
    }
    // The install writes the manifest under a temporary name first too.
    if (!anything_stays && removal.leftover_kept(manifest_folder.fd, manifest_name, kManifest, manifest_st.st_uid))
        anything_stays = true;
    // The manifest goes only when the folders that hold it can go after it.
    if (!anything_stays && !removal.manifest_folders_can_go(last, manifest_name)) anything_stays = true;
    if (anything_stays) {
        // Those folders stay with the manifest.
        for (const std::string &folder : last) stays.insert("D" + folder);
        // When it cannot be written, the earlier one stays, which holds all
        // that stays too.
        if (!keep_what_stays(in.fd, manifest_folder.fd, manifest_name, prefix, stays))
            std::cout << "VEXLAR Setup: <<<< Cannot write the manifest " << manifest << "\n";
        std::cout << "VEXLAR Setup: <<<< Not all of the installation at " << prefix
                  << " is removed: its manifest keeps what stays.\n";
        return 1;
    }
    bool all_gone = true;
    if (::unlinkat(manifest_folder.fd, manifest_name.c_str(), 0) != 0 && errno != ENOENT) {
        removal.failed("Cannot remove", kManifest, errno);
        all_gone = false;
    } else if (run.at_step) {
        run.at_step("removed");
    }
    for (const std::string &folder : last)
        if (all_gone && !remove_folder(folder)) all_gone = false;
    if (!all_gone) {
        // Only a change made meanwhile gets here: the manifest is gone (or
        // was not to be removed), so no claim is made about it.
        std::cout << "VEXLAR Setup: <<<< Not all of the installation at " << prefix << " is removed.\n";
        return 1;
    }
    if (ours && !remove_registry_values(prefix)) return 1;
    if (!ours) vx_registry_tidy();
    std::cout << "VEXLAR Setup: The installation at " << prefix << " is removed.\n";
    return 0;
}

} // namespace vx_setup
