// The expander of the LZ compressed file format ("SZDD", as mscompress
// writes it): a 14-byte header (the magic, the mode 'A', the missing last
// character of the name, the expanded length as 32-bit little endian), then
// LZSS data over a 4096-byte window that starts filled with blanks at
// position 4080. Each control byte, lowest bit first, announces eight
// items: 1 is one literal byte, 0 a pair of bytes holding a window position
// (12 bits) and a length of 3 to 18.
#ifndef VEXLAR_SETUP_SZDD_H
#define VEXLAR_SETUP_SZDD_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx_setup {

constexpr std::size_t kSzddHeaderSize = 14;

// True when the data begin with the SZDD magic.
bool szdd_is_compressed(const std::uint8_t *data, std::size_t size);

// Expand SZDD data into *out. False (with *out holding what was expanded)
// when the header is short or of another mode, the data end inside an item,
// or the expanded length differs from the header's. Never reads or writes
// outside the buffers, whatever the data say.
bool szdd_expand(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> *out);

} // namespace vx_setup

#endif
