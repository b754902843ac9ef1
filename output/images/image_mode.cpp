// Image mode and its pixel routines, the image settings and the picture
// files (rimage, wimage).
#include "output/images/image_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/byte_sink.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/files.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/window_record.h"
#include "output/raster/image_file.h"
#include "output/raster/memory_raster.h"

namespace {

// The picture whose image mode holds the pixels: the picture of the table
// that draws, except in a transparency group's outermost level, where it
// is the device's own even while a layer's table draws in front of it (a
// window's picture then copies itself into the layer).
const RasterTarget *held_picture(const PlotState *s)
{
    return (s->colour_alpha_depth == 1 ? vx_ops_for(s->dev_code) : vx_ops(s))->raster_target;
}

// Start (mode 0) or end image mode of the picture; false when its copy
// cannot be had. A device without a picture has nothing to hold.
bool hold_picture(PlotState *s, int mode)
{
    const RasterTarget *held = held_picture(s);
    if (held == nullptr) return true;
    int error = 0;
    held->image_mode(s, mode, &error);
    return error == 0;
}

// The picture of the device, with its pixel routines. The pixel routines,
// rimage and wimage are only reached on devices that have one.
const RasterTarget *picture(const PlotState *s) { return vx_ops(s)->raster_target; }

// Vector files, and the Java, SVG and IPE writers, hold no picture.
bool without_picture(const PlotState *s) { return picture(s) == nullptr; }

// The page writers' images (the PostScript family); null elsewhere.
const PageImageOps *page_images(const PlotState *s) { return vx_ops(s)->image; }

int pixel_bytes(const PlotState *s) { return s->image_rgb_pixels == 1 ? 3 : 1; }

bool inside(const PlotState *s, int x, int y) { return x >= 0 && x < s->win_width && y >= 0 && y < s->win_height; }

void swap_image_size(PlotState *s)
{
    std::swap(s->win_width, s->image_size[0]);
    std::swap(s->win_height, s->image_size[1]);
}

bool swaps_size(const PlotState *s) { return s->image_size_on == 1 && s->zbuf_raster_on_page == 0; }

// The true-colour raster behind a PostScript or PDF page, in the page's own
// background: its untouched pixels are the page (a z-buffer picture masks
// white away and shows what was drawn before it). Nothing changes when it
// cannot be had.
bool begin_page_raster(PlotState *s)
{
    int w = swaps_size(s) ? s->image_size[0] : s->win_width;
    int h = swaps_size(s) ? s->image_size[1] : s->win_height;
    int failure = 0;
    qqvini(s, s->page_width, s->page_height, &w, &h, 1, page_images(s)->white_page(s) ? 2 : 0, 1, &failure);
    if (failure != 0) return false;
    if (swaps_size(s)) swap_image_size(s);
    qqvvlt(s, s->colour_table_id, s->colour_table);
    qqwext(s, WIN_ATTR_TRANSPARENT, s->image_transparent_colour);
    return true;
}

// Where the raster lands on the page, in plot units, and which pixels.
bool place_image(PlotState *s, PageImage &p)
{
    const int W = s->win_width, H = s->win_height;
    const double PW = s->page_width, PH = s->page_height;
    p.rotated = PW > PH && s->page_orientation != 2;
    if (s->zbuf_raster_on_page == 1) {
        qqvcrp(s, &p.x1, &p.y1, &p.x2, &p.y2);
        if (p.x1 > p.x2) return false;
        const double sx = W > 1 ? PW / (W - 1) : 0.0, sy = H > 1 ? PH / (H - 1) : 0.0;
        p.x0 = p.x1 * sx;
        const double top = p.y1 * sy;
        p.wd = p.x2 * sx - p.x0 + 1;
        p.ht = p.y2 * sy - top + 1;
        p.yb = top + p.ht - 1;
        return true;
    }
    p.x1 = 0;
    p.y1 = 0;
    p.x2 = W - 1;
    p.y2 = H - 1;
    if (s->image_box_on == 1) {
        p.x0 = s->image_box[0];
        p.wd = s->image_box[2];
        p.ht = s->image_box[3];
        p.yb = static_cast<double>(s->image_box[1]) + s->image_box[3] - 1;
    } else {
        p.x0 = 0;
        p.yb = PH;
        p.wd = PW + 1;
        p.ht = PH + 1;
    }
    return true;
}

void end_page_raster(PlotState *s, bool shown)
{
    PageImage p;
    if (shown && place_image(s, p) && p.x2 >= p.x1 && p.y2 >= p.y1) page_images(s)->place(s, p);
    qqvfin(s);
    if (swaps_size(s)) swap_image_size(s);
}

// The pixel routines' common guard: image mode must be on.
PlotState *pixel_guard(const char *name)
{
    PlotState *s = jqqlev(1, 3, name);
    if (s == nullptr) return nullptr;
    if (s->image_mode_on == 0) {
        warnin(s, Warning::NoImgini);
        return nullptr;
    }
    return s;
}

// 2 with the smaller of a and b when it is below lo; 0 otherwise.
bool below(PlotState *s, int a, int b, int lo)
{
    const int m = std::min(a, b);
    if (m >= lo) return false;
    warni1(s, Warning::BadParameter, m);
    return true;
}

// The device check of rimage and wimage: screens and memory rasters.
bool picture_file_device(PlotState *s)
{
    if (!vx_ops(s)->own_pixels || s->win_record == nullptr) {
        warnin(s, Warning::IncompatibleFormat);
        return false;
    }
    return true;
}

// rows of count pixels from (x, y) in the pixel format of imgmod; rows < 0
// reads upwards.
void read_rows(PlotState *s, unsigned char *data, int x, int y, int count, int rows)
{
    const int rgb = s->image_rgb_pixels == 1 ? 1 : 0;
    picture(s)->read_pixels(s, data, x, y, count, rows, rgb);
}

void report_file_status(PlotState *s, int status)
{
    switch (status) {
    case IMAGE_FILE_ERROR: warnin(s, Warning::FileError); break;
    case IMAGE_FILE_NO_MEMORY: warnin(s, Warning::NoMemory); break;
    case IMAGE_FILE_FORMAT: warnin(s, Warning::BadFileFormat); break;
    case IMAGE_FILE_DEPTH: warnin(s, Warning::IncompatibleFormat); break;
    default: break;
    }
}

} // namespace

