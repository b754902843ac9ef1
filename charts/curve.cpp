// Curves: the data points of a 2D axis system drawn as a polyline, steps,
// stairs, stems, bars or a spline, marked with symbols, broken at gaps and
// NaN values, drawn thick as parallel strokes, and the automatic change of
// colour, line style, symbol and legend entry from one curve to the next.
#include "charts/curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "charts/axes.h"
#include "charts/legend.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/symbols.h"
#include "kernel/text_features.h"

namespace {

// The order matches the keyword list in polcrv, which stores the keyword's position less one: BARS
// is third there and has the value 2. A new method must go into both lists at the same place.
// AttributeChange is tied to the keywords of chncrv in the same way.
enum Interpolation { LINE = 0, STEP, BARS, SPLI, PSPL, STEM, STAI, FBAR, CURV };
enum AttributeChange { CHANGE_NONE = 0, CHANGE_COLO, CHANGE_LINE, CHANGE_BOTH };
constexpr int kPolarSystem = 1;
constexpr int kSmithSystem = 4;
constexpr int64_t kSolidPattern = 16;

// One curve being drawn: its data and the tests that the interpolations
// share.
struct CurveData {
    PlotState *s;
    // Borrowed arrays of n values. run_curve points them at its converted copies for an admittance
    // chart, so the drawing routines must read the points through these members.
    const double *x, *y;
    int n;
    // LINE goes a piece of points at a time (draw_line_pieces); check: the
    // pieces are checked against the axis scaling as they are drawn,
    // reported when report is set.
    bool pieces = false, check = false, report = false;

    // A NaN counts as missing only with curve_nan_mode 1; in the other modes it passes through as
    // an ordinary value.
    bool nan(double v) const { return s->curve_nan_mode == 1 && std::isnan(v); }
    bool skipped(int i) const { return nan(x[i]) || nan(y[i]); }
    // Reads point i - 1, so i must be at least 1. The callers guarantee this by starting at 1 or
    // by testing the lifted pen first.
    bool gap(int i) const { return jqqgap(s, x[i], x[i - 1], y[i], y[i - 1]) != 0; }

