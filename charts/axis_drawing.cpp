// Drawing one axis: the axis line, major and minor ticks (decade ticks on
// logarithmic axes), the labels in every label type with their four
// layouts, and the axis name; the widths and distances that centring and
// titles need.
#include "charts/axes.h"
#include "charts/label_scope.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "charts/calendar.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numbers_draw.h"
#include "kernel/numeric.h"
#include "kernel/numfmt.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

namespace {

// Label types.
enum {
    kNone = 0, kFloa = 1, kExp = 2, kLog = 3, kClog = 4, kElog = 5, kMap = 6, kDmap = 7, kLmap = 8, kTime = 9,
    kHour = 10, kSeco = 11, kMyla = 12, kFexp = 13, kDate = 14, kMapn = 15, kXexp = 16
};
// Label categories.
enum { kNumeric = 0, kTimeCategory = 1, kMapCategory = 2, kDateCategory = 3 };
// Tick positions, label positions, justifications.
enum { kTickLabe = 0, kTickReve = 1, kTickCent = 2 };
enum { kLabelTick = 0, kLabelCent = 1, kLabelShif = 2 };
enum { kJustAuto = 0, kJustLeft = 1, kJustRigh = 2, kJustOutw = 3, kJustInwa = 4 };
// Part colours.
enum { kLine = 0, kTick = 1, kLabe = 2, kName = 3 };
// Slots of the European shift characters: the umlaut and the acute accent.
enum { kEuGerman = 0, kEuAcute = 4 };

// An axis with more labels or ticks than this draws none of them: such a
// step against such a range is a mistake, and drawing it would take hours.
constexpr double kMaxLabels = 10000;
constexpr double kMaxTicks = 1000000;
constexpr int kMaxMonthTicks = 100000;
// Nor does an axis whose labels or ticks would lie closer together than its
// plot units can show apart (one label, four ticks to a unit of its length):
// on any page that is a wrong step, and the marks would only pile up bytes.
constexpr double kLabelsPerUnit = 1;
constexpr double kTicksPerUnit = 4;

bool marks_fit(double count, int len, double per_unit, double most)
{
    return count < most && count <= per_unit * (std::fabs(static_cast<double>(len)) + 1.0);
}

constexpr int kLabelText = 81;

int axis_index(int kind) { return kind == 1 ? 0 : kind == 2 ? 1 : 2; }

bool is_polar(const PlotState *s) { return s->axis_system_type == 1; }

// Labels written as "10" with the exponent raised.
bool power_labels(const PlotState *s, int i, int log)
{
    const int type = s->label_type[i];
    if (type == kMyla || type == kDate || type == kExp || type == kXexp || type == kFexp) return false;
    return log == 1 && s->label_number_form[i] == 1;
}

// One tick of length len from the base across the axis at position p.
void tick(PlotState *s, int p, int base, int len, int kind)
{
    if (kind == 1) rvline(s, p, base, p, base + len);
    else rvline(s, base, p, base + len, p);
}

void append_char(char *text, char c, int limit)
{
    const char one[2] = {c, '\0'};
    qqscat(text, one, limit);
}

// Two digits with a leading zero.
void append_two(char *text, int v, int limit)
{
    char d[16];
    qqicha(v, d, sizeof d, 2, 1);
    qqscat(text, d, limit);
}

void time_label(const PlotState *s, double v, int type, char *text, int limit)
{
    double sec = v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
    if (sec < 0) {
        sec = std::fmod(sec, 86400.0);
        if (sec < 0) sec += 86400.0;
    }
    int hh = sat_int(std::fmod(std::trunc(sec / 3600.0), 24.0));
    const double r = std::fmod(sec, 3600.0);
    const bool colon = s->label_time_option == 1;
    if (type == kHour) {
        qqicha(sat_int(std::fmod(std::floor(sec / 3600.0 + 0.5), 24.0)), text, limit + 1, 0, 0);
        return;
    }
    if (type == kTime) {
        int mm = nintqq(r / 60.0);
        if (mm == 60) {
            mm = 0;
            hh += 1;
        }
        append_two(text, hh, limit);
        if (colon) append_char(text, ':', limit);
        append_two(text, mm, limit);
        return;
    }
    if (type == kSeco) {
        const int mm = sat_int(r / 60.0);
        const int ss = sat_int(std::fmod(r, 60.0));
        append_two(text, hh, limit);
        if (colon) append_char(text, ':', limit);
        append_two(text, mm, limit);
        if (colon) append_char(text, ':', limit);
        append_two(text, ss, limit);
    }
}

void map_label(const PlotState *s, double v, int type, int kind, int digits, char *text, int limit)
{
    double val = v;
    if (type != kDmap) {
        if (kind == 1) {
            if (val > 180.001) val -= 360.0;
            if (val < -180.001) val += 360.0;
        } else {
            if (val > 90.001) val = 180.0 - val;
            if (val < -90.001) val = -180.0 - val;
        }
    }
    qqfcha(type == kDmap ? val : std::fabs(val), digits, text, limit + 1, 0);
    if (type != kMapn) {
        append_char(text, s->text_control_chars[0], limit);
        append_char(text, 'o', limit);
        append_char(text, s->text_control_chars[2], limit);
    }
    if (std::fabs(val) <= 0.001 || std::isnan(val)) return;
    if (type == kDmap) {
        qqscat(text, "  ", limit);
        return;
    }
    const bool lower = type == kLmap;
    char letter;
    if (val > 0) letter = kind == 1 ? 'E' : 'N';
    else letter = kind == 1 ? 'W' : 'S';
    if (lower) letter = static_cast<char>(letter - 'A' + 'a');
    append_char(text, ' ', limit);
    append_char(text, letter, limit);
}

// The number of label steps from or to e.
int label_steps(double e, double org, double step) { return sat_int((e - org) / step + 0.0001); }

// Where the dates of an axis with month steps lie along it.
struct MonthTicks {
    double a, e, org, f;
    int x, y, kind;
    int position(double v) const
    {
        return kind == 1 ? sat_int((v - a) * f + x + 0.5) : sat_int(y + 0.5 - (v - a) * f);
    }
};

// Major ticks at the label dates of a month-type label step; minor ticks
// at the month steps of the tick mode (MONT .. DMON), back to the start and
// on to the end of the axis. Both start at the base of the major ticks.
void month_ticks(PlotState *s, const MonthTicks &m, int label_kind, int base, int major, int minor)
{
    const int n = jqqnlb(s, m.org, m.e, label_kind);
    if (n > kMaxLabels) return;
    // Each date is one step on from the one before: the same months are
    // summed as when counting every date from the first label.
    double v = m.org;
    for (int j = 0; j <= n; ++j) {
        if (j > 0) v = qqxlab(s, v, m.e, nullptr, 1, label_kind);
        tick(s, m.position(v), base, major, m.kind);
    }
    const int mode = s->tick_date_mode[m.kind == 1 ? 0 : 1];
    if (mode < 2 || mode > 6) return;
    const int kind = mode - 1;
    for (const double end : {m.a, m.e}) {
        const int count = jqqnlb(s, m.org, end, kind);
        if (count > kMaxMonthTicks) continue;
        v = m.org;
        for (int j = 1; j <= count; ++j) {
            v = qqxlab(s, v, end, nullptr, 1, kind);
            tick(s, m.position(v), base, minor, m.kind);
        }
    }
}

} // namespace

