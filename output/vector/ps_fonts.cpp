// The standard PostScript fonts (font kind 1) on the PostScript and PDF
// devices: their characters (the character slots: pschar for PostScript,
// vx_pdf_char for PDF)
// and, in PostScript files, the font selection at each font and height.
#include <cmath>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/device_seam.h"
#include "kernel/device_ops.h"
#include "kernel/hardware_fonts.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_features.h"
#include "output/vector/pdf.h"
#include "output/vector/postscript.h"

namespace {

// A landscape page is turned onto upright paper.
bool turned(const PlotState *s) { return s->page_width > s->page_height && s->page_orientation != 2; }

double fixed_cell(const PlotState *s)
{
    return s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor * (s->text_height - 1);
}


// "z font " or "z zw font2 ": the size of the current font in device units.
void write_ps_size(PlotState *s)
{
    const double z0 = s->text_height * s->dev_resolution * 0.28346456692913385 * 1000.0 / s->font_ps_ascender * 0.5;
    const double z = static_cast<double>(static_cast<float>(z0));
    char text[96];
    int n = qqfcha(z, 1, text, 40, 0);
    const double d = s->text_width_factor - 1.0;
    if (d >= s->coord_epsilon || -d >= s->coord_epsilon) {
        text[n++] = ' ';
        n += qqfcha(z * s->text_width_factor, 1, text + n, 40, 0);
        std::memcpy(text + n, " font2 ", 7);
        n += 7;
    } else {
        std::memcpy(text + n, " font ", 6);
        n += 6;
    }
    qpsbuf(s, text, n);
}

// "(" name suffix ") " through the line packer.
void write_ps_name(PlotState *s, const char *name, const char *suffix)
{
    char text[128] = "(";
    qqscat(text, name, 100);
    qqscat(text, suffix, 110);
    qqscat(text, ") ", 120);
    qpsbuf(s, text, static_cast<int>(std::strlen(text)));
}

} // namespace

void ps_char_reference(const PlotState *s, double x, double y, double w, double *rx, double *ry)
{
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const double t = s->text_script_offset + s->text_raise_offset;
    const double d = s->text_cur_fixed == 1 ? (fixed_cell(s) - w) / 2 : 0.0;
    *rx = x - sa * t + ca * d;
    *ry = y - ca * t - sa * d;
}

// The character slot of the PDF table: the character as text of the page.
void vx_pdf_char(PlotState *s, int code, double x, double y, double width)
{
    qqstrk(s);
    double rx, ry, u, v;
    ps_char_reference(s, x, y, width, &rx, &ry);
    vx_map_point(s, DeviceMapping::Paper, rx, ry, &u, &v);
    const int angle = s->text_angle + (turned(s) ? 90 : 0);
    const double a = angle * s->coord_deg_to_rad;
    const double c = std::cos(a), sn = std::sin(a);
    const double matrix[7] = {c, sn, -sn, c, u, v, s->text_cur_width_factor};
    const double ascender = s->font_ps_ascender > 0 ? s->font_ps_ascender : 1000;
    const int size = vx_device_int(s->dev_resolution * 10.0 * s->text_height * 1000.0 / ascender);
    qqpdf5(s, code, matrix, angle, s->font_ps_index, size);
}

void pschar(PlotState *s, int code, double x, double y, double width)
{
    // The prolog's "c" centres the character on the point it is given.
    const double w = s->text_cur_fixed == 1 ? fixed_cell(s) : width;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos;
    const double t = s->text_script_offset + s->text_raise_offset;
    psc_char(s, code, x + ca * w / 2 - sa * t, y - sa * w / 2 - ca * t, s->text_angle);
}

void psc_select_font(PlotState *s)
{
    if (s->text_measure_only != 0) return;
    // The font re-encoded with the accented letters of GermanVec, under its
    // own name, which later height changes select.
    write_ps_name(s, s->font_name, "");
    write_ps_name(s, s->font_name, "-German");
    qpsbuf(s, "GermanVec ReEncodeSmall ", 24);
    write_ps_name(s, s->font_name, "-German");
    write_ps_size(s);
    qqscat(s->font_name, "-German", 80);
}

void psc_font_height(PlotState *s)
{
    if (s->text_measure_only != 0 || s->font_ps_ascender <= 0) return;
    write_ps_name(s, s->font_name, "");
    write_ps_size(s);
}
