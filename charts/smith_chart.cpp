// The Smith chart: grafr with the resistance labels on the real axis and
// the reactance labels around the unit circle, getico (the impedance of a
// reflection coefficient; getrco, the other way, is the kernel's), and the
// curve of CURV mode, which follows the image of each straight segment
// between two impedances.
#include <algorithm>
#include <cmath>

#include "charts/axes.h"
#include "charts/curves.h"
#include "charts/label_scope.h"
#include "charts/round_axes.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

constexpr int kSmith = 4;
using namespace round_axis;
constexpr double kTiny = 1e-35;

// The longest piece of a chart curve, squared, in plot units.
constexpr double kPiece2 = 100;
// How far from the chart centre a chart curve is followed, in plot units:
// beyond, nothing can be seen (the linear axes limit their points here).
constexpr double kFarLimit = 1000000;

bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

bool all_finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// The angle of the reactance x on the chart's circle.
double reactance_angle(PlotState *s, double x)
{
    double u, v;
    vx_reflection_coefficient(s, 0, x, &u, &v);
    return std::atan2(v, u);
}

// The decimal places the labels of n values need.
int digits_for(const double *v, int n)
{
    int d = -1;
    for (int i = 0; i < n; ++i) d = std::max(d, jqqdig(v[i]));
    return d;
}

// The real axis: line, ticks and labels at the resistances; returns the
// extent of the labels below the axis.
int real_axis(PlotState *s, const double *re, int n, const RoundPlacement &p)
{
    const int colour = s->colour_current;
    const int32_t *colours = s->axis_part_colour[0];
    const int y0 = s->axis_origin[1];
    if (s->axis_line_on[0] != 0) {
        part_colour(s, colours[kLine], colour);
        lineqq(s, p.xs, y0, vx_sat_add(p.xs, p.n - 1), y0);
    }
    int px[2], py[2];
    auto at = [&](int i) {
        double x, y;
        qqrel2(s, re[i], 0, &x, &y);
        px[0] = sat_int(x + 0.5);
        py[0] = sat_int(y + 0.5);
    };
    const int len = s->tick_len_major;
    if (s->tick_count[0] > 0) {
        part_colour(s, colours[kTick], colour);
        for (int i = 0; i < n; ++i) {
            at(i);
            int from = py[0], to = py[0] + len;
            if (s->tick_pos[0] == kTickReve) {
                from = py[0] - len;
                to = py[0];
            } else if (s->tick_pos[0] == kTickCent) {
                from = py[0] - len / 2;
                to = py[0] + len / 2;
            }
            rvline(s, px[0], from, px[0], to);
        }
    }
    int extent = 0;
    if (s->label_type[0] != kNoLabels) {
        part_colour(s, colours[kLabe], colour);
        LabelTextScope scope(s, 1, 0);
        // The labels are written with the Y settings: automatic decimal
        // places must suit these values, not those of the last chart.
        if (s->label_digits_auto[1] == 1 && n > 0) s->label_digits[1] = digits_for(re, n);
        const int h = s->text_height;
        // A label distance of any size: the places are added up in 64 bits.
        const long long D = static_cast<long long>(s->label_distance[0]) + tick_reach(s, 0);
        const bool horizontal = s->label_orientation[0] == 0;
        extent = horizontal ? h : 0;
        for (int i = 0; i < n; ++i) {
            at(i);
            const std::string label = vx_label_text(s, re[i], i, 0, 2);
            const char *text = label.c_str();
            const int w = text_measure(s, text);
            if (horizontal) {
                dtext(s, text, px[0] - w / 2, vx_sat_sum(py[0] + D), 0, h);
            } else {
                dtext(s, text, px[0] - h / 2, vx_sat_sum(py[0] + D + w), 90, h);
                extent = std::max(extent, w);
            }
        }
    }
    part_colour(s, colours[kName], colour);
    namex(s, s->name_axis_text[0], p.n, 0, p.xs, y0, extent, 1);
    part_colour(s, -1, colour);
    return extent;
}

// The circle with ticks and labels at the reactances, the Y name and the
// frame.
void reactance_circle(PlotState *s, const double *im, int m, const RoundPlacement &p)
{
    const int cx = s->axis_origin[0], cy = s->axis_origin[1], r = p.n / 2;
    const int colour = s->colour_current;
    const int32_t *colours = s->axis_part_colour[1];
    qqyplin(s, cx, cy, r);
    if (s->tick_count[1] > 0) {
        part_colour(s, colours[kTick], colour);
        for (int j = 0; j < m; ++j) qqyptic(s, cx, cy, r, s->tick_len_major, reactance_angle(s, im[j]));
    }
    int widest = 0;
    if (s->label_type[1] != kNoLabels) {
        LabelTextScope scope(s, 1, 0);
        if (s->label_digits_auto[1] == 1 && m > 0) s->label_digits[1] = digits_for(im, m);
        part_colour(s, colours[kLabe], colour);
        for (int j = 0; j < m; ++j)
            widest = std::max(widest, qqyplab(s, cx, cy, r, j, im[j], reactance_angle(s, im[j])));
    }
    part_colour(s, -1, colour);
    qqypnam(s, cx, cy, r, widest, s->name_axis_text[1]);
    qqypfrm(s, cx, cy, r);
}

