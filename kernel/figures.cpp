// Geometric figures in plot coordinates: circles, ellipses, elliptical arcs,
// pie sectors, annular sectors, rectangles with and without arc corners,
// filled points, and the circle through three points.
#include "kernel/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"

namespace {

// Turns centres, sizes and angles in degrees into polygons and hands them to the line pipeline and
// the area fill. The circle, ellips, arcell and pie entries share elpsln, which builds the points
// about (0, 0), turns and shifts them, then calls outline_and_fill. Rounded rectangles build their
// own polygon and fall back to rectan when the corners are too small, while sector prefers a
// routine of the device. Spacing, outline switch and pattern are read from the shared PlotState,
// so circsp and noarln act on figures drawn after them. Temporary changes of colour, dash count or
// pattern are undone before a routine returns.
constexpr double kDegToRad = 0.01745329277777778;
constexpr double kFullTurn = 6.2831854820251465;
constexpr int64_t kSolidPattern = 16;

// Angles as the figures take them: refused with warning 2 unless finite.
bool finite_angles(PlotState *s, std::initializer_list<double> angles)
{
    for (double a : angles)
        if (!std::isfinite(a)) {
            warnin(s, Warning::BadParameter);
            return false;
        }
    return true;
}

// The point of the arc at angle phi relative to the centre (y downwards).
void arc_point(double rx, double ry, double phi, bool on_ray, double *x, double *y)
{
    if (!on_ray) {
        *x = rx * std::cos(phi);
        *y = -ry * std::sin(phi);
        return;
    }
    // A partial ellipse puts its points on the rays of their true angles.
    const double sn = std::sin(phi), cs = std::cos(phi);
    // Radius of the ellipse in direction phi. With rx 200, ry 100 and 45 degrees rho is about
    // 126.5, giving (89.4, -89.4); the formula above would give (141.4, -70.7), which is seen at
    // only 26.6 degrees.
    const double rho = 1.0 / std::sqrt(sn * sn / (ry * ry) + cs * cs / (rx * rx));
    *x = rho * cs;
    *y = -rho * sn;
}

// The line to and the fill of the polygon x, y (plot, without origin).
void outline_and_fill(PlotState *s, double *x, double *y, int n, bool polyline)
{
    if (s->pattern_outline == 1) {
        // The polyline joins successive points only, so an open arc stays open.
        if (polyline) {
            strtqq(s, x[0], y[0]);
            for (int i = 1; i < n; ++i) connqq(s, x[i], y[i]);
        } else {
            arealx(s, x, y, n);
        }
    }
    if (s->pattern_kind != 0) dareaf(s, x, y, n);
}

// The annular sector elsewhere: a polygon of the outer arc in steps of 1
// degree, back along the inner arc (or to the centre), filled solid.
void polygon_sector(PlotState *s, double cx, double cy, int nr1, int nr2, double alpha, double beta, int colour)
{
    // With the span held to 360 degrees and k to 360, each arc has at most 361 steps and its end
    // point: 724 points for both, within the 800 of the arrays.
    if (beta - alpha > 360.0) beta = alpha + 360.0;
    double x[800], y[800];
    int n = 0;
    auto put = [&](double r, double deg) {
        const double a = deg * kDegToRad;
        // The centre arrives with the origin added, but dareaf takes points without it, so it
        // comes off here.
        x[n] = cx + r * std::cos(a) - s->origin_x;
        y[n] = cy - r * std::sin(a) - s->origin_y;
        ++n;
    };
    // For 0 to 2.5 degrees the outer arc gets 0, 1, 2 and then exactly 2.5; the inner one runs
    // back over 2.5, 1.5, 0.5 and 0, which keeps the polygon from crossing itself.
    for (int k = 0; k <= 360 && alpha + k < beta; ++k) put(nr2, alpha + k);
    put(nr2, beta);
    if (nr1 > 0) {
        for (int k = 0; k <= 360 && beta - k > alpha; ++k) put(nr1, beta - k);
        put(nr1, alpha);
    } else {
        put(0.0, 0.0);
    }
    // Pattern and colour are shared state, saved here because the sector is filled solid in its
    // own colour whatever is current.
    const int64_t pattern = s->pattern_current;
    const int current = s->colour_current;
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    qqsclr(s, colour);
    dareaf(s, x, y, n);
    if (s->colour_current != current) qqsclr(s, current);
    if (pattern != kSolidPattern) qqshdpat(s, pattern);
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------

FigureAlpha::FigureAlpha(PlotState *s) : s_(s), open_(s->colour_alpha_auto == 1 && s->colour_alpha != 255)
{
    if (open_) vx_alpha_group(s, 1);
}

FigureAlpha::~FigureAlpha()
{
    // Uses the decision stored by the constructor, so opening and closing stay paired even if the
    // alpha settings change in between.
    if (open_) vx_alpha_group(s_, 2);
}

KeepCurrentColour::KeepCurrentColour(PlotState *s) : s_(s), colour_(s->colour_current) {}

KeepCurrentColour::~KeepCurrentColour()
{
    if (s_->colour_current != colour_) qqsclr(s_, colour_);
}

double qqang1(double angle) { return angle * kDegToRad; }

double qqang2(double angle)
{
    if (!std::isfinite(angle)) return 0.0;
    // Far-off angles are brought near first: turns are never counted one
    // by one there.
    if (std::fabs(angle) > 4.0 * kFullTurn) angle = std::fmod(angle, kFullTurn);
    // The tolerance at both ends keeps rounding noise just below 0 from becoming nearly a full
    // turn, and leaves 360 degrees as a full turn instead of 0. Further out, -90 degrees becomes
    // 270 and 370 becomes 10.
    const double low = -static_cast<double>(1e-5f);
    while (angle < low) angle += kFullTurn;
    while (angle > 6.283195482024894) angle -= kFullTurn;
    return angle;
}

void elpsln(PlotState *s, int nx, int ny, int rx, int ry, double alpha, double beta, double theta, int keep_dash,
            int close)
{
    if (rx < 1 || ry < 1) {
        warni1(s, Warning::BadParameter, rx < 1 ? rx : ry);
        return;
    }
    // Needed although arcell and pie test their angles: rlarc and rlpie pass theirs on untested.
    if (!std::isfinite(alpha) || !std::isfinite(beta) || !std::isfinite(theta)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const double a1 = qqang2(alpha * s->coord_deg_to_rad);
    double a2 = qqang2(beta * s->coord_deg_to_rad);
    // The arc must run forward: 350 to 10 degrees becomes 350 to 370, and equal angles give a
    // whole turn.
    if (a1 >= a2) a2 += 6.283185005187988;
    KeepCurrentColour keep(s);
    const int dash_count = s->line_dash_count;
    if (keep_dash == 0) s->line_dash_count = 1;

    const double spacing = s->line_circle_spacing > 0 ? s->line_circle_spacing : 1.0;
    // Chord count from the arc length at the larger semi-axis: radius 100, a whole turn and
    // spacing 10 give about 62. A count of 0 draws nothing, 1 to 4 are raised to 5, and 1000 is
    // the ceiling.
    int t = sat_int(std::max(rx, ry) * (a2 - a1) / spacing);
    if (t > 1000) t = 1000;
    if (t > 0) {
        if (t < 5) t = 5;
        // Room for t + 1 arc points, the centre and the closing point. One block holds both
        // arrays, y in its second half, so freeing x releases both.
        const int cap = t + 4;
        double *x = static_cast<double *>(std::malloc(2 * static_cast<size_t>(cap) * sizeof(double)));
        if (x == nullptr) {
            // No return here: the dash count must still be put back at the end.
            warnin(s, Warning::NoMemory);
        } else {
            double *y = x + cap;
            // A little under 2 pi, so that rounding in the two angles cannot make a full circle
            // count as a sector and gain lines to its centre.
            const bool whole = a2 - a1 > 6.28;
            const bool on_ray = rx != ry && !whole;
            const double step = (a2 - a1) / t;
            int n = 0;
            for (int k = 0; k < t; ++k, ++n) arc_point(rx, ry, a1 + k * step, on_ray, &x[n], &y[n]);
            // The last point is taken from a2 itself, so the arc ends exactly there despite
            // rounding in the steps.
            arc_point(rx, ry, a2, on_ray, &x[n], &y[n]);
            ++n;
            if (!whole && (close != 0 || s->pattern_kind != 0)) {
                x[n] = 0.0, y[n] = 0.0, ++n;
                x[n] = x[0], y[n] = y[0], ++n;
            }
            // The turn has to come before the shift, while the centre is still (0, 0); otherwise
            // the figure would move away from its position.
            if (std::fabs(theta) > 0.001) {
                const double r = theta * s->coord_deg_to_rad;
                trfro2(x, y, n, -std::sin(r), std::cos(r));
            }
            for (int i = 0; i < n; ++i) {
                x[i] += nx;
                y[i] += ny;
            }
            outline_and_fill(s, x, y, n, true);
            std::free(x);
        }
    }
    if (keep_dash == 0) s->line_dash_count = dash_count;
}

// ---- Public routines ---------------------------------------------------------------

extern "C" {

VXL_API void circle(int nx, int ny, int nr)
{
    PlotState *s = jqqlev(1, 3, "circle");
    if (s == nullptr) return;
    FigureAlpha alpha(s);
    // elpsln expects y already converted, so jqqyvl is applied here, once.
    elpsln(s, nx, jqqyvl(s, ny), nr, nr, 0.0, 360.0, 0.0, 1, 0);
}

VXL_API void ellips(int nx, int ny, int na, int nb)
{
    PlotState *s = jqqlev(1, 3, "ellips");
    if (s == nullptr) return;
    FigureAlpha alpha(s);
    elpsln(s, nx, jqqyvl(s, ny), na, nb, 0.0, 360.0, 0.0, 1, 0);
}

VXL_API void arcell(int nx, int ny, int na, int nb, double alpha, double beta, double theta)
{
    PlotState *s = jqqlev(1, 3, "arcell");
    if (s == nullptr || !finite_angles(s, {alpha, beta, theta})) return;
    FigureAlpha group(s);
    elpsln(s, nx, jqqyvl(s, ny), na, nb, alpha, beta, theta, 1, 0);
}

VXL_API void pie(int nx, int ny, int nr, double alpha, double beta)
{
    PlotState *s = jqqlev(1, 3, "pie");
    if (s == nullptr || !finite_angles(s, {alpha, beta})) return;
    FigureAlpha group(s);
    // The final 1 adds both radii even without a fill pattern; a whole turn still gives a plain
    // circle.
    elpsln(s, nx, jqqyvl(s, ny), nr, nr, alpha, beta, 0.0, 1, 1);
}

VXL_API void sector(int nx, int ny, int nr1, int nr2, double alpha, double beta, int colour)
{
    PlotState *s = jqqlev(1, 3, "sector");
    if (s == nullptr) return;
    if (nr2 < 1) return warni1(s, Warning::NonPositiveParameter, nr2);
    if (nr1 < 0) return warni1(s, Warning::NegativeParameter, nr1);
    if (!finite_angles(s, {alpha, beta})) return;
    // Unlike pie, the angles are not wrapped: a sector across zero is given as 350 to 370, since
    // 350 to 10 is refused.
    if (beta - alpha < s->coord_epsilon) return warnin(s, Warning::StartAngleNotBelowEnd);
    if (nr2 < nr1) return warnin(s, Warning::FirstRadiusGreater);
    const double cx = static_cast<double>(nx) + s->origin_x;
    const double cy = static_cast<double>(jqqyvl(s, ny)) + s->origin_y;
    // A device with its own sector routine gets the centre with the origin included; the others
    // get the polygon.
    if (const auto own = vx_ops(s)->sector)
        own(s, cx, cy, nr1, nr2, alpha, beta, colour);
    else
        polygon_sector(s, cx, cy, nr1, nr2, alpha, beta, colour);
}

VXL_API void rectan(int nx, int ny, int nw, int nh)
{
    PlotState *s = jqqlev(1, 3, "rectan");
    if (s == nullptr) return;
    if (nw == 0 || nh == 0) return warnin(s, Warning::BadParameter);
    // Width and height count both edge points: nx 100 with nw 50 ends at 149. The sum is formed in
    // double so that large values saturate instead of overflowing. Negative sizes pass and extend
    // the other way.
    const int x2 = sat_int(static_cast<double>(nx) + nw - 1), y2 = sat_int(static_cast<double>(ny) + nh - 1);
    const int x[4] = {nx, x2, x2, nx}, y[4] = {ny, ny, y2, y2};
    areaf(x, y, 4);
}

VXL_API void rndrec(int nx, int ny, int nw, int nh, int irnd)
{
    PlotState *s = jqqlev(1, 3, "rndrec");
    if (s == nullptr) return;
    // Added rather than joined with ||, so all three values are checked even when the first is
    // bad.
    const bool bad = jqqval(s, nw, 1, 32000) + jqqval(s, nh, 1, 32000) + jqqval(s, irnd, 0, 9) != 0;
    if (bad) return;
    if (irnd == 0) return rectan(nx, ny, nw, nh);
    // The corner radius is irnd ninths of half the shorter side: 300 by 180 with irnd 3 gives 30,
    // and irnd 9 rounds the short sides completely.
    const double h = std::min(nw * 0.5 * irnd / 9.0, nh * 0.5 * irnd / 9.0);
    const double spacing = s->line_circle_spacing > 0 ? s->line_circle_spacing : 1.0;
    int m = sat_int(s->coord_pi * h * 0.5 / spacing);
    if (m > 400) m = 400;
    // With three chords or fewer per corner the plain rectangle is drawn. It gets the original ny,
    // because y is converted only below, for the polygon built here.
    if (m <= 3) return rectan(nx, ny, nw, nh);
    const int cap = 4 * m + 40;
    double *x = static_cast<double *>(std::malloc(2 * static_cast<size_t>(cap) * sizeof(double)));
    if (x == nullptr) return warnin(s, Warning::NoMemory);
    double *y = x + cap;
    const double y0 = jqqyvl(s, ny);
    const double right = static_cast<double>(nx) + nw - 1 - h, bottom = y0 + nh - 1 - h;
    // Corner centres in the order top left, top right, bottom right, bottom left; the straight
    // sides arise from joining one arc's end to the next arc's start.
    const double centre[4][2] = {{nx + h, y0 + h}, {right, y0 + h}, {right, bottom}, {nx + h, bottom}};
    const double pi = s->coord_pi;
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        // From pi - c pi/2 down to pi/2 - c pi/2 around corner c.
        const double from = pi - c * pi / 2.0, to = from - pi / 2.0;
        for (int k = 0; k < m; ++k, ++n) {
            const double phi = from - k * pi / (2.0 * m);
            x[n] = centre[c][0] + h * std::cos(phi);
            y[n] = centre[c][1] - h * std::sin(phi);
        }
        x[n] = centre[c][0] + h * std::cos(to);
        y[n] = centre[c][1] - h * std::sin(to);
        ++n;
    }
    x[n] = x[0], y[n] = y[0], ++n;
    {
        FigureAlpha group(s);
        outline_and_fill(s, x, y, n, false);
    }
    std::free(x);
}

VXL_API void point(int nx, int ny, int nb, int nh, int colour)
{
    PlotState *s = jqqlev(1, 3, "point");
    if (s == nullptr) return;
    const double y = jqqyvl(s, ny);
    // The sizes are halved as doubles, so nb 5 reaches 2.5 to each side, and their sign does not
    // matter.
    const double hb = std::fabs(nb / 2.0), hh = std::fabs(nh / 2.0);
    KeepCurrentColour keep(s);
    dbox(s, nx - hb, y - hh, nx + hb, y + hh, colour);
}

VXL_API void circsp(int n)
{
    PlotState *s = chkini("circsp");
    // The lower limit of 1 keeps the spacing usable as a divisor in elpsln and rndrec.
    if (jqqval(s, n, 1, 10000) == 0) s->line_circle_spacing = n;
}

VXL_API void noarln(void)
{
    PlotState *s = chkini("noarln");
    // Without a fill pattern as well, outline_and_fill then draws nothing.
    s->pattern_outline = 0;
}

VXL_API void circ3p(double x1, double y1, double x2, double y2, double x3, double y3, double *xm, double *ym,
                    double *r)
{
    PlotState *s = jqqlev(0, 3, "circ3p");
    if (s == nullptr) return;
    const double dx2 = x2 - x1, dy2 = y2 - y1, dx3 = x3 - x1, dy3 = y3 - y1;
    const double d = dx2 * dy3 - dy2 * dx3;
    // Written as a negated >= so that a NaN is refused too; the results are then left untouched.
    if (!(std::fabs(d) >= 1e-35)) return qqerror(s, Warning::CollinearPoints, "Points are collinear");
    const double s2 = dx2 * dx2 + dy2 * dy2, s3 = dx3 * dx3 + dy3 * dy3;
    // Centre relative to the first point. For (0, 0), (4, 0), (0, 2), d is 8, u is 2 and v is 1,
    // so the radius is the root of 5.
    const double u = (dy3 * s2 - dy2 * s3) * 0.5 / d, v = (dx2 * s3 - dx3 * s2) * 0.5 / d;
    if (r != nullptr) *r = std::sqrt(u * u + v * v);
    if (xm != nullptr) *xm = x1 + u;
    if (ym != nullptr) *ym = y1 + v;
}

} // extern "C"
