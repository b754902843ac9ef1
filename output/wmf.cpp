// The WMF and EMF devices' tables and what is built of their writer.
#include "output/wmf.h"

#include <algorithm>

#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/units.h"

// The records wait for the WMF/EMF writer; until then its files stay
// empty.
void qqwmf4(PlotState *, int, int, int) {}
void qqwmf3(PlotState *, int, int, int, int) {}
void xjpoly(PlotState *, double *, double *, int) {}
void qqwmf5(PlotState *, int, int, int, int, int, int, int) {}

namespace {

// Logical coordinates of a WMF are 16-bit.
constexpr int kWmfMaxExtent = 32700;

} // namespace

void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled)
{
    double w, h;
    vx_oriented_page(s, &w, &h);
    *rescaled = 0;
    *nx = static_cast<int>(w * *res + 0.5);
    *ny = static_cast<int>(h * *res + 0.5);
    if (s->dev_code == DEV_WMF && (*nx > kWmfMaxExtent || *ny > kWmfMaxExtent)) {
        *res = vx_page_scale(s);
        *nx = static_cast<int>(w * *res + 0.5);
        *ny = static_cast<int>(h * *res + 0.5);
        *rescaled = 1;
    }
}

namespace {

double wmf_resolution(const PlotState *s) { return vx_page_scale(s) * kTwipsPerTenth; }

// The picture size, and the file under the file-creation lock: the writer
// creates it here (qqwmf1 with nx, ny, wmf_format and rescaled; status -1
// warning 36, -2 warning 53) and fills a non-white EMF page after the lock.
int wmf_begin(PlotState *s)
{
    double res = s->dev_resolution;
    int nx, ny, rescaled;
    vx_wmf_extent(s, &res, &nx, &ny, &rescaled);
    s->dev_resolution = res;
    const int refused = vx_lock_free_name(s);
    if (refused != 0) return refused;
    qqmutex(1);
    return 0;
}

// The writer finishes the file here (qqwmf2).
int wmf_end(PlotState *) { return 1; }

void wmf_point(PlotState *s, double u, double v, int op) { qqwmf4(s, static_cast<int>(u), static_cast<int>(v), op); }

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
    s->wmf_pen_width = (n > 2 && hardware_widths(s)) ? static_cast<int>(n * r) : static_cast<int>(2.5 * r);
    qqsclr(s, s->colour_current);
    if (hardware_widths(s)) s->line_width = -n;
}

void wmf_pen_width(PlotState *s, double x)
{
    const double r = s->dev_resolution;
    if (!hardware_widths(s))
        s->wmf_pen_width = static_cast<int>(2.5 * r);
    else if (x < 0.99)
        s->wmf_pen_width = static_cast<int>(r * x * 2.5);
    else if (x < 3.0)
        s->wmf_pen_width = static_cast<int>(2.5 * r);
    else
        s->wmf_pen_width = static_cast<int>(r * x);
    qqsclr(s, s->colour_current);
    if (hardware_widths(s)) s->line_width = vx_device_width_mark(x);
}

// The pen of an EMF: n x r units, at least 1, where the window system
// draws widths; 1 otherwise. penwid takes the rounded width.
void emf_line_width(PlotState *s, int n)
{
    if (hardware_widths(s) && s->dev_window_system != 0) {
        s->wmf_pen_width = std::max(1, static_cast<int>(n * s->dev_resolution));
        qqsclr(s, s->colour_current);
        s->line_width = -n;
    } else {
        s->wmf_pen_width = 1;
    }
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
        .font_kinds = FONTS_WINDOWS,
        .hardware_font = FONTS_WINDOWS,
        .solid_hatch_spacing = hatch,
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
        .clip = vx_window_clip_plot,
    };
}

// WMF lines are drawn for paper, and its solid hatching has closer lines;
// EMF pictures fit the window size and have a white page by default.
constexpr DeviceOps kWmfOps = wmf_ops(COLOUR_PAPER | COLOUR_PAPER_WHITE | COLOUR_PAPER_ROLES | COLOUR_FIXED_ROLES,
                                      false, 0.39999f, wmf_resolution, wmf_line_width, wmf_pen_width);
constexpr DeviceOps kEmfOps =
    wmf_ops(COLOUR_WHITE_PAGE | COLOUR_FIXED_ROLES, true, 0.99999f, nullptr, emf_line_width, nullptr);

const bool g_registered =
    vx_register_device(DEV_WMF, DEV_WMF, &kWmfOps) && vx_register_device(DEV_EMF, DEV_EMF, &kEmfOps);

} // namespace
