// Raster file output and page export: qqrfil and the format table, the
// device pixel reader, image rows into a device's picture, the public
// export routines, the PNG buffer and option routines, and the small pixel
// queries.
#include "output/raster/raster_files.h"

#include <cstdint>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/window_record.h"
#include "output/codecs/image_codec.h"
#include "output/raster/memory_raster.h"
#include "output/codecs/png.h"

namespace {

// The read half of the port. ctx is the DevicePicture that port() stored there, so a cast back
// gives the plot and device code to read from.
void device_read(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb)
{
    const auto *p = static_cast<const DevicePicture *>(ctx);
    qqprdr(p->s, p->code, buf, x, y, count, rows, rgb);
}

// The write half of the port. It goes straight to the device's write_pixel_row, and the closing 1
// marks the row as R, G, B bytes.
void device_write(void *ctx, const uint8_t *rgb, int x, int y, int count)
{
    const auto *p = static_cast<const DevicePicture *>(ctx);
    vx_ops_of(p->s, p->code)->raster_target->write_pixel_row(p->s, rgb, x, y, count, 1);
}

// Lines still in the polyline buffers belong to the picture.
void flush_lines(PlotState *s)
{
    qqstrk(s);
    // A plot without a window record has no second buffer to empty, so the pointer is tested
    // first.
    if (s->win_record != nullptr) qqFlushBuffer(s->win_record, 0);
}

// The devices whose picture can be exported: screens and rasters.
bool has_exportable_picture(const PlotState *s) { return vx_ops(s)->own_pixels; }

// A file error names the file and, when the write failed, the system's
// reason.
void report_image_file(PlotState *s, const char *name, int status)
{
    // These are the status numbers of picture_file, not the CODEC_* values: 1 is a file error and
    // 2 a lack of memory. Another value gives no warning here.
    if (status == 1) vx_file_warning(s, Warning::FileError, name, 0);
    if (status == 2) warnin(s, Warning::NoMemory);
}

// The settings every writer may read, for the region x, y, width x height.
ImageWriteSpec common_spec(const PlotState *s, int x, int y, int width, int height)
{
    ImageWriteSpec spec;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    spec.image_format = s->image_format;
    spec.bits_per_pixel = s->dev_bits_per_pixel;
    spec.colour_table = s->colour_table;
    // An index byte can take 256 values, so the palette is offered in full.
    spec.palette_count = 256;
    spec.background = s->colour_background;
    spec.background_mode = s->dev_background_mode;
    return spec;
}

// The format table, registered by output/writers.cpp, and expimg's keyword
// list made from it ("TIFF+IMAG+...", four characters a keyword).
const RasterFormat *g_formats = nullptr;
// Stays 0 until a table is registered. Until then vx_raster_format finds nothing and the export
// routines answer with a warning.
int g_format_count = 0;
// Room for five characters a keyword, four of text and one '+', and the closing zero. Sixteen
// keywords need 16 * 4 + 15 + 1 = 80 of the 81 bytes.
char g_keywords[5 * kMaxRasterFormats + 1];

// The format's own hook runs after the common settings are in place, so it can read them or
// replace them. A format without a hook gets the common ones alone.
ImageWriteSpec format_spec(const RasterFormat &format, const PlotState *s, int x, int y, int width, int height)
{
    ImageWriteSpec spec = common_spec(s, x, y, width, height);
    if (format.settings != nullptr) format.settings(s, spec);
    return spec;
}

// The key of pngmod and gifmod: its first four characters, upper-cased,
// must be "TRAN" (else warning 2 with the key).
bool transparency_key(PlotState *s, const char *key)
{
    char k[5];
    qqscpy(k, key != nullptr ? key : "", 4);
    upstr(k);
    if (std::strcmp(k, "TRAN") == 0) return true;
    warnc1(s, Warning::BadParameter, key != nullptr ? key : "");
    return false;
}

// The key "RESO" and the unit of bmpmod and tifmod: the unit's place in
// units (two of them), or 0 after warning 2.
int resolution_unit(PlotState *s, const char *key, const char *unit, const char *units)
{
    // The key is tested before the unit, so with a wrong key the unit is not looked at and one
    // warning is enough.
    if (jqqind(s, "RESO", 1, key != nullptr ? key : "") == 0) return 0;
    return jqqind(s, units, 2, unit != nullptr ? unit : "");
}

// Turns a CODEC_* status into a warning. A bad size is reported like a lack of memory. A status
// outside the named ones is reported if the format sets zlib_failures, and otherwise passes
// silently here, though qqrfil still returns it to its caller.
void report(PlotState *s, const char *name, const ByteSink &sink, const RasterFormat &format, int status)
{
    if (status == CODEC_OK) return;
    if (status == CODEC_FILE_ERROR) {
        vx_file_warning(s, Warning::FileError, name, sink.system_error);
    } else if (status == CODEC_NO_MEMORY || status == CODEC_BAD_SIZE) {
        warnin(s, Warning::NoMemory);
    } else if (format.zlib_failures) {
        qqerror(s, Warning::ZlibError, "ZLIB error");
    }
}

} // namespace