// Whether the impedance z = x + iy lies so near -1 that its point is
// beyond the far limit: |z - 1| > R |z + 1|, with R the limit as a
// reflection coefficient. These points fill one stretch of any straight
// segment (the inside of a circle about -1).
bool beyond_limit(const PlotState *s, double x, double y)
{
    const double factor = std::fabs(s->coord_user_to_plot[0]);
    const double R = factor > 0 ? kFarLimit / factor : kFarLimit;
    const double near2 = (x + 1) * (x + 1) + y * y;
    const double far2 = (x - 1) * (x - 1) + y * y;
    return far2 > R * R * near2;
}

// One segment of a chart curve from the impedance (a, b) to (tx, ty), whose
// first point the polyline has reached: the image of the straight segment
// in pieces of at most 10 plot units. Where the segment passes so near -1
// that its image runs off towards infinity, the pen is lifted and put down
// again where the image comes back.
void chart_segment(PlotState *s, double a, double b, double tx, double ty)
{
    double p2x, p2y;
    qqrel2(s, tx, ty, &p2x, &p2y);
    if (!finite(p2x, p2y)) return;
    for (;;) {
        double p1x, p1y;
        qqrel2(s, a, b, &p1x, &p1y);
        if (!finite(p1x, p1y)) break;
        const double dx = p2x - p1x, dy = p2y - p1y;
        if (dx * dx + dy * dy <= kPiece2) {
            connqq(s, p2x, p2y);
            return;
        }
        if (beyond_limit(s, a, b)) {
            if (beyond_limit(s, tx, ty)) break;
            // Where the segment comes back within the limit.
            double lo = 0, hi = 1;
            for (int k = 0; k < 60; ++k) {
                const double mid = (lo + hi) / 2;
                if (beyond_limit(s, a + mid * (tx - a), b + mid * (ty - b))) lo = mid;
                else hi = mid;
            }
            const double na = a + hi * (tx - a), nb = b + hi * (ty - b);
            if (na == a && nb == b) break;
            a = na;
            b = nb;
            qqrel2(s, a, b, &p1x, &p1y);
            strtqq(s, p1x, p1y);
            continue;
        }
        double c = 0.5, qa = a, qb = b, qx = p1x, qy = p1y;
        for (int k = 0; k < 100; ++k, c /= 2) {
            qa = a + c * (tx - a);
            qb = b + c * (ty - b);
            qqrel2(s, qa, qb, &qx, &qy);
            const double ex = qx - p1x, ey = qy - p1y;
            if (ex * ex + ey * ey <= kPiece2) break;
        }
        // A step that does not move on, or lands nowhere, cannot reach the
        // end of the segment.
        if ((qa == a && qb == b) || !finite(qx, qy)) break;
        connqq(s, qx, qy);
        a = qa;
        b = qb;
    }
    strtqq(s, p2x, p2y);
}

} // namespace

void qqsmith1(PlotState *s, const double *x, const double *y, int n)
{
    if (n < 1) return;
    double px, py;
    qqrel2(s, x[0], y[0], &px, &py);
    if (finite(px, py)) strtqq(s, px, py);
    for (int i = 0; i + 1 < n; ++i) {
        if (!finite(x[i], y[i])) {
            qqrel2(s, x[i + 1], y[i + 1], &px, &py);
            if (finite(px, py)) strtqq(s, px, py);
            continue;
        }
        chart_segment(s, x[i], y[i], x[i + 1], y[i + 1]);
    }
}

extern "C" {

VXL_API void grafr(const double *re, int n, const double *im, int m)
{
    PlotState *s = jqqlev(1, 1, "grafr");
    if (s == nullptr) return;
    if (s->axis_scale_log[0] == 1 || s->axis_scale_log[1] == 1) {
        qqerror(s, Warning::AxesNeedLinearScaling, "Axis systems must have linear scaling");
        return;
    }
    if (n < 0 || m < 0 || (n > 0 && re == nullptr) || (m > 0 && im == nullptr) || !all_finite(re, n) ||
        !all_finite(im, m) || std::any_of(re, re + n, [](double v) { return v < 0; })) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->plot_level = 2;
    s->axis_system_type = kSmith;
    RoundPlacement p = begin_round_system(s);
    sxyscl(s, -1, 1, -1, 0.5, -1, 1, -1, 0.5);
    place_round_system(s, &p);
    if (s->axis_no_draw == 0) {
        sgrafp(s, 1, 0);
        if (s->axis_background_colour != -1) qqaxsbgd(s);
        real_axis(s, re, n, p);
        reactance_circle(s, im, m, p);
        sgrafp(s, 1, 1);
    }
    end_round_system(s, p);
}

VXL_API void getico(double xr, double yr, double *x, double *y)
{
    PlotState *s = jqqlev(1, 3, "getico");
    if (s == nullptr) return;
    double u = 1e35, v = 0;
    const double c = 1 - xr, d = yr * yr + c * c;
    if (d >= kTiny) {
        u = ((xr + 1) * c - yr * yr) / d;
        v = (c * yr + yr * (xr + 1)) / d;
    }
    if (s->axis_smith_admittance == 1) {
        // The admittance 1 / z; an impedance of nothing has none worth a
        // number, and a reflection coefficient of 1 (z infinite) gives 1e-35.
        const double g = u * u + v * v;
        if (g < kTiny) {
            u = 1e35;
            v = 0;
        } else {
            u = u / g;
            v = -v / g;
        }
    }
    if (x) *x = u;
    if (y) *y = v;
}

} // extern "C"
