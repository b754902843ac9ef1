// The manifest as the install keeps it: on disk before anything but its own
// folders is made, an entry written before what it names is made.
#include "setup/setup.h"

#include "setup/manifest_lines.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    ManifestEntry entry;
    for (std::string &line : manifest_lines(old)) {
        // Only what an uninstall would act on outlives a re-install.
        if (read_manifest_line(run.install_dir, line, &entry) == ManifestLine::Entry)
            run.earlier.emplace_back(earlier_entry(line).path, std::move(line));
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


} // namespace vx_setup
