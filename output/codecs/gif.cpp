// The GIF writer with its LZW encoder and bit packer.
#include "output/codecs/gif.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- Writer -------------------------------------------------------------------

constexpr int kHashSize = 5021;  // a prime: the probe sequence visits every slot
constexpr int kClear = 256;
constexpr int kEnd = 257;
// Codes 0 to 255 are the pixels themselves and the next two are control codes, so the first string
// gets 258.
constexpr int kFirstFree = 258;
constexpr int kLastFree = 4095;  // reaching it empties the table

// One string of the table: the code of its front part and the pixel added to it. A code of -1
// marks an empty slot. Codes stay below 4095, so int16_t holds them.
struct HashSlot {
    int16_t code;
    int16_t prefix;
    uint8_t suffix;
};

struct Packer {
    ByteSink &sink;
    uint8_t buffer[260] = {};
    int fill = 0;
    int free_bits = 8;
    void put(int code, int bits) { fill = qqgifbuf(code, bits, &free_bits, buffer, fill, sink); }
};

void clear_table(HashSlot *table)
{
    for (int i = 0; i < kHashSize; ++i) table[i].code = -1;
}

// LZW with minimum code size 8 over n indexes, into sub-blocks.
int encode(ByteSink &sink, const uint8_t *pixels, std::size_t n)
{
    auto *table = static_cast<HashSlot *>(std::malloc(sizeof(HashSlot) * kHashSize));
    if (table == nullptr) return CODEC_NO_MEMORY;
    clear_table(table);
    Packer out{sink};
    int size = 9, next = kFirstFree;
    out.put(kClear, size);
    int prefix = pixels[0];
    for (std::size_t k = 1; k < n; ++k) {
        const int c = pixels[k];
        // The value stays below 4096, inside the table. Pixel 2 after prefix 1 gives 32 ^ 1 = 33
        // and step 4988, so the probes visit 33, 66, 99. At h = 0 the step would be the whole
        // table and the probe would never move, hence 1. The clear at kLastFree leaves empty
        // slots, which ends the search.
        int h = (c << 4) ^ prefix;
        const int step = h == 0 ? 1 : kHashSize - h;
        bool found = false;
        while (table[h].code != -1) {
            if (table[h].prefix == prefix && table[h].suffix == c) {
                prefix = table[h].code;
                found = true;
                break;
            }
            h -= step;
            if (h < 0) h += kHashSize;
        }
        if (found) continue;
        // The longer string gets the next code, but the known prefix is what is sent, and c starts
        // the next string. Pixels 1 1 1 become 256, 1, 258, 257: 258 is entered for "1 1" when the
        // first 1 is sent.
        table[h] = HashSlot{static_cast<int16_t>(next), static_cast<int16_t>(prefix), static_cast<uint8_t>(c)};
        out.put(prefix, size);
        // next is still the code just entered here. Entering 512 makes the following codes 10 bits
        // wide; decode_lzw enters each string one code later and widens at the same place.
        if (next == 1 << size) ++size;
        ++next;
        prefix = c;
        // Codes never need more than 12 bits this way. The clear code goes out in the old width,
        // before size returns to 9.
        if (next == kLastFree) {
            out.put(kClear, size);
            clear_table(table);
            size = 9;
            next = kFirstFree;
        }
    }
    out.put(prefix, size);
    out.put(kEnd, size);
    out.put(0, -1);
    std::free(table);
    return CODEC_OK;
}

// The palette index of the background colour on a quantised picture: the
// index its pixels got, else a palette entry of that colour, else an entry
// the picture does not use.
int background_index(const uint8_t *rgb, const uint8_t *index, std::size_t n, uint32_t colour, int colours,
                     const uint8_t *red, const uint8_t *green, const uint8_t *blue)
{
    const uint8_t r = static_cast<uint8_t>(colour >> 16), g = static_cast<uint8_t>(colour >> 8),
                  b = static_cast<uint8_t>(colour);
    for (std::size_t k = 0; k < n; ++k)
        if (rgb[3 * k] == r && rgb[3 * k + 1] == g && rgb[3 * k + 2] == b) return index[k];
    for (int i = 0; i < colours; ++i)
        if (red[i] == r && green[i] == g && blue[i] == b) return i;
    // One past the highest index in use belongs to no pixel. With index 255 in use there is no
    // such entry, and the result is 0.
    return colours < 256 ? colours : 0;
}

// One past the highest index, not the number of distinct ones: indexes 0 and 7 alone give 8.
int count_colours(const uint8_t *index, std::size_t n)
{
    int most = -1;
    for (std::size_t k = 0; k < n; ++k)
        if (index[k] > most) most = index[k];
    return most + 1;
}