    void move_user(double u, double v) const
    {
        double px, py;
        qqrel2(s, u, v, &px, &py);
        strtqq(s, px, py);
    }
    void draw_user(double u, double v) const
    {
        double px, py;
        qqrel2(s, u, v, &px, &py);
        connqq(s, px, py);
    }
    void move(int i) const { move_user(x[i], y[i]); }
    void draw(int i) const { draw_user(x[i], y[i]); }
};

// LINE, and CURV outside a Smith chart; with stairs, STAI.
void draw_polyline(const CurveData &d, bool stairs)
{
    bool lifted = true;
    if (!d.skipped(0)) {
        d.move(0);
        lifted = false;
    }
    for (int i = 1; i < d.n; ++i) {
        if (d.skipped(i)) {
            lifted = true;
        } else if (lifted || d.gap(i)) {
            d.move(i);
            lifted = false;
        } else {
            // The corner takes the new x and the old y: from (0, 1) to (2, 3) the pen runs through
            // (2, 1), first across and then up.
            if (stairs) d.draw_user(d.x[i], d.y[i - 1]);
            d.draw(i);
        }
    }
}

// Points of a curve mapped to plot coordinates at a time.
constexpr int kPiece = 256;

// LINE a piece of points at a time: what draw_polyline draws, with the
// points of each piece mapped in one pass and connected in runs between
// the points that lift the pen.
void draw_line_pieces(const CurveData &d)
{
    PlotState *s = d.s;
    // With NaN handling and both gap tests off no point can lift the pen, so the tests for each
    // point are left out and a whole piece goes out as one run.
    const bool breaks = s->curve_nan_mode == 1 || s->curve_gap_on[0] == 1 || s->curve_gap_on[1] == 1;
    double px[kPiece], py[kPiece];
    // Declared outside the loop over the pieces, so that a line continues across a piece boundary.
    // It starts as true, which makes point 0 a move and keeps gap from reading the point before
    // it.
    bool lifted = true;
    for (int a = 0; a < d.n; a += kPiece) {
        const int m = std::min(kPiece, d.n - a);
        if (d.check) vx_check_scale(s, d.x + a, d.y + a, m, d.report);
        vx_rel2_points(s, d.x + a, d.y + a, m, px, py);
        for (int k = 0; k < m;) {
            // k counts within the piece and i within the curve. The gap test uses i, so the first
            // point of a piece is still compared with the last point of the piece before.
            const int i = a + k;
            if (breaks && d.skipped(i)) {
                lifted = true;
                ++k;
            } else if (lifted || (breaks && d.gap(i))) {
                strtqq(s, px[k], py[k]);
                lifted = false;
                ++k;
            } else {
                // Point k is already known to connect, so the search for the end of the run starts
                // at k + 1. Without breaks e is m at once and the loop below does not run. The run
                // continues from the current pen position, which is why point k - 1 is not passed
                // again.
                int e = breaks ? k + 1 : m;
                while (e < m && !d.skipped(a + e) && !d.gap(a + e)) ++e;
                vx_connect_points(s, px + k, py + k, e - k);
                k = e;
            }
        }
    }
}

// STEP: every point is the centre of a horizontal step.
void draw_steps(const CurveData &d)
{
    const int n = d.n;
    // Half the first distance, used to extend the first step to the left. Reading x[1] needs two
    // points, which curve ensures whenever lines are drawn. A missing x in the first two leaves no
    // extension.
    double c = d.nan(d.x[0]) || d.nan(d.x[1]) ? 0.0 : (d.x[1] - d.x[0]) / 2;
    bool lifted = true;
    if (!d.skipped(0)) {
        d.move_user(d.x[0] - c, d.y[0]);
        d.draw(0);
        lifted = false;
    }
    for (int i = 1; i < n; ++i) {
        if (d.skipped(i)) {
            lifted = true;
        } else if (lifted || d.gap(i)) {
            d.move(i);
            lifted = false;
        } else {
            c = (d.x[i] - d.x[i - 1]) / 2;
            d.draw_user(d.x[i - 1] + c, d.y[i - 1]);
            d.draw_user(d.x[i - 1] + c, d.y[i]);
            d.draw(i);
        }
    }
    // Here c is still half of the last distance drawn, and it extends the last step to the right.
    // A last point that is skipped or follows a gap gets no such extension.
    if (!d.skipped(n - 1) && !d.gap(n - 1)) d.draw_user(d.x[n - 1] + c, d.y[n - 1]);
}

// STEM: a line from the axis (or the centre of a polar system) to each point.
void draw_stems(const CurveData &d)
{
    const bool polar = d.s->axis_system_type == kPolarSystem;
    for (int i = 0; i < d.n; ++i) {
        if (d.skipped(i)) continue;
        if (polar)
            d.move_user(0.0, 0.0);
        else
            d.move_user(d.x[i], 0.0);
        d.draw(i);
    }
}

// Outline of a bar through the plot points px, py (n corners, drawn as an
// open polyline), and for filled bars the corners filled.
void draw_bar(PlotState *s, const double *px, const double *py, int n, bool closed, bool filled)
{
    strtqq(s, px[0], py[0]);
    for (int i = 1; i < n; ++i) connqq(s, px[i], py[i]);
    if (closed) connqq(s, px[0], py[0]);
    if (filled) {
        double fx[4], fy[4];
        std::copy_n(px, n, fx);
        std::copy_n(py, n, fy);
        dareaf(s, fx, fy, n);
    }
}

// BARS and FBAR.
void draw_bars(const CurveData &d, bool filled)
{
    PlotState *s = d.s;
    const double bw = s->bar_width;
    const int n = d.n;
    if (s->axis_system_type == kPolarSystem) {
        double e;
        if (bw > 0.0)
            e = d.nan(d.y[0]) || d.nan(d.y[1]) ? 0.0 : (d.y[1] - d.y[0]) * bw / 2;
        else
            e = std::fabs(bw * s->coord_deg_to_rad) / 2;
        double cx, cy;
        qqrel2(s, 0.0, 0.0, &cx, &cy);
        for (int i = 0; i < n; ++i) {
            if (d.skipped(i)) continue;
            // The wedge is a triangle from the centre to two points at the radius x and the angles
            // y + e and y - e, so its outer edge is straight.
            double px[3] = {cx, 0, 0}, py[3] = {cy, 0, 0};
            qqrel2(s, d.x[i], d.y[i] + e, &px[1], &py[1]);
            qqrel2(s, d.x[i], d.y[i] - e, &px[2], &py[2]);
            draw_bar(s, px, py, 3, true, filled);
        }
        return;
    }
    if (bw > 0.0) {
        // Half the width in user units: x values starting 1 and 2 with a width of 0.75 give 0.375,
        // so the first bar spans 0.625 to 1.375. A missing value among these two gives a width of
        // 0, and the bars shrink to lines.
        const double half = d.nan(d.x[0]) || d.nan(d.x[1]) ? 0.0 : (d.x[1] - d.x[0]) * bw / 2;
        // The Y scaling of a logarithmic axis holds exponents: the bar
        // starts at the value they stand for.
        double start = s->axis_scaling[1][0];
        if (s->axis_scale_log[1] == 1) start = std::pow(10.0, start);
        for (int i = 0; i < n; ++i) {
            if (d.skipped(i)) continue;
            double px[4], py[4];
            qqrel2(s, d.x[i] - half, start, &px[0], &py[0]);
            qqrel2(s, d.x[i] - half, d.y[i], &px[1], &py[1]);
            qqrel2(s, d.x[i] + half, d.y[i], &px[2], &py[2]);
            qqrel2(s, d.x[i] + half, start, &px[3], &py[3]);
            draw_bar(s, px, py, 4, false, filled);
        }
        return;
    }
    // An absolute width is in plot units, so it is applied after the mapping: -50 puts the sides
    // 25 units left and right of the point, whatever the X scaling. The base is likewise taken
    // directly as the plot position axis_pos[1].
    const double half = std::fabs(bw) / 2;
    const double base = s->axis_pos[1];
    for (int i = 0; i < n; ++i) {
        if (d.skipped(i)) continue;
        double cx, cy;
        qqrel2(s, d.x[i], d.y[i], &cx, &cy);
        const double px[4] = {cx - half, cx - half, cx + half, cx + half};
        const double py[4] = {base, cy, cy, base};
        draw_bar(s, px, py, 4, false, filled);
    }
}

// Draws one stroke of the curve and is called again for each parallel stroke, so it must leave the
// state as it found it. That is why FBAR puts saved_pattern back after filling with its own
// pattern.
void draw_interpolation(const CurveData &d, int64_t saved_pattern)
{
    PlotState *s = d.s;
    switch (s->curve_interpolation) {
    case STEP: draw_steps(d); break;
    case STAI: draw_polyline(d, true); break;
    case STEM: draw_stems(d); break;
    case BARS: draw_bars(d, false); break;
    case FBAR:
        qqshdpat(s, kSolidPattern);
        draw_bars(d, true);
        qqshdpat(s, saved_pattern);
        break;
    case SPLI:
    case PSPL: bspllx(s, d.x, d.y, d.n); break;
    case CURV:
        if (s->axis_system_type == kSmithSystem) {
            qqsmith1(s, d.x, d.y, d.n);
            break;
        }
        [[fallthrough]];
    default:
        if (d.pieces)
            draw_line_pieces(d);
        else
            draw_polyline(d, false);
        break;
    }
}

// The magnitude of the marker step, also for the smallest int.
long long marker_stride(int step) { return std::llabs(static_cast<long long>(step)); }

// Marks every stride-th point from the first one: 10 points with a step of 3 or -3 are marked at
// 0, 3, 6 and 9. The step must not be 0, or the loop would not advance; run_curve checks that
// before calling.
void draw_symbols(const CurveData &d, int saved_colour)
{
    PlotState *s = d.s;
    const int marker = s->curve_marker_colour;
    if (marker != -1) qqsclr(s, marker);
    const long long stride = marker_stride(s->curve_marker_step);
    // The counter is a long long because adding a very large stride to an int could overflow.
    for (long long i = 0; i < d.n; i += stride) {
        if (d.skipped(static_cast<int>(i))) continue;
        double px, py;
        qqrel2(s, d.x[i], d.y[i], &px, &py);
        dsymbl(s, s->curve_symbol, sat_int(px + 0.5), sat_int(py + 0.5));
    }
    if (marker != -1) qqsclr(s, saved_colour);
}

// Draws one curve that curve has already accepted. The cycle attributes are set first and the
// points checked, then the symbols are drawn and after them the line, once per parallel stroke.
// The state changed on the way is saved at the top and put back at the end, so a new early return
// in between would leave the plot in its drawing state.
void run_curve(PlotState *s, const double *x, const double *y, int n)
{
    const int saved_check = s->curve_check_points;
    const int64_t saved_pattern = s->pattern_current;
    s->coord_internal_flag = 1;
    const CurveCycle cycle = curve_cycle_begin(s);
    const int saved_colour = cycle.saved_colour;

    const int interpolation = s->curve_interpolation;
    CurveData d{s, x, y, n};
    // Pieces serve just the methods that connect the points directly. CURV is excluded on a Smith
    // chart, where draw_interpolation passes it to qqsmith1.
    d.pieces = !s->line_point_by_point &&
               (interpolation == LINE || (interpolation == CURV && s->axis_system_type != kSmithSystem));
    // Drawn a piece at a time, a line without symbols checks its points as
    // it draws them: the points are read once, and the reports come in the
    // same order.
    d.check = d.pieces && s->curve_marker_step == 0;
    d.report = vx_scale_reports(s);
    // The count is compared before and after the check, so NaN values of earlier curves do not
    // cause the spline warning. Splines are not drawn in pieces, so chkscl has already run when
    // the counts are compared.
    const int nan_before = s->msg_nan_count;
    if (!d.check) chkscl(s, x, y, n);
    if (s->curve_nan_mode == 1 && s->msg_nan_count > nan_before && (interpolation == SPLI || interpolation == PSPL))
        qqerror(s, Warning::SplineNaN, "NaN Values are not handled for spline interpolation");

    // Cleared after the check above and restored at the end from saved_check, so the setting is 0
    // while the curve is drawn.
    s->curve_check_points = 0;
    sclpax(s, 0);
    const int saved_admittance = s->axis_smith_admittance;

    if (s->curve_marker_step != 0) draw_symbols(d, saved_colour);
    // The sign of the marker step selects what appears: 0 draws the line alone, a positive step
    // symbols and line, a negative step symbols alone. The last case is why curve accepts a single
    // point with a negative step.
    if (s->curve_marker_step >= 0) {
        // The thickness becomes a number of strokes, rounded and at least 1: a thickness of 3 with
        // a factor of 1.5 gives 5.
        int strokes = sat_int(s->curve_thickness * s->page_unit_factor + 0.5);
        if (strokes < 1) strokes = 1;

        // An admittance Smith chart: PSPL and CURV draw the admittances as
        // impedances.
        std::unique_ptr<double[]> converted;
        bool drawable = true;
        if (s->axis_system_type == kSmithSystem && s->axis_smith_admittance == 1 &&
            (interpolation == PSPL || interpolation == CURV)) {
            // One block holds both coordinates, the n x values first and the n y values after
            // them. It is declared outside this branch because the strokes below still read it. If
            // it cannot be allocated the line is left out, while symbols have already been drawn.
            converted.reset(new (std::nothrow) double[2 * static_cast<size_t>(n)]);
            if (!converted) {
                warnin(s, Warning::NoMemory);
                drawable = false;
            } else {
                double *u = converted.get(), *v = u + n;
                for (int i = 0; i < n; ++i) {
                    // The reciprocal of x + iy is (x - iy) / r with r the squared magnitude: the
                    // admittance 1 + i becomes the impedance 0.5 - 0.5i. Near zero the reciprocal
                    // has no usable value, so 1e35 stands for infinity. A NaN fails the comparison
                    // and stays NaN, so the point is still skipped.
                    const double r = x[i] * x[i] + y[i] * y[i];
                    u[i] = r < 1e-35 ? 1e35 : x[i] / r;
                    v[i] = r < 1e-35 ? 0.0 : -y[i] / r;
                }
                d.x = u;
                d.y = v;
                // The points are impedances from here on, so the flag is cleared to keep them from
                // being treated as admittances. The symbols were drawn before this from the
                // original points with the flag still set.
                s->axis_smith_admittance = 0;
            }
        }
        if (drawable) {
            for (int t = 1; t <= strokes; ++t) {
                // The strokes alternate around the true line: t from 1 to 5 gives k = 0, 1, -1, 2,
                // -2. An even number of strokes therefore has one more on the positive side.
                const int k = t % 2 == 0 ? t / 2 : -(t - 1) / 2;
                s->line_parallel_offset = k / s->page_unit_factor;
                inityp(s);
                draw_interpolation(d, saved_pattern);
                // The first stroke has checked all the points; checking again would report the
                // same points once per stroke.
                d.check = false;
            }
            s->line_parallel_offset = 0.0;
        }
    }
    sclpax(s, 1);

    s->axis_smith_admittance = saved_admittance;
    curve_cycle_end(s, cycle);
    s->curve_check_points = saved_check;
    s->coord_internal_flag = 0;
}

} // namespace

