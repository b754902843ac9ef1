// Line styles, dash colours, widths, caps, joins and miter limits.
//
// Dash patterns only change what the line pipeline does with the points
// that follow; width, cap, join and miter limit also go to the devices that
// draw them themselves, at the moment they are set, after the polyline
// buffer was flushed so that lines already connected keep the old values.
#include "kernel/line_styles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"

namespace {

// The predefined styles 0..7, lengths in tenths of a millimetre (mark, gap,
// ...); style 0 is the solid line.
struct StylePattern {
    int count;
    int lengths[4];
};
constexpr StylePattern kStyles[8] = {
    {1, {1}},              // solid
    {2, {1, 10}},          // dot
    {2, {10, 10}},         // dash
    {4, {30, 15, 10, 15}}, // chndsh
    {4, {1, 15, 15, 15}},  // chndot
    {2, {20, 15}},         // dashm
    {2, {1, 20}},          // dotl
    {2, {30, 20}},         // dashl
};

constexpr int kMaxDashes = 10;

// The public style routines: each is lintyp with its style, refused
// outside a plot under its own name.
void style_routine(const char *name, int style)
{
    PlotState *s = jqqlev(1, 3, name);
    if (s != nullptr) vx_set_line_style(s, style);
}

bool hardware_widths(const PlotState *s) { return s->line_hardware_width == 1; }

} // namespace

// ---- The window driver's pen (screens, rasters, WMF and EMF) -------------------

void vx_window_line_width(PlotState *s, int n)
{
    int p = 1;
    if (hardware_widths(s) && s->dev_window_system != 0) {
        p = std::max(1, sat_int(n * s->dev_resolution + 0.5));
        s->line_width = -n;
    }
    qqwext(s, WIN_ATTR_LINE_WIDTH, p);
}

bool vx_window_stroke_pen(const PlotState *s, double *width, int *cap)
{
    // vx_window_line_width's pen: -line_width plot units, at least a pixel.
    *width = 1.0;
    if (s->line_width < 0 && s->dev_window_system != 0)
        *width = std::max(1.0, std::floor(-static_cast<double>(s->line_width) * s->dev_resolution + 0.5));
    *cap = s->line_cap;
    return std::isfinite(*width);
}

bool vx_unit_stroke_pen(const PlotState *, double *width, int *cap)
{
    *width = 1.0;
    *cap = 0;
    return true;
}

namespace {

void window_cap_or_join(PlotState *s, int attribute, int value)
{
    if (s->dev_window_system != 0) qqwext(s, attribute, value);
    // A pen of the device's own width is rebuilt with the new ends.
    if (s->line_width < 0) vx_line_width(s, -s->line_width);
}

} // namespace

void vx_window_line_cap(PlotState *s, int cap) { window_cap_or_join(s, WIN_ATTR_LINE_CAP, cap); }

void vx_window_line_join(PlotState *s, int join) { window_cap_or_join(s, WIN_ATTR_LINE_JOIN, join); }

int vx_device_width_mark(double x)
{
    const int n = nintqq(x);
    return n == 0 ? -1 : -n;
}

double vx_paper_line_width(PlotState *s, int n)
{
    if (!hardware_widths(s)) return 5.0;
    s->line_width = -n;
    return 2.0 * n <= 4.0 ? 5.0 : 2.0 * n;
}

double vx_paper_pen_width(PlotState *s, double x)
{
    if (!hardware_widths(s)) return 5.0;
    s->line_width = vx_device_width_mark(x);
    return x < 0.99 ? 5.0 * x : std::max(5.0, 2.0 * x);
}

void vx_resend_miter_limit(PlotState *s)
{
    if (s->line_join == JOIN_SHARP) vx_miter_limit(s, s->line_miter_limit);
}

// ---- Widths, caps, joins and miter limits on the device ----------------------------

void vx_line_width(PlotState *s, int n)
{
    qqstrk(s);
    s->line_width = n;
    // Devices without a width of their own (the text metafile, CGM, HPGL,
    // the applet source) get nothing: the pipeline draws their wide lines
    // as outlines.
    const DeviceOps *ops = vx_ops(s);
    if (ops->line_width != nullptr) ops->line_width(s, n);
}

void vx_pen_width(PlotState *s, double x)
{
    qqstrk(s);
    const int n = nintqq(x);
    const int w = n == 0 ? 1 : n;
    s->line_width = w;
    const DeviceOps *ops = vx_ops(s);
    if (ops->pen_width != nullptr)
        ops->pen_width(s, x);
    else if (ops->line_width != nullptr)
        ops->line_width(s, w);
}

void vx_line_cap(PlotState *s, int cap)
{
    qqstrk(s);
    s->line_cap = cap;
    const DeviceOps *ops = vx_ops(s);
    if (ops->line_cap != nullptr) ops->line_cap(s, cap);
}

