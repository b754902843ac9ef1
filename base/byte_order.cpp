// Byte swaps of big-endian file values; a file of their own so that the
// font readers' fuzz targets link them alone.
#include "base/byte_order.h"

void qqpswp(uint32_t *words, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t w = words[i];
        words[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
}

void qqpswp2(uint16_t *words, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) words[i] = static_cast<uint16_t>((words[i] >> 8) | (words[i] << 8));
}
