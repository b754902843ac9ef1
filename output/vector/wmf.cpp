// The WMF and EMF writer: the metafile record of a plot, its pens,
// lines, rectangles and polygons, the placeable form, wmfmod, and the
// devices' tables.
#include "output/vector/wmf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/files.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "kernel/units.h"
#include "kernel/window_record.h"
#include "platform/metafile.h"
#include "platform/paths.h"

namespace {

// Logical coordinates of a WMF are 16-bit.
constexpr int kWmfMaxExtent = 32700;
constexpr int kFileNameMax = 256;
constexpr uint32_t kWhite = 0xFFFFFF;

WmfRecord *record_of(const PlotState *s) { return s->wmf_record; }
VxMetafile *context_of(const PlotState *s)
{
    const WmfRecord *w = record_of(s);
    return w != nullptr ? w->metafile_dc.metafile : nullptr;
}

uint32_t colour_ref(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
           static_cast<uint32_t>(b & 0xFF) << 16;
}

// The window set's drawing context goes back to none when the metafile
// ends, unless a window took it meanwhile.
void detach(PlotState *s, WmfRecord *w)
{
    WindowRecord *r = s->win_record;
    if (r != nullptr && r->win_set != nullptr && r->win_set->win_draw_dc == &w->metafile_dc)
        r->win_set->win_draw_dc = nullptr;
}

void free_record(PlotState *s)
{
    WmfRecord *w = record_of(s);
    if (w == nullptr) return;
    detach(s, w);
    vx_mf_discard(w->metafile_dc.metafile);
    // The stream is the plot file's: the kernel closes or removes it.
    w->stream = nullptr;
    std::free(w->polygon_points);
    std::free(w);
    s->wmf_record = nullptr;
}

// A plot abandoned by delglb or thrfin takes its metafile with it.
const bool g_release_registered = vx_register_release_hook(free_record);

// The clipping rectangle of the window driver reaches the metafile when
// it changes.
void sync_clip(PlotState *s)
{
    WmfRecord *w = record_of(s);
    const WindowRecord *r = s->win_record;
    if (w == nullptr || w->metafile_dc.metafile == nullptr || r == nullptr) return;
    const int32_t *c = r->dev_clip_rect;
    const int32_t rect[4] = {std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]) + 1,
                             std::max(c[1], c[3]) + 1};
    const int on = r->dev_clip_active != 0 ? 1 : 0;
    if (on == w->clip_on && (on == 0 || std::equal(rect, rect + 4, w->clip_rect))) return;
    w->clip_on = on;
    std::copy(rect, rect + 4, w->clip_rect);
    vx_mf_set_clip(w->metafile_dc.metafile, on != 0 ? rect : nullptr);
}

} // namespace

