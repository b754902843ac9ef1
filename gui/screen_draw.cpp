// The screen driver's drawing entries as far as they are built: none draws
// into a window yet, so the screens show nothing. Each entry gets its body
// with the screen driver proper (the windows' pens, palettes and polylines).
#include "gui/screen.h"

#include "kernel/state.h"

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
