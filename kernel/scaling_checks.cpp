// The checks of user data against the axis scaling: NaN counting, points
// outside the axis range and non-positive values on logarithmic axes. The
// kernel's user-coordinate routines and the charts make them alike.
#include "kernel/scaling_checks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/coordinates.h"
#include "kernel/messages.h"
#include "kernel/numbers_draw.h"
#include "kernel/numeric.h"
#include "kernel/point_loops.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

constexpr int kPolar = AXIS_POLAR, kSmith = AXIS_SMITH;

// Counts the point in msg_range_count and then sends one message with both coordinates. The limit
// of 95 leaves room for the terminator in text.
void report_point(PlotState *s, double x, double y)
{
    char text[96], number[24];
    qqscpy(text, "(", 95);
    format_e12(s, x, number, sizeof number);
    qqscat(text, number, 95);
    qqscat(text, " /", 95);
    format_e12(s, y, number, sizeof number);
    qqscat(text, number, 95);
    qqscat(text, ") out of axis scaling", 95);
    s->msg_range_count += 1;
    qqerror(s, Warning::Unnumbered, text);
}

// Polar axes are left out, so on them no point is ever reported as outside.
bool checks_on(const PlotState *s)
{
    return s->curve_check_points != 0 && s->msg_output_on != 0 && s->axis_system_type != kPolar;
}

// 0 inside, 1 x outside, 2 y outside.
int outside(const PlotState *s, double x, double y)
{
    const double (*t)[2] = s->axis_true_range;
    if (s->axis_system_type == kSmith) return x < 0 ? 1 : 0;
    // Written as a negated "inside" test so that a NaN counts as outside. The limits themselves
    // are inside, and x is tested first: a point outside in both directions gives 1.
    if (!(x >= t[0][0] && x <= t[0][1])) return 1;
    if (!(y >= t[1][0] && y <= t[1][1])) return 2;
    return 0;
}

} // namespace

// Rewrites the exponent form of gexpno with a lower-case e and an explicit sign, then pads on the
// left to 12 characters: a text of ten gets two blanks, one of 12 or more gets none.
void format_e12(PlotState *s, double v, char *out, int size)
{
    char text[40];
    if (!std::isfinite(v)) {
        qqfcha(v, 4, text, sizeof text, 0);
    } else {
        char body[40];
        gexpno(s, v, 4, body, sizeof body, 2);  // "1.2346E3"
        char *mark = std::strchr(body, 'E');
        int e = 0;
        if (mark != nullptr) {
            // The exponent must be read before the text is cut at the mark; the cut leaves the
            // mantissa alone in body.
            e = std::atoi(mark + 1);
            *mark = '\0';
        }
        char digits[16];
        qqicha(e < 0 ? -e : e, digits, sizeof digits, 2, 1);
        qqscpy(text, body, 39);
        qqscat(text, e < 0 ? "e-" : "e+", 39);
        qqscat(text, digits, 39);
    }
    const int len = static_cast<int>(std::strlen(text));
    int pad = 12 - len;
    int k = 0;
    for (; pad > 0 && k < size - 1; --pad) out[k++] = ' ';
    out[k] = '\0';
    qqscat(out, text, size - 1);
}

bool vx_scale_reports(const PlotState *s) { return checks_on(s); }

// NaN points are counted even when report is false; only the range messages depend on it.
void vx_check_scale(PlotState *s, const double *x, const double *y, int n, bool report)
{
    // A point with NaN in both coordinates counts once.
    if (s->curve_nan_mode == 1)
        for (int i = 0; i < n; ++i)
            if (std::isnan(x[i]) || std::isnan(y[i])) s->msg_nan_count += 1;
    if (!report || n <= 0) return;
    // Points in range are the rule: they are passed in one test (a NaN
    // fails it and is passed over below).
    const double (*t)[2] = s->axis_true_range;
    // Smith axes skip this shortcut because outside tests them by x < 0, not by the box.
    if (s->axis_system_type != kSmith && vx_points_in_box(x, y, n, t[0][0], t[0][1], t[1][0], t[1][1])) return;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i])) continue;
        if (outside(s, x[i], y[i]) != 0) report_point(s, x[i], y[i]);
    }
}

void chkscl(PlotState *s, const double *x, const double *y, int n) { vx_check_scale(s, x, y, n, checks_on(s)); }

// Returns 0 inside, 1 for x or 2 for y. A NaN gives its code on polar axes too, but is never
// reported. The result does not depend on whether reports are on.
int ckpkt2(PlotState *s, double x, double y)
{
    int r = std::isnan(x) ? 1 : std::isnan(y) ? 2 : 0;
    if (r == 0 && s->axis_system_type != kPolar) r = outside(s, x, y);
    if (r != 0 && checks_on(s) && !std::isnan(x) && !std::isnan(y)) report_point(s, x, y);
    return r;
}

// Returns 1 and warns once, at the first value that is zero or negative; a NaN passes.
int jqqlgx(PlotState *s, const double *v, int n, int axis)
{
    if (axis < 1 || axis > 3 || s->axis_scale_log[axis - 1] != 1 || s->axis_log_replace_on == 1 || n <= 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (v[i] <= 0) {
            warnin(s, Warning::LogValuesNotPositive);
            return 1;
        }
    return 0;
}

// Both axes are tested, so the sum is 0 to 2 and each may warn.
int jqqlog(PlotState *s, const double *x, const double *y, int n)
{
    return jqqlgx(s, x, n, 1) + jqqlgx(s, y, n, 2);
}

// A user length as whole plot units, never negative: on Smith axes the horizontal distance between
// the images of 0 and len, on polar axes a plain scaling, otherwise 0.
int jqqglen(PlotState *s, double len)
{
    if (s->axis_system_type == kSmith) {
        double x1, y1, x0, y0;
        qqpos2(s, len, 0.0, &x1, &y1);
        qqpos2(s, 0.0, 0.0, &x0, &y0);
        return sat_int(std::fabs(x1 - x0) + 0.5);
    }
    if (s->axis_system_type == kPolar) return sat_int(std::fabs(len * s->coord_user_to_plot[0]) + 0.5);
    return 0;
}