// The port holds a bare pointer to this object, which is why callers keep the DevicePicture in a
// named local variable until the encoder or row plot has returned.
RasterPort DevicePicture::port()
{
    RasterPort p;
    p.ctx = this;
    p.read = device_read;
    p.write_rgb = device_write;
    return p;
}

// The device comes from code and not from the plot's current device. Nothing is tested here, so
// the caller must have made sure that the device has a raster_target.
void qqprdr(PlotState *s, int code, uint8_t *buffer, int x, int y, int count, int rows, int rgb)
{
    vx_ops_of(s, code)->raster_target->read_pixels(s, buffer, x, y, count, rows, rgb);
}

// Without an alpha row the whole row goes out in one call. With one it is cut into runs of
// non-zero alpha, and each run is blended by its own call to vx_row_plot.
void qqRowPlot(PlotState *s, const uint8_t *rgb, const uint8_t *alpha, uint8_t *work, int x, int y, int count,
               int target_width, int target_height, int code)
{
    DevicePicture picture{s, code};
    const RasterPort port = picture.port();
    if (alpha == nullptr) {
        vx_row_plot(port, rgb, nullptr, work, x, y, count, target_width, target_height);
        return;
    }
    // Fully transparent pixels are not written at all: rewriting them with
    // their old colour would mark them painted, and a transparency layer
    // would then cover the picture with its empty background there.
    for (int i = 0; i < count;) {
        while (i < count && alpha[i] == 0) ++i;
        // i now stands on the first visible pixel and j walks to the end of its run. With alpha 0,
        // 0, 255, 128, 0 the first round gives i = 2 and j = 4, so two pixels are drawn at x + 2.
        // The second round ends with i = j = 5 and draws nothing.
        int j = i;
        while (j < count && alpha[j] != 0) ++j;
        // The sum is tested in 64 bits because x + i is passed on as an int. A run that would
        // start beyond the int range is left out.
        if (j > i && static_cast<int64_t>(x) + i <= INT32_MAX)
            vx_row_plot(port, rgb + static_cast<std::size_t>(i) * 3, alpha + i, work, x + i, y, j - i, target_width,
                        target_height);
        // alpha[j] is zero or the row is at its end, so the next round always moves on.
        i = j;
    }
}

void vx_export_region(const PlotState *s, int *x, int *y, int *width, int *height)
{
    // The rectangle is held as x, y, width, height and not as two corners, so it is handed over
    // without conversion.
    if (s->image_clip_set == 1) {
        *x = s->image_clip_rect[0];
        *y = s->image_clip_rect[1];
        *width = s->image_clip_rect[2];
        *height = s->image_clip_rect[3];
        return;
    }
    *x = 0;
    *y = 0;
    *width = s->win_width;
    *height = s->win_height;
}

