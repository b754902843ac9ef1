// The SVG device's table and what is built of its writer.
#include "output/svg.h"

#include "kernel/byte_sink.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/numfmt.h"
#include "kernel/state.h"

// The entries wait for the SVG writer; until then an SVG file holds the
// polygon elements only.
void qqsvg1(PlotState *, int) {}
void qqsvg2(PlotState *, double, double, int) {}
void qqsvg3(PlotState *, int, int, int) {}
void qqsvg4(PlotState *, double, double, double, double, int, int, int) {}
void qqsvg5(PlotState *, int, double, double, double) {}

namespace {

// The header (qqsvg2 PATH_HEAD with the canvas win_width - 1 x
// win_height - 1) and, unless the page is white, its fill (qqsvg4) come
// here.
int svg_begin(PlotState *) { return 0; }

// The trailer (qqsvg2 PATH_END) comes here.
int svg_end(PlotState *) { return 1; }

void svg_point(PlotState *s, double u, double v, int op) { qqsvg2(s, u, v, op); }

void svg_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqsvg3(s, c.red, c.green, c.blue);
}

// The polygon element in svg_colour_rgb, five vertices to a line, after
// the writer's pending polyline so that it follows the lines drawn before
// it. A vertex outside the clipping window leaves the polygon to the
// outline and hatch fill (the projected boxes of a 3D plane are not
// checked).
bool svg_polygon(PlotState *s, double *x, double *y, int n)
{
    const bool projected = s->plot3d_plane_state == 2 || s->plot3d_plane_state == 3;
    if (!projected && !vx_inside_clip_window(s, x, y, n)) return false;
    static const char hex[] = "0123456789abcdef";
    qqsvg2(s, 0, 0, PATH_FLUSH);
    qqsvg1(s, 1);
    TextLine line("<polygon fill=\"#");
    for (int c = 0; c < 3; ++c) {
        const char digits[2] = {hex[s->svg_colour_rgb[c] >> 4], hex[s->svg_colour_rgb[c] & 15]};
        line.add(digits, 2);
    }
    line.add("\" points=\"\n");
    for (int i = 0; i < n; ++i) {
        double u, v;
        vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &u, &v);
        line.add(" ").fix(u, 2).add(", ").fix(v, 2);
        if ((i + 1) % 5 == 0 && i + 1 < n) line.add("\n");
    }
    vx_plot_write(s, line.add("\"/>\n"));
    return true;
}

void svg_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Pixel, x1, y1, &u1, &v1);
    vx_map_point(s, DeviceMapping::Pixel, x2, y2, &u2, &v2);
    const double left = u1 < u2 ? u1 : u2, top = v1 < v2 ? v1 : v2;
    const double right = u1 < u2 ? u2 : u1, bottom = v1 < v2 ? v2 : v1;
    qqstrk(s);
    qqsvg4(s, left, top, right - left + 1, bottom - top + 1, c.red, c.green, c.blue);
}

// The stroke width in pixels where the device draws widths, else 1.
void svg_stroke(PlotState *s, double width, int mark)
{
    if (s->line_hardware_width == 1) {
        s->line_width = mark;
        qqsvg2(s, width, 0, PATH_WIDTH);
    } else {
        qqsvg2(s, 1.0, 0, PATH_WIDTH);
    }
}

void svg_line_width(PlotState *s, int n) { svg_stroke(s, n, -n); }

void svg_pen_width(PlotState *s, double x) { svg_stroke(s, x, vx_device_width_mark(x)); }

// A new text height ends the open text group.
void svg_font_height(PlotState *s) { qqsvg1(s, 0); }

constexpr DeviceOps kSvgOps{
    .family = DeviceFamily::Svg,
    .mapping = DeviceMapping::Pixel,
    .plot_file = PlotFile::Text,
    .line_buffer = LineBuffer::Text,
    .bits_per_pixel = 24,
    .white_by_default = true,
    .colour_traits = COLOUR_WHITE_PAGE,
    .font_kinds = FONTS_POSTSCRIPT,
    .hardware_font = FONTS_POSTSCRIPT,
    .begin_plot = svg_begin,
    .end_plot = svg_end,
    .point = svg_point,
    .colour = svg_colour,
    .polygon = svg_polygon,
    .box = svg_box,
    .character = qqsvg5,
    .font_height = svg_font_height,
    .line_width = svg_line_width,
    .pen_width = svg_pen_width,
};

const bool g_registered = vx_register_device(DEV_SVG, DEV_SVG, &kSvgOps);

} // namespace
