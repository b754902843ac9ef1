#include "setup/setup.h"

#include "base/utf8.h"
#include "platform/new_files.h"
#include "platform/registry.h"
#include "setup/sha256.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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
// paths relative to the prefix, in the order made. It is on disk before
// anything but its own folders is made, and each entry is written to it
// before the folder, file or link it names is made, so that an install that
// stops anywhere leaves a record of everything it wrote. While a file or
// link is being replaced its entry names both what it held and what it is
// to hold ("F\t<new>,<old>\t<new size>,<old size>\t<path>"); once the run
// is through, each entry names what it holds. Installing again over an
// installation keeps the entries of the earlier manifest that this run did
// not take over (above all the folders, which exist now and are not made
// again), so that uninstalling still removes them. The manifest takes the
// place of the one before in one step: when it cannot be written, the one
// before stays.

namespace {

std::string manifest_path(const Run &run) { return std::string(run.install_dir) + "/" + kManifest; }

std::string manifest_line(const Installed &e)
{
    if (e.kind == 'D') return "D\t" + e.path + "\n";
    if (e.kind == 'L') return "L\t" + e.recorded + "\t" + e.path + "\n";
    return "F\t" + e.recorded + "\t" + e.sizes + "\t" + e.path + "\n";
}

// An entry of an earlier manifest's line (kind 0 when the line is none).
Installed earlier_entry(const std::string &line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
        f.push_back(line.substr(start, at - start));
    f.push_back(line.substr(start));
    if (f[0] == "D" && f.size() == 2) return {'D', f[1], "", ""};
    if (f[0] == "L" && f.size() == 3) return {'L', f[2], f[1], ""};
    if (f[0] == "F" && f.size() == 4) return {'F', f[3], f[1], f[2]};
    return {0, "", "", ""};
}

std::vector<std::string> split_commas(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(',', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

bool recorded_as(const std::string &recorded, const std::string &sizes, const std::string &now,
                 const std::string &size)
{
    if (recorded == now && sizes == size) return true;
    if (recorded.find(',') == std::string::npos) return false;
    const std::vector<std::string> r = split_commas(recorded);
    const std::vector<std::string> s = sizes.empty() ? std::vector<std::string>(r.size()) : split_commas(sizes);
    if (s.size() != r.size()) return false;
    for (std::size_t i = 0; i < r.size(); ++i)
        if (r[i] == now && s[i] == size) return true;
    return false;
}

Installed replacing_entry(const Run &run, char kind, const std::string &path, const std::string &now,
                         const std::string &size)
{
    Installed e{kind, path, now, size};
    const Installed before = recorded_entry(run, path);
    // A link's target that holds "," could not be told from alternatives.
    if (before.kind != kind || (kind == 'L' && (now.find(',') != std::string::npos ||
                                                before.recorded.find(',') != std::string::npos)))
        return e;
    const std::vector<std::string> r = split_commas(before.recorded);
    const std::vector<std::string> s = kind == 'L' ? std::vector<std::string>(r.size()) : split_commas(before.sizes);
    if (s.size() != r.size()) return e;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == now && s[i] == size) continue;
        e.recorded += "," + r[i];
        if (kind == 'F') e.sizes += "," + s[i];
    }
    return e;
}

Installed recorded_entry(const Run &run, const std::string &path)
{
    const auto at = run.recorded_at.find(path);
    if (at != run.recorded_at.end()) return run.record[at->second];
    for (const auto &[earlier_path, line] : run.earlier)
        if (earlier_path == path) return earlier_entry(line);
    return {0, "", "", ""};
}

bool open_manifest(Run &run)
{
    const std::string path = manifest_path(run);
    std::vector<std::uint8_t> old;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !read_descriptor(fd, &old))) old.clear();
    if (fd >= 0) ::close(fd);
    run.earlier.clear();
    for (std::string &line : manifest_lines(old)) {
        const Installed e = earlier_entry(line);
        if (e.kind != 0) run.earlier.emplace_back(e.path, std::move(line));
    }
    run.manifest_open = true;
    remove_stale_writes(path);
    return write_manifest(run);
}