// Owns both pixel buffers, so the early returns of write_gif need no cleanup of their own.
struct WriteBuffers {
    uint8_t *index = nullptr;
    uint8_t *rgb = nullptr;
    ~WriteBuffers()
    {
        std::free(index);
        std::free(rgb);
    }
};

int write_gif(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    // The size fields of the format have 16 bits. The check also refuses empty pictures, so encode
    // can read pixels[0].
    if (!vx_image_size_allowed(spec.width, spec.height) || spec.width > 0xFFFF || spec.height > 0xFFFF)
        return CODEC_NO_MEMORY;
    const std::size_t n = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    WriteBuffers b;
    b.index = static_cast<uint8_t *>(std::malloc(n));
    if (b.index == nullptr) return CODEC_NO_MEMORY;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    bool quantised = false;
    if (int st = vx_read_indexed(spec, pixels, b.index, red, green, blue, &quantised, &b.rgb); st != CODEC_OK)
        return st;
    int background = spec.background & 0xFF;
    // Quantising builds a new palette, so an index into the colour table means nothing there and
    // has to be translated through its colour.
    if (quantised && spec.colour_table != nullptr) {
        const uint32_t colour = static_cast<uint32_t>(spec.colour_table[background]);
        background = background_index(b.rgb, b.index, n, colour, count_colours(b.index, n), red, green, blue);
    }

    const bool transparent = spec.transparency == 1;
    sink.put(transparent ? "GIF89a" : "GIF87a", 6);
    vx_put_le16(&sink, static_cast<uint32_t>(spec.width));
    vx_put_le16(&sink, static_cast<uint32_t>(spec.height));
    // 0xF7 has the top bit set for a global colour table, and its low three bits, 7, give 2 ^ (7 +
    // 1) = 256 entries. The table below is therefore written whole, even when fewer colours are
    // used.
    const uint8_t screen[3] = {0xF7, static_cast<uint8_t>(background), 0};
    sink.put(screen, 3);
    uint8_t table[3 * 256];
    for (int i = 0; i < 256; ++i) {
        table[3 * i] = red[i];
        table[3 * i + 1] = green[i];
        table[3 * i + 2] = blue[i];
    }
    sink.put(table, sizeof table);
    if (transparent) {
        const uint8_t control[8] = {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(background), 0};
        sink.put(control, sizeof control);
    }
    const uint8_t descriptor[10] = {0x2C, 0, 0, 0, 0,
                                    static_cast<uint8_t>(spec.width), static_cast<uint8_t>(spec.width >> 8),
                                    static_cast<uint8_t>(spec.height), static_cast<uint8_t>(spec.height >> 8), 0};
    sink.put(descriptor, sizeof descriptor);
    const uint8_t min_code_size = 8;
    sink.put(&min_code_size, 1);
    if (int st = encode(sink, b.index, n); st != CODEC_OK) return st;
    // The zero-size block ends the sub-blocks of the pixel data, and 0x3B ends the file.
    const uint8_t tail[2] = {0, 0x3B};
    sink.put(tail, 2);
    return CODEC_OK;
}

} // namespace

int qqgifbuf(int code, int bits, int *free_bits, uint8_t *buffer, int fill, ByteSink &sink)
{
    if (bits < 0) {
        // A partly filled byte counts as a whole one. With nothing pending no block is written, as
        // a size byte of 0 would end the image data.
        const int n = fill + (*free_bits < 8 ? 1 : 0);
        if (n > 0) {
            const uint8_t size = static_cast<uint8_t>(n);
            sink.put(&size, 1);
            sink.put(buffer, static_cast<std::size_t>(n));
        }
        *free_bits = 8;
        std::memset(buffer, 0, 260);
        return 0;
    }
    for (int i = 0; i < bits; ++i) {
        // 8 - free_bits is the next bit to fill, from bit 0 up. Code 256 in 9 bits on an empty
        // buffer leaves byte 0 at zero and sets bit 0 of byte 1, with fill 1 and 7 bits free.
        if (((code >> i) & 1) != 0) buffer[fill] |= static_cast<uint8_t>(1 << (8 - *free_bits));
        if (--*free_bits == 0) {
            *free_bits = 8;
            // The new byte is cleared first because bits are only ever or-ed in.
            buffer[++fill] = 0;
            if (fill == 255) {
                const uint8_t size = 255;
                sink.put(&size, 1);
                sink.put(buffer, 255);
                buffer[0] = 0;
                fill = 0;
            }
        }
    }
    return fill;
}

int qqpgif(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    return vx_finish_write(sink, write_gif(sink, spec, pixels));
}
