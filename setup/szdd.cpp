#include "setup/szdd.h"

#include <array>
#include <cstring>

namespace vx_setup {

namespace {
constexpr std::uint8_t kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
}

bool szdd_is_compressed(const std::uint8_t *data, std::size_t size)
{
    return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

bool szdd_expand(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> *out)
{
    out->clear();
    if (size < kSzddHeaderSize || !szdd_is_compressed(data, size) || data[8] != 'A') return false;
    const std::uint32_t length = static_cast<std::uint32_t>(data[10]) | static_cast<std::uint32_t>(data[11]) << 8 |
                                 static_cast<std::uint32_t>(data[12]) << 16 | static_cast<std::uint32_t>(data[13]) << 24;
    // A pair of 2 bytes gives at most 18: a header that promises more than
    // the data can hold is a lie, found before anything is reserved.
    const std::size_t body = size - kSzddHeaderSize;
    if (length / 9 > body) return false;
    out->reserve(length);

    std::array<std::uint8_t, 4096> window;
    window.fill(' ');
    unsigned pos = 4096 - 16;
    std::size_t at = kSzddHeaderSize;
    while (at < size && out->size() < length) {
        const unsigned control = data[at++];
        for (int bit = 0; bit < 8 && at < size && out->size() < length; ++bit) {
            if (control & (1u << bit)) {
                const std::uint8_t c = data[at++];
                out->push_back(c);
                window[pos] = c;
                pos = (pos + 1) & 4095;
            } else {
                if (size - at < 2) return false;
                const unsigned lo = data[at], hi = data[at + 1];
                at += 2;
                unsigned from = lo | (hi & 0xF0) << 4;
                const unsigned count = (hi & 0x0F) + 3;
                for (unsigned k = 0; k < count && out->size() < length; ++k) {
                    const std::uint8_t c = window[from];
                    out->push_back(c);
                    window[pos] = c;
                    pos = (pos + 1) & 4095;
                    from = (from + 1) & 4095;
                }
            }
        }
    }
    // Exactly the promised length. Bytes after it are not looked at: the
    // packer writes an item even for an empty file.
    return out->size() == length;
}

} // namespace vx_setup