void vx_wmf_placeable_header(int width, int height, int units_254, uint8_t out[22])
{
    const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                static_cast<uint16_t>(units_254 != 0 ? 254 : 1440), 0, 0};
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) {
        sum ^= words[i];
        out[2 * i] = static_cast<uint8_t>(words[i]);
        out[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    out[20] = static_cast<uint8_t>(sum);
    out[21] = static_cast<uint8_t>(sum >> 8);
}

void qqwmf1(PlotState *s, int device, const char *file, std::FILE *stream, int width, int height, int placeable,
            int units_254, int *status)
{
    WindowRecord *r = vx_window_record(s);
    if (r->win_set == nullptr) qqInitGlobalVar(r, 2);
    WmfRecord *w = record_of(s);
    if (w == nullptr) {
        w = static_cast<WmfRecord *>(std::calloc(1, sizeof(WmfRecord)));
        if (w == nullptr) {
            *status = -2;
            return;
        }
        s->wmf_record = w;
    }
    const bool emf = device == DEV_EMF;
    w->device = device;
    w->placeable = emf ? 0 : placeable;
    w->units_254 = units_254;
    w->width = width;
    w->height = height;
    qqscpy(w->file_name, file, kFileNameMax);
    w->stream = stream;
    int ref_w = 0, ref_h = 0, bits = 0;
    vx_ws_screen(&ref_w, &ref_h, &bits);
    VxMetafile *mf = w->stream != nullptr ? vx_mf_create(emf ? VxMetafileKind::Emf : VxMetafileKind::Wmf, w->stream,
                                                         width, height, ref_w, ref_h)
                                          : nullptr;
    if (mf == nullptr) {
        free_record(s);
        *status = -1;
        return;
    }
    w->metafile_dc = VxSurface{width, height, 0, nullptr, mf, 0};
    if (!emf) {
        vx_mf_set_map_mode(mf, kMfAnisotropic);
        vx_mf_set_window_org(mf, 0, 0);
        vx_mf_set_window_ext(mf, width + 20, height + 20);
    }
    r->win_set->win_draw_dc = &w->metafile_dc;
    w->pen_selected = 0;
    r->win_screen_mode = 0;
    w->white_brush = vx_mf_create_brush(mf, kWhite);
    w->previous_brush = vx_mf_select(mf, w->white_brush);
    w->null_pen = vx_mf_create_pen(mf, kMfPenNull, 0, 0);
    w->clip_on = 0;
    *status = 0;
}

void qqwmf2(PlotState *s)
{
    WmfRecord *w = record_of(s);
    if (w == nullptr) return;
    detach(s, w);
    VxMetafile *mf = w->metafile_dc.metafile;
    w->metafile_dc.metafile = nullptr;
    std::FILE *f = w->stream;
    // The placeable header goes in front of the metafile's own bytes, which
    // the close writes; the file takes its name only once it is whole.
    if (mf != nullptr && w->placeable != 0 && f != nullptr) {
        uint8_t header[22];
        vx_wmf_placeable_header(w->width, w->height, w->units_254, header);
        std::fwrite(header, 1, sizeof header, f);
    }
    const int closed = mf != nullptr ? vx_mf_close(mf) : -1;
    // A write error of the file is reported as the kernel closes it, with
    // the name and the reason; any other failure here, and the cut file is
    // not kept.
    const bool write_failed = f != nullptr && std::ferror(f) != 0;
    if (closed == -2) warnin(s, Warning::NoMemory);
    if (closed == -1 && !write_failed) warnin(s, Warning::FileError);
    if (closed != 0 && !write_failed) vx_plot_file_failed(s);
    free_record(s);
}

void qqwmf3(PlotState *s, int r, int g, int b, int pen_width)
{
    WmfRecord *w = record_of(s);
    VxMetafile *mf = context_of(s);
    if (mf == nullptr) return;
    const uint32_t colour = colour_ref(r, g, b);
    WindowRecord *rec = s->win_record;
    if (rec != nullptr && rec->win_set != nullptr) rec->win_set->win_colour = colour;
    const int pen = vx_mf_create_pen(mf, kMfPenSolid, pen_width, colour);
    vx_mf_set_text_colour(mf, colour);
    if (pen == 0) return;
    const int replaced = vx_mf_select(mf, pen);
    // The context's own pen is not ours to delete.
    if (w->pen_selected != 0) vx_mf_delete(mf, replaced);
    w->pen_selected = 1;
}

void qqwmf4(PlotState *s, int x, int y, int op)
{
    VxMetafile *mf = context_of(s);
    if (mf == nullptr) return;
    if (op == PATH_DRAW)
        vx_mf_line_to(mf, x, y);
    else
        vx_mf_move_to(mf, x, y);
}

void qqwmf5(PlotState *s, int x, int y, int width, int height, int r, int g, int b)
{
    VxMetafile *mf = context_of(s);
    if (mf == nullptr) return;
    const int brush = vx_mf_create_brush(mf, colour_ref(r, g, b));
    if (brush == 0) return;
    const int brush_before = vx_mf_select(mf, brush);
    // The rectangle has no outline: the null pen stands in for the pen.
    const int pen_before = vx_mf_select(mf, record_of(s)->null_pen);
    vx_mf_rectangle(mf, x, y, x + width, y + height);
    if (pen_before != 0) vx_mf_select(mf, pen_before);
    vx_mf_select(mf, brush_before);
    vx_mf_delete(mf, brush);
}

void qqwmf6(PlotState *s, int a, int b, int op)
{
    WmfRecord *w = record_of(s);
    if (w == nullptr) return;
    if (op == 1) {
        std::free(w->polygon_points);
        w->polygon_count = 0;
        w->polygon_capacity = 0;
        w->polygon_points = a > 0 ? static_cast<int32_t *>(std::malloc(2 * sizeof(int32_t) * a)) : nullptr;
        if (w->polygon_points != nullptr) w->polygon_capacity = a;
        return;
    }
    if (op != 9) {
        // Points beyond the room made for them are dropped.
        if (w->polygon_count >= w->polygon_capacity) return;
        w->polygon_points[2 * w->polygon_count] = a;
        w->polygon_points[2 * w->polygon_count + 1] = b;
        w->polygon_count += 1;
        return;
    }
    VxMetafile *mf = w->metafile_dc.metafile;
    const WindowRecord *r = s->win_record;
    if (mf != nullptr && w->polygon_count > 0 && r != nullptr && r->win_set != nullptr) {
        const int brush = vx_mf_create_brush(mf, r->win_set->win_colour);
        if (brush != 0) {
            const int before = vx_mf_select(mf, brush);
            vx_mf_polygon(mf, w->polygon_points, w->polygon_count);
            vx_mf_select(mf, before);
            vx_mf_delete(mf, brush);
        }
    }
    std::free(w->polygon_points);
    w->polygon_points = nullptr;
    w->polygon_count = 0;
    w->polygon_capacity = 0;
}

void xjpoly(PlotState *s, double *x, double *y, int n)
{
    qqwmf6(s, n, 0, 1);
    for (int i = 0; i < n; ++i) {
        double u, v;
        vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &u, &v);
        qqwmf6(s, vx_device_int(u), vx_device_int(v), 2);
    }
    qqwmf6(s, 0, 0, 9);
}