// ---- Label text settings, part colours and tick reach ---------------------------

LabelTextScope::LabelTextScope(PlotState *s, int i, int log)
    : s_(s), control_(s->text_mixed_alphabets), tex_(s->tex_mode), mixed_on_(s->text_mixed_alphabets_on),
      slot_{s->text_mixed_alphabet[0], s->text_mixed_shift_in[0], s->text_mixed_shift_out[0]},
      eu_on_(s->text_eu_shift_on)
{
    std::memcpy(eu_chars_, s->text_eu_shift_chars, sizeof eu_chars_);
    const int type = s->label_type[i];
    // German and Spanish date labels write an umlaut or an acute accent
    // as "!" and the letter.
    const int language = s->label_date_language[i];
    if (type == kDate && (language == 1 || language == 2)) {
        std::memset(s->text_eu_shift_chars, 0, sizeof s->text_eu_shift_chars);
        s->text_eu_shift_chars[language == 1 ? kEuGerman : kEuAcute] = '!';
        s->text_eu_shift_on = 1;
    }
    if (power_labels(s, i, log) || type == kExp || type == kXexp || s->label_category[i] == kMapCategory) {
        s->text_mixed_alphabets = 1;
        s->tex_mode = 0;
    }
    if (type == kXexp) {
        s->text_mixed_alphabets_on = 1;
        s->text_mixed_alphabet[0] = 3;
        s->text_mixed_shift_in[0] = '{';
        s->text_mixed_shift_out[0] = '}';
    }
}

