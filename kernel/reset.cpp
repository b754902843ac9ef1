// reset: restoring one group of plot parameters (or all of them) to the
// values that resall gives them.
//
// Each key names the group of one setter. Plain defaults come from the
// field table through VX_RESTORE; computed ones from the helpers that
// resall uses; the few keys that restore a value of their own say so.
#include <cstring>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/state_reset.h"
#include "kernel/text_engine.h"

namespace {

using Restore = void (*)(PlotState *);

// One entry of the search table. reset compares key with a buffer of at most four upper-case
// characters, so a longer or lower-case key here would never be found. Shorter keys work, as "ALL"
// shows, because the buffer is filled up with zeros.
struct ResetKey {
    const char *key;
    // Gets the record that chkini returned and reports nothing back: once a key is found, reset
    // returns without a message. Several keys may share one function, as CLPB and CLPW do.
    Restore restore;
};

// The page as the clipping window, also for the devices that clip
// themselves.
void clip_page(PlotState *s)
{
    // The three fields beside the rectangle go back first, so that no circle and no axis clipping
    // stays noted once the window is the page again.
    s->clip_circle_on = 0;
    s->clip_window_kind = 0;
    s->clip_axis_depth = 0;
    vx_clip_to_page(s);
    // The device is given the same rectangle that vx_clip_to_page has just stored. Both must
    // agree, or a device that clips by itself would go on cutting at the old window.
    qqhwclp(s, 0, 0, s->page_width, s->page_height, 1);
}

// While clipping to the axis system is active (clip_window_kind 2) it is
// switched off and on again so that the mode takes effect at once.
void clip_mode(PlotState *s)
{
    // With any other kind of window no axis clipping is in force, so storing the default is enough
    // and sclpax is not called.
    if (s->clip_window_kind != 2) {
        VX_RESTORE(s, clip_mode);
        return;
    }
    // The order matters: the kind leaves 2 and the first sclpax call runs while the old clip_mode
    // is still stored, the default is stored between the two calls, and the second call already
    // finds the new mode. The kind is then set back to 2 by hand, so that the record again says
    // that axis clipping is active.
    s->clip_window_kind = 0;
    sclpax(s, 1);
    VX_RESTORE(s, clip_mode);
    sclpax(s, 0);
    s->clip_window_kind = 2;
}

// Restoring the curve colours needs the named colours of the table loaded
// by setvlt.
void colour_cycle(PlotState *s)
{
    // The eight named colours are repeated over the 30 places of the cycle: place 7 gets named
    // colour 7, place 8 starts again with 0, and the last place, 29, gets named colour 5. The
    // colours are read when the key is used, so a table loaded later does not change the cycle by
    // itself.
    for (int i = 0; i < 30; ++i) s->curve_colour_cycle[i] = s->colour_named[i % 8];
}

// The range lies one index inside both ends of the colour table's index limits, and it is computed
// from the limits in force now rather than from a stored default.
void colour_range(PlotState *s)
{
    const int low = s->colour_index_low, high = s->colour_index_high;
    // The limits may be stored in either order, and the result runs upwards in both cases. Low 0
    // and high 255 give 1 to 254; low 255 and high 0 take the other branches, 0 + 1 and 255 - 1,
    // and give 1 to 254 as well.
    s->colour_range[0] = low > high ? high + 1 : low + 1;
    s->colour_range[1] = low > high ? low - 1 : high - 1;
}

// DIGI covers the number of digits for axis, bar, contour and pie labels together. INTA, by
// contrast, restores label_digits alone and leaves the charts as they are.
void digits(PlotState *s)
{
    VX_RESTORE(s, label_digits);
    VX_RESTORE(s, bar_label_digits);
    VX_RESTORE(s, contour_label_digits);
    VX_RESTORE(s, pie_percent_digits);
    VX_RESTORE(s, pie_data_digits);
}

// The axis label distance is a plain default of the table, while the contour one depends on the
// unit of length and must be computed here: a unit factor of 2 gives 250, a factor of 8 gives
// 62.5.
void label_distance(PlotState *s)
{
    VX_RESTORE(s, label_distance);
    // Unlike resall, the key restores the contour label distance unrounded.
    s->contour_label_distance = 500.0 / vx::unit_factor(s);
}

// LABE takes back the kind of label for the axes and for bars, pies and contours in one go. BARD
// restores just the bar part of this group.
void labels(PlotState *s)
{
    VX_RESTORE(s, label_type);
    VX_RESTORE(s, label_category);
    VX_RESTORE(s, label_exponent_flag);
    VX_RESTORE(s, label_number_form);
    VX_RESTORE(s, bar_label_kind);
    VX_RESTORE(s, pie_label_kind);
    VX_RESTORE(s, contour_label_kind);
}

// Shared by NEWM and SETM, which therefore have the same effect.
void control_chars(PlotState *s) { VX_RESTORE(s, text_control_chars); }

// Both fields belong to the user's own labels and go back together, so that neither is left
// describing labels of which the other knows nothing.
void user_labels(PlotState *s)
{
    VX_RESTORE(s, label_user_text);
    VX_RESTORE(s, label_user_n);
}

// NOHI, SHIE and SHLS change how lines are drawn: the line pipeline's
// pending polyline is drawn first.
void flush_lines(PlotState *s) { qqstrk(s); }

// The pending polyline goes out before the shield fields change, because its points were collected
// while the old regions were in force. Restoring first would draw those lines under the wrong
// shielding.
void shield(PlotState *s)
{
    flush_lines(s);
    VX_RESTORE(s, shield_words_used);
    VX_RESTORE(s, shield_region_count);
    VX_RESTORE(s, shield_auto_on);
}

// Shared by WIND and WINS. The value is stored directly and does not come from the field table; a
// window that is already open is not touched here.
void window_placement(PlotState *s) { s->win_place_mode = 0; }

// color("FORE"): outside a plot only the setting, no device to send it to.
void foreground_colour(PlotState *s)
{
    if (s->plot_level == 0)
        s->colour_current = s->colour_foreground;
    else
        qqsclr(s, s->colour_foreground);
}

// The text angle 0 and the height of 36 tenths of a millimetre, as every
// plot starts with them.
void angle_zero(PlotState *s) { text_set_angle(s, 0); }
// Computed from the page unit as 36 divided by the unit factor, rounded to whole plot units: a
// factor of 5 gives 7.2 and so a height of 7. The value goes through the text engine's setter, as
// in resall.
void height_default(PlotState *s) { vx_default_text_height(s); }
// Goes through qqshdpat, the call that resall makes too, instead of storing a pattern field
// directly.
void pattern_zero(PlotState *s) { qqshdpat(s, 0); }

// The 133 keys in the order of the search.
const ResetKey kKeys[] = {
    {"ALL", resall},
    {"ANGL", angle_zero},
    {"AUTR", [](PlotState *s) { VX_RESTORE(s, colour_point_size_mode); }},
    {"AX3L", [](PlotState *s) { vx_default_axis_lengths(s, true); }},
    {"AXCL", [](PlotState *s) { VX_RESTORE(s, axis_part_colour); }},
    {"AXEN", [](PlotState *s) { VX_RESTORE(s, label_ends); }},
    {"AXIS", [](PlotState *s) { VX_RESTORE(s, axis3d_box_len); }},
    {"AXSL", [](PlotState *s) { vx_default_axis_lengths(s, false); }},
    {"AXSP", [](PlotState *s) {
         // The position is copied from axis_default_pos, so it follows the current page. The flag
         // for placement by the origin has to go back with it, since it tells how that position
         // came about.
         vx_default_axis_pos(s);
         VX_RESTORE(s, axis_placed_by_origin);
     }},
    {"BARD", [](PlotState *s) { VX_RESTORE(s, bar_label_kind); }},
    {"BARG", [](PlotState *s) { VX_RESTORE(s, bar_group_size); }},
    {"BARP", [](PlotState *s) {
         VX_RESTORE(s, bar_at_ticks);
         VX_RESTORE(s, bar_start_at_axis);
     }},
    {"BART", [](PlotState *s) { VX_RESTORE(s, bar_type); }},
    {"BARW", [](PlotState *s) { VX_RESTORE(s, bar_width); }},
    {"BASA", [](PlotState *s) {
         VX_RESTORE(s, text_alphabet);
         VX_RESTORE(s, text_special_glyph);
         VX_RESTORE(s, text_default_alphabet);
     }},
    {"CENT", [](PlotState *s) { VX_RESTORE(s, axis_centre_request); }},
    {"CHAA", [](PlotState *s) { VX_RESTORE(s, text_slant); }},
    {"CHAS", [](PlotState *s) { VX_RESTORE(s, text_spacing); }},
    {"CHAW", [](PlotState *s) { VX_RESTORE(s, text_width_factor); }},
    {"CHNC", [](PlotState *s) { VX_RESTORE(s, curve_attribute_change); }},
    {"CHNP", [](PlotState *s) { VX_RESTORE(s, pie_attribute_change); }},
    {"CIRC", vx_default_circle_spacing},
    {"CLPB", clip_page},
    {"CLPM", clip_mode},
    {"CLPW", clip_page},
    {"CLRC", colour_cycle},
    {"COLK", [](PlotState *s) { VX_RESTORE(s, logo_colours_set); }},
    {"COLO", foreground_colour},
    {"COLR", colour_range},
    {"CONC", [](PlotState *s) { VX_RESTORE(s, contour_colour_count); }},
    {"CONG", [](PlotState *s) { VX_RESTORE(s, contour_label_gap); }},
    {"CONM", [](PlotState *s) {
         VX_RESTORE(s, contour_label_space_factor);
         VX_RESTORE(s, contour_label_curvature_limit);
     }},
    {"DIGI", digits},
    {"EUSH", [](PlotState *s) { VX_RESTORE(s, text_eu_shift_on); }},
    {"EXPZ", [](PlotState *s) { VX_RESTORE(s, label_colour_bar_exp); }},
    {"FILB", [](PlotState *s) { VX_RESTORE(s, file_include_box_set); }},
    {"FILC", [](PlotState *s) { VX_RESTORE(s, file_include_colour_mode); }},
    {"FIXS", [](PlotState *s) { VX_RESTORE(s, text_fixed_on); }},
    {"FLAB", [](PlotState *s) { VX_RESTORE(s, axis3d_origin_label); }},
    {"FRAM", [](PlotState *s) { VX_RESTORE(s, axis_frame_width); }},
    {"FRME", [](PlotState *s) { VX_RESTORE(s, text_box_frame); }},
    {"GAPC", [](PlotState *s) { VX_RESTORE(s, curve_gap_on); }},
    {"GRAC", [](PlotState *s) { VX_RESTORE(s, axis_clip_grace); }},
    {"HEIG", height_default},
    {"HNAM", [](PlotState *s) { VX_RESTORE(s, name_height); }},
    {"HTIT", [](PlotState *s) { VX_RESTORE(s, title_height); }},
    {"IANG", [](PlotState *s) { VX_RESTORE(s, text_italic_slant); }},
    {"IMGC", [](PlotState *s) { VX_RESTORE(s, image_clip_set); }},
    {"INTA", [](PlotState *s) { VX_RESTORE(s, label_digits); }},
    {"LABC", [](PlotState *s) {
         // Bar, pie and contour labels only; the colours of the axis parts have their own key,
         // AXCL.
         VX_RESTORE(s, bar_label_colour);
         VX_RESTORE(s, pie_label_colour);
         VX_RESTORE(s, contour_label_colour);
     }},
    {"LABD", label_distance},
    {"LABE", labels},
    {"LABJ", [](PlotState *s) { VX_RESTORE(s, label_justification); }},
    {"LABP", [](PlotState *s) {
         VX_RESTORE(s, label_pos);
         VX_RESTORE(s, bar_label_pos);
         VX_RESTORE(s, pie_label_pos);
     }},
    {"LABT", [](PlotState *s) {
         VX_RESTORE(s, label_orientation);
         VX_RESTORE(s, pie_label_align);
     }},
    {"LEGC", [](PlotState *s) { VX_RESTORE(s, legend_colours); }},
    {"LEGE", [](PlotState *s) { VX_RESTORE(s, legend_initialised); }},
    {"LFTT", [](PlotState *s) { VX_RESTORE(s, title_justify); }},
    {"LINC", [](PlotState *s) { VX_RESTORE(s, curve_line_style_cycle); }},
    {"LINS", [](PlotState *s) { VX_RESTORE(s, text_line_spacing); }},
    {"LOGT", [](PlotState *s) { VX_RESTORE(s, tick_log_mode); }},
    {"MAPD", [](PlotState *s) { VX_RESTORE(s, map_dir_set); }},
    {"MAPM", [](PlotState *s) { VX_RESTORE(s, map_line_mode); }},
    {"MAPP", [](PlotState *s) { VX_RESTORE(s, proj_centre); }},
    {"MAPR", [](PlotState *s) { VX_RESTORE(s, proj_cone_state); }},
    {"MAPS", [](PlotState *s) { VX_RESTORE(s, proj_visible_radius); }},
    {"MDFM", [](PlotState *s) {
         VX_RESTORE(s, contour_gridding_window);
         VX_RESTORE(s, contour_gridding_power);
     }},
    {"MIXA", [](PlotState *s) { VX_RESTORE(s, text_mixed_alphabets); }},
    {"MIXL", [](PlotState *s) { VX_RESTORE(s, legend_multiline); }},
    {"KMVA", [](PlotState *s) { VX_RESTORE(s, logo_angle); }},
    {"KMVC", [](PlotState *s) { VX_RESTORE(s, logo_at_corner); }},
    {"KMVS", [](PlotState *s) { VX_RESTORE(s, logo_size); }},
    {"MYLA", user_labels},
    {"NAMD", [](PlotState *s) { VX_RESTORE(s, name_distance); }},
    {"NAME", [](PlotState *s) { VX_RESTORE(s, name_axis_text); }},
    {"NEGL", [](PlotState *s) { VX_RESTORE(s, axis_log_replace_on); }},
    {"NEWM", control_chars},
    {"NOAR", [](PlotState *s) { VX_RESTORE(s, pattern_outline); }},
    {"NOBA", [](PlotState *s) { VX_RESTORE(s, axis_colour_bar_on); }},
    {"NOBG", [](PlotState *s) { VX_RESTORE(s, colour_skip_background); }},
    {"NOCH", [](PlotState *s) { VX_RESTORE(s, curve_check_points); }},
    {"NOCL", clip_mode},
    {"NOFI", [](PlotState *s) { VX_RESTORE(s, logo_filled); }},
    {"NOGR", [](PlotState *s) { VX_RESTORE(s, axis_no_draw); }},
    {"NOHI", [](PlotState *s) {
         // Flushed before the store for the reason given at flush_lines: lines already collected
         // must still be drawn under the old setting.
         flush_lines(s);
         VX_RESTORE(s, surface_no_hidden_lines);
     }},
    {"NOLI", [](PlotState *s) { VX_RESTORE(s, axis_line_on); }},
    {"NUMF", [](PlotState *s) { VX_RESTORE(s, text_number_format); }},
    {"NUMO", [](PlotState *s) { VX_RESTORE(s, text_number_mode); }},
    {"ORIG", [](PlotState *s) {
         VX_RESTORE(s, origin_x);
         VX_RESTORE(s, origin_y);
     }},
    {"PATC", [](PlotState *s) { VX_RESTORE(s, pattern_cycle); }},
    {"PIEC", [](PlotState *s) { VX_RESTORE(s, pie_callback_on); }},
    {"PIEE", [](PlotState *s) { VX_RESTORE(s, pie_exploded); }},
    {"PIEL", [](PlotState *s) {
         VX_RESTORE(s, pie_label_left);
         VX_RESTORE(s, pie_label_right);
     }},
    {"PIEV", [](PlotState *s) {
         VX_RESTORE(s, pie_label_arrow);
         VX_RESTORE(s, pie_label_line_style);
     }},
    {"POLC", [](PlotState *s) { VX_RESTORE(s, curve_interpolation); }},
    {"PROJ", [](PlotState *s) { VX_RESTORE(s, proj_type); }},
    {"PSME", vx_free_ps_info},
    {"RGTL", [](PlotState *s) { VX_RESTORE(s, label_right_justified); }},
    {"RVYN", [](PlotState *s) { VX_RESTORE(s, name_y_rotated); }},
    {"SCAL", [](PlotState *s) { VX_RESTORE(s, axis_scale_log); }},
    // SETB and SETE restore the values of setbas and setexp themselves,
    // which differ from the per-plot defaults.
    {"SETB", [](PlotState *s) { s->text_script_shift = static_cast<double>(0.8f); }},
    {"SETC", foreground_colour},
    {"SETE", [](PlotState *s) { s->text_script_size = 1.0; }},
    {"SETG", [](PlotState *s) { VX_RESTORE(s, axis_side_mode); }},
    {"SETM", control_chars},
    {"SETR", [](PlotState *s) {
         // One plot unit in both directions, whatever the unit of length. resall computes the size
         // instead: with a unit factor of 0.1 it stores 10, where this key stores 1. The size mode
         // is left alone; AUTR restores that.
         s->colour_point_size[0] = 1;
         s->colour_point_size[1] = 1;
     }},
    {"SETS", [](PlotState *s) { VX_RESTORE(s, axis_data_scaling); }},
    {"SHDC", [](PlotState *s) { VX_RESTORE(s, text_shaded_chars); }},
    {"SHDP", pattern_zero},
    {"SHIE", shield},
    {"SHLS", [](PlotState *s) {
         // As with NOHI, the pending lines go out first, before the horizon and the hidden-line
         // mode change.
         flush_lines(s);
         VX_RESTORE(s, surface_keep_horizon);
         VX_RESTORE(s, line_hidden_mode);
     }},
    {"SMXA", [](PlotState *s) {
         VX_RESTORE(s, text_mixed_alphabets_on);
         VX_RESTORE(s, text_mixed_alphabet);
     }},
    {"SPLM", [](PlotState *s) {
         VX_RESTORE(s, curve_spline_order);
         VX_RESTORE(s, curve_spline_points);
     }},
    {"SURC", [](PlotState *s) { VX_RESTORE(s, surface_colours_on); }},
    {"SURS", [](PlotState *s) { VX_RESTORE(s, surface_matrix_range_given); }},
    {"SURV", [](PlotState *s) { VX_RESTORE(s, surface_visible_sides); }},
    {"SYMR", [](PlotState *s) { VX_RESTORE(s, symbol_angle); }},
    {"THKC", [](PlotState *s) { VX_RESTORE(s, curve_thickness); }},
    {"TICK", [](PlotState *s) { VX_RESTORE(s, tick_count); }},
    {"TICL", [](PlotState *s) {
         VX_RESTORE(s, tick_len_major);
         VX_RESTORE(s, tick_len_minor);
     }},
    {"TICP", [](PlotState *s) { VX_RESTORE(s, tick_pos); }},
    {"TIMO", [](PlotState *s) { VX_RESTORE(s, label_time_option); }},
    {"TITL", [](PlotState *s) { VX_RESTORE(s, title_text); }},
    {"UNIT", vx_route_messages},
    {"VIEW", [](PlotState *s) { VX_RESTORE(s, view3d_eye_mode); }},
    {"VKXB", [](PlotState *s) { s->colour_bar_shift[0] = 0; }},
    {"VKYB", [](PlotState *s) { s->colour_bar_shift[1] = 0; }},
    {"VKYT", [](PlotState *s) { VX_RESTORE(s, title_shift_y); }},
    {"WIDB", [](PlotState *s) { VX_RESTORE(s, colour_bar_width); }},
    {"WIND", window_placement},
    {"WINM", [](PlotState *s) { VX_RESTORE(s, win_end_mode); }},
    {"WINS", window_placement},
    {"ZSCA", [](PlotState *s) { VX_RESTORE(s, shade_zscale_on); }},
};

// Stops the build when an entry is added or lost without the count being adjusted. It does not
// notice a key entered twice; the search would then use the first of the two.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 133, "the reset keys");

} // namespace

extern "C" {

// Only the first four characters count and case does not matter, so "legend" and "LEGE" both
// select LEGE. One call restores one group. An unknown, empty or null keyword changes no parameter
// and ends in the warning below.
VXL_API void reset(const char *keyword)
{
    PlotState *s = chkini("reset");
    char key[5] = {0, 0, 0, 0, 0};
    // At most key[0] to key[3] are written, so the fifth byte stays the terminator. A short
    // keyword stops the loop early: "all" becomes "ALL" and matches, but "allx" becomes "ALLX" and
    // does not. A null keyword leaves the key empty, which matches no entry.
    for (int i = 0; i < 4 && keyword != nullptr && keyword[i] != '\0'; ++i) {
        const char c = keyword[i];
        // Just a to z are changed, by plain arithmetic, so the result does not depend on the
        // locale. Digits pass unchanged, as AX3L needs.
        key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (const ResetKey &k : kKeys) {
        if (std::strcmp(k.key, key) == 0) {
            k.restore(s);
            return;
        }
    }
    // The warning shows the shortened upper-case key that was searched for, not the caller's full
    // keyword.
    warnc1(s, Warning::BadParameter, key);
}

} // extern "C"
