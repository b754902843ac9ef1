// Automatic scaling: setscl records the range of a data array for an axis;
// the axis systems then replace their own start, end, first label and step
// of that axis by rounded values that cover the data with a readable number
// of labels (gscale). gaxpar runs the same rules on a given range.
#include "charts/axes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "charts/calendar.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

enum { kExp = 2, kFexp = 13, kDate = 14, kXexp = 16 };
enum { kTimeCategory = 1, kDateCategory = 3 };

constexpr double kEqualRange = 1e-35;
// A loop over the labels of one axis stops here: a range and step of
// this many labels come from data that no axis can show.
constexpr int kMaxLabels = 10000;

bool exponent_labels(int type) { return type == kExp || type == kFexp || type == kXexp; }

// The first multiple of step at or after a; a itself when it is one (or
// when the multiple would not fit an int count of steps).
bool first_label(double a, double step, double *org)
{
    const double v = a / step;
    if (!(v >= -2147483647.0 && v <= 2147483647.0)) {
        *org = a;
        return false;
    }
    if (std::fabs(v - std::trunc(v)) < 1e-15) *org = a;
    else *org = a >= 0 ? step * (std::trunc(v) + 1) : step * std::trunc(v);
    *org += 0.0;  // a label at 0, never at -0
    return true;
}

// Label step of a time axis in seconds.
double time_step(double range)
{
    const double sec = std::trunc(range);
    if (sec < 120) return sec < 8 ? 1 : sec < 15 ? 2 : sec < 30 ? 5 : sec < 60 ? 10 : 20;
    const double m = std::trunc(range / 60);
    double minutes;
    if (m < 240) {
        minutes = m < 8 ? 1 : m < 15 ? 2 : m < 30 ? 5 : m < 60 ? 10 : m < 120 ? 15 : 30;
    } else {
        const double hours = std::trunc(m / 60.0);
        int p = 0;
        while (p < 400 && std::trunc(hours / std::trunc(std::pow(10.0, p))) >= 10) ++p;
        const double q = std::trunc(hours / std::trunc(std::pow(10.0, p)));
        const double b = 60 * std::pow(10.0, p);
        minutes = q == 1 ? b / 5 : q <= 3 ? b / 2.5 : q <= 7 ? b : 2 * b;
        // Multiples of 20 hours become multiples of a day (in single
        // precision, where the factor 1.2 rounds them to whole days).
        if (minutes > 300) minutes = static_cast<float>(minutes) * 1.2f;
    }
    return minutes * 60;
}

void scale_time(double a, double e, double *org, double *step)
{
    *step = time_step(e - a);
    const double A = std::round(a), S = std::round(*step);
    if (std::fmod(A, S) == 0) *org = a;
    // The first whole step at or after a, also for a before zero.
    else *org = (A >= 0 ? S * (std::trunc(A / S) + 1) : S * std::trunc(A / S)) + 0.0;
}

// Date axes: a step in days, or labels on the first day of every month,
// quarter, half-year or year.
void scale_date(PlotState *s, int i, double a, double e, double *org, double *step)
{
    const double d = e - a;
    *step = 1;
    s->label_date_step[i] = 0;
    s->tick_date_mode[i] = 0;
    *org = std::trunc(a + 0.5);
    if (!(d >= 36)) {
        if (d >= 16) *step = 7;
        else if (d >= 11) *step = 3;
        else if (d >= 6) *step = 2;
        return;
    }
    int day, month, year;
    calendar_date(s, sat_int(*org), &day, &month, &year);
    auto next = [&] {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    };
    if (day != 1) next();
    const int kind = d < 160 ? 1 : d < 500 ? 2 : d < 1000 ? 3 : 4;
    static const int kMonths[5] = {0, 1, 3, 6, 12};
    for (int k = 0; k < 12 && (month - 1) % kMonths[kind] != 0; ++k) next();
    s->label_date_step[i] = kind;
    *org = calendar_day(s, 1, month, year);
}

// The decimal places of a step found by halving or fifthing 10^k.
int finer_digits(int k) { return k > 0 ? -1 : k == 0 ? 1 : -k + 1; }