LabelTextScope::~LabelTextScope()
{
    s_->text_mixed_alphabets = control_;
    s_->tex_mode = tex_;
    s_->text_mixed_alphabets_on = mixed_on_;
    s_->text_mixed_alphabet[0] = slot_[0];
    s_->text_mixed_shift_in[0] = slot_[1];
    s_->text_mixed_shift_out[0] = slot_[2];
    s_->text_eu_shift_on = eu_on_;
    std::memcpy(s_->text_eu_shift_chars, eu_chars_, sizeof eu_chars_);
}

void part_colour(PlotState *s, int colour, int start_colour)
{
    const int c = colour == -1 ? start_colour : colour;
    if (c != s->colour_current) qqsclr(s, c);
}

int tick_reach(const PlotState *s, int i)
{
    if (s->tick_count[i] <= 0) return 0;
    if (s->tick_pos[i] == kTickLabe) return s->tick_len_major;
    if (s->tick_pos[i] == kTickCent) return s->tick_len_major / 2;
    return 0;
}

// ---- Pieces ----------------------------------------------------------------------

void endpar(int n, int mode, int *first, int *last, int *inc)
{
    *first = 0;
    *last = n;
    *inc = 1;
    switch (mode) {
    case 1:
        *first = 1;
        break;
    case 2:
        *last = n - 1;
        break;
    case 3:
        *first = 1;
        *last = n - 1;
        break;
    case 4:
        *inc = n == 0 ? 1 : n;
        break;
    case 5:
        *last = 0;
        break;
    case 6:
        *first = n;
        break;
    default:
        break;
    }
}

void rvline(PlotState *s, int x1, int y1, int x2, int y2)
{
    // Each tick starts where the one before ended, so a pen plotter never
    // travels back. The toggle is the plot's own: a process-wide one made
    // a plot's bytes depend on what other threads and earlier plots drew.
    const bool reversed = s->axis_tick_reversed != 0;
    s->axis_tick_reversed = reversed ? 0 : 1;
    if (!reversed) lineqq(s, x1, y1, x2, y2);
    else lineqq(s, x2, y2, x1, y1);
}

void settic(PlotState *s, int side, int tickpos)
{
    const bool positive = (side == 0 && tickpos != kTickReve) || (side == 1 && tickpos == kTickReve);
    const int sign = positive ? 1 : -1;
    s->tick_len_minor = sign * std::abs(s->tick_len_minor);
    s->tick_len_major = sign * std::abs(s->tick_len_major);
}

