// Line styles, dash colours, widths, caps, joins and miter limits.
//
// Dash patterns only change what the line pipeline does with the points
// that follow; width, cap, join and miter limit also go to the devices that
// draw them themselves, at the moment they are set, after the polyline
// buffer was flushed so that lines already connected keep the old values.
#include "kernel/line_styles.h"

#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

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

} // namespace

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

VXL_API void linesp(double factor)
{
    PlotState *s = chkini("linesp");
    s->text_line_spacing = factor;
}

} // extern "C"