int jqqgap(const PlotState *s, double x_new, double x_old, double y_new, double y_old)
{
    // Written so that a NaN difference connects.
    if (s->curve_gap_on[0] == 1 && std::fabs(x_new - x_old) > s->curve_gap_limit[0]) return 1;
    if (s->curve_gap_on[1] == 1 && std::fabs(y_new - y_old) > s->curve_gap_limit[1]) return 1;
    return 0;
}

void chnatt_state(PlotState *s)
{
    if (s->curve_same_attr_count == 1) return;
    // Positions run from 1 to 30, and 30 is followed by 1.
    s->curve_cycle_pos = s->curve_cycle_pos % 30 + 1;
    s->curve_legend_number += 1;
    s->curve_same_attr_count = 1;
    if (s->curve_marker_step != 0) {
        const int m = s->symbol_max - 1;
        // Cycles the symbol through 1 to m: with symbol_max 22, symbol 20 is followed by 21 and 21
        // by 1. With m at 0 or below the remainder is not taken, which avoids a division by zero.
        s->curve_symbol = m > 0 ? s->curve_symbol % m + 1 : 0;
    }
    s->curve_legend_pending = 1;
}

CurveCycle curve_cycle_begin(PlotState *s)
{
    CurveCycle c;
    const int change = s->curve_attribute_change;
    c.change_colour = change == CHANGE_COLO || change == CHANGE_BOTH;
    c.change_line = change == CHANGE_LINE || change == CHANGE_BOTH;
    // Clamped before it becomes an index, so that a position outside 1 to 30 cannot read beyond
    // the cycle tables.
    const int pos = std::clamp(s->curve_cycle_pos, 1, 30) - 1;
    c.saved_colour = s->colour_current;
    if (c.change_colour) qqsclr(s, s->curve_colour_cycle[pos]);
    c.saved_style = s->line_style;
    c.saved_count = s->line_dash_count;
    std::copy(std::begin(s->line_dash_pattern), std::end(s->line_dash_pattern), c.saved_dashes);
    if (c.change_line) vx_set_line_style(s, std::clamp(s->curve_line_style_cycle[pos], 0, 7));
    if (s->curve_legend_pending == 1) {
        slegnd(s, s->curve_legend_number);
        s->curve_legend_pending = 0;
    }
    return c;
}