void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled)
{
    double w, h;
    vx_oriented_page(s, &w, &h);
    *rescaled = 0;
    // A scale factor beyond any page saturates the extent (a WMF then
    // refuses the page) instead of overflowing it.
    *nx = vx_device_int(w * *res);
    *ny = vx_device_int(h * *res);
    if (s->dev_code == DEV_WMF && (*nx > kWmfMaxExtent || *ny > kWmfMaxExtent)) {
        *res = vx_page_scale(s);
        *nx = vx_device_int(w * *res);
        *ny = vx_device_int(h * *res);
        *rescaled = 1;
    }
}

namespace {

double wmf_resolution(const PlotState *s) { return vx_page_scale(s) * kTwipsPerTenth; }

// The picture size, and the metafile on the plot file, which is named and
// created under the file-creation lock.
int wmf_begin(PlotState *s)
{
    double res = s->dev_resolution;
    int nx, ny, rescaled;
    vx_wmf_extent(s, &res, &nx, &ny, &rescaled);
    s->dev_resolution = res;
    // Even in tenths of a millimetre the page does not fit the 16-bit
    // coordinates of a WMF: the file would be corrupt.
    if (s->dev_code == DEV_WMF && (nx > kWmfMaxExtent || ny > kWmfMaxExtent)) return static_cast<int>(Warning::BadParameter);
    if (!vx_open_plot_file(s, "wb")) return -1;
    int status = 0;
    qqwmf1(s, s->dev_code, s->file_plot_name, s->file_plot_stream, nx, ny, s->wmf_format, rescaled, &status);
    if (status != 0) return status == -2 ? static_cast<int>(Warning::NoMemory) : static_cast<int>(Warning::FileError);
    if (s->dev_code == DEV_EMF && s->dev_background_mode != 2) qqwmf5(s, 0, 0, nx + 1, ny + 1, 0, 0, 0);
    return 0;
}

int wmf_end(PlotState *s)
{
    qqwmf2(s);
    return 1;
}

void wmf_clip(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    vx_window_clip_plot(s, x1, y1, x2, y2, reset);
    sync_clip(s);
}

void wmf_point(PlotState *s, double u, double v, int op) { qqwmf4(s, sat_int(u), sat_int(v), op); }

void wmf_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqwmf3(s, c.red, c.green, c.blue, s->wmf_pen_width);
}

bool wmf_polygon(PlotState *s, double *x, double *y, int n)
{
    xjpoly(s, x, y, n);
    return true;
}

void wmf_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    int a[2], b[2];
    vx_pixel_box(s, x1, y1, x2, y2, a, b);
    qqstrk(s);
    qqwmf5(s, a[0], a[1], b[0] - a[0] + 1, b[1] - a[1] + 1, c.red, c.green, c.blue);
}

bool hardware_widths(const PlotState *s) { return s->line_hardware_width == 1; }

// The pen of a WMF: n x r units above a width of 2, else 2.5 x r; the
// colour is selected again to rebuild it.
void wmf_line_width(PlotState *s, int n)
{
    const double r = s->dev_resolution;
    s->wmf_pen_width = (n > 2 && hardware_widths(s)) ? sat_int(n * r) : sat_int(2.5 * r);
    qqsclr(s, s->colour_current);
    if (hardware_widths(s)) s->line_width = -n;
}

