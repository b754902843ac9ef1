// Characters of the standard PostScript fonts on the PostScript and PDF
// devices (font kind 1): the text engine's pschar.
#include <cmath>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/hardware_fonts.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "output/pdf.h"
#include "output/postscript.h"

namespace {

// A landscape page is turned onto upright paper.
bool turned(const PlotState *s) { return s->page_width > s->page_height && s->page_orientation != 2; }

double fixed_cell(const PlotState *s)
{
    return s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor * (s->text_height - 1);
}

void pdf_char(PlotState *s, int code, double x, double y, double width)
{
    qqstrk(s);
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const double t = s->text_script_offset + s->text_raise_offset;
    const double d = s->text_cur_fixed == 1 ? (fixed_cell(s) - width) / 2 : 0.0;
    double u, v;
    vx_map_point(s, DeviceMapping::Paper, x - sa * t + ca * d, y - ca * t - sa * d, &u, &v);
    const int angle = s->text_angle + (turned(s) ? 90 : 0);
    const double a = angle * s->coord_deg_to_rad;
    const double c = std::cos(a), sn = std::sin(a);
    const double matrix[7] = {c, sn, -sn, c, u, v, s->text_cur_width_factor};
    const double ascender = s->font_ps_ascender > 0 ? s->font_ps_ascender : 1000;
    const int size = vx_device_int(s->dev_resolution * 10.0 * s->text_height * 1000.0 / ascender);
    qqpdf5(s, code, matrix, angle, s->font_ps_index, size);
}

} // namespace

void pschar(PlotState *s, int code, double x, double y, double width)
{
    if (is_pdf_device(s->dev_code)) {
        pdf_char(s, code, x, y, width);
        return;
    }
    if (!is_postscript_family(s->dev_code)) return;
    // The prolog's "c" centres the character on the point it is given.
    const double w = s->text_cur_fixed == 1 ? fixed_cell(s) : width;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const double t = s->text_script_offset + s->text_raise_offset;
    psc_char(s, code, x + ca * w / 2 - sa * t, y - sa * w / 2 - ca * t, s->text_angle);
}