// A plain search over the few registered formats. The result points into the registered table, and
// callers test it for null before they use a type that came from outside.
const RasterFormat *vx_raster_format(int type)
{
    for (int i = 0; i < g_format_count; ++i)
        if (g_formats[i].type == type) return &g_formats[i];
    return nullptr;
}

const RasterFormat *vx_raster_formats(int *count)
{
    *count = g_format_count;
    return g_formats;
}

bool vx_register_raster_formats(const RasterFormat *formats, int count)
{
    // The upper limit is what keeps the keyword list inside g_keywords.
    if (formats == nullptr || count < 1 || count > kMaxRasterFormats) return false;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const char *k = formats[i].keyword;
        const std::size_t n = std::strlen(k);
        // The length must be checked before the copy: a longer keyword would overrun its
        // four-character slot, and 4 - n, being unsigned, would wrap to a huge fill length.
        if (n < 1 || n > 4) return false;
        // Each keyword is padded with blanks to four characters and set off by a '+'. "TIFF" and
        // "PS" become "TIFF+PS  ": the '+' lands at 4, "PS" at 5 and 6, two blanks follow, and at
        // ends at 9 for the closing zero.
        if (i > 0) g_keywords[at++] = '+';
        std::memcpy(g_keywords + at, k, n);
        std::memset(g_keywords + at + n, ' ', 4 - n);
        at += 4;
    }
    g_keywords[at] = '\0';
    // The table is kept by pointer, so the caller's array and its keywords must live as long as
    // exports are possible.
    g_formats = formats;
    g_format_count = count;
    return true;
}

bool vx_raster_writer_built(int type) { return vx_raster_format(type) != nullptr; }

int qqrfil(PlotState *s, std::FILE *f, const char *name, int type)
{
    // This comes before any pixel is read, since lines still waiting in the buffers would be
    // missing from the file.
    flush_lines(s);
    const RasterFormat *format = vx_raster_format(type);
    // The same 0 as for success, so a caller that must tell the two apart has to ask
    // vx_raster_writer_built first.
    if (format == nullptr) return 0;
    int status = 0;
    const RasterTarget *picture = vx_ops(s)->raster_target;
    // A device that holds its picture in the own image format writes it directly, without the
    // export region or a port. Every other case goes through the format's encoder.
    if (type == RASTER_FILE_IMAGE && picture->own_format_by_picture_file) {
        picture->picture_file(s, f, name, 0, &status);
        report_image_file(s, name, status);
    } else {
        int x, y, width, height;
        vx_export_region(s, &x, &y, &width, &height);
        DevicePicture picture{s, s->dev_code};
        ByteSink sink = vx_file_sink(f);
        status = format->encode(sink, format_spec(*format, s, x, y, width, height), picture.port());
        report(s, name, sink, *format, status);
    }
    return status;
}

void vx_export_page(PlotState *s, const char *name, int type)
{
    if (!vx_ops(s)->own_pixels) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    // This must come before the file is opened: the open mode is read from the format's entry,
    // which is null for a type without writer, and a refused type should leave no file behind.
    if (!has_exportable_picture(s) || !vx_raster_writer_built(type)) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    // 256 characters of name and the closing zero.
    char file_name[257];
    qqscpy(file_name, name != nullptr ? name : "", 256);
    int status = 0;
    VxNewFile *file = nullptr;
    std::FILE *f = vx_open_new_file(s, file_name, vx_raster_format(type)->text ? "w" : "wb", &file, &status);
    if (f == nullptr) return;
    // A cut file is not kept (qqrfil said why): an earlier file of the name
    // stays.
    if (qqrfil(s, f, file_name, type) != 0) {
        // Any non-zero status counts as failure, also one for which report gave no warning.
        vx_drop_new_file(file, f);
        return;
    }
    vx_finish_new_file(s, file, f);
}