void curve_cycle_end(PlotState *s, const CurveCycle &c)
{
    if (s->colour_current != c.saved_colour) qqsclr(s, c.saved_colour);
    if (c.change_line) {
        vx_set_dash_pattern(s, c.saved_dashes, c.saved_count);
        // Set after the dash pattern, so the saved style is the value that remains whatever the
        // call above does to it.
        s->line_style = c.saved_style;
    }
}

void curve_count_attributes(PlotState *s)
{
    if (s->curve_same_attr_count == s->curve_change_interval) {
        // The 0 gets past the test at the top of chnatt_state, which then sets the count to 1.
        // After a change with an interval of 3, the count goes 1, 2, 3 and the next change follows
        // the third curve.
        s->curve_same_attr_count = 0;
        chnatt_state(s);
    } else {
        s->curve_same_attr_count += 1;
    }
}

extern "C" {

// Refuses bad input before anything is drawn and counts the curve only after run_curve, so a
// refused call does not use up part of the change interval.
VXL_API void curve(const double *x, const double *y, int n)
{
    PlotState *s = jqqlev(2, 3, "curve");
    if (s == nullptr) return;
    s->legend_entry_is_area = 0;
    // A single point is accepted only for symbols without a line; the line methods can rely on at
    // least two points.
    if (n < 1 || (n == 1 && s->curve_marker_step >= 0) || x == nullptr || y == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const int interpolation = s->curve_interpolation;
    if (s->axis_system_type == kPolarSystem && interpolation != LINE && interpolation != BARS &&
        interpolation != STEM && interpolation != FBAR) {
        qqerror(s, Warning::BadPolarInterpolation, "Bad interpolation method for polar scaling");
        return;
    }
    if (jqqlog(s, x, y, n) != 0) return;
    run_curve(s, x, y, n);
    curve_count_attributes(s);
}

VXL_API void chnatt(void)
{
    PlotState *s = qqgglb();
    if (s != nullptr) chnatt_state(s);
}

VXL_API void polcrv(const char *mode)
{
    PlotState *s = chkini("polcrv");
    const int i = jqqind(s, "LINE+STEP+BARS+SPLI+PSPL+STEM+STAI+FBAR+CURV", 9, mode);
    if (i != 0) s->curve_interpolation = i - 1;
}

VXL_API void incmrk(int n)
{
    PlotState *s = chkini("incmrk");
    s->curve_marker_step = n;
}

VXL_API void thkcrv(int n)
{
    PlotState *s = chkini("thkcrv");
    if (jqqval(s, n, 1, 10000) == 0) s->curve_thickness = n;
}

VXL_API void chncrv(const char *mode)
{
    PlotState *s = chkini("chncrv");
    const int i = jqqind(s, "NONE+COLO+LINE+BOTH", 4, mode);
    if (i != 0) s->curve_attribute_change = i - 1;
}

VXL_API void inccrv(int n)
{
    PlotState *s = chkini("inccrv");
    if (jqqval(s, n, 1, 32000) == 0) s->curve_change_interval = n;
}

VXL_API void clrcyc(int index, int colour)
{
    PlotState *s = chkini("clrcyc");
    // Both arguments are tested before the decision, so one call can report both. lincyc, in
    // contrast, stops at the first bad one.
    const bool bad_index = jqqval(s, index, 1, 30) != 0;
    const bool bad_colour = jqqval(s, colour, 0, -1) != 0;
    if (!bad_index && !bad_colour) s->curve_colour_cycle[index - 1] = colour;
}

VXL_API void lincyc(int index, int style)
{
    PlotState *s = chkini("lincyc");
    if (jqqval(s, index, 1, 30) != 0 || jqqval(s, style, 0, 7) != 0) return;
    s->curve_line_style_cycle[index - 1] = style;
}

VXL_API void patcyc(int index, long pattern)
{
    PlotState *s = chkini("patcyc");
    // As an unsigned number a negative pattern becomes huge, so one comparison rejects values
    // below 0 as well as those above 180000.
    if (static_cast<uint64_t>(static_cast<int64_t>(pattern)) > 180000u) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (jqqval(s, index, 1, 30) == 0) s->pattern_cycle[index - 1] = pattern;
}

// Sets the X limit and switches its test on; the Y test keeps its setting. Calling gapsiz with RES
// switches the tests off again.
VXL_API void gapcrv(double dist)
{
    PlotState *s = chkini("gapcrv");
    s->curve_gap_limit[0] = dist;
    s->curve_gap_on[0] = 1;
}

// Reads at most three letters in either case: "xz" sets the limits of X and Z, and other letters
// are ignored. RES is compared first and switches off all three tests, leaving the limits stored.
VXL_API void gapsiz(double dist, const char *axes)
{
    PlotState *s = chkini("gapsiz");
    char key[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && axes != nullptr && axes[i] != '\0'; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(axes[i])));
    if (std::strcmp(key, "RES") == 0) {
        s->curve_gap_on[0] = s->curve_gap_on[1] = s->curve_gap_on[2] = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const char *axis = std::strchr("XYZ", key[i]);
        // strchr also finds the terminating zero of its string, so an unused key position must be
        // excluded here or it would give the index 3.
        if (key[i] == '\0' || axis == nullptr) continue;
        const int a = static_cast<int>(axis - "XYZ");
        s->curve_gap_limit[a] = dist;
        s->curve_gap_on[a] = 1;
    }
}

VXL_API void nancrv(const char *mode)
{
    PlotState *s = jqqlev(1, 3, "nancrv");
    if (s == nullptr) return;
    const int i = jqqind(s, "OFF +ON  ", 2, mode);
    if (i == 0) return;
    // The value -1 marks the option as unavailable, and it is kept: neither ON nor OFF replaces
    // it.
    if (s->curve_nan_mode == -1) {
        qqerror(s, Warning::NaNOptionUnsupported, "The NaN option is not supported");
        return;
    }
    s->curve_nan_mode = i - 1;
}

VXL_API void splmod(int order, int npts)
{
    PlotState *s = chkini("splmod");
    const bool bad_order = jqqval(s, order, 2, 10) != 0;
    const bool bad_points = jqqval(s, npts, 5, 30000) != 0;
    if (bad_order || bad_points) return;
    s->curve_spline_order = order;
    s->curve_spline_points = npts;
}

// The two keywords are handled separately, so an unknown one leaves its own setting unchanged and
// does not keep the other from being stored.
VXL_API void polmod(const char *start, const char *sense)
{
    PlotState *s = chkini("polmod");
    const int i = jqqind(s, "RIGH+TOP +LEFT+BOTT", 4, start);
    if (i != 0) s->axis_polar_start = i - 1;
    const int j = jqqind(s, "ANTI+CLOC", 2, sense);
    if (j != 0) s->axis_polar_clockwise = j - 1;
}

} // extern "C"
