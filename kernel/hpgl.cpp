// HPGL for pen plotters (devices 401..405): pen-up and pen-down points in
// integer plotter units and pen selections, as records of at most 20 bytes
// on lines of 80 characters (through qqsbuf).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/plot_life.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"

namespace {

// The two letters, then each number followed by its separator.
void put_record(PlotState *s, const char *command, const int *values, int count)
{
    TextLine record;
    record.add(command, 2);
    for (int i = 0; i < count; ++i) record.num(values[i]).add(i + 1 < count ? "," : ";");
    qqsbuf(s, record.text(), record.length());
}

} // namespace

void hpgl_header(PlotState *s)
{
    if (s->hpgl_plot_mode == 1) vx_plot_write(s, "IN;SP1;LT;PU;\n");
    vx_plot_write(s, " SP1;\n");
}

void hpgl_point(PlotState *s, int u, int v, int op)
{
    const int values[2] = {u, v};
    put_record(s, op == 2 ? "PD" : "PU", values, 2);
}

void hpgl_colour(PlotState *s, int index)
{
    const int values[1] = {index};
    put_record(s, "SP", values, 1);
}

void hpgl_trailer(PlotState *s)
{
    const int origin[2] = {0, 0};
    put_record(s, "PU", origin, 2);
}

// ---- The device tables -----------------------------------------------------------

namespace {

// Plotter steps per plot unit: 4 x S, or the sheet of HPA4..HPA1 (DOWN
// scaling: at most 4 x S).
double hpgl_resolution(const PlotState *s)
{
    // Plotter steps of the long and short paper side, A4 to A1.
    static const double sides[4][2] = {{10870, 7600}, {15970, 10870}, {21360, 13440}, {30280, 21360}};
    const double lng = std::max(s->page_width, s->page_height);
    const double shrt = std::min(s->page_width, s->page_height);
    const double plain = 4.0 * vx_page_scale(s);
    double res = plain;
    if (s->dev_code >= DEV_HPA4 && s->dev_code <= DEV_HPA1) {
        const double *side = sides[s->dev_code - DEV_HPA4];
        res = std::min(side[0] / lng, side[1] / shrt);
    }
    if (s->page_scale_mode == 0) res = std::min(res, plain);
    return res;
}

int hpgl_begin(PlotState *s)
{
    hpgl_header(s);
    return 0;
}

int hpgl_end(PlotState *s)
{
    hpgl_trailer(s);
    return 1;
}

// Only draws and moves are pen records.
void hpgl_point_op(PlotState *s, double u, double v, int op)
{
    if (op == PATH_DRAW || op == PATH_MOVE) hpgl_point(s, static_cast<int>(u), static_cast<int>(v), op);
}

void hpgl_colour_value(PlotState *s, int colour) { hpgl_colour(s, vx_resolve_colour(s, colour).index); }

// The plotter's pen: a default line's quarter of a millimetre, ten plotter
// steps, with the round end of a pen's tip.
bool hpgl_stroke_pen(const PlotState *, double *width, int *cap)
{
    *width = 10.0;
    *cap = 1;
    return true;
}

// HPGL 401 draws on the page upright; the sheet sizes put the long side of
// the page along the plotter's x axis.
constexpr DeviceOps hpgl_ops(DeviceMapping mapping)
{
    return DeviceOps{
        .family = DeviceFamily::Hpgl,
        .mapping = mapping,
        .integer_units = true,
        .plot_file = PlotFile::Text,
        .line_buffer = LineBuffer::Text,
        .grain = 1.0, // a plotter unit
        .finer = true,
        // One pen: the pipeline draws wider lines as parallel ones.
        .stroke_pen = hpgl_stroke_pen,
        .driver = "vxldrv",
        .driver_paper_options = true,
        .resolution = hpgl_resolution,
        .begin_plot = hpgl_begin,
        .end_plot = hpgl_end,
        .point = hpgl_point_op,
        .colour = hpgl_colour_value,
    };
}

constexpr DeviceOps kHpglOps = hpgl_ops(DeviceMapping::Upright);
constexpr DeviceOps kHpglSheetOps = hpgl_ops(DeviceMapping::Plotter);

constexpr DeviceFormat kFormats[] = {
    {"HPGL", DEV_HPGL, "hpg"}, {"HPA4", DEV_HPA4, "hpg"}, {"HPA3", DEV_HPA3, "hpg"},
    {"HPA2", DEV_HPA2, "hpg"}, {"HPA1", DEV_HPA1, "hpg"}, {},
};

const bool g_registered = vx_register_device(301, 500, &kHpglSheetOps) &&
                          vx_register_device(DEV_HPGL, DEV_HPGL, &kHpglOps) && vx_register_formats(kFormats);

} // namespace
