// The per-plot defaults that every vxlini stores, and resatt.
//
// The plain defaults live in the field table (state_fields.def, markers PP
// and PP_UNITS) and are stored by vx_state_per_plot. What is written here
// by hand is only what is computed from the page or from other fields, and
// the calls of setters whose effects must come in this order.
#include <cstdlib>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_ops.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"

void vx_route_messages(PlotState *s)
{
    // Messages go to the open error file, else to standard output; a stream
    // given to unit() does not outlive the plot.
    s->msg_output_stream = s->msg_error_file;
    s->msg_output_on = s->msg_error_file != nullptr ? 17 : 6;
}

void vx_clip_to_page(PlotState *s)
{
    s->clip_window[0] = 0;
    s->clip_window[1] = 0;
    s->clip_window[2] = s->page_width;
    s->clip_window[3] = s->page_height;
}

void vx_default_axis_lengths(PlotState *s, bool with_z)
{
    s->axis_length[0] = s->axis_length_default[0];
    s->axis_length[1] = s->axis_length_default[1];
    if (with_z) s->axis_length[2] = s->axis_length_default[1];
}

void vx_default_text_height(PlotState *s) { text_set_height(s, sat_int(36.0 / s->page_unit_factor + 0.5)); }

void vx_default_axis_pos(PlotState *s)
{
    s->axis_pos[0] = s->axis_default_pos[0];
    s->axis_pos[1] = s->axis_default_pos[1];
}

void vx_default_circle_spacing(PlotState *s)
{
    // Chords of circles keep their physical length: not rounded.
    s->line_circle_spacing = 10.0 / s->page_unit_factor;
}

void vx_free_ps_info(PlotState *s)
{
    if (s->ps_info_set == 1) {
        std::free(s->ps_info_text);
        s->ps_info_text = nullptr;
    }
    s->ps_info_set = 0;
}

void vx_restart_cycles(PlotState *s)
{
    // The next curve starts again with the first colour, line style and
    // symbol of the cycles.
    s->curve_cycle_pos = 1;
    s->curve_same_attr_count = 1;
    s->curve_legend_pending = 1;
    s->curve_symbol = 0;
}

namespace {

// Colour-plot points are one unit of length, but at least one plot unit.
void default_point_size(PlotState *s)
{
    int n = sat_int(1.0 / s->page_unit_factor + 0.5);
    if (n < 1) n = 1;
    s->colour_point_size[0] = n;
    s->colour_point_size[1] = n;
}

// The plain vector font of every new plot. A font needs an open plot, so
// reset("ALL") before vxlini leaves the font to the next vxlini.
void default_font(PlotState *s)
{
    if (s->plot_level < 1 || s->plot_level > 3) return;
    char name[sizeof s->msg_routine_name];
    std::memcpy(name, s->msg_routine_name, sizeof name);
    vxlalf();
    std::memcpy(s->msg_routine_name, name, sizeof name);
}

} // namespace

void resall(PlotState *s)
{
    // 1. Solid lines: the one-element dash pattern 1.
    const int solid = 1;
    vx_set_dash_pattern(s, &solid, 1);
    // 2. The colour table RAIN, or reversed grey on the devices that start
    //    with it (POST); its foreground becomes the current colour.
    s->colour_current = 0;
    const bool grey = (vx_ops(s)->colour_traits & COLOUR_GREY_TABLE) != 0;
    vx_load_colour_table(s, grey ? TABLE_RGRE : TABLE_RAIN);
    // 3.
    s->text_line_spacing = 1.5;
    vx_route_messages(s);
    // 4. The plain defaults of the table, then the computed ones.
    vx_state_per_plot(s);
    vx_clip_to_page(s);
    vx_default_circle_spacing(s);
    default_point_size(s);
    vx_default_axis_lengths(s, true);
    vx_default_axis_pos(s);
    // 5. Text height 36 u and angle 0; then the curve cycles restart; then
    //    the area pattern 0.
    vx_default_text_height(s);
    text_set_angle(s, 0);
    vx_restart_cycles(s);
    qqshdpat(s, 0);
    // 6.
    vx_free_ps_info(s);
    if (s->curve_nan_mode != -1) s->curve_nan_mode = 0;
    // 7. The screen and raster devices return to their drawing defaults;
    //    then the line width 1 on the device; then the default vector font.
    qqwext(s, WIN_ATTR_DEFAULTS, 0);
    vx_line_width(s, 1);
    default_font(s);
}

extern "C" {

VXL_API void resatt(void)
{
    PlotState *s = qqgglb();
    if (s != nullptr) vx_restart_cycles(s);
}

} // extern "C"
