// The instruction alphabet: one-letter commands with an optional argument,
// collected from the shifted stretch of a text (see smixal) and run on the
// text being laid out.
#include <cctype>
#include <cmath>
#include <cstring>

#include "kernel/alphabets.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/symbols.h"
#include "kernel/text_engine.h"
#include "kernel/vector_fonts.h"

namespace {

constexpr int kMarks = 20;
constexpr int kCommandMax = 20;

// Warnings of faulty commands.
// The commands return warning numbers (0 for none).
constexpr int kBadParameter = static_cast<int>(Warning::InstructionBadParameter);
constexpr int kBadMark = static_cast<int>(Warning::InstructionBadTab);
constexpr int kNoInteger = static_cast<int>(Warning::InstructionNoInteger);
constexpr int kUnknown = static_cast<int>(Warning::InstructionUnknown);

// The argument of a command: nothing, "X" (the default), or a number.
struct Argument {
    enum Kind { Alone, Reset, Integer, Real } kind = Alone;
    double value = 0.0;
    int integer() const { return sat_int(value); }
    // The value the command works with: `alone` for the plain form,
    // `reset` for the X form, else the number given.
    double or_else(double alone, double reset) const { return kind == Alone ? alone : kind == Reset ? reset : value; }
};

// What a command accepts besides its plain form.
enum class XForm { Default, NotInteger, Refused };  // "X": allowed, warning 45, warning 43
enum class Takes { Real, Integer, Nothing };        // numbers: any, integers only, none (warning 43)

// ---- The text the command acts on ---------------------------------------------

double height_now(const PlotState *s) { return s->text_height; }

// A product with the height in single precision.
double of_height(const PlotState *s, float f) { return static_cast<double>(f * static_cast<float>(s->text_height)); }

void move_along(PlotState *s, double d)
{
    s->text_pen_pos[0] += d * s->text_angle_cos;
    s->text_pen_pos[1] -= d * s->text_angle_sin;
}

// The pen put d plot units along the text from where the text started.
void from_start(PlotState *s, double d)
{
    s->text_pen_pos[0] = s->text_start_pos[0] + d * s->text_angle_cos;
    s->text_pen_pos[1] = s->text_start_pos[1] - d * s->text_angle_sin;
}

// How far the pen stands along the text from where the text started.
double pen_offset(const PlotState *s)
{
    return (s->text_pen_pos[0] - s->text_start_pos[0]) * s->text_angle_cos -
           (s->text_pen_pos[1] - s->text_start_pos[1]) * s->text_angle_sin;
}

bool drawing(const PlotState *s) { return s->text_measure_only == 0; }

// ---- Commands ---------------------------------------------------------------------
// Each returns 0, or the number of the warning the argument deserves.

int mark_index(const Argument &a) { return a.kind == Argument::Alone ? 1 : a.integer(); }

int save_mark(PlotState *s, const Argument &a)  // P
{
    const int n = mark_index(a);
    if (n < 1 || n > kMarks) return kBadMark;
    s->text_marks[n - 1] = pen_offset(s);
    return 0;
}

int go_to_mark(PlotState *s, const Argument &a)  // G
{
    const int n = mark_index(a);
    if (n < 1 || n > kMarks) return kBadMark;
    from_start(s, s->text_marks[n - 1]);
    return 0;
}

int tabulate(PlotState *s, const Argument &a)  // T
{
    from_start(s, a.or_else(0.0, 0.0));
    return 0;
}

int advance_heights(PlotState *s, const Argument &a)  // A
{
    move_along(s, a.or_else(1.0, 0.0) * height_now(s));
    return 0;
}

int advance_gaps(PlotState *s, const Argument &a)  // C
{
    salfpa(s, s->text_base_alphabet);
    move_along(s, a.or_else(1.0, 1.0) * s->text_advance);
    return 0;
}

int advance_characters(PlotState *s, const Argument &a)  // F
{
    double width;
    if (s->text_cur_fixed == 1) {
        width = (s->text_height - 1) * s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor;
    } else {
        salfpa(s, s->text_base_alphabet);
        width = s->font_char_advance * s->font_scale[0];
    }
    move_along(s, a.or_else(1.0, 1.0) * width);
    return 0;
}

// U and D: the offset of the following characters above (sign 1) or below
// (sign -1) the base line.
int offset(PlotState *s, const Argument &a, double sign)
{
    const double h0 = s->text_start_height;
    if (a.kind == Argument::Alone)
        s->text_script_offset = sign * h0;
    else if (a.kind == Argument::Reset)
        s->text_script_offset = 0.0;
    else
        s->text_script_offset = sign * std::fabs(a.value) * (a.value > 0 ? h0 : height_now(s));
    return 0;
}
int raise(PlotState *s, const Argument &a) { return offset(s, a, 1.0); }   // U
int lower(PlotState *s, const Argument &a) { return offset(s, a, -1.0); }  // D

// A height of the following characters; one that height would refuse is an
// incorrect parameter.
int set_height(PlotState *s, int h)
{
    if (h < 1 || h > 10000) return kBadParameter;
    if (h != s->text_height) text_set_height(s, h);
    return 0;
}

int script_reset(PlotState *s)
{
    s->text_script_offset = 0.0;
    return set_height(s, s->text_start_height);
}

// E and I: an exponent or an index, smaller and raised or lowered.
int script(PlotState *s, const Argument &a, float shift)
{
    if (a.kind == Argument::Reset) return script_reset(s);
    const int h = nintqq(of_height(s, 0.6f));
    s->text_script_offset += of_height(s, shift);
    return set_height(s, h);
}
int exponent(PlotState *s, const Argument &a) { return script(s, a, 0.75f); }  // E
int index(PlotState *s, const Argument &a) { return script(s, a, -0.35f); }    // I
int back_to_base(PlotState *s, const Argument &) { return script_reset(s); }   // R

int character_height(PlotState *s, const Argument &a)  // H
{
    if (a.kind == Argument::Alone) return set_height(s, nintqq(of_height(s, 0.6f)));
    if (a.kind == Argument::Reset) return set_height(s, s->text_start_height);
    const double base = a.value > 0 ? height_now(s) : s->text_start_height;
    return set_height(s, nintqq(std::fabs(a.value) * base));
}

int raise_text(PlotState *s, const Argument &a)  // O
{
    s->text_raise_offset = a.or_else(1.0, 0.0) * height_now(s);
    return 0;
}

int fixed_pitch(PlotState *s, const Argument &a)  // K
{
    s->text_cur_fixed = a.kind == Argument::Reset ? 0 : 1;
    s->text_cur_fixed_value = vx_held_spacing(s, a.or_else(0.8, s->text_cur_fixed_value));
    s->font_params_alphabet = 0;
    return 0;
}

int width_factor(PlotState *s, const Argument &a)  // W
{
    s->text_cur_width_factor = a.or_else(1.0, s->text_width_factor);
    s->font_params_alphabet = 0;
    return 0;
}

int spacing(PlotState *s, const Argument &a)  // Y
{
    s->text_cur_spacing = vx_held_spacing(s, a.or_else(0.0, s->text_spacing));
    s->font_params_alphabet = 0;
    return 0;
}

int slant(PlotState *s, const Argument &a)  // Z
{
    if (a.kind == Argument::Reset) {
        s->text_cur_slant = s->text_slant;
        return 0;
    }
    const double n = a.or_else(0.0, 0.0);
    if (n < -60.0 || n > 60.0) return kBadParameter;
    s->text_cur_slant = std::fabs(n) < 0.5 ? 0.0 : 1.0 / std::tan((90.0 - n) * 3.1415927 / 180.0);
    return 0;
}

int colour(PlotState *s, const Argument &a)  // N
{
    const int n = sat_int(a.or_else(1, s->text_start_colour));
    if (a.kind == Argument::Integer && (n < 0 || n > 255)) return kBadParameter;
    // Measuring changes nothing on the device; the text's end restores the
    // start colour after drawing.
    if (drawing(s) && n != s->colour_current) qqsclr(s, n);
    return 0;
}

int return_alphabet(PlotState *s, const Argument &a)  // M
{
    const int n = sat_int(a.or_else(1, s->text_default_alphabet));
    if (n < 1 || n > 6) return kBadParameter;
    s->text_base_alphabet = n;
    return 0;
}

// L, J and V: lines from a tab mark to the end of the last character, at
// `count` multiples of `level` heights above the base line.
int lines(PlotState *s, const Argument &a, int count, float level)
{
    const int n = mark_index(a);
    if (n < 1 || n > kMarks) return kBadMark;
    if (!drawing(s)) return 0;
    const double sa = s->text_angle_sin, ca = s->text_angle_cos, g = s->text_advance;
    const double d = of_height(s, level), from = s->text_marks[n - 1];
    for (int i = 1; i <= count; ++i) {
        const double m = i * d + s->text_script_offset + s->text_raise_offset;
        const double x1 = s->text_start_pos[0] + from * ca - m * sa, y1 = s->text_start_pos[1] - from * sa - m * ca;
        const double x2 = s->text_pen_pos[0] - g * ca - m * sa, y2 = s->text_pen_pos[1] + g * sa - m * ca;
        lineqq(s, nintqq(x1) - s->origin_x, nintqq(y1) - s->origin_y, nintqq(x2) - s->origin_x,
               nintqq(y2) - s->origin_y);
    }
    return 0;
}
int underline(PlotState *s, const Argument &a) { return lines(s, a, 1, -0.2f); }         // L
int double_underline(PlotState *s, const Argument &a) { return lines(s, a, 2, -0.2f); }  // J
int strike(PlotState *s, const Argument &a) { return lines(s, a, 1, 0.5f); }             // V

int plot_symbol(PlotState *s, const Argument &a)  // S
{
    const int n = a.kind == Argument::Alone ? 0 : a.integer();
    // Only the shapes 0..21; a negative number would reach past the table.
    if (n < 0 || n > 21) return kBadParameter;
    salfpa(s, s->text_base_alphabet);
    const double h = height_now(s);
    if (drawing(s)) {
        const int size = s->curve_symbol_size;
        const double angle = s->symbol_angle;
        s->curve_symbol_size = s->text_height;
        s->symbol_angle = s->text_angle;
        const double up = h / 2 + s->text_script_offset + s->text_raise_offset;
        const double sa = s->text_angle_sin, ca = s->text_angle_cos;
        const double x = s->text_pen_pos[0] + h / 2 * ca - up * sa, y = s->text_pen_pos[1] - h / 2 * sa - up * ca;
        dsymbl(s, n, nintqq(x) - s->origin_x, nintqq(y) - s->origin_y);
        s->curve_symbol_size = size;
        s->symbol_angle = angle;
    }
    move_along(s, h + s->text_advance);
    return 0;
}

struct Command {
    char letter;
    XForm x;
    Takes takes;
    int (*run)(PlotState *, const Argument &);
};

const Command kCommands[] = {
    {'P', XForm::NotInteger, Takes::Integer, save_mark},
    {'G', XForm::NotInteger, Takes::Integer, go_to_mark},
    {'T', XForm::NotInteger, Takes::Integer, tabulate},
    {'A', XForm::Default, Takes::Real, advance_heights},
    {'C', XForm::NotInteger, Takes::Integer, advance_gaps},
    {'F', XForm::NotInteger, Takes::Integer, advance_characters},
    {'U', XForm::Default, Takes::Real, raise},
    {'D', XForm::Default, Takes::Real, lower},
    {'E', XForm::Default, Takes::Nothing, exponent},
    {'I', XForm::Default, Takes::Nothing, index},
    {'R', XForm::Refused, Takes::Nothing, back_to_base},
    {'H', XForm::Default, Takes::Real, character_height},
    {'O', XForm::Default, Takes::Real, raise_text},
    {'K', XForm::Default, Takes::Real, fixed_pitch},
    {'W', XForm::Default, Takes::Real, width_factor},
    {'Y', XForm::Default, Takes::Real, spacing},
    {'Z', XForm::Default, Takes::Real, slant},
    {'N', XForm::Default, Takes::Integer, colour},
    {'M', XForm::Default, Takes::Integer, return_alphabet},
    {'L', XForm::NotInteger, Takes::Integer, underline},
    {'J', XForm::NotInteger, Takes::Integer, double_underline},
    {'V', XForm::NotInteger, Takes::Integer, strike},
    {'S', XForm::NotInteger, Takes::Integer, plot_symbol},
};

const Command *find_command(char letter)
{
    for (const Command &c : kCommands)
        if (c.letter == letter) return &c;
    return nullptr;
}

// The argument after the letter: "X" (whatever follows it), or digits with
// at most one "." and any number of "-" (each makes the number negative
// once). False for any other character or a number without digits.
bool parse_argument(const char *text, int n, Argument *a)
{
    if (n == 0) return true;
    if (text[0] == 'X') {
        a->kind = Argument::Reset;
        return true;
    }
    bool negative = false, digits = false;
    int dots = 0;
    double value = 0.0, scale = 1.0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            if (++dots > 1) return false;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (dots == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            return false;
        }
    }
    if (!digits) return false;
    a->kind = dots != 0 ? Argument::Real : Argument::Integer;
    a->value = negative ? -value : value;
    return true;
}