int jqqdig(double v)
{
    const double a = std::fabs(v);
    if (!std::isfinite(a)) return -1;
    int t = 0;
    double m = a;
    if (a > 0) {
        t = sat_int(std::log10(a));
        m = t >= 0 ? a / std::pow(10.0, t) : a * std::pow(10.0, -t);
    }
    int j = 0;
    if (!(std::fabs(m - std::trunc(m + 0.5)) < 0.00001)) {
        static const double kLimits[4] = {0.0001, 0.001, 0.01, 0.1};
        j = 5;
        double p = 1;
        for (int k = 1; k <= 4; ++k) {
            p *= 10;
            const double q = p * m;
            if (std::fabs(q - std::trunc(q + 0.5)) < kLimits[k - 1]) {
                j = k;
                break;
            }
        }
    }
    const int r = j - t;
    return r < 1 ? -1 : r;
}

int glabxy(PlotState *s, double v, int k, int log, int kind, char *out, int size)
{
    if (size <= 0) return 0;
    const int i = axis_index(kind);
    const int type = s->label_type[i];
    const int digits = s->label_digits[i];
    const double value = log == 1 ? std::pow(10.0, v) : v;
    char text[kLabelText] = "";
    constexpr int limit = kLabelText - 1;
    if (type == kMyla) {
        if (k >= 0 && k < std::abs(s->label_user_n[i]) && k < 100) qqscpy(text, s->label_user_text[i][k], limit);
    } else if (type == kDate) {
        int day, month, year;
        calendar_date(s, nintqq(v), &day, &month, &year);
        qqlbdt(s, day, month, year, i + 1, text, sizeof text);
    } else if (type == kExp || type == kXexp) {
        gexpno(s, value, digits, text, sizeof text, type == kExp ? 1 : 4);
    } else if (type == kFexp) {
        gexpno(s, value, digits, text, sizeof text, 2);
    } else if (log == 1 && s->label_number_form[i] == 1) {
        qqscpy(text, "10", limit);
        append_char(text, s->text_control_chars[0], limit);
        char number[kLabelText];
        qqfcha(v, digits, number, sizeof number, 0);
        qqscat(text, number, limit);
        append_char(text, s->text_control_chars[2], limit);
    } else {
        switch (s->label_category[i]) {
        case kNumeric:
            qqfcha(log == 1 && s->label_number_form[i] == 2 ? value : v, digits, text, sizeof text, 0);
            break;
        case kTimeCategory:
            time_label(s, value, type, text, limit);
            break;
        case kMapCategory:
            map_label(s, value, type, kind, digits, text, limit);
            break;
        default:
            break;
        }
    }
    return qqscpy(out, text, size - 1);
}

int label_width(PlotState *s, double v, int k, int log, int kind)
{
    LabelTextScope scope(s, axis_index(kind), log);
    char text[kLabelText];
    glabxy(s, v, k, log, kind, text, sizeof text);
    return text_measure(s, text);
}

int maxnuy(PlotState *s, double e, double org, double step, int kind)
{
    const int i = axis_index(kind);
    const double steps = (e - org) / step + 0.0001;
    if (!(steps < kMaxLabels)) return 0;
    const int n = label_steps(e, org, step);
    int first, last, inc;
    endpar(n, s->label_ends[i], &first, &last, &inc);
    const int log = s->axis_scale_log[i];
    LabelTextScope scope(s, i, log);
    int widest = 0;
    for (int k = first; k <= last; k += inc) {
        const double v = org + k * step;
        if (s->axis_crossed == 1 && v < 0) continue;
        char text[kLabelText];
        glabxy(s, v, k, log, kind, text, sizeof text);
        const int w = text_measure(s, text);
        if (w > widest) widest = w;
    }
    return widest;
}

int jqqdist(PlotState *s, int side)
{
    if (side < 0 || side > 3) return 0;
    const int m = s->axis_side_mode[side];
    const int i = (side == 0 || side == 2) ? 0 : 1;
    int d = 0;
    if (s->tick_count[i] > 0 && m >= 2) {
        if (s->tick_pos[i] == kTickLabe) d += std::abs(s->tick_len_major);
        else if (s->tick_pos[i] == kTickCent) d += std::abs(s->tick_len_major) / 2;
    }
    if (s->label_type[i] != kNone && m >= 3) {
        d += std::abs(s->label_distance[i]);
        const bool horizontal = s->label_orientation[i] == 0;
        if ((i == 0) == horizontal) {
            d += s->text_height;
        } else {
            const double *sc = s->axis_scaling[i];
            d += maxnuy(s, sc[1], sc[2], sc[3], i + 1);
        }
    }
    if (m == 4 && s->name_axis_text[i][0] != '\0') d += std::abs(s->name_distance[i]) + s->name_height;
    return d;
}

