// Byte swaps of big-endian file values on a little-endian host, for the
// readers of binary files (fonts, images, maps).
#ifndef VEXLAR_BASE_BYTE_ORDER_H
#define VEXLAR_BASE_BYTE_ORDER_H

#include <cstdint>

// Reverse the bytes of n 32-bit words / exchange the bytes of n 16-bit words
// in place (big-endian file values on a little-endian host).
void qqpswp(uint32_t *words, int32_t n);
void qqpswp2(uint16_t *words, int32_t n);

#endif
