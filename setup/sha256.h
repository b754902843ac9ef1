// SHA-256 of a file's bytes, for the setup manifest: uninstalling removes a
// file only while it still holds what was installed.
#ifndef VEXLAR_SETUP_SHA256_H
#define VEXLAR_SETUP_SHA256_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx_setup {

class Sha256 {
public:
    Sha256();
    void update(const void *data, std::size_t size);
    // The digest as 64 lower-case hexadecimal digits; ends the object's use.
    std::string hex();

private:
    void block(const std::uint8_t *p);
    std::uint32_t h_[8];
    std::uint8_t buf_[64];
    std::size_t fill_ = 0;
    std::uint64_t total_ = 0;
};

// The digest of the contents of the open file fd, read from where it
// stands to its end; false when it cannot be read.
bool sha256_descriptor(int fd, std::string *hex, std::uint64_t *size);

} // namespace vx_setup

#endif
