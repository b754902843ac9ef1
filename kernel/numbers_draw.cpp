// Drawing numbers: number, nlnumb and rlnumb build the text of a number in
// the current number format and mode and hand it to the text engine with
// the settings it needs for the one call.
#include "kernel/numbers_draw.h"

#include <cmath>
#include <cstring>
#include <string>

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

// "10" or "-10", alone or before the point: rounding reached ten.
bool reached_ten(const char *m)
{
    if (*m == '-') ++m;
    return m[0] == '1' && m[1] == '0' && (m[2] == '.' || m[2] == '\0');
}

// Appends base, then raised between the exponent and the reset control
// characters (base to the power raised).
void append_power(const PlotState *s, std::string &text, const char *base, const std::string &raised)
{
    text += base;
    text += s->text_control_chars[0];
    text += raised;
    text += s->text_control_chars[2];
}

// The number mode applied to a mantissa, in room for every separator and
// the sign character it may add.
std::string with_number_mode(const std::string &mantissa, const char *mode)
{
    const size_t room = mantissa.size() + mantissa.size() / 3 + 2;
    std::string text(room, '\0');
    std::memcpy(text.data(), mantissa.data(), mantissa.size());
    const int n = gnustr(text.data(), static_cast<int>(room) - 1, static_cast<int>(mantissa.size()), mode);
    text.resize(static_cast<size_t>(n));
    return text;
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
    const std::string text = vx_number_text(s, x, ndig);
    NumberScope scope(s);
    const WholeTexts whole(s);
    text_place(s, text.c_str(), nx, ny);
}

} // namespace

std::string vx_exponent_text(PlotState *s, double value, int digits, int format)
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
    std::string text = vx_real_text(m, digits);
    if (reached_ten(text.c_str())) {
        m /= 10.0;
        ++e;
        text = vx_real_text(m, digits);
    }
    char exp[VX_INT_TEXT_SIZE];
    vx_int_text(e, exp);
    if (format == kExp || format == kXexp) {
        append_power(s, text, format == kExp ? "*10" : "{D}10", exp);
    } else {
        text += 'E';
        text += exp;
    }
    return text;
}

int gexpno(PlotState *s, double value, int digits, char *out, int size, int format)
{
    if (size <= 0) return 0;
    return qqscpy(out, vx_exponent_text(s, value, digits, format).c_str(), size - 1);
}

std::string vx_number_text(PlotState *s, double x, int ndig)
{
    const int format = s->text_number_format;
    std::string mantissa, exponent;
    if (format == kExp || format == kFexp || format == kXexp) {
        mantissa = vx_exponent_text(s, x, ndig, format);
        const size_t split = mantissa.find_first_of("*E{");
        if (split != std::string::npos) {
            exponent = mantissa.substr(split);
            mantissa.resize(split);
        }
    } else {
        mantissa = vx_real_text(x, ndig);
    }
    mantissa = with_number_mode(mantissa, s->text_number_mode);

    std::string text;
    if (format == kLog) {
        append_power(s, text, "10", mantissa);
    } else {
        text = mantissa + exponent;
    }
    return text;
}

int number_text(PlotState *s, double x, int ndig, char *out, int size)
{
    if (size <= 0) return 0;
    return qqscpy(out, vx_number_text(s, x, ndig).c_str(), size - 1);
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
    const std::string text = vx_number_text(s, x, ndig);
    NumberScope scope(s);
    const WholeTexts whole(s);
    return text_measure(s, text.c_str());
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