// ---- Ticks, labels, name ----------------------------------------------------------------

void markx(PlotState *s, double a, double e, double org, double step, int len, int minor, int major, int nticks,
           int x, int y, int log, int tickpos, int kind)
{
    if (nticks < 1) return;
    const int i = axis_index(kind);
    double d = step;
    bool decades = false;
    if (nticks >= 2 && log == 1) {
        const double ie = s->tick_log_mode == 0 ? 1.0 : nintqq(step);
        if ((std::fabs(step - ie) < 0.0001 || std::fabs(ie + step) < 0.0001) &&
            std::fabs(nintqq(org) - org) < 0.0001) {
            decades = true;
            d = step < 0 ? -1.0 : 1.0;
            nticks = 1;
        }
    }
    const bool date = s->label_category[i] == kDateCategory;
    const int month_step = date ? s->label_date_step[i] : 0;
    if (date) {
        if (month_step == 0) nticks = 1;
        if (s->tick_date_mode[i] == 7 || s->tick_date_mode[i] == 1) {
            d = step < 0 ? -1.0 : 1.0;
            nticks = s->tick_date_mode[i] == 7 ? 24 : 1;
        }
    }
    const double dt = d / nticks;
    const double f = (len - 1) / (e - a);
    const double c0 = (org - a) / dt + 0.0001, c1 = (e - org) / dt + 0.0001;
    if (!marks_fit(std::fabs(c0) + std::fabs(c1), len, kTicksPerUnit, kMaxTicks)) return;
    const int i0 = sat_int(c0), i1 = sat_int(c1);
    const int b = kind == 1 ? y : x;
    const int bmajor = tickpos == kTickCent ? b - major / 2 : b;
    const int bminor = tickpos == kTickCent ? b - minor / 2 : b;
    if (month_step != 0) {
        const MonthTicks m{a, e, org, f, x, y, kind};
        month_ticks(s, m, month_step, bmajor, major, minor);
        if (s->tick_date_mode[i] == 1) {
            for (int k = -i0; k <= i1; ++k) tick(s, m.position(org + k * dt), bmajor, minor, kind);
        }
        return;
    }
    for (int k = -i0; k <= i1; ++k) {
        const int p = kind == 1 ? sat_int(k * f * dt + f * (org - a) + x + 0.5)
                                : sat_int(y + 0.5 - f * (org - a) - k * f * dt);
        if (k % nticks == 0) tick(s, p, bmajor, major, kind);
        else tick(s, p, bminor, minor, kind);
    }
    if (!decades) return;
    const double lo = a < e ? a : e, hi = a < e ? e : a;
    const int k0 = -sat_int((org - a) / d + 0.0001 + 1), k1 = sat_int((e - org) / d + 0.0001 + 1);
    for (int k = k0; k <= k1; ++k) {
        for (int m = 2; m <= 9; ++m) {
            const double v = std::log10(m * std::pow(10.0, k * d + org));
            if (v < lo || v > hi) continue;
            const int off = nintqq((v - a) * f);
            const int p = kind == 1 ? x + off : y - off;
            tick(s, p, bminor, minor, kind);
        }
    }
}

