// The text metafile VXMETA (device 201): the library's own vector format.
//
// After a header line with the page size in centimetres the body is a run of
// 10-character number fields, 8 to a line (through qqsbuf). A field's
// integer part tells what it is: 0 or 1 a coordinate (a fraction of the
// longer page side, x to the right, y upwards, in pairs), 2 draw, 3 move
// (following the pair they apply to, written only when they change), 9 the
// end, 99 a colour escape (+89) and 10..98 a colour index + 9.
#include <algorithm>
#include <cstdio>

#include "base/numfmt.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"

namespace {

constexpr int kField = 10;

// One field: the value with 7 decimals, right-aligned in 10 characters.
void put_field(PlotState *s, double value)
{
    TextLine field;
    field.fix(value, 7, kField);
    qqsbuf(s, field.text(), field.length());
}

// Coordinates must read back as coordinates: a reader takes the first two
// characters as the integer part, so only 0 <= value < 2 is a coordinate.
// Points come clipped to the page; anything beyond is held at the edge.
double coordinate(double value)
{
    if (!(value > 0.0)) return 0.0;
    if (value > 1.9999999) return 1.9999999;
    return value;
}

constexpr double kEscape = 99.0;

} // namespace

void vxmeta_header(PlotState *s)
{
    if (s->file_plot_stream == nullptr) return;
    const double scale = s->page_scale_factor * s->page_unit_factor / 100.0;
    double w = s->page_width * scale;
    double h = s->page_height * scale;
    if (s->page_orientation == 1) {
        const double t = w;
        w = h;
        h = t;
    }
    TextLine line;
    line.fix(w, 1, kField).fix(h, 1, kField).add("\n");
    vx_plot_write(s, line);
}

void vxmeta_point(PlotState *s, double u, double v, int op)
{
    put_field(s, coordinate(u));
    put_field(s, coordinate(v));
    if (op != s->dev_metafile_last_op) {
        put_field(s, op);
        s->dev_metafile_last_op = op;
    }
}

void vxmeta_colour(PlotState *s, int index)
{
    index &= 255;
    if (index == 0) {
        // Index 0 is written as 256: two escapes and 87.
        put_field(s, kEscape);
        put_field(s, kEscape);
        put_field(s, 87.0);
        return;
    }
    int escapes = index / 89;
    int rest = index % 89;
    if (rest == 0) {
        escapes -= 1;
        rest = 89;
    }
    for (int i = 0; i < escapes; ++i) put_field(s, kEscape);
    put_field(s, rest + 9);
}

void vxmeta_trailer(PlotState *s)
{
    put_field(s, 9.0);
    s->dev_metafile_last_op = 0;
}

// ---- The device table ------------------------------------------------------------

namespace {

// Coordinates are fractions of the longer page side.
double vxmeta_resolution(const PlotState *s) { return 1.0 / std::max(s->page_width, s->page_height); }

int vxmeta_begin(PlotState *s)
{
    vxmeta_header(s);
    return 0;
}

int vxmeta_end(PlotState *s)
{
    // The move to 0, 0 of the vector metafiles (the line pipeline's qqmove)
    // belongs before the end record.
    vxmeta_trailer(s);
    return 1;
}

// Only draws and moves are points of the metafile.
void vxmeta_point_op(PlotState *s, double u, double v, int op)
{
    if (op == PATH_DRAW || op == PATH_MOVE) vxmeta_point(s, u, v, op);
}

void vxmeta_colour_value(PlotState *s, int colour) { vxmeta_colour(s, vx_resolve_colour(s, colour).index); }

// Its points are shares of the page, which a replay puts on a page of any
// size, drawn there with the pen of a default line: two and a half plot
// units of the default page wide (as the paper devices draw it), with the
// cap set (the pipeline draws wider lines as parallel ones).
bool vxmeta_stroke_pen(const PlotState *s, double *width, int *cap)
{
    *width = 2.5 / 2969.0;
    *cap = s->line_cap;
    return true;
}

constexpr DeviceOps kVxmetaOps{
    .family = DeviceFamily::VxMeta,
    .mapping = DeviceMapping::Upright,
    .plot_file = PlotFile::Text,
    .line_buffer = LineBuffer::Text,
    .no_pixels = true,
    // Its unit is the longer page side, kept to seven decimals.
    .grain = 1e-7,
    .finer = true,
    .stroke_pen = vxmeta_stroke_pen,
    .driver = "vxldrv",
    .driver_paper_options = true,
    .resolution = vxmeta_resolution,
    .begin_plot = vxmeta_begin,
    .end_plot = vxmeta_end,
    .point = vxmeta_point_op,
    .colour = vxmeta_colour_value,
};

constexpr DeviceFormat kFormats[] = {{"VXMF", DEV_VXMF, "met"}, {}};

const bool g_registered = vx_register_device(DEV_VXMF, DEV_VXMF, &kVxmetaOps) && vx_register_formats(kFormats);

} // namespace
