// Contour points: the lines of one level traced exactly as contur traces
// them, returned in the caller's arrays instead of drawn.
#include <cmath>
#include <cstddef>

#include "fields/contour_trace.h"
#include "fields/contours.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// The caller's arrays and counts.
struct PointOutput {
    double *xpts, *ypts;
    int maxpts;
    int *iray;
    int maxray;
    int *nlins;
};

// Store one crossing (a high, b low).
void qqcpt3(PlotState *s, double xa, double ya, double za, double xb, double yb, double zb, const PointOutput &o)
{
    const double t = std::fabs(za - zb) < 1e-35 ? 0.0 : (za - s->contour_level) / (za - zb);
    if (s->contour_trace_state == 3) {
        if (*o.nlins < o.maxray) {
            o.iray[*o.nlins] = 0;
            *o.nlins += 1;
        } else {
            qqerror(s, Warning::TooManyContourLines, "Overflow - Too many contour lines");
        }
        s->contour_trace_state = 2;
    }
    // The count stops one past the capacity: it is only compared with it.
    int &count = s->contour_fill_point_count;
    if (count > o.maxpts) return;
    count += 1;
    if (count > o.maxpts) {
        qqerror(s, Warning::TooManyContourPoints, "Overflow - Too many contour points");
        return;
    }
    o.iray[*o.nlins - 1] += 1;
    o.xpts[count - 1] = xa - t * (xa - xb);
    o.ypts[count - 1] = ya - t * (ya - yb);
}

void qqcpt2(PlotState *s, const vx::ContourGrid &g, int i1, int j1, int i2, int j2, const PointOutput &o)
{
    vx::contour_follow(s, g, i1, j1, i2, j2, [&](double xa, double ya, double za, double xb, double yb, double zb) {
        qqcpt3(s, xa, ya, za, xb, yb, zb, o);
    });
}

void qqcpt1(PlotState *s, const vx::ContourGrid &g, double zlev, const PointOutput &o)
{
    s->contour_level = zlev;
    s->contour_fill_point_count = 0;
    if (g.n < 1 || g.m < 1) return;
    if (icrmsk(s, g.n, g.m, -1) != 0) {
        warnin(s, Warning::NoMemory);
        return;
    }
    vx::contour_scan(s, g, [&](int i1, int j1, int i2, int j2) { qqcpt2(s, g, i1, j1, i2, j2, o); });
    icrmsk(s, 0, 0, -2);
}

} // namespace

extern "C" VXL_API void conpts(const double *x, int n, const double *y, int m, const double *z, double zlev,
                               double *xpts, double *ypts, int maxpts, int *iray, int maxray, int *nlins)
{
    PlotState *s = jqqlev(0, 3, "conpts");
    if (s == nullptr) return;
    *nlins = 0;
    // Without a line slot the first point would be counted before iray.
    if (maxray < 1 || maxpts < 0) {
        warni1(s, Warning::BadParameter, maxray < 1 ? maxray : maxpts);
        return;
    }
    qqcpt1(s, vx::ContourGrid{x, y, z, n, m, false}, zlev, PointOutput{xpts, ypts, maxpts, iray, maxray, nlins});
}
