// The small routines of the plot's life: the screen attribute calls of the
// kernel, the window-system query, the callback convention, NaN checks and
// the two routines that exist only for older scripts.
#include <cmath>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

void qqwext(PlotState *s, int code, int value)
{
    qqwwid(s, code, &value, 1);
    if (code == WIN_ATTR_NO_EXTERNAL || code == WIN_ATTR_EXTERNAL_WINDOW) s->win_external = code;
}

void qqwxid(PlotState *s, int code, int *value) { qqwwid(s, code, value, 0); }

void qqwchk(int *kind) { *kind = vx_ws_backend() == VxBackend::X11 ? 1 : 0; }

void qqlang(int n)
{
    PlotState *s = jqqlev(1, 3, "qqlang");
    if (s != nullptr) qqwext(s, WIN_ATTR_CALLBACK_BY_VALUE, n);
}

int jqqnan(const PlotState *s, double x) { return (std::isnan(x) && s->curve_nan_mode == 1) ? 1 : 0; }

namespace {

VxPlotEndHook g_plot_end[static_cast<int>(PlotEnd::Count)] = {};

} // namespace

bool vx_register_plot_end(PlotEnd stage, VxPlotEndHook hook)
{
    g_plot_end[static_cast<int>(stage)] = hook;
    return true;
}

void vx_run_plot_end(PlotState *s)
{
    for (VxPlotEndHook hook : g_plot_end)
        if (hook != nullptr) hook(s);
}

extern "C" {

VXL_API void vxllog(void) {}

VXL_API void cmap(int, int, int, int) {}

} // extern "C"
