// The IPE device's table and what is built of its writer.
#include "output/ipe.h"

#include <algorithm>
#include <cmath>

#include "kernel/byte_sink.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/numfmt.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/units.h"

// The entries wait for the IPE writer; until then an IPE file holds the
// path elements of solid areas and the page breaks only.
void qqipe2(PlotState *, double, double, int) {}
void qqipe3(PlotState *, int, int, int) {}
void qqipe4(PlotState *, double, double, double, double, int, int, int) {}
void qqipe5(PlotState *, int, double, double, double) {}
int qqipec(int, int, int, char *text, int size)
{
    if (size > 0) text[0] = '\0';
    return 0;
}

namespace {

// Points per plot unit at scale S.
double ipe_resolution(const PlotState *s) { return vx_page_scale(s) * kPointsPerTenth; }

// The header (qqipe2 PATH_HEAD) comes here.
int ipe_begin(PlotState *) { return 0; }

// The trailer (qqipe2 PATH_END) comes here.
int ipe_end(PlotState *) { return 1; }

// The pending path, then the next page element.
void ipe_new_page(PlotState *s)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    vx_plot_write(s, "</page>\n<page>\n");
}

void ipe_point(PlotState *s, double u, double v, int op) { qqipe2(s, u, v, op); }

void ipe_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqipe3(s, c.red, c.green, c.blue);
}

// A path element filled and stroked in svg_colour_rgb, after the writer's
// pending path; the vertices as the polygon of SVG.
bool ipe_polygon(PlotState *s, double *x, double *y, int n)
{
    const bool projected = s->plot3d_plane_state == 2 || s->plot3d_plane_state == 3;
    if (!projected && !vx_inside_clip_window(s, x, y, n)) return false;
    qqipe2(s, 0, 0, PATH_FLUSH);
    char colour[64];
    qqipec(s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2], colour, sizeof colour);
    TextLine line("<path layer=\"alpha\" fill=\"");
    line.add(colour).add("\" stroke=\"").add(colour).add("\">\n");
    for (int i = 0; i <= n; ++i) {
        const int k = i < n ? i : 0;
        double u, v;
        vx_map_point(s, DeviceMapping::Upright, x[k] + s->origin_x, y[k] + s->origin_y, &u, &v);
        line.fix(u, 1).add(" ").fix(v, 1).add(i == 0 ? " m\n" : " l\n");
    }
    vx_plot_write(s, line.add("</path>\n"));
    return true;
}

// The lower left and upper right corners on the upright page.
void ipe_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Upright, x1, y2, &u1, &v1);
    vx_map_point(s, DeviceMapping::Upright, x2, y1, &u2, &v2);
    qqstrk(s);
    qqipe4(s, u1 < u2 ? u1 : u2, v1 < v2 ? v1 : v2, u1 < u2 ? u2 : u1, v1 < v2 ? v2 : v1, c.red, c.green, c.blue);
}

bool hardware_widths(const PlotState *s) { return s->line_hardware_width == 1; }

// The pen width in points (svg_pen_width): 2.5 units of a tenth of a
// millimetre, or n x r where the device draws widths.
void ipe_line_width(PlotState *s, int n)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    const double f = s->dev_resolution / s->page_unit_factor;
    if (n != 1 && hardware_widths(s)) {
        s->line_width = -n;
        s->svg_pen_width = std::max(2.5 * f, n * s->dev_resolution);
    } else {
        s->svg_pen_width = 2.5 * f;
    }
}

void ipe_pen_width(PlotState *s, double x)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    const double f = s->dev_resolution / s->page_unit_factor;
    if (std::fabs(x - 1.0) < 0.001) {
        s->line_width = 1;
        s->svg_pen_width = 2.5 * f;
        return;
    }
    if (!hardware_widths(s)) {
        s->svg_pen_width = 2.5 * f;
        return;
    }
    s->line_width = vx_device_width_mark(x);
    s->svg_pen_width = x < 0.99 ? f * 2.5 * x : std::max(2.5 * f, x * s->dev_resolution);
}

constexpr DeviceOps kIpeOps{
    .family = DeviceFamily::Ipe,
    .mapping = DeviceMapping::Upright,
    .plot_file = PlotFile::Text,
    .line_buffer = LineBuffer::Text,
    .bits_per_pixel = 24,
    .white_by_default = true,
    .colour_traits = COLOUR_WHITE_PAGE,
    .font_kinds = FONTS_POSTSCRIPT,
    .hardware_font = FONTS_POSTSCRIPT,
    .times_fonts_only = true,  // the writer knows the Times fonts only
    .resolution = ipe_resolution,
    .begin_plot = ipe_begin,
    .end_plot = ipe_end,
    .new_page = ipe_new_page,
    .point = ipe_point,
    .colour = ipe_colour,
    .polygon = ipe_polygon,
    .box = ipe_box,
    .character = qqipe5,
    .line_width = ipe_line_width,
    .pen_width = ipe_pen_width,
};

const bool g_registered = vx_register_device(DEV_IPE, DEV_IPE, &kIpeOps);

} // namespace
