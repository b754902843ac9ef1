// wtiff: the pixels of an uncompressed TIFF file of the layout the TIFF
// writer makes, written into the picture through image mode at the origin
// of tiforg, limited to the window of tifwin.
//
// The file is read front to back as the writer lays it out: header,
// directory, strip offsets and byte counts, resolutions, then the bits per
// sample (RGB) or the colour map (palette) and the rows. Grey files (the
// writer's bilevel pages, photometric 1, or photometric 0 with black and
// white exchanged) carry no colour map; their rows go in as RGB.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "output/codecs/image_codec.h"
#include "output/images/image_mode.h"
#include "output/codecs/tiff.h"
#include "platform/paths.h"

namespace {


struct TiffFile {
    FILE *f = nullptr;
    ~TiffFile()
    {
        if (f != nullptr) std::fclose(f);
    }
    bool skip(long n) { return std::fseek(f, n, SEEK_CUR) == 0; }
    bool bytes(uint8_t *b, std::size_t n) { return std::fread(b, 1, n, f) == n; }
    bool u16(uint32_t *v)
    {
        uint8_t b[2];
        if (!bytes(b, 2)) return false;
        *v = uint32_t{b[1]} << 8 | b[0];
        return true;
    }
    bool u32(uint32_t *v)
    {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        *v = uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0];
        return true;
    }
};

enum class Kind { Rgb, Palette, Grey };

// What the directory tells: sizes, kind and the bits of a grey sample.
struct Layout {
    uint32_t entries = 0;
    uint32_t width = 0, height = 0;
    uint32_t photometric = 3, bits = 8, compression = 1;
    Kind kind = Kind::Palette;
    int bytes_per_pixel() const { return kind == Kind::Rgb ? 3 : 1; }
    std::size_t row_bytes() const
    {
        if (kind == Kind::Grey) return (static_cast<std::size_t>(width) * bits + 7) / 8;
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes_per_pixel());
    }
};

// Header and directory; false for anything but the writer's layout.
bool read_directory(TiffFile &t, Layout *l)
{
    uint8_t head[4];
    uint32_t offset = 0, next = 0;
    if (!t.bytes(head, 4) || head[0] != 'I' || head[1] != 'I' || head[2] != 42 || head[3] != 0) return false;
    // The writer's directory follows the header; the data after it is
    // read in the order the writer put it there.
    if (!t.u32(&offset) || offset != 8 || !t.u16(&l->entries)) return false;
    if (l->entries != 10 && l->entries != 11 && l->entries != 13 && l->entries != 14) return false;
    for (uint32_t i = 0; i < l->entries; ++i) {
        uint32_t tag = 0, type = 0, count = 0, value = 0, rest = 0;
        if (!t.u16(&tag) || !t.u16(&type) || !t.u32(&count)) return false;
        // A LONG fills the value field, a SHORT sits in its first half.
        if (type == 4) {
            if (!t.u32(&value)) return false;
        } else if (!t.u16(&value) || !t.u16(&rest)) {
            return false;
        }
        switch (tag) {
        case 256: l->width = value; break;
        case 257: l->height = value; break;
        case 258:
            if (count == 1) l->bits = value;
            break;
        case 259: l->compression = value; break;
        case 262: l->photometric = value; break;
        default: break;
        }
    }
    if (!t.u32(&next) || next != 0) return false;
    l->kind = l->photometric == 2 ? Kind::Rgb : l->photometric <= 1 ? Kind::Grey : Kind::Palette;
    if (l->kind == Kind::Rgb && (l->entries == 11 || l->entries == 14)) return false;
    if (l->kind == Kind::Grey ? (l->bits != 1 && l->bits != 2 && l->bits != 4 && l->bits != 8) : l->bits != 8)
        return false;
    return l->compression == 1 && l->width >= 1 && l->height >= 1 && vx_image_size_allowed(l->width, l->height);
}

