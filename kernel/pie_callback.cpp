#include "kernel/pie_callback.h"

#include "kernel/state.h"
#include "kernel/user_code.h"

void qqspiecb(PlotState *s, PieCallback routine) { qqwrecord(s)->cb_pie = routine; }

void qqwpiecb(PlotState *s, int *iseg, double *xdat, double *xper, int *nrad, int *noff, double *angle, int *nvx,
              int *nvy, int *idrw, int *iann)
{
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->cb_pie == nullptr) return;
    const UserCodeScope in_user_code(s);
    if (r->cb_by_address != 0) {
        // Callers that pass every argument by address registered a function
        // of that shape under the common type.
        using ByAddress = void (*)(int *, double *, double *, int *, int *, double *, int *, int *, int *, int *);
        reinterpret_cast<ByAddress>(reinterpret_cast<void (*)()>(r->cb_pie))(iseg, xdat, xper, nrad, noff, angle,
                                                                          nvx, nvy, idrw, iann);
    } else {
        r->cb_pie(*iseg, *xdat, *xper, nrad, noff, angle, nvx, nvy, idrw, iann);
    }
}
