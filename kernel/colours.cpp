// Colours: the current colour, the colour table and its nine built-in
// tables, conversions, and the colour-table files of vltfil.
#include "kernel/colours.h"

#include <cmath>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Tolerances of the fraction checks: single-precision constants compared
// in double precision.
constexpr double kFractionLow = static_cast<double>(-0.001f);
constexpr double kFractionHigh = static_cast<double>(1.001f);
constexpr double kHsvLow = static_cast<double>(-0.0001f);
constexpr double kHueHigh = 360.0 + static_cast<double>(0.0001f);
constexpr double kHsvHigh = 1.0 + static_cast<double>(0.0001f);
constexpr double kRgbHigh = static_cast<double>(1.0001f);

bool in_range(double x, double lo, double hi) { return x >= lo && x <= hi; }

bool fractions_in_range(double r, double g, double b, double lo, double hi)
{
    return in_range(r, lo, hi) && in_range(g, lo, hi) && in_range(b, lo, hi);
}

} // namespace

int vx_colour_component(double x) { return static_cast<int>(x * 255.0 + 0.5); }

void vx_hsv_to_rgb(double h, double s, double v, double *r, double *g, double *b)
{
    const double x = h / 60.0;
    const int k = static_cast<int>(x);
    const double f = x - k;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (k) {
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    case 5: *r = v, *g = p, *b = q; break;
    default: *r = v, *g = t, *b = p; break; // 0, and 6 for h = 360
    }
}

void vx_rgb_to_hsv(double r, double g, double b, double *h, double *s, double *v)
{
    const double mx = std::fmax(r, std::fmax(g, b));
    const double mn = std::fmin(r, std::fmin(g, b));
    *v = mx;
    *s = mx != 0.0 ? (mx - mn) / mx : 0.0;
    if (*s == 0.0) {
        *h = 0.0;
        return;
    }
    const double d = mx - mn;
    const double rc = (mx - r) / d;
    const double gc = (mx - g) / d;
    const double bc = (mx - b) / d;
    double e;
    if (r == mx)
        e = g == mn ? 5.0 + bc : 1.0 - gc;
    else if (g == mx)
        e = b == mn ? 1.0 + rc : 3.0 - bc;
    else
        e = r == mn ? 3.0 + gc : 5.0 - rc;
    *h = e * 60.0;
}

extern "C" {

VXL_API int intrgb(double r, double g, double b)
{
    if (!fractions_in_range(r, g, b, kFractionLow, kFractionHigh)) return -1;
    return explicit_colour(vx_colour_component(r), vx_colour_component(g), vx_colour_component(b));
}

VXL_API void hsvrgb(double h, double sat, double val, double *r, double *g, double *b)
{
    PlotState *s = jqqlev(0, 3, "hsvrgb");
    if (s == nullptr) return;
    if (!in_range(h, kHsvLow, kHueHigh) || !in_range(sat, kHsvLow, kHsvHigh) || !in_range(val, kHsvLow, kHsvHigh)) {
        warnin(s, 2);
        return;
    }
    vx_hsv_to_rgb(h, sat, val, r, g, b);
}

VXL_API void rgbhsv(double r, double g, double b, double *h, double *sat, double *val)
{
    PlotState *s = jqqlev(0, 3, "rgbhsv");
    if (s == nullptr) return;
    if (!fractions_in_range(r, g, b, kHsvLow, kRgbHigh)) {
        warnin(s, 2);
        return;
    }
    vx_rgb_to_hsv(r, g, b, h, sat, val);
}

VXL_API void clrmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "clrmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "NONE+FULL+CONT", 3, keyword);
    if (i > 0) s->colour_mode = i - 1;
}

} // extern "C"
