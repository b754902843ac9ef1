#include "setup/manifest_lines.h"

#include "base/utf8.h"
#include "setup/setup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vx_setup {

namespace {

// A manifest path made relative to the prefix, or false when it may not be
// touched: empty, "." or ".." parts, a control byte (a NUL would end the
// name that the system gets before the part that was checked), or absolute
// outside the prefix.
bool safe_relative(const std::string &prefix, std::string_view path, std::string *out)
{
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (!path.empty() && path[0] == '/') {
        if (path.size() <= prefix.size() + 1 || path.compare(0, prefix.size(), prefix) != 0 ||
            path[prefix.size()] != '/')
            return false;
        path.remove_prefix(prefix.size() + 1);
    }
    if (path.empty() || path.back() == '/') return false;
    for (std::size_t start = 0;;) {
        const std::size_t at = path.find('/', start);
        const std::string_view part = path.substr(start, at == std::string_view::npos ? at : at - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    out->assign(path);
    return true;
}

bool holds_control_byte(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

} // namespace

std::vector<std::string_view> split_fields(std::string_view text, char between)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(between, start)) != std::string_view::npos; start = at + 1)
        fields.push_back(text.substr(start, at - start));
    fields.push_back(text.substr(start));
    return fields;
}

ManifestLine read_manifest_line(const std::string &prefix, std::string_view line, std::uint64_t length,
                                ManifestEntry *entry)
{
    // A remark names nothing, however long; a line longer than an entry
    // takes is no entry.
    if (line.empty() || line[0] == '#') return ManifestLine::Remark;
    if (length > line.size() || length > ManifestReader::kHeldBytes) return ManifestLine::LineRefused;
    const std::vector<std::string_view> f = split_fields(line, '\t');
    const char kind = f[0].size() == 1 ? f[0][0] : '?';
    const std::size_t want = kind == 'D' ? 2 : kind == 'L' ? 3 : kind == 'F' ? 4 : 0;
    if (want == 0 || f.size() != want) return ManifestLine::LineRefused;
    for (std::size_t i = 1; i + 1 < want; ++i)
        if (f[i].empty() || holds_control_byte(f[i])) return ManifestLine::LineRefused;
    *entry = ManifestEntry{};
    entry->kind = kind;
    entry->written.assign(f[want - 1]);
    if (kind == 'L') entry->recorded.assign(f[1]);
    if (kind == 'F') {
        entry->recorded.assign(f[1]);
        entry->size.assign(f[2]);
    }
    // The prefix itself, which a D entry names as it is written.
    if (kind == 'D' && f[1] == ".") {
        entry->path = entry->written;
        return ManifestLine::Entry;
    }
    return safe_relative(prefix, f[want - 1], &entry->path) ? ManifestLine::Entry : ManifestLine::EntryRefused;
}

bool ManifestReader::fill()
{
    if (done_) return false;
    offset_ += end_;
    at_ = end_ = 0;
    ssize_t n;
    do n = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(offset_));
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        error_ = n < 0 ? errno : 0;
        done_ = true;
        return false;
    }
    end_ = static_cast<std::size_t>(n);
    return true;
}

bool ManifestReader::next(std::string *line, std::uint64_t *length, std::uint64_t *start)
{
    line->clear();
    *length = 0;
    if (at_ == end_ && !fill()) return false;
    *start = offset_ + at_;
    char last = '\0';
    for (;;) {
        if (at_ == end_ && !fill()) break;
        const char *from = buffer_.data() + at_;
        const auto *lf = static_cast<const char *>(std::memchr(from, '\n', end_ - at_));
        const std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - from) : end_ - at_;
        if (line->size() < kHeldBytes) line->append(from, std::min(n, kHeldBytes - line->size()));
        if (n > 0) last = from[n - 1];
        *length += n;
        at_ += n;
        if (lf != nullptr) {
            ++at_;
            break;
        }
    }
    if (last == '\r') {
        if (line->size() == *length) line->pop_back();
        --*length;
    }
    return error_ == 0;
}

// How a message shows a line that the reader held by its start: as
// vx_shown_line shows the whole line.
std::string shown_held(const std::string &held, std::uint64_t length)
{
    std::string shown = vx_shown_line(held);
    if (length == held.size()) return shown;
    const std::string tail = " (a line of " + std::to_string(held.size()) + " bytes)";
    if (shown.size() >= tail.size() && shown.compare(shown.size() - tail.size(), tail.size(), tail) == 0)
        shown.replace(shown.size() - tail.size(), tail.size(), " (a line of " + std::to_string(length) + " bytes)");
    return shown;
}

} // namespace vx_setup
