// The TIFF reader's decoders: LZW (the TIFF variant) and PackBits, each
// into an Output that grows as the bytes come, up to the block's rows.
#include <cstdlib>
#include <cstring>

#include "output/codecs/tiff_reader.h"

namespace vx::tiff {

namespace {

// qqCodeLZW: the next code of width bits, most significant bit first; -1
// past the end.
int qqCodeLZW(const uint8_t *source, std::size_t length, int width, std::size_t *bit)
{
    // A code cut off by the end of the data counts as the end: *bit stays where it is and no
    // partial code is returned.
    if (*bit + static_cast<std::size_t>(width) > length * 8) return -1;
    int code = 0;
    // With *bit at 9 the first bit comes from source[1] shifted right by 6.
    for (int i = 0; i < width; ++i, ++*bit) code = code << 1 | ((source[*bit / 8] >> (7 - *bit % 8)) & 1);
    return code;
}

} // namespace

int lzw_decode(const uint8_t *source, std::size_t length, Output &out)
{
    // A table entry is the string of its prefix code plus one suffix byte, so a string is found by
    // walking prefixes back to a literal below 256.
    auto *prefix = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * 4096));
    auto *suffix = static_cast<uint8_t *>(std::malloc(4096));
    // One more than the 4096 bytes the walk may push, for the literal that ends it.
    auto *stack = static_cast<uint8_t *>(std::malloc(4097));
    int status = CODEC_OK;
    if (prefix == nullptr || suffix == nullptr || stack == nullptr) {
        status = CODEC_NO_MEMORY;
    } else {
        for (int i = 0; i < 256; ++i) prefix[i] = -1, suffix[i] = static_cast<uint8_t>(i);
        std::size_t bit = 0;
        // 256 clears the table and 257 ends the data, so 258 is the first free entry. previous is
        // -1 until a code has been read after a clear.
        int width = 9, next = 258, previous = -1;
        uint8_t first = 0;
        for (;;) {
            const int code = qqCodeLZW(source, length, width, &bit);
            if (code < 0 || code == 257) break;
            if (code == 256) {
                width = 9, next = 258, previous = -1;
                continue;
            }
            // Entries from next upward are not filled yet. Only next itself can be named early,
            // and only when a previous code exists to build it from.
            if (code > next || (code == next && previous < 0) || (code >= 258 && previous < 0)) {
                status = TIFF_OVERFLOW;
                break;
            }
            int sp = 0, c = code;
            // The code names the entry about to be made: the previous string followed by its own
            // first byte. After 97, code 258 gives 97, 97.
            if (code == next) {
                stack[sp++] = first;
                c = previous;
            }
            // The walk meets the last byte first, so the string is stacked and popped in reverse.
            while (c >= 258) {
                if (sp >= 4096) break;
                stack[sp++] = suffix[c];
                c = prefix[c];
            }
            stack[sp++] = static_cast<uint8_t>(c);
            first = static_cast<uint8_t>(c);
            uint8_t *to = out.reserve(static_cast<std::size_t>(sp));
            if (to == nullptr) {
                status = out.refused();
                break;
            }
            while (sp > 0) *to++ = stack[--sp];
            // The new entry is the previous string plus the first byte of this one. The first code
            // after a clear adds none.
            if (previous >= 0) {
                if (next >= 4096) {
                    status = TIFF_OVERFLOW;
                    break;
                }
                prefix[next] = static_cast<int16_t>(previous);
                suffix[next] = first;
                ++next;
            }
            previous = code;
            // The width grows one code early: at 511, 1023 and 2047.
            if (next >= (1 << width) - 1 && width < 12) ++width;
        }
    }
    // Reached on every path; free accepts the null of an allocation that failed.
    std::free(prefix);
    std::free(suffix);
    std::free(stack);
    return status;
}

int packbits_decode(const uint8_t *source, std::size_t length, Output &out)
{
    std::size_t in = 0;
    while (in < length && out.size < out.limit) {
        // As a signed byte, 0 to 127 copies n + 1 bytes and -1 to -127 repeats the next byte 1 - n
        // times: 0xFE is -2, three copies. -128 does nothing.
        const int n = static_cast<int8_t>(source[in++]);
        if (n >= 0) {
            std::size_t run = static_cast<std::size_t>(n) + 1;
            // A literal run cut short by the end of the data gives the bytes that are left.
            if (run > length - in) run = length - in;
            uint8_t *to = out.reserve(run);
            if (to == nullptr) return out.refused();
            std::memcpy(to, source + in, run);
            in += run;
        } else if (n != -128) {
            if (in >= length) break;
            uint8_t *to = out.reserve(static_cast<std::size_t>(1 - n));
            if (to == nullptr) return out.refused();
            std::memset(to, source[in++], static_cast<std::size_t>(1 - n));
        }
    }
    return CODEC_OK;
}

} // namespace vx::tiff

namespace {

// Runs one of the decoders into the caller's buffer (none: only counts).
std::size_t decode_into(int (*decoder)(const uint8_t *, std::size_t, vx::tiff::Output &), const uint8_t *source,
                        std::size_t length, uint8_t *destination, std::size_t capacity, int *status)
{
    vx::tiff::Output out;
    out.data = destination;
    out.room = out.limit = destination != nullptr ? capacity : 0;
    *status = decoder(source, length, out);
    // Returned whatever the status, so after a failure it tells how far the output got.
    return out.size;
}

} // namespace

std::size_t qqTiffLZW(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                      int *status)
{
    return decode_into(vx::tiff::lzw_decode, source, length, destination, capacity, status);
}

std::size_t qqTiffPackBits(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                           int *status)
{
    return decode_into(vx::tiff::packbits_decode, source, length, destination, capacity, status);
}