int labelx(PlotState *s, double a, double e, double org, double step, int len, int side, int x, int y, int log,
           int kind)
{
    const int i = axis_index(kind);
    const int type = s->label_type[i];
    if (type == kNone) return 0;
    const bool power = power_labels(s, i, log);
    LabelTextScope scope(s, i, log);
    int just = s->label_justification[i];
    int w10 = 0;
    if (power) {
        w10 = text_measure(s, "10");
        if (just == kJustAuto) just = kJustLeft;
    }
    if (type == kMyla) {
        if (just == kJustAuto) just = kJustLeft;
        if (s->label_right_justified == 1) just = kJustRigh;
    }
    double bd = (kind == 1 ? y : x) + static_cast<double>(s->label_distance[i]) + tick_reach(s, i);
    const int B = sat_int(bd);
    const double steps = (e - org) / step + 0.0001;
    int n = marks_fit(steps, len, kLabelsPerUnit, kMaxLabels) ? label_steps(e, org, step) : -1;
    // Date labels on the first day of every month, quarter, ...: the
    // dates are counted in month steps, q is the nominal step in days.
    const int month_step = type == kDate ? s->label_date_step[i] : 0;
    double q = step;
    if (month_step != 0) {
        n = jqqnlb(s, org, e, month_step);
        if (!marks_fit(n, len, kLabelsPerUnit, kMaxLabels + 1)) n = -1;
        qqxlab(s, org, e, &q, 0, month_step);
    }
    if (s->label_pos[i] == kLabelCent) n -= 1;
    int first, last, inc;
    endpar(n, s->label_ends[i], &first, &last, &inc);
    if (s->label_digits_auto[i] == 1 && month_step == 0 && s->axis_data_scaling[i] == 0) {
        const int d1 = jqqdig(org), d2 = jqqdig(step);
        s->label_digits[i] = d1 > d2 ? d1 : d2;
    }
    const double f = (len - 1) / (e - a);
    const int h = s->text_height;
    const double sh = s->text_script_shift, sz = s->text_script_size;
    const int orient = s->label_orientation[i];
    const bool horizontal = orient == 0;
    int E = 0, angle = 0, tx = 0, ty = 0;
    double off = h / 2.0;
    if (power && s->label_exponent_flag[i] == 1) off = h - (h / 2.0) * (sh + sz);
    const int power_extent = sat_int((sh + sz) * h + 0.5);
    if (kind == 1 && horizontal) {
        E = power ? power_extent : h;
        if (side == 0) ty = power ? sat_int(h * (sh + sz - 1) + B) : B;
        else ty = B - h;
    } else if (kind == 1) {
        angle = 90;
        if (orient == 2) {
            angle = 270;
            off = -off;
        }
        E = maxnuy(s, e, org, step, 1);
    } else if (horizontal) {
        E = maxnuy(s, e, org, step, 2);
    } else {
        E = power ? power_extent : h;
        if (side == 1) {
            angle = 90;
            tx = B - h;
        } else if (s->name_y_rotated == 0) {
            angle = 270;
            tx = B + h;
        } else {
            angle = 90;
            tx = power ? sat_int(B + h * (sh + sz - 1)) : B;
        }
    }
    double date = org;
    int date_index = 0;
    for (int k = first; k <= last; k += inc) {
        double v = org + k * step;
        if (month_step != 0) {
            for (; date_index < k; ++date_index) date = qqxlab(s, date, e, nullptr, 1, month_step);
            v = date;
        }
        if ((type == kExp || type == kXexp || type == kFexp) && std::fabs(v) < 1e-7 &&
            std::fabs(v) < std::fabs(step) / 2)
            v = 0;
        if (s->axis_crossed == 1 && std::fabs(v) < s->coord_epsilon) continue;
        const int index = (type == kMyla && s->label_user_n[i] < 0) ? n - k : k;
        char text[kLabelText];
        glabxy(s, v, index, log, kind, text, sizeof text);
        if (s->label_pos[i] == kLabelCent) v += q / 2;
        const double pos = (v - a) * f;
        const int w = text_measure(s, text);
        int W = 0;
        if (kind == 1 && horizontal) {
            const int wc = (power && s->label_exponent_flag[i] == 0) ? w10 : w;
            tx = sat_int(pos + x + 0.5 - wc / 2.0);
            W = w;
        } else if (kind == 1) {
            if (side == 0) {
                ty = B + ((just == kJustLeft || just == kJustOutw) ? E : w);
                if (angle == 270) ty -= w;
            } else if (just == kJustInwa || just == kJustLeft) {
                ty = angle == 270 ? B - E : B;
            } else {
                ty = angle == 270 ? B - w : B - E + w;
            }
            tx = sat_int(pos + x + 0.5 - off);
            W = h;
        } else if (horizontal) {
            ty = sat_int(y - 0.5 - pos - off);
            if (side == 0) tx = (just == kJustInwa || just == kJustLeft) ? B : B + E - w;
            else tx = (just == kJustLeft || just == kJustOutw) ? B - E : B - w;
            W = h;
        } else {
            const int wc = (power && s->label_exponent_flag[i] == 1) ? w10 : w;
            ty = sat_int(y - 0.5 - pos + wc / 2.0);
            if (angle == 270) ty -= w;
            W = w;
        }
        if (s->label_pos[i] == kLabelShif) {
            if (kind == 1 && angle == 270) {
                if (tx - h < x) tx = x + h;
                if (tx > x + len) tx = x + len;
            } else if (kind == 1) {
                if (tx < x) tx = x;
                if (tx + W > x + len) tx = x + len - W;
            } else if (angle == 90) {
                if (ty > y) ty = y;
                if (ty - w < y - len) ty = y - len + w;
            } else {
                if (ty + W > y) ty = y - W;
                if (ty < y - len) ty = y - len;
            }
        }
        dtext(s, text, tx, ty, angle, h);
    }
    return E;
}