bool note_entry(Run &run, const Installed &entry)
{
    const auto at = run.recorded_at.find(entry.path);
    if (at == run.recorded_at.end()) {
        run.recorded_at.emplace(entry.path, run.record.size());
        run.record.push_back(entry);
        return true;
    }
    Installed &e = run.record[at->second];
    const bool changed = e.kind != entry.kind || e.recorded != entry.recorded || e.sizes != entry.sizes;
    e = entry;
    return changed;
}

void forget_entry(Run &run, const std::string &path)
{
    const auto at = run.recorded_at.find(path);
    if (at == run.recorded_at.end()) return;
    const std::size_t place = at->second;
    run.record.erase(run.record.begin() + static_cast<std::ptrdiff_t>(place));
    run.recorded_at.erase(at);
    for (auto &[_, i] : run.recorded_at)
        if (i > place) --i;
}

bool record_entry(Run &run, const Installed &entry)
{
    return !note_entry(run, entry) || write_manifest(run);
}

bool write_manifest(Run &run)
{
    if (!run.manifest_open || run.manifest_failed) return false;
    std::string text = kManifestHead;
    for (const auto &[path, line] : run.earlier)
        if (run.recorded_at.count(path) == 0) text += line + "\n";
    for (const Installed &e : run.record) text += manifest_line(e);
    const std::string path = manifest_path(run);
    if (write_new_file(path, text.data(), text.size(), 0644)) {
        if (run.at_step) run.at_step("manifest");
        return true;
    }
    // Nothing more is made once what is made cannot be recorded.
    run.manifest_failed = true;
    show_message(run, ("<<<< Cannot create file " + path).c_str(), "Setup");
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

std::vector<std::string> split_tabs(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

// An open descriptor, closed with its owner.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

// The folder that holds relative (a path below the prefix), opened from
// the prefix's descriptor one folder at a time with no link followed, and
// the entry's own name into *name. Every removal goes through such a
// descriptor: a writer of the prefix who puts a link in place of a folder
// meanwhile reaches nothing outside it. -1 with errno when a folder on the
// way is missing (ENOENT), a link or no folder.
int open_holder(int prefix, const std::string &relative, std::string *name)
{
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

// A path of the entry name in the folder open as folder that the system
// resolves through that descriptor: what is done there reaches the folder
// that was opened, wherever a link has taken its name since.
std::string through(int folder, const std::string &name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

// What the uninstall did with an entry.
enum class Outcome {
    Removed,
    Gone,      // not there (any more)
    Kept,      // not the file or link that was installed: the user's now
    Failed,    // the system refused: the entry stays in the manifest
    Odd,       // not a regular file where one was installed
    Refused,   // not below the prefix, or below a link: never touched
};

struct Removal {
    Run &run;
    const std::string &prefix;
    int prefix_fd;
    // An entry as the messages show it.
    std::string shown(const std::string &relative) const { return prefix + "/" + vx_shown_line(relative); }
    Outcome failed(const char *what, const std::string &relative, int error) const
    {
        std::cout << "VEXLAR Setup: <<<< " << what << ", kept: " << shown(relative) << " (" << vx_error_text(error)
                  << ")\n";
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
    Outcome file_or_link(char kind, const std::string &relative, const std::string &recorded,
                         const std::string &size) const;
    Outcome entry(int holder, const std::string &name, char kind, const std::string &relative,
                  const std::string &recorded, const std::string &size) const;
    bool leftover_kept(int holder, const std::string &name, const std::string &relative) const;
    Outcome folder(const std::string &relative) const;
};

Outcome Removal::file_or_link(char kind, const std::string &relative, const std::string &recorded,
                              const std::string &size) const
{
    std::string name;
    const Descriptor holder(open_holder(prefix_fd, relative, &name));
    if (holder.fd < 0) return unreachable("Cannot remove", relative, errno);
    const Outcome outcome = entry(holder.fd, name, kind, relative, recorded, size);
    if (kind == 'F' && leftover_kept(holder.fd, name, relative)) return Outcome::Failed;
    return outcome;
}

// The file that an install which was stopped while it wrote the file name
// (in the folder open as holder) left under its temporary name goes once
// no writer holds it. True when it stays, told: a running install writes
// it, or the system refuses; the entry then stays in the manifest for a
// later run.
bool Removal::leftover_kept(int holder, const std::string &name, const std::string &relative) const
{
    std::string temp;
    int error = 0;
    const VxLeftover left = vx_remove_leftover_native(through(holder, name), &temp, &error);
    if (left != VxLeftover::Written && left != VxLeftover::Failed) return false;
    const std::string shown_as = relative.substr(0, relative.size() - name.size()) + temp.substr(temp.rfind('/') + 1);
    if (left == VxLeftover::Failed)
        failed("Cannot remove", shown_as, error);
    else
        std::cout << "VEXLAR Setup: <<<< Being written by a running installation, kept: " << shown(shown_as) << "\n";
    return true;
}

Outcome Removal::entry(int holder, const std::string &name, char kind, const std::string &relative,
                       const std::string &recorded, const std::string &size) const
{
    struct stat st;
    if (::fstatat(holder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::Gone : failed("Cannot read", relative, errno);
    if (kind == 'L') {
        char to[PATH_MAX];
        const ssize_t n = S_ISLNK(st.st_mode) ? ::readlinkat(holder, name.c_str(), to, sizeof to - 1) : -1;
        if (n < 0 || !recorded_as(recorded, "", std::string(to, static_cast<std::size_t>(n)), "")) {
            std::cout << "VEXLAR Setup: Changed since the installation, kept: " << shown(relative) << "\n";
            return Outcome::Kept;
        }
    } else {
        if (!S_ISREG(st.st_mode)) {
            std::cout << "VEXLAR Setup: <<<< Not a regular file, kept: " << shown(relative) << "\n";
            return Outcome::Odd;
        }
        const Descriptor file(::openat(holder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.fd < 0) return failed("Cannot read", relative, errno);
        std::string sha;
        std::uint64_t bytes = 0;
        if (!sha256_descriptor(file.fd, &sha, &bytes)) return failed("Cannot read", relative, errno);
        if (!recorded_as(recorded, size, sha, std::to_string(bytes))) {
            std::cout << "VEXLAR Setup: Changed since the installation, kept: " << shown(relative) << "\n";
            return Outcome::Kept;
        }
    }
    if (run.before_removal) run.before_removal(prefix, relative);
    if (::unlinkat(holder, name.c_str(), 0) != 0)
        return errno == ENOENT ? Outcome::Gone : failed("Cannot remove", relative, errno);
    return Outcome::Removed;
}

Outcome Removal::folder(const std::string &relative) const
{
    int result;
    if (relative == ".") {
        result = ::rmdir(prefix.c_str());
    } else {
        std::string name;
        const Descriptor holder(open_holder(prefix_fd, relative, &name));
        if (holder.fd < 0) return unreachable("Cannot remove folder", relative, errno);
        struct stat st;
        if (::fstatat(holder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Outcome::Gone : failed("Cannot remove folder", relative, errno);
        // Only a folder: whatever took its place since is not ours.
        if (!S_ISDIR(st.st_mode)) return Outcome::Gone;
        result = ::unlinkat(holder.fd, name.c_str(), AT_REMOVEDIR);
    }
    if (result == 0 || errno == ENOENT) return Outcome::Removed;
    if (errno == ENOTEMPTY || errno == EEXIST) {
        std::cout << "VEXLAR Setup: Folder not empty, kept: " << (relative == "." ? prefix : shown(relative)) << "\n";
        return Outcome::Kept;
    }
    return failed("Cannot remove folder", relative, errno);
}

// Whether the folder relative holds the manifest, at any depth.
bool holds_manifest(const std::string &relative)
{
    const std::string manifest = kManifest;
    return relative == "." || manifest.compare(0, relative.size() + 1, relative + "/") == 0;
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
    const Descriptor prefix_fd(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::string manifest_name;
    const Descriptor manifest_folder(prefix_fd.fd < 0 ? -1 : open_holder(prefix_fd.fd, kManifest, &manifest_name));
    std::vector<std::uint8_t> text;
    {
        const Descriptor in(manifest_folder.fd < 0 ? -1
                                                   : ::openat(manifest_folder.fd, manifest_name.c_str(),
                                                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || !read_descriptor(in.fd, &text)) {
            std::cout << "VEXLAR Setup: <<<< No setup manifest at " << manifest << "\n";
            return 1;
        }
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
    const Removal removal{run, prefix, prefix_fd.fd};
    int status = 0;
    const auto refuse = [&status](const std::string &as_written) {
        std::cout << "VEXLAR Setup: <<<< Manifest entry refused: " << vx_shown_line(as_written) << "\n";
        status = 1;
    };
    // The lines of what the system would not let go, and of every folder.
    std::vector<std::string> stays;
    std::vector<std::pair<std::string, std::string>> folders; // path, line
    for (const std::string &line : manifest_lines(text)) {
        const std::vector<std::string> f = split_tabs(line);
        const char kind = f[0].size() == 1 ? f[0][0] : '?';
        const std::size_t want = kind == 'D' ? 2 : kind == 'L' ? 3 : kind == 'F' ? 4 : 0;
        std::string rel;
        if (want == 0 || f.size() != want) {
            std::cout << "VEXLAR Setup: <<<< Manifest line refused: " << vx_shown_line(line) << "\n";
            status = 1;
            continue;
        }
        if (kind == 'D' && f[1] == ".") {
            folders.emplace_back(".", line);
            continue;
        }
        if (!safe_relative(prefix, f[want - 1], &rel)) {
            refuse(f[want - 1]);
            continue;
        }
        if (kind == 'D') {
            folders.emplace_back(rel, line);
            continue;
        }
        const Outcome outcome = removal.file_or_link(kind, rel, f[1], kind == 'F' ? f[2] : "");
        if (outcome == Outcome::Refused) refuse(f[want - 1]);
        if (outcome == Outcome::Odd || outcome == Outcome::Failed) status = 1;
        if (outcome == Outcome::Failed) stays.push_back(line);
    }
    // The folders, the last made first; those that hold the manifest once
    // it is gone.
    bool failed = !stays.empty();
    const auto remove_folder = [&](const std::pair<std::string, std::string> &folder) {
        const Outcome outcome = removal.folder(folder.first);
        if (outcome == Outcome::Refused) refuse(split_tabs(folder.second)[1]);
        if (outcome == Outcome::Failed) failed = true;
    };
    std::vector<std::size_t> last;
    for (std::size_t i = folders.size(); i-- > 0;) {
        if (holds_manifest(folders[i].first)) last.push_back(i);
        else remove_folder(folders[i]);
    }
    // The install writes the manifest under a temporary name first too.
    if (!failed && removal.leftover_kept(manifest_folder.fd, manifest_name, kManifest)) failed = true;
    if (!failed && ::unlinkat(manifest_folder.fd, manifest_name.c_str(), 0) != 0 && errno != ENOENT) {
        removal.failed("Cannot remove", kManifest, errno);
        failed = true;
    }
    for (std::size_t i : last)
        if (!failed) remove_folder(folders[i]);
    if (failed) {
        // The manifest keeps what stays: the entries the system refused to
        // let go and the folders still there. Written through its folder's
        // descriptor, as the removals go.
        std::string kept = kManifestHead;
        for (const auto &[path, line] : folders) {
            struct stat st;
            std::string name;
            const Descriptor holder(path == "." ? -1 : open_holder(prefix_fd.fd, path, &name));
            if (path == "." || (holder.fd >= 0 && ::fstatat(holder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISDIR(st.st_mode)))
                kept += line + "\n";
        }
        for (const std::string &line : stays) kept += line + "\n";
        if (!write_new_file(through(manifest_folder.fd, manifest_name), kept.data(), kept.size(), 0644))
            std::cout << "VEXLAR Setup: <<<< Cannot write the manifest " << manifest << "\n";
        std::cout << "VEXLAR Setup: <<<< Not all of the installation at " << prefix
                  << " is removed: its manifest keeps what stays.\n";
        return 1;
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
