// The lines of a setup manifest as the uninstall reads them: one at a
// time from a descriptor, with what a message shows of a line too long to
// hold.
#ifndef VEXLAR_SETUP_MANIFEST_LINES_H
#define VEXLAR_SETUP_MANIFEST_LINES_H

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx_setup {

// The lines of a manifest, read from its descriptor one at a time from the
// start, so that what the uninstall holds follows what stays and not the
// manifest's length. A line is held up to kHeldBytes, more than any entry
// takes (a path of PATH_MAX bytes and the other fields); a longer one is
// held by its start, with its whole length.
class ManifestReader {
public:
    static constexpr std::size_t kHeldBytes = 2 * PATH_MAX;
    explicit ManifestReader(int fd) : fd_(fd) {}
    // The next line, without its LF and the CR of a CR LF, into *line (held
    // to kHeldBytes), its whole length into *length and its offset into
    // *start. False at the end of the file or when it cannot be read.
    bool next(std::string *line, std::uint64_t *length, std::uint64_t *start);
    // The system's error number of a read that failed, else 0.
    int error() const { return error_; }

private:
    bool fill();
    int fd_;
    std::vector<char> buffer_ = std::vector<char>(65536);
    std::size_t at_ = 0, end_ = 0;
    std::uint64_t offset_ = 0; // of buffer_[0] in the file
    bool done_ = false;
    int error_ = 0;
};

// The fields of text between the bytes `between` (one field when it holds
// none); they point into text.
std::vector<std::string_view> split_fields(std::string_view text, char between);

// How a message shows a line that the reader held by its start (held) and
// whose whole length is length: as vx_shown_line shows the whole line.
std::string shown_held(const std::string &held, std::uint64_t length);

} // namespace vx_setup

#endif
