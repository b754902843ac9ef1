// Bytes of small picture files that the image tests make: a little-endian
// number and the header that begins a BMP file.
#ifndef VEXLAR_TESTS_OUTPUT_BMP_TEST_BYTES_H
#define VEXLAR_TESTS_OUTPUT_BMP_TEST_BYTES_H

#include <cstdint>
#include <vector>

namespace bmp_bytes {

// v in its low `bytes` bytes, the lowest first.
inline void put_le(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

constexpr uint32_t kRle8 = 1;

// The 54 bytes that begin a BMP file of w x h pixels of bits each, stored
// by compression, with colours entries in its palette and data_size bytes
// of pixel data at data_at.
inline std::vector<uint8_t> bmp_file_header(uint32_t w, uint32_t h, uint32_t bits, uint32_t compression,
                                            uint32_t colours, uint32_t data_at, uint32_t data_size)
{
    std::vector<uint8_t> out = {'B', 'M'};
    for (const uint32_t v : {data_at + data_size, 0u, data_at, 40u, w, h}) put_le(out, v, 4);
    put_le(out, 1, 2);
    put_le(out, bits, 2);
    for (const uint32_t v : {compression, data_size, 2835u, 2835u, colours, 0u}) put_le(out, v, 4);
    return out;
}

} // namespace bmp_bytes

#endif