void vx_line_join(PlotState *s, int join)
{
    qqstrk(s);
    s->line_join = join;
    const DeviceOps *ops = vx_ops(s);
    if (ops->line_join != nullptr) ops->line_join(s, join);
}

void vx_miter_limit(PlotState *s, double x)
{
    qqstrk(s);
    const DeviceOps *ops = vx_ops(s);
    if (ops->miter_limit != nullptr) ops->miter_limit(s, x);
    s->line_miter_limit = x;
}

void inityp(PlotState *s)
{
    s->line_dash_pen_up = 0;
    s->line_dash_element = 1;
    s->line_dash_colour_index = 1;
    s->line_dash_remaining = s->line_dash_pattern[0];
}

void vx_set_dash_pattern(PlotState *s, const int *lengths, int n)
{
    for (int i = 0; i < n; ++i) s->line_dash_pattern[i] = lengths[i];
    s->line_dash_count = n;
    inityp(s);
}

void vx_set_line_style(PlotState *s, int style)
{
    const StylePattern &p = kStyles[style];
    int lengths[4];
    for (int i = 0; i < p.count; ++i) {
        const int n = sat_int(p.lengths[i] / s->page_unit_factor + 0.5);
        lengths[i] = n > 0 ? n : 1;
    }
    s->line_style = style;
    vx_set_dash_pattern(s, lengths, p.count);
}

extern "C" {

VXL_API void lintyp(int style)
{
    PlotState *s = jqqlev(1, 3, "lintyp");
    if (s == nullptr || jqqval(s, style, 0, 7) != 0) return;
    vx_set_line_style(s, style);
}

VXL_API void solid(void) { style_routine("solid", 0); }
VXL_API void dot(void) { style_routine("dot", 1); }
VXL_API void dash(void) { style_routine("dash", 2); }
VXL_API void chndsh(void) { style_routine("chndsh", 3); }
VXL_API void chndot(void) { style_routine("chndot", 4); }
VXL_API void dashm(void) { style_routine("dashm", 5); }
VXL_API void dotl(void) { style_routine("dotl", 6); }
VXL_API void dashl(void) { style_routine("dashl", 7); }

VXL_API void myline(const int *lengths, int n)
{
    PlotState *s = chkini("myline");
    if (jqqval(s, n, 1, kMaxDashes) != 0) return;
    for (int i = 0; i < n; ++i)
        if (jqqval(s, lengths[i], 1, -1) != 0) return;
    vx_set_dash_pattern(s, lengths, n);
}

VXL_API void linclr(const int *colours, int n)
{
    PlotState *s = chkini("linclr");
    if (jqqval(s, n, 0, kMaxDashes) != 0) return;
    for (int i = 0; i < n; ++i)
        if (jqqval(s, colours[i], 0, -1) != 0) return;
    for (int i = 0; i < n; ++i) s->line_colour_list[i] = colours[i];
    s->line_colour_count = n;
}

VXL_API int getlin(void)
{
    PlotState *s = jqqlev(1, 3, "getlin");
    return s != nullptr ? std::abs(s->line_width) : 0;
}

VXL_API int gettyp(void)
{
    PlotState *s = jqqlev(1, 3, "gettyp");
    return s != nullptr ? s->line_style : 0;
}

VXL_API void linwid(int n)
{
    PlotState *s = jqqlev(1, 3, "linwid");
    if (s == nullptr || jqqval(s, n, 1, 32000) != 0) return;
    vx_line_width(s, n);
}

VXL_API void penwid(double x)
{
    PlotState *s = jqqlev(1, 3, "penwid");
    if (s == nullptr) return;
    if (!(x > 0.0 && x <= 32000.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    vx_pen_width(s, x);
}

VXL_API void lncap(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "lncap");
    if (s == nullptr) return;
    const int i = jqqind(s, "CUT +ROUN+LONG", 3, keyword);
    // A wrong keyword still sends the cap in force.
    vx_line_cap(s, i > 0 ? i - 1 : s->line_cap);
}

VXL_API void lnjoin(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "lnjoin");
    if (s == nullptr) return;
    const int i = jqqind(s, "SHAR+ROUN+TRUN", 3, keyword);
    vx_line_join(s, i > 0 ? i - 1 : s->line_join);
}

VXL_API void lnmlt(double x)
{
    PlotState *s = jqqlev(1, 3, "lnmlt");
    if (s == nullptr) return;
    if (!(x >= 1.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    vx_miter_limit(s, x);
}

VXL_API void linesp(double factor)
{
    PlotState *s = chkini("linesp");
    s->text_line_spacing = factor;
}

} // extern "C"