void wmf_pen_width(PlotState *s, double x)
{
    const double r = s->dev_resolution;
    if (!hardware_widths(s))
        s->wmf_pen_width = sat_int(2.5 * r);
    else if (x < 0.99)
        s->wmf_pen_width = sat_int(r * x * 2.5);
    else if (x < 3.0)
        s->wmf_pen_width = sat_int(2.5 * r);
    else
        s->wmf_pen_width = sat_int(r * x);
    qqsclr(s, s->colour_current);
    if (hardware_widths(s)) s->line_width = vx_device_width_mark(x);
}

// The pen of an EMF: n x r units rounded, at least 1, where the window
// system draws widths; 1 otherwise. The rounding is the one of the screen
// and raster pens, whose pixel mapping EMF shares, so a thick line is as
// wide in an EMF as in a PNG. penwid takes the rounded width.
void emf_line_width(PlotState *s, int n)
{
    if (hardware_widths(s) && s->dev_window_system != 0) {
        s->wmf_pen_width = std::max(1, sat_int(n * s->dev_resolution + 0.5));
        qqsclr(s, s->colour_current);
        s->line_width = -n;
    } else {
        s->wmf_pen_width = 1;
    }
}

// The pen of the records: wmf_pen_width logical units (at least one), with
// the round ends of a pen that names none.
bool wmf_stroke_pen(const PlotState *s, double *width, int *cap)
{
    *width = std::max(1, s->wmf_pen_width);
    *cap = 1;
    return true;
}

constexpr DeviceOps wmf_ops(uint8_t traits, bool white, float hatch, double (*resolution)(const PlotState *),
                            void (*line_width)(PlotState *, int), void (*pen_width)(PlotState *, double))
{
    return DeviceOps{
        .family = DeviceFamily::Wmf,
        .mapping = DeviceMapping::Pixel,
        .integer_units = true,
        .plot_file = PlotFile::Own,
        .bits_per_pixel = 24,
        .white_by_default = white,
        .colour_traits = traits,
        .pixel_counts = true,
        .font_kinds = FONTS_WINDOWS,
        .hardware_font = FONTS_WINDOWS,
        .solid_hatch_spacing = hatch,
        .grain = 1.0, // a logical unit
        .finer = true,
        .stroke_pen = wmf_stroke_pen,
        .driver = "vxldrv",
        .driver_paper_options = true,
        .resolution = resolution,
        .begin_plot = wmf_begin,
        .end_plot = wmf_end,
        .point = wmf_point,
        .colour = wmf_colour,
        .polygon = wmf_polygon,
        .box = wmf_box,
        .line_width = line_width,
        .pen_width = pen_width,
        .line_cap = vx_window_line_cap,
        .line_join = vx_window_line_join,
        .clip = wmf_clip,
    };
}

// WMF lines are drawn for paper, and its solid hatching has closer lines;
// EMF pictures fit the window size and have a white page by default.
constexpr DeviceOps kWmfOps = wmf_ops(COLOUR_PAPER | COLOUR_PAPER_WHITE | COLOUR_PAPER_ROLES | COLOUR_FIXED_ROLES,
                                      false, 0.39999f, wmf_resolution, wmf_line_width, wmf_pen_width);
constexpr DeviceOps kEmfOps =
    wmf_ops(COLOUR_WHITE_PAGE | COLOUR_FIXED_ROLES, true, 0.99999f, nullptr, emf_line_width, nullptr);

constexpr DeviceFormat kFormats[] = {{"WMF ", DEV_WMF, "wmf"}, {"EMF ", DEV_EMF, "emf"}, {}};

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_wmf_register()
{
    return vx_register_device(DEV_WMF, DEV_WMF, &kWmfOps) &&
           vx_register_device(DEV_EMF, DEV_EMF, &kEmfOps) &&
           vx_register_formats(kFormats);
}

extern "C" {

VXL_API void wmfmod(const char *value, const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "wmfmod");
    if (s == nullptr) return;
    if (!vx_option_key(s, keyword, "FORM")) return;
    const int k = jqqind(s, "STAN+PLAC", 2, value);
    if (k != 0) s->wmf_format = k - 1;
}

} // extern "C"