void namex(PlotState *s, const char *name, int len, int side, int x, int y, int extent, int kind)
{
    if (name == nullptr || name[0] == '\0') return;
    const int i = axis_index(kind);
    double D = static_cast<double>(s->name_distance[i]) + tick_reach(s, i);
    if (s->label_type[i] != kNone) D += s->label_distance[i];
    const int nh = s->name_height;
    const int saved = s->text_height;
    text_set_height(s, nh);
    int H, Dp, L;
    qqgmsg(s, name, &H, &Dp, &L);
    text_set_height(s, saved);
    int t = 0;
    switch (s->name_justification[i]) {
    case 0:
        t = sat_int((static_cast<double>(len) - L) * 0.5);
        break;
    case 2:
        t = sat_int(static_cast<double>(len) - L);
        break;
    default:
        break;
    }
    // Sums in doubles: an axis placed at the end of the int range puts its
    // name beyond it, where it saturates.
    const double E = extent, Dd = D, X = x, Y = y, T = t;
    double tx, ty;
    int angle = 0;
    if (kind == 1) {
        tx = X + T;
        ty = side == 0 ? Dd + Y + E + H - nh : Dd + Y - nh - E - Dp;
    } else if (side == 1) {
        angle = 90;
        tx = Dd + X - E - H;
        ty = Y - T;
    } else if (s->name_y_rotated == 0) {
        angle = 270;
        tx = Dd + X + E + H;
        ty = T + 1 + Y - len;
    } else {
        angle = 90;
        tx = Dd + X + E + Dp;
        ty = Y - T;
    }
    dtext(s, name, sat_int(tx), sat_int(ty), angle, nh);
}

