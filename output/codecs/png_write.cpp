// The PNG writer: the picture's region as one truecolour or palette image.
#include <climits>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "kernel/messages.h"
#include "output/codecs/png.h"
#include "output/codecs/quantise.h"

namespace {

// The same eight bytes that vx_png_size_file compares against when it reads a file back.
const uint8_t chdr[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Big-endian whatever the host order, as get_u32 reads it: 0x01020304 is stored as 01 02 03 04.
void put_u32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// One chunk: length, type, data, and the CRC over type and data.
void put_chunk(ByteSink &sink, const char *type, const uint8_t *data, std::size_t n)
{
    uint8_t head[8];
    put_u32(head, static_cast<uint32_t>(n));
    std::memcpy(head + 4, type, 4);
    // The running CRC goes from the type into the data uninverted and is inverted once at the end.
    // The length field stays outside it. For IEND, n is 0, so the null data pointer is not read
    // and the CRC covers the type alone.
    uint32_t crc = vx_crc_update(0xFFFFFFFFu, head + 4, 4);
    crc = ~vx_crc_update(crc, data, n);
    uint8_t tail[4];
    put_u32(tail, crc);
    sink.put(head, 8);
    sink.put(data, n);
    sink.put(tail, 4);
}

// Everything one write allocates; released on every path.
struct WriteBuffers {
    uint8_t *raw = nullptr;
    uint8_t *packed = nullptr;
    // rgb and index stay null unless the picture is quantised; freeing null does nothing.
    uint8_t *rgb = nullptr;
    uint8_t *index = nullptr;
    ~WriteBuffers()
    {
        std::free(raw);
        std::free(packed);
        std::free(rgb);
        std::free(index);
    }
};

// The filtered rows: a filter byte 0 and the pixel bytes of each row. Fills
// the palette arrays when the pixels had to be quantised.
int build_rows(const ImageWriteSpec &spec, const RasterPort &pixels, bool truecolour, bool quantise,
               std::size_t row_len, WriteBuffers &b, uint8_t *red, uint8_t *green, uint8_t *blue)
{
    // One extra byte per row for the filter type. A truecolour row 10 pixels wide has row_len 30
    // and stride 31, so row 2 starts at byte 62 of raw.
    const std::size_t stride = row_len + 1;
    if (!quantise) {
        for (int32_t r = 0; r < spec.height; ++r) {
            uint8_t *row = b.raw + static_cast<std::size_t>(r) * stride;
            row[0] = 0;
            // The last argument must agree with row_len, which write_png derives from the same
            // flag: three bytes per pixel for 1, one index byte for 0.
            pixels.read(pixels.ctx, row + 1, spec.x, spec.y + r, spec.width, 1, truecolour ? 1 : 0);
        }
        return CODEC_OK;
    }
    const std::size_t count = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    b.rgb = static_cast<uint8_t *>(std::malloc(count * 3));
    b.index = static_cast<uint8_t *>(std::malloc(count));
    if (b.rgb == nullptr || b.index == nullptr) return CODEC_NO_MEMORY;
    // Quantising needs the whole picture at once, so it is read here in one call instead of row by
    // row.
    pixels.read(pixels.ctx, b.rgb, spec.x, spec.y, spec.width, spec.height, 1);
    qqquant(b.rgb, spec.width, spec.height, b.index, red, green, blue);
    for (int32_t r = 0; r < spec.height; ++r) {
        uint8_t *row = b.raw + static_cast<std::size_t>(r) * stride;
        row[0] = 0;
        // row_len equals the width here, because only palette output is quantised.
        std::memcpy(row + 1, b.index + static_cast<std::size_t>(r) * row_len, row_len);
    }
    return CODEC_OK;
}

// Deflate n raw bytes into one zlib stream.
int compress_rows(const uint8_t *raw, std::size_t n, WriteBuffers &b, std::size_t *out_len)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return PNG_ZLIB_INIT;
    // One Z_FINISH call suffices with deflateBound's room; zlib counts in
    // 32 bits, so larger pictures are refused as too big to hold.
    const uLong bound = deflateBound(&z, static_cast<uLong>(n));
    if (n > UINT_MAX || bound > UINT_MAX) {
        // deflateInit has allocated zlib's own state, which WriteBuffers does not know about, so
        // every return from here on needs deflateEnd.
        deflateEnd(&z);
        return CODEC_BAD_SIZE;
    }
    b.packed = static_cast<uint8_t *>(std::malloc(bound));
    if (b.packed == nullptr) {
        deflateEnd(&z);
        return CODEC_NO_MEMORY;
    }
    z.next_in = const_cast<Bytef *>(raw);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = b.packed;
    z.avail_out = static_cast<uInt>(bound);
    int status = deflate(&z, Z_FINISH) == Z_STREAM_END ? CODEC_OK : PNG_DEFLATE_FAILED;
    *out_len = z.total_out;
    // The output length is taken before the stream is torn down, and an earlier deflate failure
    // keeps its own status.
    if (deflateEnd(&z) != Z_OK && status == CODEC_OK) status = PNG_DEFLATE_END;
    // A chunk holds at most 2^31 - 1 bytes.
    if (status == CODEC_OK && *out_len > 0x7FFFFFFFu) status = CODEC_BAD_SIZE;
    return status;
}

// Chunks go out as IHDR, PLTE, tRNS, IDAT, IEND; a palette and its transparency must come before
// the image data. CODEC_OK does not mean that the bytes arrived: a failing sink ends the work
// early with CODEC_OK, and callers must look at the sink's own error.
int write_png(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    // The limit of 256 keeps the palette loop inside plte and the three colour arrays.
    if (spec.width <= 0 || spec.height <= 0 || spec.palette_count < 1 || spec.palette_count > 256)
        return CODEC_BAD_SIZE;
    const bool truecolour = spec.image_format == 1;
    // Pixels deeper than 8 bits do not fit one-byte indices, so they are reduced to a palette
    // first.
    const bool quantise = !truecolour && spec.bits_per_pixel > 8;
    if (!truecolour && !quantise && spec.colour_table == nullptr) return CODEC_NO_MEMORY;

    sink.put(chdr, sizeof chdr);
    uint8_t ihdr[13];
    put_u32(ihdr, static_cast<uint32_t>(spec.width));
    put_u32(ihdr + 4, static_cast<uint32_t>(spec.height));
    // Eight bits per sample; colour type 2 is RGB and 3 is palette. The three zeros select
    // deflate, the standard filter set and no interlacing.
    ihdr[8] = 8;
    ihdr[9] = truecolour ? 2 : 3;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    put_chunk(sink, "IHDR", ihdr, sizeof ihdr);
    if (!sink.ok()) return CODEC_OK;

    const std::size_t row_len = static_cast<std::size_t>(spec.width) * (truecolour ? 3 : 1);
    // Dividing first keeps the product below from wrapping round, which would make raw too small
    // for its rows.
    if (static_cast<std::size_t>(spec.height) > (SIZE_MAX - 1) / (row_len + 1)) return CODEC_BAD_SIZE;
    const std::size_t n = static_cast<std::size_t>(spec.height) * (row_len + 1);
    WriteBuffers b;
    b.raw = static_cast<uint8_t *>(std::malloc(n));
    if (b.raw == nullptr) return CODEC_NO_MEMORY;
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    if (int st = build_rows(spec, pixels, truecolour, quantise, row_len, b, red, green, blue); st != CODEC_OK)
        return st;

    if (!truecolour) {
        uint8_t plte[3 * 256];
        for (int i = 0; i < spec.palette_count; ++i) {
            if (quantise) {
                plte[3 * i] = red[i];
                plte[3 * i + 1] = green[i];
                plte[3 * i + 2] = blue[i];
            } else {
                // Colours are packed as 0xRRGGBB: 0x102030 gives the bytes 10 20 30.
                const uint32_t c = static_cast<uint32_t>(spec.colour_table[i]);
                plte[3 * i] = static_cast<uint8_t>(c >> 16);
                plte[3 * i + 1] = static_cast<uint8_t>(c >> 8);
                plte[3 * i + 2] = static_cast<uint8_t>(c);
            }
        }
        put_chunk(sink, "PLTE", plte, static_cast<std::size_t>(spec.palette_count) * 3);
    }
    // Truecolour marks pure white as transparent, as three 16-bit samples whose low bytes hold the
    // 8-bit value. A palette image gives one alpha byte, 0 for entry 0; later entries stay opaque.
    if (spec.transparency == 1) {
        static const uint8_t white[6] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
        static const uint8_t entry0[1] = {0x00};
        if (truecolour) put_chunk(sink, "tRNS", white, sizeof white);
        else put_chunk(sink, "tRNS", entry0, sizeof entry0);
    }
    if (!sink.ok()) return CODEC_OK;

    std::size_t packed_len = 0;
    if (int st = compress_rows(b.raw, n, b, &packed_len); st != CODEC_OK) return st;
    put_chunk(sink, "IDAT", b.packed, packed_len);
    put_chunk(sink, "IEND", nullptr, 0);
    return CODEC_OK;
}

} // namespace