extern "C" {

VXL_API void expimg(const char *name, const char *format)
{
    PlotState *s = jqqlev(1, 3, "expimg");
    if (s == nullptr) return;
    // The device is checked before the keyword, so on an unsuitable device a wrong keyword is not
    // reported as well.
    if (!vx_ops(s)->own_pixels) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    // jqqind gives the keyword's place counted from 1, or 0 when there is no match. The list was
    // built in table order, so place i belongs to g_formats[i - 1].
    const int i = jqqind(s, g_keywords, g_format_count, format != nullptr ? format : "");
    if (i == 0) return;
    vx_export_page(s, name, g_formats[i - 1].type);
}

VXL_API void rpng(const char *name)
{
    PlotState *s = jqqlev(1, 3, "rpng");
    if (s != nullptr) vx_export_page(s, name, RASTER_FILE_PNG);
}

VXL_API void rppm(const char *name)
{
    PlotState *s = jqqlev(1, 3, "rppm");
    if (s != nullptr) vx_export_page(s, name, RASTER_FILE_PPM);
}

VXL_API int rbfpng(char *buffer, int capacity)
{
    PlotState *s = jqqlev(1, 3, "rbfpng");
    if (s == nullptr) return 0;
    if (!vx_ops(s)->own_pixels) {
        warnin(s, Warning::IncompatibleFormat);
        return 0;
    }
    if (!has_exportable_picture(s)) {
        warnin(s, Warning::IncompatibleFormat);
        return 0;
    }
    // qqrfil is bypassed here, so the pending lines have to be drawn by this routine itself.
    flush_lines(s);
    DevicePicture picture{s, s->dev_code};
    // Takes the whole window from 0, 0. A region set for file export has no effect on the buffer.
    return vx_png_to_buffer_report(s, reinterpret_cast<uint8_t *>(buffer), capacity,
                                   format_spec(*vx_raster_format(RASTER_FILE_PNG), s, 0, 0, s->win_width, s->win_height),
                                   picture.port());
}

VXL_API void rtiff(const char *name)
{
    PlotState *s = jqqlev(1, 3, "rtiff");
    if (s != nullptr) vx_export_page(s, name, RASTER_FILE_TIFF);
}

VXL_API void tifmod(int value, const char *unit, const char *key)
{
    PlotState *s = jqqlev(0, 0, "tifmod");
    if (s == nullptr) return;
    const int i = resolution_unit(s, key, unit, "INCH+CM  ");
    if (i == 0) return;
    s->tiff_resolution = value;
    // The stored numbers are those of the TIFF ResolutionUnit tag: place 1, INCH, becomes 2 and
    // place 2, CM, becomes 3.
    s->tiff_resolution_unit = i == 1 ? 2 : 3;
}

VXL_API void tiforg(int x, int y)
{
    PlotState *s = chkini("tiforg");
    if (s == nullptr) return;
    if (x < 0 || y < 0) {
        // The smaller value is the one to report, as it is surely negative: for x = 5, y = -3 the
        // warning shows -3. Neither coordinate is stored then.
        warni1(s, Warning::BadParameter, x < y ? x : y);
        return;
    }
    s->tiff_origin[0] = x;
    s->tiff_origin[1] = y;
}

VXL_API void tifwin(int x, int y, int width, int height)
{
    PlotState *s = chkini("tifwin");
    if (s == nullptr) return;
    if (x < 0 || y < 0) {
        warni1(s, Warning::BadParameter, x < y ? x : y);
        return;
    }
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, width < height ? width : height);
        return;
    }
    s->tiff_window[0] = x;
    s->tiff_window[1] = y;
    s->tiff_window[2] = width;
    s->tiff_window[3] = height;
    // The flag is raised after both checks have passed, so a refused call leaves an earlier window
    // in force.
    s->tiff_window_set = 1;
}

VXL_API void rbmp(const char *name)
{
    PlotState *s = jqqlev(1, 3, "rbmp");
    if (s != nullptr) vx_export_page(s, name, RASTER_FILE_BMP);
}

