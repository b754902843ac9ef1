/*
 * Keeps a user routine for pie segments in the window record and later runs it in the calling form
 * it was stored for.
 */
#include "kernel/pie_callback.h"

#include "kernel/state.h"
#include "kernel/user_code.h"

void qqspiecb(PlotState *s, PieCallback routine) { vx_store_pie_callback(vx_window_record(s), routine); }

void qqwpiecb(PlotState *s, int *iseg, double *xdat, double *xper, int *nrad, int *noff, double *angle, int *nvx,
              int *nvy, int *idrw, int *iann)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || (r->cb_pie == nullptr && r->cb_pie_by_address == nullptr)) return;
    // Lives until the function returns, so it spans whichever of the two calls runs.
    const UserCodeScope in_user_code(s);
    if (r->cb_pie_by_address != nullptr)
        r->cb_pie_by_address(iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann);
    else
        r->cb_pie(*iseg, *xdat, *xper, nrad, noff, angle, nvx, nvy, idrw, iann);
}
