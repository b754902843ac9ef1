// The manifest as the install keeps it: on disk before anything but its own
// folders is made, an entry written before what it names is made.
#include "setup/setup.h"

#include "platform/new_files.h"
#include "setup/manifest_lines.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vx_setup {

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
// again), so that uninstalling still removes them; a run that cannot read
// the earlier manifest changes nothing.
//
// The manifest is written whole twice: at the start, with the entries of
// the earlier one that pass the rules, and at the end, with what the run
// holds then. In between, each entry is added at its end, so that the
// writes follow the work and not the length of the earlier manifest: the
// earlier lines stay there until the end, and the lines of one path
// together name what it may hold. A whole write takes the place of the
// manifest before in one step (when it cannot be written, the one before
// stays); an entry is added whole or not at all.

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
    const std::vector<std::string_view> v = split_fields(line, '\t');
    const std::vector<std::string> f(v.begin(), v.end());
    if (f[0] == "D" && f.size() == 2) return {'D', f[1], "", ""};
    if (f[0] == "L" && f.size() == 3) return {'L', f[2], f[1], ""};
    if (f[0] == "F" && f.size() == 4) return {'F', f[3], f[1], f[2]};
    return {0, "", "", ""};
}

std::vector<std::string> split_commas(const std::string &text)
{
    const std::vector<std::string_view> parts = split_fields(text, ',');
    return std::vector<std::string>(parts.begin(), parts.end());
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
    const auto first = run.earlier_at.find(path);
    if (first != run.earlier_at.end()) return earlier_entry(run.earlier[first->second].second);
    return {0, "", "", ""};
}

namespace {

// Why the manifest at path cannot be read (empty when it can, or when
// there is none); its entries that pass the rules into run.earlier and its
// owner into run.installer.
std::string read_earlier(Run &run, const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return "";
        return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? "Not a regular file" : vx_error_text(error);
    }
    std::string why;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "Not a regular file";
    } else {
        run.installer = st.st_uid;
        ManifestReader reader(fd);
        std::string line;
        std::uint64_t length = 0, start = 0;
        ManifestEntry entry;
        while (reader.next(&line, &length, &start)) {
            // Only what an uninstall would act on outlives a re-install.
            if (read_manifest_line(run.install_dir, line, length, &entry) != ManifestLine::Entry) continue;
            run.earlier_at.emplace(entry.path, run.earlier.size());
            run.earlier.emplace_back(entry.path, line);
        }
        if (reader.error() != 0) why = vx_error_text(reader.error());
    }
    ::close(fd);
    return why;
}

// The run cannot record what it makes from now on: nothing more is made.
bool cannot_record(Run &run)
{
    run.manifest_failed = true;
    show_message(run, ("<<<< Cannot create file " + manifest_path(run)).c_str(), "Setup");
    return false;
}

// Add text (whole lines) at the manifest's end, whole or not at all: a cut
// line is taken away again.
bool add_to_manifest(Run &run, const std::string &text)
{
    if (!run.manifest_open || run.manifest_failed) return false;
    if (run.manifest_fd < 0)
        // Without waiting on a FIFO that has taken the name.
        run.manifest_fd = ::open(manifest_path(run).c_str(),
                                 O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    const bool known = run.manifest_fd >= 0 && ::fstat(run.manifest_fd, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = known;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(run.manifest_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (ok) {
        if (run.at_step) run.at_step("manifest");
        return true;
    }
    if (known && ::ftruncate(run.manifest_fd, st.st_size) != 0) {
        // Nothing more can be done about it: the cut line names nothing
        // that this run made, which stops here.
    }
    return cannot_record(run);
}

} // namespace

bool open_manifest(Run &run)
{
    const std::string path = manifest_path(run);
    run.earlier.clear();
    run.earlier_at.clear();
    run.installer = ::geteuid();
    // What an earlier installation recorded must outlive this run: a run
    // that cannot read it changes nothing.
    const std::string why = read_earlier(run, path);
    if (!why.empty()) {
        show_message(run, ("<<<< Cannot read the manifest " + path + " (" + why + ")").c_str(), "Setup");
        return false;
    }
    run.manifest_open = true;
    // Another user's file under the manifest's temporary name stays, and
    // a writer of the manifest would take its place.
    if (!clear_leftovers(run, path, kManifest)) return cannot_record(run);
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

bool record_entries(Run &run, const std::vector<Installed> &entries)
{
    std::string text;
    for (const Installed &e : entries)
        if (note_entry(run, e)) text += manifest_line(e);
    return text.empty() || add_to_manifest(run, text);
}

bool write_manifest(Run &run)
{
    if (!run.manifest_open || run.manifest_failed) return false;
    std::string text = kManifestHead;
    for (const auto &[path, line] : run.earlier)
        if (run.recorded_at.count(path) == 0) text += line + "\n";
    for (const Installed &e : run.record) text += manifest_line(e);
    // Entries are added to the file written now.
    if (run.manifest_fd >= 0) ::close(run.manifest_fd);
    run.manifest_fd = -1;
    if (!write_new_file(manifest_path(run), text.data(), text.size(), 0644)) return cannot_record(run);
    if (run.at_step) run.at_step("manifest");
    return true;
}

} // namespace vx_setup
