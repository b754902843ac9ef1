// The labels of an axis: their text in every label type (numbers, powers
// of ten, exponents, times, dates, map degrees, user labels), their
// widths, and their placement in the four layouts of horizontal and
// vertical labels on X and Y axes.
#include "charts/axes.h"
#include "charts/axis_drawing.h"
#include "charts/label_scope.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/numfmt.h"
#include "charts/calendar.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numbers_draw.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

using namespace axis_drawing;

namespace {

// Label justifications.
enum { kJustAuto = 0, kJustLeft = 1, kJustRigh = 2, kJustOutw = 3, kJustInwa = 4 };
// Slots of the European shift characters: the umlaut and the acute accent.
enum { kEuGerman = 0, kEuAcute = 4 };

constexpr int kLabelText = 81;

// Labels written as "10" with the exponent raised.
bool power_labels(const PlotState *s, int i, int log)
{
    const int type = s->label_type[i];
    if (type == kMyla || type == kDate || type == kExp || type == kXexp || type == kFexp) return false;
    return log == 1 && s->label_number_form[i] == 1;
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

void map_label(const PlotState *s, double v, int type, int kind, int digits, std::string &text)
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
    text = vx_real_text(type == kDmap ? val : std::fabs(val), digits);
    if (type != kMapn) {
        text += s->text_control_chars[0];
        text += 'o';
        text += s->text_control_chars[2];
    }
    if (std::fabs(val) <= 0.001 || std::isnan(val)) return;
    if (type == kDmap) {
        text += "  ";
        return;
    }
    const bool lower = type == kLmap;
    char letter;
    if (val > 0) letter = kind == 1 ? 'E' : 'N';
    else letter = kind == 1 ? 'W' : 'S';
    if (lower) letter = static_cast<char>(letter - 'A' + 'a');
    text += ' ';
    text += letter;
}
// The number of label steps from or to e.
int label_steps(double e, double org, double step) { return sat_int((e - org) / step + 0.0001); }

} // namespace

// ---- Label text settings ---------------------------------------------------------

LabelTextScope::LabelTextScope(PlotState *s, int i, int log)
    : s_(s), control_(s->text_mixed_alphabets), tex_(s->tex_mode), mixed_on_(s->text_mixed_alphabets_on),
      slot_{s->text_mixed_alphabet[0], s->text_mixed_shift_in[0], s->text_mixed_shift_out[0]},
      eu_on_(s->text_eu_shift_on), whole_(s)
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

// ---- Label text and widths -------------------------------------------------------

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

std::string vx_label_text(PlotState *s, double v, int k, int log, int kind)
{
    const int i = axis_index(kind);
    const int type = s->label_type[i];
    const int digits = s->label_digits[i];
    const double value = log == 1 ? std::pow(10.0, v) : v;
    // Numbers are whole at any length; the other labels are short texts
    // of their own size.
    char text[kLabelText] = "";
    constexpr int limit = kLabelText - 1;
    if (type == kMyla) {
        if (k >= 0 && k < std::abs(s->label_user_n[i]) && k < 100) qqscpy(text, s->label_user_text[i][k], limit);
    } else if (type == kDate) {
        int day, month, year;
        calendar_date(s, nintqq(v), &day, &month, &year);
        qqlbdt(s, day, month, year, i + 1, text, sizeof text);
    } else if (type == kExp || type == kXexp) {
        return vx_exponent_text(s, value, digits, type == kExp ? 1 : 4);
    } else if (type == kFexp) {
        return vx_exponent_text(s, value, digits, 2);
    } else if (log == 1 && s->label_number_form[i] == 1) {
        std::string power = "10";
        power += s->text_control_chars[0];
        power += vx_real_text(v, digits);
        power += s->text_control_chars[2];
        return power;
    } else {
        switch (s->label_category[i]) {
        case kNumeric:
            return vx_real_text(log == 1 && s->label_number_form[i] == 2 ? value : v, digits);
        case kTimeCategory:
            time_label(s, value, type, text, limit);
            break;
        case kMapCategory: {
            std::string degrees;
            map_label(s, value, type, kind, digits, degrees);
            return degrees;
        }
        default:
            break;
        }
    }
    return text;
}

int glabxy(PlotState *s, double v, int k, int log, int kind, char *out, int size)
{
    if (size <= 0) return 0;
    return qqscpy(out, vx_label_text(s, v, k, log, kind).c_str(), size - 1);
}

int label_width(PlotState *s, double v, int k, int log, int kind)
{
    LabelTextScope scope(s, axis_index(kind), log);
    return text_measure(s, vx_label_text(s, v, k, log, kind).c_str());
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
        const int w = text_measure(s, vx_label_text(s, v, k, log, kind).c_str());
        if (w > widest) widest = w;
    }
    return widest;
}

// ---- Labels ----------------------------------------------------------------------