void daxis(PlotState *s, double a, double e, double org, double step, int len, const char *name, int side, int x,
           int y, int log, int kind)
{
    const int i = kind == 1 ? 0 : 1;
    const int label_distance = s->label_distance[i], name_distance = s->name_distance[i];
    if (side == 1) {
        s->label_distance[i] = -label_distance;
        s->name_distance[i] = -name_distance;
    }
    const int32_t *colours = s->axis_part_colour[i];
    const int start_colour = s->colour_current;
    settic(s, side, s->tick_pos[i]);
    if (s->axis_line_on[i] != 0) {
        part_colour(s, colours[kLine], start_colour);
        if (kind == 1) lineqq(s, x, y, x + len - 1, y);
        else lineqq(s, x, y, x, y - len + 1);
    }
    part_colour(s, colours[kTick], start_colour);
    markx(s, a, e, org, step, len, s->tick_len_minor, s->tick_len_major, s->tick_count[i], x, y, log,
          s->tick_pos[i], kind);
    part_colour(s, colours[kLabe], start_colour);
    const int extent = labelx(s, a, e, org, step, len, side, x, y, log, kind);
    part_colour(s, colours[kName], start_colour);
    if (s->axis_crossed == 1 || is_polar(s)) {
        // The part of the axis beyond the origin: a polar diameter starts
        // where the circle's square does, not at the axis rectangle.
        if (kind == 1) len -= s->axis_origin[0] - x;
        else len -= y - s->axis_origin[1];
        x = s->axis_origin[0];
        y = s->axis_origin[1];
    }
    namex(s, name, len, side, x, y, extent, kind);
    part_colour(s, -1, start_colour);
    settic(s, 0, 0);
    s->label_distance[i] = label_distance;
    s->name_distance[i] = name_distance;
}

// ---- Public routines -------------------------------------------------------------------------

extern "C" {

VXL_API void noline(const char *axes)
{
    PlotState *s = chkini("noline");
    bool sel[3];
    gaxsop(axes, sel);
    for (int k = 0; k < 3; ++k)
        if (sel[k]) s->axis_line_on[k] = 0;
}

VXL_API void intax(void)
{
    if (jqqlev(1, 3, "intax") == nullptr) return;
    digits(-1, "xyz");
}

} // extern "C"

// ---- Titles -----------------------------------------------------------------------------------

namespace {

// The room a colour bar on top of the axis system takes below the titles.
int colour_bar_clearance(PlotState *s)
{
    if (s->axis_colour_bar_present != 1 || s->axis_colour_bar_on != 1 || s->colour_bar_pos != 4 ||
        s->title_pos != 0)
        return 0;
    int c = jqqdist(s, 2) + s->colour_bar_space + s->colour_bar_shift[1] + s->colour_bar_width;
    if (s->label_type[2] == kFloa) {
        const double *z = s->axis_scaling[2];
        c += s->label_distance[2] +
             (s->label_orientation[2] == 0 ? s->text_height : maxnuy(s, z[1], z[2], z[3], 3));
    }
    if (trmlen(s->name_axis_text[2]) > 0) c += s->name_height + s->name_distance[2];
    return c;
}

} // namespace

extern "C" VXL_API void title(void)
{
    PlotState *s = jqqlev(2, 3, "title");
    if (s == nullptr) return;
    const int saved = s->text_height;
    if (s->title_height != 0) text_set_height(s, s->title_height);
    const int h = s->text_height;
    const double sp = s->text_line_spacing;
    const int c = colour_bar_clearance(s);
    const int px = s->axis_pos[0], py = s->axis_pos[1], lx = s->axis_length[0], ly = s->axis_length[1];
    for (int i = 1; i <= 4; ++i) {
        const char *text = s->title_text[i - 1];
        const int w = text_measure(s, text);
        if (w == 0) continue;
        int x = px;
        if (s->title_justify == 0) x = px + (lx - w) / 2;
        else if (s->title_justify == 2) x = px + lx - w;
        const double y = s->title_pos == 0
                             ? static_cast<double>(py) - c - ly - s->title_shift_y - (4 - i) * sp * h - 3.0 * h
                             : static_cast<double>(py) - s->title_shift_y + (i - 1) * sp * h + 4.0 * h;
        const int ty = sat_int(y);
        dtext(s, text, x, ty, 0, h);
        if (s->title_underline[i - 1] == '1') {
            const int yu = sat_int(ty + 1.2 * h);
            lineqq(s, x - h / 2, yu, x + w + h / 2, yu);
        }
    }
    if (s->text_height != saved) text_set_height(s, saved);
}
