// Pending bodies of the text engine's feature interfaces (see
// kernel/text_features.h) whose modules are not built yet. Each block
// belongs to one module: the module defines the same routines in its own
// file and deletes its block here (a forgotten block shows as a duplicate
// symbol when linking). Until a module lands nothing can select its feature
// (tex_mode, mixed alphabets and font kinds 1 to 4 are switched on only by
// that module's routines).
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