bool vx_image_mode_begin(PlotState *s)
{
    if (s->image_mode_on != 0) {
        warnin(s, Warning::NoImgfin);
        return false;
    }
    if (without_picture(s)) {
        warnin(s, Warning::IncompatibleFormat);
        return false;
    }
    qqstrk(s);
    if (!hold_picture(s, 0) || (page_images(s) != nullptr && !begin_page_raster(s))) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    s->image_mode_on = 1;
    return true;
}

namespace {

void end_image_mode(PlotState *s, bool shown)
{
    qqstrk(s);
    hold_picture(s, 1);
    if (page_images(s) != nullptr) end_page_raster(s, shown);
    s->image_mode_on = 0;
}

} // namespace

void vx_end_image_mode(PlotState *s) { end_image_mode(s, true); }

void vx_drop_image_mode(PlotState *s) { end_image_mode(s, false); }

// One row of count pixels at (x, y), cut to the picture as wpxrow cuts it.
void vx_write_pixel_row(PlotState *s, const unsigned char *data, int x, int y, int count)
{
    if (y < 0 || y >= s->win_height || x >= s->win_width || count <= 0) return;
    const int bytes = pixel_bytes(s);
    if (x < 0) {
        if (count <= -static_cast<int64_t>(x)) return;
        data += static_cast<std::size_t>(-static_cast<int64_t>(x)) * bytes;
        count += x;
        x = 0;
    }
    count = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(s->win_width) - x));
    if (count <= 0) return;
    const int rgb = s->image_rgb_pixels == 1 ? 1 : 0;
    picture(s)->write_pixel_row(s, data, x, y, count, rgb);
}

