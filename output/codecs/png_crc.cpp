// CRC-32 of the PNG format, the byte sink of the PNG writer and the byte-order
// helpers of the binary writers.
#include <array>
#include <cstring>

#include "output/codecs/png.h"

namespace {

// Built at compile time: a constant table is safe to share between threads
// that write PNG data at the same time, and needs no first-use flag.
constexpr std::array<uint32_t, 256> make_crc_table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> itable_png = make_crc_table();

} // namespace

uint32_t vx_crc_update(uint32_t crc, const uint8_t *bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) crc = itable_png[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t qqpcrc(const uint8_t *bytes, int32_t n)
{
    if (n <= 0) return 0;
    return ~vx_crc_update(0xFFFFFFFFu, bytes, static_cast<std::size_t>(n));
}

void qqswprgb(uint8_t *rgb, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t t = rgb[3 * i];
        rgb[3 * i] = rgb[3 * i + 2];
        rgb[3 * i + 2] = t;
    }
}

