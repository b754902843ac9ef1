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
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "output/postscript.h"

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

// Screen attributes of the window driver (screens and the memory raster).
enum WindowAttribute : int { ATTR_LINE_WIDTH = 26, ATTR_LINE_CAP = 27, ATTR_LINE_JOIN = 28 };

bool hardware_widths(const PlotState *s) { return s->line_hardware_width == 1; }

// Pen width in points of PDF for a width v in tenths of a millimetre,
// divided by the resolution that xjdraw multiplies it with again.
double pdf_width(const PlotState *s, double v) { return v * 0.5 * 72.0 / (254.0 * s->dev_resolution); }

// The sharp join's miter length depends on the width: sent again with it.
void resend_miter_limit(PlotState *s)
{
    if (s->line_join == JOIN_SHARP) vx_miter_limit(s, s->line_miter_limit);
}

// The negative width that marks a width drawn by the device.
int device_width_mark(double x)
{
    const int n = nintqq(x);
    return n == 0 ? -1 : -n;
}

// ---- Widths on each device family ----------------------------------------
// n is the width in plot units; each family converts it with the device
// resolution r and marks line_width negative when it draws the width
// itself (the pipeline then draws single lines).

void window_line_width(PlotState *s, int n)
{
    int p = 1;
    if (hardware_widths(s) && s->dev_window_system != 0) {
        p = std::max(1, static_cast<int>(n * s->dev_resolution + 0.5));
        s->line_width = -n;
    }
    qqwext(s, ATTR_LINE_WIDTH, p);
}

void postscript_line_width(PlotState *s, int n)
{
    double v = 2.0 * n <= 4.0 ? 5.0 : 2.0 * n;
    if (hardware_widths(s))
        s->line_width = -n;
    else
        v = 5.0;
    if (is_pdf_device(s->dev_code)) {
        const double t = pdf_width(s, s->page_scale_factor * v);
        xjdraw(s, t, t, 6);
        return;
    }
    psc_line_width(s, v);
    resend_miter_limit(s);
}

void wmf_line_width(PlotState *s, int n)
{
    const double r = s->dev_resolution;
    if (is_emf_device(s->dev_code)) {
        if (hardware_widths(s) && s->dev_window_system != 0) {
            s->wmf_pen_width = std::max(1, static_cast<int>(n * r));
            qqsclr(s, s->colour_current);
            s->line_width = -n;
        } else {
            s->wmf_pen_width = 1;
        }
        return;
    }
    s->wmf_pen_width = (n > 2 && hardware_widths(s)) ? static_cast<int>(n * r) : static_cast<int>(2.5 * r);
    qqsclr(s, s->colour_current);
    if (hardware_widths(s)) s->line_width = -n;
}

void svg_line_width(PlotState *s, double width, int mark)
{
    if (hardware_widths(s)) {
        s->line_width = mark;
        qqsvg2(s, width, 0, 6);
    } else {
        qqsvg2(s, 1.0, 0, 6);
    }
}

void ipe_line_width(PlotState *s, int n)
{
    qqipe2(s, 0, 0, 9);
    const double f = s->dev_resolution / s->page_unit_factor;
    if (n != 1 && hardware_widths(s)) {
        s->line_width = -n;
        s->svg_pen_width = std::max(2.5 * f, n * s->dev_resolution);
    } else {
        s->svg_pen_width = 2.5 * f;
    }
}

// ---- Fractional widths (penwid) --------------------------------------------

void postscript_pen_width(PlotState *s, double x)
{
    double v = 5.0;
    if (hardware_widths(s)) {
        s->line_width = device_width_mark(x);
        v = x < 0.99 ? 5.0 * x : std::max(5.0, 2.0 * x);
    }
    if (is_pdf_device(s->dev_code)) {
        const double t = pdf_width(s, s->page_scale_factor * v);
        xjdraw(s, t, t, 6);
    } else {
        psc_line_width(s, v);
    }
    resend_miter_limit(s);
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
    if (hardware_widths(s)) s->line_width = device_width_mark(x);
}

