// Drawing numbers: number, nlnumb and rlnumb build the text of a number in
// the current number format and mode and hand it to the text engine with
// the settings it needs for the one call.
#include "kernel/numbers_draw.h"

#include <cmath>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/number_mode.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

namespace {

enum NumberFormat { kFloa = 0, kExp = 1, kFexp = 2, kLog = 3, kXexp = 4 };

// A text buffer of the numbers: a mantissa of 50 characters (a longer one
// keeps its leading digits) with separators and the exponent part fit.
constexpr int kText = 255;

// "10" or "-10", alone or before the point: rounding reached ten.
bool reached_ten(const char *m)
{
    if (*m == '-') ++m;
    return m[0] == '1' && m[1] == '0' && (m[2] == '.' || m[2] == '\0');
}

// Appends base, then raised between the exponent and the reset control
// characters (base to the power raised).
void append_power(const PlotState *s, char *text, const char *base, const char *raised)
{
    const char up[2] = {s->text_control_chars[0], '\0'}, back[2] = {s->text_control_chars[2], '\0'};
    qqscat(text, base, kText);
    qqscat(text, up, kText);
    qqscat(text, raised, kText);
    qqscat(text, back, kText);
}

// The settings a drawn number needs for one call, restored when it ends:
// equal spacing as fixed pitch, the control characters for every format
// but FLOA, and for XEXP the first mixed-alphabet slot as alphabet 3
// between "{" and "}".
class NumberScope {
public:
    explicit NumberScope(PlotState *s)
        : s_(s), fixed_on_(s->text_fixed_on), fixed_value_(s->text_fixed_value),
          control_(s->text_mixed_alphabets), mixed_on_(s->text_mixed_alphabets_on),
          slot_{s->text_mixed_alphabet[0], s->text_mixed_shift_in[0], s->text_mixed_shift_out[0]}
    {
        if (s->text_number_mode[3] == '1') {
            s->text_fixed_on = 1;
            s->text_fixed_value = static_cast<double>(0.7f);
        }
        const int format = s->text_number_format;
        if (format != kFloa) s->text_mixed_alphabets = 1;
        if (format == kXexp) {
            s->text_mixed_alphabets_on = 1;
            s->text_mixed_alphabet[0] = 3;
            s->text_mixed_shift_in[0] = '{';
            s->text_mixed_shift_out[0] = '}';
        }
    }
    ~NumberScope()
    {
        s_->text_fixed_on = fixed_on_;
        s_->text_fixed_value = fixed_value_;
        s_->text_mixed_alphabets = control_;
        s_->text_mixed_alphabets_on = mixed_on_;
        s_->text_mixed_alphabet[0] = slot_[0];
        s_->text_mixed_shift_in[0] = slot_[1];
        s_->text_mixed_shift_out[0] = slot_[2];
    }
    NumberScope(const NumberScope &) = delete;
    NumberScope &operator=(const NumberScope &) = delete;

private:
    PlotState *s_;
    int32_t fixed_on_;
    double fixed_value_;
    int32_t control_, mixed_on_;
    int32_t slot_[3];
};

void draw_number(PlotState *s, double x, int ndig, int nx, int ny)
{
    char text[kText + 1];
    number_text(s, x, ndig, text, sizeof text);
    NumberScope scope(s);
    text_place(s, text, nx, ny);
}

} // namespace

int gexpno(PlotState *s, double value, int digits, char *out, int size, int format)
{
    double m = value;
    int e = 0;
    if (value != 0.0 && std::isfinite(value)) {
        e = sat_int(std::floor(std::log10(std::fabs(value))));
        m = e >= -300 ? value / std::pow(10.0, e) : value * 1e300 / std::pow(10.0, e + 300);
        if (std::fabs(m) >= 10.0) {
            m /= 10.0;
            ++e;
        } else if (std::fabs(m) < 1.0) {
            m *= 10.0;
            --e;
        }
    }
    char text[kText + 1];
    qqfcha(m, digits, text, 21, 0);
    if (reached_ten(text)) {
        m /= 10.0;
        ++e;
        qqfcha(m, digits, text, 21, 0);
    }
    char exp[13];
    qqicha(e, exp, sizeof exp, 0, 0);
    if (format == kExp || format == kXexp) {
        append_power(s, text, format == kExp ? "*10" : "{D}10", exp);
    } else {
        qqscat(text, "E", kText);
        qqscat(text, exp, kText);
    }
    if (size <= 0) return 0;
    return qqscpy(out, text, size - 1);
}

int number_text(PlotState *s, double x, int ndig, char *out, int size)
{
    const int format = s->text_number_format;
    char mantissa[kText + 1], exponent[kText + 1] = "";
    int len;
    if (format == kExp || format == kFexp || format == kXexp) {
        char text[51];
        gexpno(s, x, ndig, text, sizeof text, format);
        const size_t split = std::strcspn(text, "*E{");
        qqscpy(exponent, text + split, kText);
        text[split] = '\0';
        len = qqscpy(mantissa, text, kText);
    } else {
        len = qqfcha(x, ndig, mantissa, 51, 0);
    }
    len = gnustr(mantissa, kText, len, s->text_number_mode);
    mantissa[len] = '\0';

    char text[kText + 1] = "";
    if (format == kLog) {
        append_power(s, text, "10", mantissa);
    } else {
        qqscat(text, mantissa, kText);
        qqscat(text, exponent, kText);
    }
    if (size <= 0) return 0;
    return qqscpy(out, text, size - 1);
}

extern "C" {

VXL_API void number(double x, int ndig, int nx, int ny)
{
    PlotState *s = jqqlev(1, 3, "number");
    if (!s || jqqval(s, ndig, -1, 100) != 0) return;
    draw_number(s, x, ndig, nx, ny);
}

VXL_API int nlnumb(double x, int ndig)
{
    PlotState *s = jqqlev(1, 3, "nlnumb");
    if (!s || jqqval(s, ndig, -1, 100) != 0) return 0;
    char text[kText + 1];
    number_text(s, x, ndig, text, sizeof text);
    NumberScope scope(s);
    return text_measure(s, text);
}

VXL_API void rlnumb(double x, int ndig, double xp, double yp)
{
    PlotState *s = jqqlev(2, 3, "rlnumb");
    if (!s || jqqval(s, ndig, -1, 100) != 0) return;
    int nx, ny;
    text_user_position(s, xp, yp, &nx, &ny);
    const uint8_t internal = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    draw_number(s, x, ndig, nx, ny);
    s->coord_internal_flag = internal;
}

} // extern "C"