// The warning an argument gets before the command looks at its value.
int argument_warning(const Command &c, const Argument &a)
{
    if (a.kind == Argument::Reset) {
        if (c.x == XForm::NotInteger) return kNoInteger;
        if (c.x == XForm::Refused) return kBadParameter;
    }
    if (a.kind == Argument::Integer || a.kind == Argument::Real) {
        if (c.takes == Takes::Nothing) return kBadParameter;
        if (c.takes == Takes::Integer && a.kind == Argument::Real) return kNoInteger;
    }
    return 0;
}

} // namespace

void inscmd(PlotState *s, const char *command, int length)
{
    if (command == nullptr || length < 1) return;
    char text[kCommandMax + 1];
    const int n = length < kCommandMax ? length : kCommandMax;
    std::memcpy(text, command, static_cast<size_t>(n));
    text[n] = '\0';
    for (int i = 0; i < n && i < 2; ++i) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));

    const Command *c = find_command(text[0]);
    Argument a;
    int warning = 0;
    if (c == nullptr)
        warning = kUnknown;
    else if (!parse_argument(text + 1, n - 1, &a))
        warning = kBadParameter;
    else if ((warning = argument_warning(*c, a)) == 0)
        warning = c->run(s, a);
    if (warning != 0) warnc1(s, warning, text);
}