void scale_numeric(PlotState *s, int i, bool log, int limit, bool along, double a, double e, double *org,
                   double *step)
{
    const int len = s->axis_length[i];
    const int type = s->label_type[i];
    const double r = e - a;
    int k = 50;
    for (int j = 0; j < 50; ++j)
        if (r / std::pow(10.0, j) < 10) {
            k = j;
            break;
        }
    for (int j = 0; j < 50 && r / std::pow(10.0, k) < 1; ++j) --k;
    const double q = r / std::pow(10.0, k);
    const int n = sat_int(q);
    double st = std::pow(10.0, k);
    int D = k >= 0 ? -1 : -k;
    int L = limit;
    if (along) {
        double first;
        first_label(a, st, &first);
        s->label_digits[i] = D;
        const int w = label_width(s, first, 0, log ? 1 : 0, i + 1);
        L = std::max(L, sat_int(w * 1.25));
    }
    if (n == 1 && !log) {
        if (L <= len / 2) {
            st /= ((exponent_labels(type) && q > 1.7999999523162842) || len / 5 < L) ? 2 : 5;
            D = finer_digits(k);
        }
    } else if (n == 1) {
        if (st > 2) st = 1;
    } else if ((n == 2 || n == 3) && !log) {
        if (L <= len / (2 * n)) {
            st /= 2;
            D = finer_digits(k);
        }
    } else if (n >= 5) {
        if (len / n < L || (n > 6 && exponent_labels(type))) st *= 2;
    }
    s->label_digits[i] = D;
    if (!first_label(a, st, org)) {
        *step = e - a;
        s->label_digits[i] = 3;
        return;
    }
    *step = st;
    if (!exponent_labels(type)) return;
    // The mantissas of exponent labels: as many places as the largest
    // label needs beside its power of ten.
    double M = 0;
    for (int j = 0; j <= kMaxLabels; ++j) {
        const double v = *org + j * st;
        if (v > e) break;
        M = std::fmax(M, std::fabs(v));
    }
    for (int j = 0; j < 400 && M >= 10; ++j) {
        M /= 10;
        if (D > 0) D += 1;
    }
    for (int j = 0; j < 400 && M > 0 && M < 1; ++j) {
        D -= 1;
        M *= 10;
    }
    s->label_digits[i] = std::max(D, 1);
}

} // namespace

void gscale(PlotState *s, double *a, double *e, double *org, double *step, int axis)
{
    if (axis < 1 || axis > 3) return;
    const int i = axis - 1;
    if (s->axis_data_scaling[i] == 0) return;
    double lo = s->axis_data_min[i], hi = s->axis_data_max[i];
    // Labels that run along the axis need more room between them.
    const bool along = axis == 1 ? s->label_orientation[i] == 0 : s->label_orientation[i] != 0;
    const int limit = along ? 200 : 100;
    const bool log = s->axis_scale_log[i] == 1;
    if (log) {
        s->label_number_form[i] = 1;
        if (lo <= 0) {
            warnin(s, Warning::LogMinimumNotPositive);
            lo = -1;
            s->axis_data_min[i] = static_cast<double>(0.1f);
        } else {
            lo = std::log10(lo);
        }
        if (hi <= 0) {
            warnin(s, Warning::LogMaximumNotPositive);
            s->axis_data_max[i] = 1;
            hi = 0;
        } else {
            hi = std::log10(hi);
        }
    }
    *a = lo;
    *e = hi;
    const int category = s->label_category[i];
    if (category == kDateCategory) scale_date(s, i, lo, hi, org, step);
    else if (category == kTimeCategory && !log) scale_time(lo, hi, org, step);
    else scale_numeric(s, i, log, limit, along, lo, hi, org, step);
}