VXL_API void bmpmod(int value, const char *unit, const char *key)
{
    PlotState *s = jqqlev(0, 0, "bmpmod");
    if (s == nullptr) return;
    const int i = resolution_unit(s, key, unit, "METE+INCH");
    if (i == 1) s->bmp_resolution = value;
    if (i == 2) {
        // BMP files state pixels per metre, so a value per inch is multiplied by 100 / 2.54 and
        // rounded: 72 gives 2834.65, plus 0.5, cut to 2835. A value per metre is stored as given.
        const double v = value * 100 / 2.54 + 0.5;
        s->bmp_resolution = v >= INT32_MAX ? INT32_MAX : v <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    }
}

VXL_API void rgif(const char *name)
{
    PlotState *s = jqqlev(1, 3, "rgif");
    if (s != nullptr) vx_export_page(s, name, RASTER_FILE_GIF);
}

VXL_API void gifmod(const char *value, const char *key)
{
    PlotState *s = jqqlev(0, 0, "gifmod");
    if (s == nullptr) return;
    if (!transparency_key(s, key)) return;
    const int i = jqqind(s, "OFF +ON  ", 2, value != nullptr ? value : "");
    // OFF is place 1 and ON place 2, so i - 1 stores 0 or 1. An unknown word leaves the setting as
    // it was.
    if (i != 0) s->gif_transparency = i - 1;
}

VXL_API void pngmod(const char *value, const char *key)
{
    PlotState *s = jqqlev(0, 0, "pngmod");
    if (s == nullptr) return;
    if (!transparency_key(s, key)) return;
    const int i = jqqind(s, "OFF +ON  ", 2, value != nullptr ? value : "");
    if (i != 0) s->png_transparency = i - 1;
}

VXL_API int getbpp(void)
{
    PlotState *s = jqqlev(0, 3, "getbpp");
    if (s == nullptr) return 0;
    // Before a plot is begun there is no device depth to return, so the screen is asked instead.
    if (s->plot_level != 0) return s->dev_bits_per_pixel;
    int w = 0, h = 0, bits = 0;
    qqwscr(s, &w, &h, &bits, 0);
    return bits;
}

} // extern "C"

namespace {

// nxpixl and nypixl: devices with a pixel picture.
bool pixel_device(PlotState *s)
{
    if (vx_ops(s)->pixel_counts) return true;
    qqerror(s, Warning::BadOutputDevice, "Bad output device");
    return false;
}

// r * v + 0.5 truncated, held inside the int range.
int to_pixel(double r, double v)
{
    const double p = r * v + 0.5;
    // Written as a negated comparison so that a NaN lands here too and gives 0. The limits are
    // tested before the cast, because converting a double outside the int range is undefined.
    if (!(p > -2147483648.0)) return p != p ? 0 : INT32_MIN;
    if (p >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(p);
}

} // namespace

extern "C" {

VXL_API int nxpixl(int ix, int iy)
{
    PlotState *s = jqqlev(1, 3, "nxpixl");
    if (s == nullptr || !pixel_device(s)) return 0;
    // With page_orientation 1 the axes are exchanged: the pixel column comes from iy here, and
    // nypixl takes the row from ix.
    return to_pixel(s->dev_resolution, s->page_orientation == 1 ? iy : ix);
}

VXL_API int nypixl(int ix, int iy)
{
    PlotState *s = jqqlev(1, 3, "nypixl");
    if (s == nullptr || !pixel_device(s)) return 0;
    // On a turned page the row is counted from the far edge: page_width 2000, ix 500 and
    // resolution 0.5 give 1500 * 0.5 + 0.5, cut to 750. The subtraction is done in double so that
    // it cannot overflow an int.
    return to_pixel(s->dev_resolution, s->page_orientation == 1 ? static_cast<double>(s->page_width) - ix : iy);
}

} // extern "C"
