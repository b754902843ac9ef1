// The raster devices' table (TIFF, IMAG, VIRT, PNG, PPM, BMP, GIF: codes
// 601 to 700): the seam draws into the memory raster, vxlini creates it and
// vxlfin writes it as the image file of the device (VIRT keeps it in memory
// only) and releases it. The same drawing serves the transparency layer in
// front of a window (vx_raster_layer_ops).
#include <cstdint>
#include <cstdio>

#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_draw.h"
#include "output/raster/raster_files.h"

namespace {

// Each device's picture file, in the format its keyword names. VIRT keeps
// its picture in memory: no file, no extension.
constexpr DeviceFormat kFormats[] = {
    {"TIFF", DEV_TIFF, "tif", RASTER_FILE_TIFF}, {"IMAG", DEV_IMAG, "img", RASTER_FILE_IMAGE},
    {"VIRT", DEV_VIRT, nullptr},                 {"PNG ", DEV_PNG, "png", RASTER_FILE_PNG},
    {"PPM ", DEV_PPM, "ppm", RASTER_FILE_PPM},   {"BMP ", DEV_BMP, "bmp", RASTER_FILE_BMP},
    {"GIF ", DEV_GIF, "gif", RASTER_FILE_GIF},   {},
};

// The picture file's format of the device (0: none).
int picture_file_type(int32_t code)
{
    for (const DeviceFormat *f = kFormats; f->keyword != nullptr; ++f)
        if (f->code == code) return f->file_type;
    return 0;
}

// The raster's clip rectangle becomes the page's pixels, its switch left
// as it is. A raster that winsiz makes taller or wider than its page
// reaches past the page; lines are cut at the page's edge before they reach
// the device, but polygon fills and bitmap characters keep only to the clip
// rectangle, which the clipping routines set to the page after a clip and
// which would otherwise be the whole raster until then.
void clip_to_page(PlotState *s)
{
    int a[2], b[2];
    vx_pixel_box(s, 0, 0, s->page_width, s->page_height, a, b);
    int32_t *rect = s->win_record->dev_clip_rect;
    rect[0] = a[0];
    rect[1] = a[1];
    rect[2] = b[0];
    rect[3] = b[1];
}

// The raster of win_width x win_height pixels in the background and the
// image format (PPM is always true colour); no memory gives warning 53.
int raster_begin(PlotState *s)
{
    const bool rgb = s->image_format == 1 || s->dev_code == DEV_PPM;
    s->dev_bits_per_pixel = rgb ? 24 : 8;
    int failure = 0;
    qqvini(s, s->page_width, s->page_height, &s->win_width, &s->win_height, s->win_place_mode,
           s->dev_background_mode, s->dev_code == DEV_PPM ? 1 : s->image_format, &failure);
    if (failure != 0) return 53;
    clip_to_page(s);
    return 0;
}

// The image file of the device, then the raster goes. A writer that
// failed has reported why; its cut file is not kept (vxlfin removes it,
// with no second warning).
int raster_end(PlotState *s)
{
    FILE *f = s->file_plot_stream;
    if (f != nullptr && qqrfil(s, f, s->file_plot_name, picture_file_type(s->dev_code)) != 0) vx_plot_file_failed(s);
    qqvfin(s);
    return 1;
}

// VIRT keeps its picture in memory only: no file to write or to name.
int virtual_end(PlotState *s)
{
    qqvfin(s);
    return 0;
}

void raster_point(PlotState *s, double u, double v, int op) { qqvdrw(s, static_cast<int>(u), static_cast<int>(v), op); }

// The vertices as pixel-mapped doubles (origin added, not rounded); an
// overflow of the scan line's intersections gives warning 26.
bool raster_polygon(PlotState *s, double *x, double *y, int n)
{
    vx_pixel_polygon(s, x, y, n);
    int failed = 0;
    qqvpol(s, x, y, n, &failed);
    if (failed != 0) warnin(s, Warning::TooManyIntersections);
    return true;
}

void raster_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    int a[2], b[2];
    vx_pixel_box(s, x1, y1, x2, y2, a, b);
    qqstrk(s);
    qqvfll(s, a[0], a[1], b[0], b[1], colour);
}

constexpr DeviceOps raster_ops(PlotFile file, int (*begin)(PlotState *), int (*end)(PlotState *))
{
    return DeviceOps{
        .family = DeviceFamily::Raster,
        .mapping = DeviceMapping::Pixel,
        .integer_units = true,
        .plot_file = file,
        .colour_traits = COLOUR_WHITE_PAGE,
        .pixel_pictures = true,
        .device_frames = true,
        .own_pixels = true,
        .pixel_counts = true,
        .device_symbols = 0xFFFFFFu,
        .font_kinds = FONTS_BITMAP,
        .grain = 1.0, // a pixel of the picture
        .stroke_pen = vx_window_stroke_pen,
        .driver = "vxlhpj",
        .begin_plot = begin,
        .end_plot = end,
        .point = raster_point,
        .path = vx_raster_path,
        .colour = qqvclr,
        .polygon = raster_polygon,
        .box = raster_box,
        .pixel_triangle = qqvftr,
        .pixel = qqvpix,
        .symbol = qqvsym,
        .erase = qqvers,
        .colour_table = vx_raster_colour_table,
        .raster_target = &vx_memory_raster_target,
        .line_width = vx_window_line_width,
        .line_cap = vx_window_line_cap,
        .line_join = vx_window_line_join,
        .clip = vx_window_clip_plot,
        .clip_pixels = vx_window_clip,
    };
}

constexpr DeviceOps kRasterOps = raster_ops(PlotFile::Binary, raster_begin, raster_end);
constexpr DeviceOps kVirtualOps = raster_ops(PlotFile::None, raster_begin, virtual_end);

} // namespace

// A layer opens and closes inside a plot: it begins and ends none.
const DeviceOps vx_raster_layer_ops = raster_ops(PlotFile::None, nullptr, nullptr);

// The device tables of this writer, registered by output/writers.cpp.
bool vx_raster_device_register()
{
    return vx_register_device(601, 700, &kRasterOps) &&
           vx_register_device(DEV_VIRT, DEV_VIRT, &kVirtualOps) &&
           vx_register_formats(kFormats);
}