namespace {

// What every label of one axis shares: where the axis lies, the label
// height and justification, the extent E the labels take across the axis,
// their angle, and the coordinate that the layout fixes for all of them
// (ty of horizontal X labels, tx of vertical Y labels).
struct LabelAxis {
    int kind, side, x, y, len;
    int h, B, just, w10;
    bool power, horizontal, exponent_raised;
    int E = 0, angle = 0, tx = 0, ty = 0;
    double off;
};

// The justification, the base B (label distance and tick reach beyond the
// axis) and the layout of the labels of axis i.
LabelAxis label_axis(PlotState *s, int i, double e, double org, double step, int len, int side, int x, int y,
                     int log, int kind)
{
    LabelAxis ax{};
    ax.kind = kind;
    ax.side = side;
    ax.x = x;
    ax.y = y;
    ax.len = len;
    const int type = s->label_type[i];
    const bool power = power_labels(s, i, log);
    ax.power = power;
    ax.exponent_raised = s->label_exponent_flag[i] == 1;
    int just = s->label_justification[i];
    if (power) {
        ax.w10 = text_measure(s, "10");
        if (just == kJustAuto) just = kJustLeft;
    }
    if (type == kMyla) {
        if (just == kJustAuto) just = kJustLeft;
        if (s->label_right_justified == 1) just = kJustRigh;
    }
    ax.just = just;
    double bd = (kind == 1 ? y : x) + static_cast<double>(s->label_distance[i]) + tick_reach(s, i);
    const int B = sat_int(bd);
    ax.B = B;
    const int h = s->text_height;
    ax.h = h;
    const double sh = s->text_script_shift, sz = s->text_script_size;
    const int orient = s->label_orientation[i];
    ax.horizontal = orient == 0;
    ax.off = h / 2.0;
    if (power && ax.exponent_raised) ax.off = h - (h / 2.0) * (sh + sz);
    const int power_extent = sat_int((sh + sz) * h + 0.5);
    if (kind == 1 && ax.horizontal) {
        ax.E = power ? power_extent : h;
        if (side == 0) ax.ty = power ? sat_int(h * (sh + sz - 1) + B) : B;
        else ax.ty = vx_sat_sum(static_cast<long long>(B) - h);
    } else if (kind == 1) {
        ax.angle = 90;
        if (orient == 2) {
            ax.angle = 270;
            ax.off = -ax.off;
        }
        ax.E = maxnuy(s, e, org, step, 1);
    } else if (ax.horizontal) {
        ax.E = maxnuy(s, e, org, step, 2);
    } else {
        ax.E = power ? power_extent : h;
        if (side == 1) {
            ax.angle = 90;
            ax.tx = vx_sat_sum(static_cast<long long>(B) - h);
        } else if (s->name_y_rotated == 0) {
            ax.angle = 270;
            ax.tx = vx_sat_sum(static_cast<long long>(B) + h);
        } else {
            ax.angle = 90;
            ax.tx = power ? sat_int(B + h * (sh + sz - 1)) : B;
        }
    }
    return ax;
}

// The start (tx, ty) of a label of width w at pos along the axis; with
// shift, a label that would reach beyond an end of the axis is moved back.
// A label's width and the labels' extent reach the int range's ends under
// a huge character spacing, on a page that may itself be as long as a
// quarter of that range: the places are added up in 64 bits and handed to
// the text engine held to the int range.
void place_label(const LabelAxis &ax, double pos, int w, bool shift, int *tx, int *ty)
{
    using Place = long long;
    const Place B = ax.B, E = ax.E, h = ax.h, x = ax.x, y = ax.y, len = ax.len, width = w;
    const int just = ax.just;
    Place px = *tx, py = *ty, W = 0;
    if (ax.kind == 1 && ax.horizontal) {
        const int wc = (ax.power && !ax.exponent_raised) ? ax.w10 : w;
        px = sat_int(pos + x + 0.5 - wc / 2.0);
        W = width;
    } else if (ax.kind == 1) {
        if (ax.side == 0) {
            py = B + ((just == kJustLeft || just == kJustOutw) ? E : width);
            if (ax.angle == 270) py -= width;
        } else if (just == kJustInwa || just == kJustLeft) {
            py = ax.angle == 270 ? B - E : B;
        } else {
            py = ax.angle == 270 ? B - width : B - E + width;
        }
        px = sat_int(pos + x + 0.5 - ax.off);
        W = h;
    } else if (ax.horizontal) {
        py = sat_int(y - 0.5 - pos - ax.off);
        if (ax.side == 0) px = (just == kJustInwa || just == kJustLeft) ? B : B + E - width;
        else px = (just == kJustLeft || just == kJustOutw) ? B - E : B - width;
        W = h;
    } else {
        const int wc = (ax.power && ax.exponent_raised) ? ax.w10 : w;
        py = sat_int(y - 0.5 - pos + wc / 2.0);
        if (ax.angle == 270) py -= width;
        W = width;
    }
    if (shift) {
        if (ax.kind == 1 && ax.angle == 270) {
            if (px - h < x) px = x + h;
            if (px > x + len) px = x + len;
        } else if (ax.kind == 1) {
            if (px < x) px = x;
            if (px + W > x + len) px = x + len - W;
        } else if (ax.angle == 90) {
            if (py > y) py = y;
            if (py - width < y - len) py = y - len + width;
        } else {
            if (py + W > y) py = y - W;
            if (py < y - len) py = y - len;
        }
    }
    *tx = vx_sat_sum(px);
    *ty = vx_sat_sum(py);
}

} // namespace

int labelx(PlotState *s, double a, double e, double org, double step, int len, int side, int x, int y, int log,
           int kind)
{
    const int i = axis_index(kind);
    const int type = s->label_type[i];
    if (type == kNone) return 0;
    LabelTextScope scope(s, i, log);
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
    // After the digits: the widths of Y labels are measured with them.
    const LabelAxis ax = label_axis(s, i, e, org, step, len, side, x, y, log, kind);
    const double f = (len - 1) / (e - a);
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
        const std::string text = vx_label_text(s, v, index, log, kind);
        if (s->label_pos[i] == kLabelCent) v += q / 2;
        int tx = ax.tx, ty = ax.ty;
        place_label(ax, (v - a) * f, text_measure(s, text.c_str()), s->label_pos[i] == kLabelShif, &tx, &ty);
        dtext(s, text.c_str(), tx, ty, ax.angle, ax.h);
    }
    return ax.E;
}