extern "C" {

VXL_API void setscl(const double *values, int n, const char *axis)
{
    PlotState *s = jqqlev(1, 1, "setscl");
    if (s == nullptr || axis == nullptr || axis[0] == '\0') return;
    char key[4] = "   ";
    for (int k = 0; k < 3 && axis[k] != '\0'; ++k) key[k] = axis[k];
    upstr(key);
    if (std::strcmp(key, "RES") == 0) {
        for (int32_t &f : s->axis_data_scaling) f = 0;
        return;
    }
    static const char *const kReset[3] = {"XRE", "YRE", "ZRE"};
    static const char *const kOne[3] = {"XAX", "YAX", "ZAX"};
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(key, kReset[k]) == 0) {
            s->axis_data_scaling[k] = 0;
            return;
        }
    if (n < 1 || values == nullptr) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    double lo = values[0], hi = values[0];
    for (int k = 1; k < n; ++k) {
        if (values[k] < lo) lo = values[k];
        if (values[k] > hi) hi = values[k];
    }
    if (std::fabs(hi - lo) < kEqualRange) {
        warnin(s, Warning::MinimumEqualsMaximum);
        hi += 1;
        lo -= 1;
    }
    bool sel[3] = {false, false, false};
    bool one = false;
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(key, kOne[k]) == 0) sel[k] = one = true;
    if (!one) gaxsop(key, sel);
    for (int k = 0; k < 3; ++k) {
        if (!sel[k]) continue;
        s->axis_data_min[k] = lo;
        s->axis_data_max[k] = hi;
        s->axis_data_scaling[k] = 1;
    }
}

VXL_API void gaxpar(double x1, double x2, const char *opt, const char *axis, double *a, double *e, double *org,
                    double *step, int *ndig)
{
    PlotState *s = chkini("gaxpar");
    const int mode = jqqind(s, "NOEX+EXTE", 2, opt);
    if (mode == 0) return;
    const char c = axis != nullptr ? axis[0] : '\0';
    const int i = (c == 'X' || c == 'x') ? 0 : (c == 'Y' || c == 'y') ? 1 : (c == 'Z' || c == 'z') ? 2 : -1;
    if (i < 0) {
        warnc1(s, Warning::BadParameter, axis != nullptr ? axis : "");
        return;
    }
    // A range without finite ends (or, on a logarithmic axis, whose ends
    // overflow as powers of 10) has no scaling.
    const bool log_axis = s->axis_scale_log[i] == 1;
    if (!std::isfinite(x1) || !std::isfinite(x2) ||
        (log_axis && (!std::isfinite(std::pow(10.0, x1 - 1)) || !std::isfinite(std::pow(10.0, x2 + 1))))) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const int saved_scaling = s->axis_data_scaling[i];
    const double saved_min = s->axis_data_min[i], saved_max = s->axis_data_max[i];
    const int saved_ticks = s->tick_date_mode[i], saved_digits = s->label_digits[i];
    const int saved_step = s->label_date_step[i], saved_form = s->label_number_form[i];

    if (std::fabs(x2 - x1) < kEqualRange) {
        warnin(s, Warning::MinimumEqualsMaximum);
        x1 -= 1;
        x2 += 1;
    }
    double lo = std::fmin(x1, x2), hi = std::fmax(x1, x2);
    const bool log = s->axis_scale_log[i] == 1;
    s->axis_data_scaling[i] = 1;
    s->axis_data_min[i] = log ? std::pow(10.0, lo) : lo;
    s->axis_data_max[i] = log ? std::pow(10.0, hi) : hi;
    double first = lo, st = 1;
    gscale(s, &lo, &hi, &first, &st, i + 1);
    const double eps = s->coord_epsilon;
    if (mode == 2) {
        // Both ends become labels.
        if (first > lo + eps) lo = first = first - st;
        for (int k = 0; k <= 100; ++k) {
            const double v = first + k * st;
            if (v >= hi - eps) {
                hi = v;
                break;
            }
        }
    }
    const int digits = s->label_digits[i];

    s->axis_data_scaling[i] = saved_scaling;
    s->axis_data_min[i] = saved_min;
    s->axis_data_max[i] = saved_max;
    s->tick_date_mode[i] = saved_ticks;
    s->label_digits[i] = saved_digits;
    s->label_date_step[i] = saved_step;
    s->label_number_form[i] = saved_form;

    if (x2 < x1) {
        // A descending axis: it starts at the last label.
        double last = first;
        for (int k = 1; k <= 100; ++k) {
            const double v = first + k * st;
            if (!(v <= hi + eps)) break;
            last = v;
        }
        first = last;
        std::swap(lo, hi);
        st = -st;
    }
    if (a != nullptr) *a = lo;
    if (e != nullptr) *e = hi;
    if (org != nullptr) *org = first;
    if (step != nullptr) *step = st;
    if (ndig != nullptr) *ndig = digits;
}

} // extern "C"
