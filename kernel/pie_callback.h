// The pie callback: the routine lives in the thread's WindowRecord beside
// the other user callbacks, and the pie charts call it for every segment.
#ifndef VEXLAR_KERNEL_PIE_CALLBACK_H
#define VEXLAR_KERNEL_PIE_CALLBACK_H

#include "kernel/window_record.h"

struct PlotState;

// Store routine as the pie callback, creating the WindowRecord when the
// record has none.
void qqspiecb(PlotState *s, PieCallback routine);
// Call the stored pie callback (nothing when none is stored): by address
// for every argument while the record asks for that (cb_by_address), else
// the first three by value.
void qqwpiecb(PlotState *s, int *iseg, double *xdat, double *xper, int *nrad, int *noff, double *angle, int *nvx,
              int *nvy, int *idrw, int *iann);

#endif