void ipe_pen_width(PlotState *s, double x)
{
    qqipe2(s, 0, 0, 9);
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
    s->line_width = device_width_mark(x);
    s->svg_pen_width = x < 0.99 ? f * 2.5 * x : std::max(2.5 * f, x * s->dev_resolution);
}

// ---- Caps and joins -----------------------------------------------------------

// Send a cap (attribute 27) or join (28) to the device.
void send_cap_or_join(PlotState *s, int attribute, int value)
{
    const int32_t code = s->dev_code;
    if (is_screen_device(code) || is_wmf_family(code) || is_raster_device(code)) {
        if (s->dev_window_system != 0) qqwext(s, attribute, value);
        // A pen of the device's own width is rebuilt with the new ends.
        if (s->line_width < 0) vx_line_width(s, -s->line_width);
    } else if (is_pdf_device(code)) {
        const double v = value / s->dev_resolution;
        xjdraw(s, v, v, attribute == ATTR_LINE_CAP ? 8 : 7);
    } else if (is_postscript_family(code)) {
        if (attribute == ATTR_LINE_CAP)
            psc_line_cap(s, value);
        else
            psc_line_join(s, value);
    }
}

} // namespace

void vx_line_width(PlotState *s, int n)
{
    qqstrk(s);
    s->line_width = n;
    const int32_t code = s->dev_code;
    if (is_screen_device(code) || is_raster_device(code)) {
        window_line_width(s, n);
    } else if (is_postscript_family(code)) {
        postscript_line_width(s, n);
    } else if (is_wmf_family(code)) {
        wmf_line_width(s, n);
    } else if (is_svg_device(code)) {
        svg_line_width(s, n, -n);
    } else if (is_ipe_device(code)) {
        ipe_line_width(s, n);
    }
    // The text metafile, CGM, HPGL and the applet source get nothing: the
    // pipeline draws their wide lines as outlines.
}

void vx_pen_width(PlotState *s, double x)
{
    qqstrk(s);
    const int n = nintqq(x);
    const int w = n == 0 ? 1 : n;
    s->line_width = w;
    const int32_t code = s->dev_code;
    if (is_screen_device(code) || is_raster_device(code)) {
        window_line_width(s, w);
    } else if (is_postscript_family(code)) {
        postscript_pen_width(s, x);
    } else if (is_emf_device(code)) {
        wmf_line_width(s, w);
    } else if (is_wmf_family(code)) {
        wmf_pen_width(s, x);
    } else if (is_svg_device(code)) {
        svg_line_width(s, x, device_width_mark(x));
    } else if (is_ipe_device(code)) {
        ipe_pen_width(s, x);
    }
}

void vx_line_cap(PlotState *s, int cap)
{
    qqstrk(s);
    s->line_cap = cap;
    send_cap_or_join(s, ATTR_LINE_CAP, cap);
}

void vx_line_join(PlotState *s, int join)
{
    qqstrk(s);
    s->line_join = join;
    send_cap_or_join(s, ATTR_LINE_JOIN, join);
    if (is_postscript_family(s->dev_code)) resend_miter_limit(s);
}

void vx_miter_limit(PlotState *s, double x)
{
    qqstrk(s);
    const int32_t code = s->dev_code;
    if (is_postscript_family(code)) {
        const double w = 2.0 * std::abs(s->line_width);
        const double f = (w <= 4.0 ? 5.0 : w) * x;
        if (is_pdf_device(code)) {
            const double t = pdf_width(s, f);
            xjdraw(s, t, t, 9);
        } else {
            psc_miter_limit(s, f);
        }
    }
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
        const int n = static_cast<int>(p.lengths[i] / s->page_unit_factor + 0.5);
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
        warnin(s, 2);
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
        warnin(s, 2);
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
