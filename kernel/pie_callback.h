// The pie callback: the routine lives in the thread's WindowRecord beside
// the other user callbacks, and the pie charts call it for every segment.
#ifndef VEXLAR_KERNEL_PIE_CALLBACK_H
#define VEXLAR_KERNEL_PIE_CALLBACK_H

#include "kernel/window_record.h"

struct PlotState;

// Store routine as the pie callback in the form the record asks for now
// (cb_by_address), creating the WindowRecord when the thread has none.
void qqspiecb(PlotState *s, PieCallback routine);
// Call the stored pie callback (nothing when none is stored) in the form it
// was stored in: every argument by address, or the first three by value.
void qqwpiecb(PlotState *s, int *iseg, double *xdat, double *xper, int *nrad, int *noff, double *angle, int *nvx,
              int *nvy, int *idrw, int *iann);

#endif