// Past the strip tables and the resolutions to the bits per sample (RGB,
// skipped) or the colour map (palette, installed as the colour table).
bool read_tables(PlotState *s, TiffFile &t, const Layout &l)
{
    // One row keeps its strip offset and byte count in the entries.
    const long tables = l.height > 1 ? 8L * static_cast<long>(l.height) : 0;
    if (!t.skip(tables + (l.entries == 11 ? 0 : 16))) return false;
    if (l.kind == Kind::Rgb) return t.skip(6);
    if (l.kind == Kind::Grey) return true;
    double map[3][256];
    uint8_t raw[1536];
    if (!t.bytes(raw, sizeof raw)) return false;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) map[c][i] = (raw[512 * c + 2 * i] | raw[512 * c + 2 * i + 1] << 8) / 65535.0;
    const RoutineNameKept name(s);
    myvlt(map[0], map[1], map[2], 256);
    return true;
}

struct RowBuffers {
    uint8_t *row = nullptr;
    uint8_t *rgb = nullptr;
    ~RowBuffers()
    {
        std::free(row);
        std::free(rgb);
    }
};

// The rows from the top to the window's last one; those inside the window
// go to the picture. False when the file ends first.
bool write_rows(PlotState *s, TiffFile &t, const Layout &l, RowBuffers &b)
{
    const int64_t width = l.width, height = l.height;
    int64_t wx = 0, wy = 0, ww = width, wh = height;
    if (s->tiff_window_set != 0) {
        wx = s->tiff_window[0];
        wy = s->tiff_window[1];
        ww = s->tiff_window[2];
        wh = s->tiff_window[3];
    }
    const int64_t last = std::min(wy + wh, height);
    const int64_t count = std::min(ww, width - wx);
    const std::size_t row_bytes = l.row_bytes();
    for (int64_t r = 0; r < last; ++r) {
        if (!t.bytes(b.row, row_bytes)) return false;
        if (r < wy || count <= 0) continue;
        const uint8_t *data = b.row;
        if (l.kind == Kind::Grey) {
            vx_tiff_grey_row(b.row, l.width, l.bits, static_cast<int>(l.photometric), b.rgb);
            data = b.rgb;
        }
        const int pixel = l.kind == Kind::Palette ? 1 : 3;
        const int64_t y = s->tiff_origin[1] + r - wy;
        if (y < INT32_MIN || y > INT32_MAX) continue;
        vx_write_pixel_row(s, data + static_cast<std::size_t>(wx) * pixel, s->tiff_origin[0], static_cast<int>(y),
                           static_cast<int>(count));
    }
    return true;
}

} // namespace

extern "C" {

VXL_API void wtiff(const char *file)
{
    PlotState *s = jqqlev(1, 3, "wtiff");
    if (s == nullptr) return;
    // Devices that hold pixels: screens, rasters and the pages of the
    // PostScript family.
    if (!vx_ops(s)->pixel_pictures) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    TiffFile t;
    t.f = vx_fopen(file != nullptr ? file : "", "rb");
    if (t.f == nullptr) {
        const int error = errno;
        vx_file_warning(s, Warning::FileError, file != nullptr ? file : "", error);
        return;
    }
    Layout l;
    if (!read_directory(t, &l) || !read_tables(s, t, l)) {
        warnin(s, Warning::BadFileFormat);
        return;
    }
    RowBuffers b;
    b.row = static_cast<uint8_t *>(std::malloc(l.row_bytes()));
    if (l.kind == Kind::Grey) b.rgb = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(l.width) * 3));
    if (b.row == nullptr || (l.kind == Kind::Grey && b.rgb == nullptr)) {
        warnin(s, Warning::NoMemory);
        return;
    }
    // Image mode that the caller started stays on afterwards.
    const bool own_mode = s->image_mode_on == 0;
    if (own_mode && !vx_image_mode_begin(s)) return;
    // The rows carry indexes for a palette file and RGB triples otherwise,
    // whatever pixel format the caller has chosen.
    const int32_t rgb_pixels = s->image_rgb_pixels;
    s->image_rgb_pixels = l.kind == Kind::Palette ? 0 : 1;
    const bool complete = write_rows(s, t, l, b);
    if (own_mode) vx_end_image_mode(s);
    s->image_rgb_pixels = rgb_pixels;
    if (!complete) warnin(s, Warning::BadFileFormat);
}

} // extern "C"