int qqppng(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    int status = write_png(sink, spec, pixels);
    qqpcrc(nullptr, -1);
    // Buffered bytes that cannot be written show up only when flushed.
    if (sink.file != nullptr && sink.ok()) sink.flush();
    // SINK_TOO_SMALL is not turned into a status here; vx_png_to_buffer checks for it itself.
    if (status == CODEC_OK && sink.error == SINK_WRITE_FAILED) status = CODEC_FILE_ERROR;
    return status;
}

// Returns the PNG's length, 0 when it does not fit or capacity is negative, or else the failing
// status. The reporting wrapper takes any positive result as a length, so no failure status may be
// positive.
int32_t vx_png_to_buffer(uint8_t *buffer, int32_t capacity, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    if (capacity < 0) return 0;
    // Without a buffer there is nowhere to write: only measure.
    ByteSink sink = vx_buffer_sink(buffer, static_cast<std::size_t>(capacity));
    const int status = qqppng(sink, spec, pixels);
    if (status != CODEC_OK) return status;
    // A length above INT32_MAX cannot be returned, so it counts as not fitting.
    if (sink.error == SINK_TOO_SMALL || sink.length > static_cast<std::size_t>(INT32_MAX)) return 0;
    return static_cast<int32_t>(sink.length);
}

// Turns each failure into a message on s and returns 0, so callers see only a length or 0.
// Statuses not named below, such as PNG_DEFLATE_FAILED, are reported as the ZLIB error.
int32_t vx_png_to_buffer_report(PlotState *s, uint8_t *buffer, int32_t capacity, const ImageWriteSpec &spec,
                                const RasterPort &pixels)
{
    const int32_t result = vx_png_to_buffer(buffer, capacity, spec, pixels);
    if (result > 0) return result;
    if (result == 0) qqerror(s, Warning::PngBufferTooSmall, "Buffer too small for PNG file");
    else if (result == CODEC_NO_MEMORY || result == CODEC_BAD_SIZE) warnin(s, Warning::NoMemory);
    else if (result == CODEC_FILE_ERROR) warnin(s, Warning::FileError);
    else qqerror(s, Warning::ZlibError, "ZLIB error");
    return 0;
}
