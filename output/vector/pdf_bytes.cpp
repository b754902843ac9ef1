// Two small byte routines: copying into a caller's buffer with size
// counting (qqpbuf), and reading a file byte by byte through an 80-byte
// block (qqgbyt).
#include <cstdint>
#include <cstring>

#include "output/vector/pdf.h"

namespace {
constexpr int kBlock = 80;
}

int qqpbuf(unsigned char *dest, int destsize, int pos, const unsigned char *src, int n)
{
    if (n <= 0) return pos;
    const int64_t end = static_cast<int64_t>(pos) + n;
    if (destsize == 0) return end > INT32_MAX ? 0 : static_cast<int>(end);
    if (pos < 0 || end > destsize || dest == nullptr || src == nullptr) return 0;
    std::memcpy(dest + pos, src, static_cast<std::size_t>(n));
    return static_cast<int>(end);
}

int qqgbyt(FILE *file, int *refill, int *pos, unsigned char *block)
{
    if (*pos < 0 || *pos > kBlock) *pos = kBlock;
    if (*pos >= kBlock || *refill == 1) {
        *refill = 0;
        const std::size_t got = file != nullptr ? std::fread(block, 1, kBlock, file) : 0;
        // A short block is moved to the end of the block, so that serving
        // it up to position 80 gives exactly the bytes read.
        if (got < kBlock && got > 0) std::memmove(block + (kBlock - got), block, got);
        *pos = kBlock - static_cast<int>(got);
        if (got == 0) return -1;
    }
    return block[(*pos)++];
}
