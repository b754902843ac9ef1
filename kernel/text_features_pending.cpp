// Pending bodies of the text engine's feature interfaces (see
// kernel/text_features.h) whose modules are not built yet. Each block
// belongs to one module: the module defines the same routines in its own
// file and deletes its block here (a forgotten block shows as a duplicate
// symbol when linking). Until a module lands nothing can select its feature
// (tex_mode, mixed alphabets, font kinds 1 to 4 and automatic blanking are
// switched on only by that module's routines); frames (frmess) are drawn by
// the block below.
#include <cmath>
#include <cstdlib>

#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/utf8.h"

// ---- Formula notation: every formula counts as a syntax error -------------------
int qqparse(PlotState *, int) { return 1; }

// ---- Alphabets: no mixed alphabets; codes pass as in the standard coding, ------
// other code pages give the blank beyond ASCII.
int smixal(PlotState *, int, int *) { return 0; }
int qqgcod(PlotState *s, int code, int *)
{
    if (code < 32) return 32;
    if (code <= 126 || s->text_coding == kCodingStan) return code;
    return 32;
}

// ---- PostScript fonts ------------------------------------------------------------------
void pschar(PlotState *, int, double, double, double) {}
void qqsvg5(PlotState *, int, double, double, double) {}
void qqipe5(PlotState *, int, double, double, double) {}
void ps_font_height(PlotState *) {}
void ps_font_restore(PlotState *) {}

// ---- Windows and bitmap fonts ---------------------------------------------------------
void qqchar(PlotState *, int, double, double, double) {}
int jqqcln(PlotState *, int) { return 0; }
void hw_font_refresh(PlotState *) {}

// ---- TrueType fonts ------------------------------------------------------------------------
void qqttfc(PlotState *, int, double, double, double *width) { *width = 0.0; }

// ---- Frames (device symbols and frames): the strokes through the line ---------
// pipeline that every device can draw; the screens' and rasters' own frames
// come with the module.
void dframe(PlotState *s, int x, int y, int w, int h, int thickness, double angle)
{
    if (thickness == 0) return;
    const int colour = s->colour_current;
    if (s->axis_frame_colour != -1) qqsclr(s, s->axis_frame_colour);
    const double X = x + s->origin_x, Y = y + s->origin_y;
    const double uf = s->page_unit_factor;
    int count = static_cast<int>(std::abs(thickness) * uf + 0.5);
    if (count == 0) count = 1;
    const bool turned = std::fabs(angle) > 0.001;
    const double r = angle * s->coord_deg_to_rad;
    for (int i = 0; i < count; ++i) {
        const double d = (thickness < 0 ? -i : i) / uf;
        double px[4] = {-d, w - 1 + d, w - 1 + d, -d};
        double py[4] = {-d, -d, h - 1 + d, h - 1 + d};
        if (turned) trfro2(px, py, 4, -std::sin(r), std::cos(r));
        qqmove(s, X + px[0], Y + py[0]);
        for (int k = 1; k <= 4; ++k) qqdraw(s, X + px[k % 4], Y + py[k % 4]);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
}

// ---- Blanking regions ------------------------------------------------------------------
void text_shield_box(PlotState *, int, int, int, int, double) {}