namespace {

void end_at_plot_end(PlotState *s)
{
    if (s->image_mode_on != 0) vx_end_image_mode(s);
}

const bool g_plot_end_registered = vx_register_plot_end(PlotEnd::ImageMode, end_at_plot_end);

} // namespace

extern "C" {

VXL_API void imgini(void)
{
    PlotState *s = jqqlev(1, 3, "imgini");
    if (s != nullptr) vx_image_mode_begin(s);
}

VXL_API void imgfin(void)
{
    PlotState *s = pixel_guard("imgfin");
    if (s != nullptr) vx_end_image_mode(s);
}

VXL_API void wpixel(int x, int y, int colour)
{
    PlotState *s = pixel_guard("wpixel");
    if (s == nullptr) return;
    picture(s)->write_pixel(s, x, y, colour);
}

VXL_API void wpxrow(const unsigned char *data, int x, int y, int n)
{
    PlotState *s = pixel_guard("wpxrow");
    if (s == nullptr || data == nullptr) return;
    vx_write_pixel_row(s, data, x, y, n);
}

VXL_API void wpixls(const unsigned char *data, int x, int y, int nw, int nh)
{
    PlotState *s = pixel_guard("wpixls");
    if (s == nullptr || data == nullptr || nw <= 0 || nh <= 0) return;
    const bool up = s->image_bottom_first == 1;
    const int64_t first = y, last = up ? static_cast<int64_t>(y) - nh + 1 : static_cast<int64_t>(y) + nh - 1;
    const int64_t top = std::min(first, last), bottom = std::max(first, last);
    if (x >= s->win_width || top >= s->win_height || static_cast<int64_t>(x) + nw <= 0 || bottom < 0) return;
    const std::size_t row_bytes = static_cast<std::size_t>(nw) * pixel_bytes(s);
    for (int k = 0; k < nh; ++k) {
        const int64_t target = up ? first - k : first + k;
        if (target < 0 || target >= s->win_height) continue;
        vx_write_pixel_row(s, data + row_bytes * static_cast<std::size_t>(k), x, static_cast<int>(target), nw);
    }
}

VXL_API void rpixel(int x, int y, int *colour)
{
    PlotState *s = pixel_guard("rpixel");
    if (s == nullptr) return;
    if (!inside(s, x, y)) {
        warnin(s, Warning::OutOfScreen);
        return;
    }
    int value = 0;
    const int rgb = s->image_rgb_pixels == 1 ? 1 : 0;
    picture(s)->read_pixel(s, x, y, &value, rgb);
    if (colour != nullptr) *colour = value;
}

VXL_API void rpxrow(unsigned char *data, int x, int y, int n)
{
    PlotState *s = pixel_guard("rpxrow");
    if (s == nullptr || n <= 0) return;
    if (x < 0 || static_cast<int64_t>(x) + n - 1 >= s->win_width || y < 0 || y >= s->win_height) {
        warnin(s, Warning::OutOfScreen);
        return;
    }
    if (data != nullptr) read_rows(s, data, x, y, n, 1);
}

VXL_API void rpixls(unsigned char *data, int x, int y, int nw, int nh)
{
    PlotState *s = pixel_guard("rpixls");
    if (s == nullptr || nw <= 0 || nh <= 0) return;
    const bool up = s->image_bottom_first == 1;
    const int64_t x2 = static_cast<int64_t>(x) + nw - 1;
    const int64_t y2 = up ? static_cast<int64_t>(y) - nh + 1 : static_cast<int64_t>(y) + nh - 1;
    if (x < 0 || x2 >= s->win_width || y < 0 || y >= s->win_height || y2 < 0 || y2 >= s->win_height) {
        warnin(s, Warning::OutOfScreen);
        return;
    }
    if (data != nullptr) read_rows(s, data, x, y, nw, up ? -nh : nh);
}

VXL_API void rimage(const char *file)
{
    PlotState *s = jqqlev(1, 3, "rimage");
    if (s == nullptr || !picture_file_device(s)) return;
    qqstrk(s);
    char name[257];
    qqscpy(name, file != nullptr ? file : "", 256);
    int refused = 0;
    VxNewFile *out = nullptr;
    std::FILE *f = vx_open_new_file(s, name, "wb", &out, &refused);
    if (f == nullptr) return;
    int status = 0;
    picture(s)->picture_file(s, f, name, 0, &status);
    // A write error of the file is reported as it is closed, with the name
    // and the reason; a picture that could not be written whole leaves no
    // file (an earlier one of the name stays).
    if (status != IMAGE_FILE_OK && !(status == IMAGE_FILE_ERROR && std::ferror(f) != 0)) {
        report_file_status(s, status);
        vx_drop_new_file(out, f);
        return;
    }
    vx_finish_new_file(s, out, f);
}

VXL_API void wimage(const char *file)
{
    PlotState *s = jqqlev(1, 3, "wimage");
    if (s == nullptr || !picture_file_device(s)) return;
    char name[257];
    qqscpy(name, file != nullptr ? file : "", 256);
    int status = 0;
    picture(s)->picture_file(s, nullptr, name, 1, &status);
    // A file that cannot be opened: its name and the system's reason.
    const int unreadable = status == IMAGE_FILE_ERROR ? vx_read_refused(name) : 0;
    if (unreadable != 0)
        vx_file_warning(s, Warning::FileError, name, unreadable);
    else
        report_file_status(s, status);
}

VXL_API void imgbox(int x, int y, int nw, int nh)
{
    PlotState *s = chkini("imgbox");
    if (below(s, x, y, 0) || below(s, nw, nh, 1)) return;
    s->image_box_on = 1;
    s->image_box[0] = x;
    s->image_box[1] = jqqyvl(s, y);
    s->image_box[2] = nw;
    s->image_box[3] = nh;
}

VXL_API void imgclp(int x, int y, int nw, int nh)
{
    PlotState *s = chkini("imgclp");
    if (below(s, x, y, 0) || below(s, nw, nh, 1)) return;
    if (static_cast<int64_t>(x) + nw > s->win_width || static_cast<int64_t>(y) + nh > s->win_height) {
        warni1(s, Warning::BadParameter, static_cast<int64_t>(x) + nw > s->win_width ? nw : nh);
        return;
    }
    s->image_clip_set = 1;
    s->image_clip_rect[0] = x;
    s->image_clip_rect[1] = y;
    s->image_clip_rect[2] = nw;
    s->image_clip_rect[3] = nh;
}

VXL_API void imgfmt(const char *format)
{
    PlotState *s = jqqlev(0, 0, "imgfmt");
    if (s == nullptr) return;
    char key[4];
    qqscpy(key, format != nullptr ? format : "", 3);
    const int i = jqqind(s, "IND +RGB +BIL ", 3, key);
    if (i != 0) s->image_format = i - 1;
}

VXL_API void imgmod(const char *mode)
{
    PlotState *s = chkini("imgmod");
    char key[4];
    qqscpy(key, mode != nullptr ? mode : "", 3);
    switch (jqqind(s, "IND +RGB +TOP +BOT ", 4, key)) {
    case 1: s->image_rgb_pixels = 0; break;
    case 2: s->image_rgb_pixels = 1; break;
    case 3: s->image_bottom_first = 0; break;
    case 4: s->image_bottom_first = 1; break;
    default: break;
    }
}

VXL_API void imgsiz(int nw, int nh)
{
    PlotState *s = chkini("imgsiz");
    if (below(s, nw, nh, 1)) return;
    s->image_size_on = 1;
    s->image_size[0] = nw;
    s->image_size[1] = nh;
}

VXL_API void imgtpr(int colour)
{
    PlotState *s = chkini("imgtpr");
    s->image_transparent_colour = colour;
    qqwext(s, WIN_ATTR_TRANSPARENT, colour);
}

} // extern "C"
