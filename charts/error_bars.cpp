// Three small chart routines beside curve: error bars, the frequencies of
// equal values (histog) and the shaded area between two curves.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

#include "charts/axes.h"
#include "charts/legend.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/symbols.h"

namespace {

// The bar_type of vertical bars; errbar draws any other value as horizontal bars.
constexpr int kVerticalBars = 0;

// The end of an error bar as a user value that the axis can show: an end
// at or below 0 on a logarithmic axis runs off the axis system (where the
// clipping ends it) instead of having no logarithm.
double reachable(const PlotState *s, int axis, double v)
{
    // The negated comparison also catches a NaN. On a logarithmic axis 5 - 8 = -3 becomes DBL_MIN,
    // the smallest normal positive double; on a linear axis -3 is returned unchanged.
    return s->axis_scale_log[axis] == 1 && !(v > 0.0) ? DBL_MIN : v;
}

} // namespace

extern "C" {

// Each point gets its symbol, then a bar from the value less err1 to the value plus err2, with a
// cross line at each end. Both errors are in user units and are applied before the mapping, so on
// a logarithmic axis equal errors give arms of different length.
VXL_API void errbar(const double *x, const double *y, const double *err1, const double *err2, int n)
{
    PlotState *s = jqqlev(2, 3, "errbar");
    if (s == nullptr || jqqval(s, n, 1, -1) != 0) return;
    if (x == nullptr || y == nullptr || err1 == nullptr || err2 == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (jqqlog(s, x, y, n) != 0) return;
    chkscl(s, x, y, n);
    sclpax(s, 0);
    const bool vertical = s->bar_type == kVerticalBars;
    // Half the length of the cross lines at the ends: a symbol size of 35 gives 11 plot units to
    // each side.
    const int q = s->curve_symbol_size / 3;
    for (int i = 0; i < n; ++i) {
        double fx, fy;
        qqrel2(s, x[i], y[i], &fx, &fy);
        const int px = sat_int(fx + 0.5), py = sat_int(fy + 0.5);
        const int saved = s->colour_current;
        if (s->curve_marker_colour != -1) qqsclr(s, s->curve_marker_colour);
        dsymbl(s, s->curve_symbol, px, py);
        // The marker colour applies to the symbol alone; the bar is drawn in the colour that was
        // current before.
        if (s->colour_current != saved) qqsclr(s, saved);

        double lx, ly, ux, uy;
        // The errors are applied to both coordinates here, and the branch below uses just the one
        // along the bar. The other coordinate comes from the rounded symbol position, which keeps
        // bar and symbol aligned.
        qqrel2(s, reachable(s, 0, x[i] - err1[i]), reachable(s, 1, y[i] - err1[i]), &lx, &ly);
        qqrel2(s, reachable(s, 0, x[i] + err2[i]), reachable(s, 1, y[i] + err2[i]), &ux, &uy);
        if (vertical) {
            const int l = sat_int(ly + 0.5), u = sat_int(uy + 0.5);
            lineqq(s, px, l, px, u);
            lineqq(s, px - q, l, px + q, l);
            lineqq(s, px - q, u, px + q, u);
        } else {
            const int l = sat_int(lx + 0.5), u = sat_int(ux + 0.5);
            lineqq(s, l, py, u, py);
            lineqq(s, l, py - q, l, py + q);
            lineqq(s, u, py - q, u, py + q);
        }
    }
    sclpax(s, 1);
}

// Sorts a copy so that equal values become neighbours, then compacts it in place: 3, 1, 3, 2, 3
// gives the values 1, 2, 3 with the counts 1, 1, 3 and nh = 3. Both output arrays need room for n
// values, and just the first nh entries are results.
VXL_API void histog(const double *x, int n, double *xh, double *yh, int *nh)
{
    PlotState *s = jqqlev(0, 3, "histog");
    if (s == nullptr || jqqval(s, n, 1, -1) != 0) return;
    if (x == nullptr || xh == nullptr || yh == nullptr || nh == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    std::copy(x, x + n, xh);
    sortr1(xh, n, "a");
    yh[0] = 1.0;
    int k = 0;
    for (int j = 1; j < n; ++j) {
        // Exact comparison: a NaN equals nothing and stands alone.
        if (xh[j] == xh[k]) {
            yh[k] += 1.0;
        } else {
            ++k;
            // k does not pass j, so this overwrites no value that is still to be read.
            xh[k] = xh[j];
            yh[k] = 1.0;
        }
    }
    *nh = k + 1;
}

// Builds one polygon from curve a forwards and curve b backwards, so that its outline does not
// cross between the ends: two points each give a0, a1, b1, b0.
VXL_API void shdcrv(const double *xa, const double *ya, int na, const double *xb, const double *yb, int nb)
{
    PlotState *s = jqqlev(2, 3, "shdcrv");
    if (s == nullptr) return;
    // The polygon is sized from the counts.
    if (na < 0 || nb < 0) {
        warni1(s, Warning::BadParameter, std::min(na, nb));
        return;
    }
    if ((na > 0 && (xa == nullptr || ya == nullptr)) || (nb > 0 && (xb == nullptr || yb == nullptr))) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->curve_shaded_count += 1;
    s->legend_entry_is_area = 1;
    if (jqqlog(s, xa, ya, na) != 0 || jqqlog(s, xb, yb, nb) != 0) return;
    const size_t m = static_cast<size_t>(na) + static_cast<size_t>(nb);
    // The extra element keeps the size above zero when both counts are 0.
    std::unique_ptr<double[]> poly(new (std::nothrow) double[2 * m + 1]);
    if (!poly) {
        warnin(s, Warning::NoMemory);
        return;
    }
    slegnd(s, s->curve_shaded_count);
    double *px = poly.get(), *py = px + m;
    for (int i = 0; i < na; ++i) {
        px[i] = xa[i];
        py[i] = ya[i];
    }
    for (int i = 0; i < nb; ++i) {
        px[na + i] = xb[nb - 1 - i];
        py[na + i] = yb[nb - 1 - i];
    }
    const int count = static_cast<int>(std::min<size_t>(m, INT32_MAX));
    // The scaling check needs the user values, so it must come before the loop below replaces them
    // with the results of qqpos2.
    chkscl(s, px, py, count);
    for (int i = 0; i < count; ++i) qqpos2(s, px[i], py[i], &px[i], &py[i]);
    sclpax(s, 0);
    if (s->pattern_outline == 1) arealx(s, px, py, count);
    if (s->pattern_kind != 0) dareaf(s, px, py, count);
    sclpax(s, 1);
    // Selects the pattern for the next area, not for this one. A count of 1 takes entry 2, 29
    // takes entry 30, and 30 starts again at entry 1.
    const int j = (s->curve_shaded_count + 1) % 30;
    qqshdpat(s, s->pattern_cycle[(j == 0 ? 30 : j) - 1]);
}

} // extern "C"
