// No-op bodies of the seam's entries whose modules are not built yet (see
// kernel/device_entries.h). Each block belongs to one module: the module
// defines the same entries in its own file and deletes its block here (a
// forgotten block shows as a duplicate symbol when linking). No block writes
// anything: until its module lands, that family's output stays empty.
#include "kernel/device_entries.h"

#include <cstdlib>

#include "kernel/state.h"

// ---- Screen windows ------------------------------------------------------------
void qqwdrw(PlotState *, int, int, int) {}
void qqgllin(PlotState *, double, double, double, double) {}
void qqwclr(PlotState *, int) {}
void qqwpol(PlotState *, double *, double *, int, int *failed) { *failed = 0; }
void qqwfll(PlotState *, int, int, int, int, int) {}
void qqwpix(PlotState *, int, int, int) {}
void qqwers(PlotState *) {}
void qqwsbf(PlotState *) {}
void qqwvlt(PlotState *, int, const int32_t *) {}
void qqwsym(PlotState *, int, int, int, int) {}

// ---- CGM ------------------------------------------------------------------------
void drwcgm(PlotState *, double, double, int) {}

// ---- WMF and EMF ---------------------------------------------------------------
void qqwmf4(PlotState *, int, int, int) {}
void qqwmf3(PlotState *, int, int, int, int) {}
void xjpoly(PlotState *, double *, double *, int) {}
void qqwmf5(PlotState *, int, int, int, int, int, int, int) {}

// ---- SVG ------------------------------------------------------------------------
void qqsvg1(PlotState *, int) {}
void qqsvg2(PlotState *, double, double, int) {}
void qqsvg3(PlotState *, int, int, int) {}
void qqsvg4(PlotState *, double, double, double, double, int, int, int) {}

// ---- IPE ------------------------------------------------------------------------
void qqipe2(PlotState *, double, double, int) {}
void qqipe3(PlotState *, int, int, int) {}
void qqipe4(PlotState *, double, double, double, double, int, int, int) {}
int qqipec(int, int, int, char *text, int size)
{
    if (size > 0) text[0] = '\0';
    return 0;
}
