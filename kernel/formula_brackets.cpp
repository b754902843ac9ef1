// The formula notation's growing brackets: \left and \right, whose size
// follows what they enclose, and the fixed sizes of \big and its kin.
#include <algorithm>

#include "kernel/formula.h"
#include "kernel/formula_parse.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"

namespace vx::formula {

namespace {

// The bracket character after \left, \right or \big (blanks skipped; an
// escaped brace counts as the brace), consumed; 0 when it is none of
// `allowed`.
int bracket_char(Parse &p, const char *allowed)
{
    // The position moves only on success. n is the number of codes to consume, 2 for the escape
    // character with its brace.
    PlotState *s = p.s;
    int i = s->tex_pos;
    while (code_at(s, i) == ' ') ++i;
    int c = code_at(s, i), n = 1;
    if (c == escape_char(s) && (code_at(s, i + 1) == '{' || code_at(s, i + 1) == '}')) {
        c = code_at(s, i + 1);
        n = 2;
    }
    if (!one_of(c, allowed)) return 0;
    s->tex_pos = i + n;
    return c;
}

int bracket_alphabet(const Parse &p) { return p.s->tex_bracket_style == 1 ? kMath : kStandard; }

void bracket_width_factor(Parse &p)
{
    // The caller has to save text_cur_width_factor and put it back. font_params_alphabet is set to
    // 0 with each change of the factor, here and on the way back.
    PlotState *s = p.s;
    if (s->tex_w_bracket == 1.0) return;
    s->text_cur_width_factor = s->tex_w_bracket;
    s->font_params_alphabet = 0;
}

} // namespace

int left(Parse &p)
{
    // The bracket's size is unknown until \right, so this notes the pen, leaves room at normal
    // size and starts fresh extents for the contents.
    PlotState *s = p.s;
    const int x = bracket_char(p, "([{.");
    if (x == 0) return fail(p, Warning::BadBracketSymbol, "Not allowed bracket symbol");
    if (p.nbrackets >= kMaxBrackets) return fail(p, Warning::TooManyBrackets, "Too many brackets");
    const double h = height(p), S = s->tex_baseline_offset;
    if (x != '.') space(p, s->tex_h2_bracket * 0.2 * h);
    if (p.nbrackets > 0) {
        Bracket &outer = p.brackets[p.nbrackets - 1];
        // The running extents are about to be reset for the inner bracket, so what the outer one
        // has enclosed so far is put aside in its entry.
        outer.top = std::max(outer.top, s->tex_group_high);
        outer.low = std::min(outer.low, s->tex_group_low);
    }
    Bracket &b = p.brackets[p.nbrackets++];
    b = Bracket{};
    // right returns to this pen to draw the symbol. It is marked after the outer space but before
    // the room for the symbol.
    b.pen = mark(p);
    b.offset = b.top = b.low = S;
    b.symbol = x;
    s->tex_group_high = s->tex_group_low = S;
    if (p.plain_brackets && !p.pdf && x != '.') space(p, 0.2 * h);
    if (x == '{') space(p, 0.3 * h);
    // Its room, drawn at \right when its height is known.
    const int measure = s->text_measure_only;
    // The character moves the pen without being drawn. It still counts in the extents, so even an
    // empty pair gets at least normal height.
    s->text_measure_only = 1;
    place(p, x, bracket_alphabet(p));
    s->text_measure_only = measure;
    space(p, s->tex_h1_bracket * 0.2 * h);
    return 0;
}

int right(Parse &p)
{
    PlotState *s = p.s;
    const int y = bracket_char(p, ")]}.");
    if (y == 0) return fail(p, Warning::BadBracketSymbol, "Not allowed bracket symbol");
    if (p.nbrackets == 0) return fail(p, Warning::MissingLeftBracket, "Missing left bracket symbol");
    const Bracket b = p.brackets[--p.nbrackets];
    const double S = s->tex_baseline_offset;
    // Joins what was put aside when an inner bracket opened with what came after it.
    const double top = std::max(b.top, s->tex_group_high), low = std::min(b.low, s->tex_group_low);
    if (p.nbrackets > 0) {
        const Bracket &outer = p.brackets[p.nbrackets - 1];
        // The outer bracket goes on with the inner contents included. This precedes the drawing
        // below, so the grown brackets themselves count towards the outer size as well.
        s->tex_group_high = std::max(outer.top, top);
        s->tex_group_low = std::min(outer.low, low);
    }
    const double T = top - S, D = std::min(0.0, low - S);
    const double c = p.plain_brackets ? 1.0 : 0.9, v = s->tex_v_bracket;
    // With 30 above and 10 below the base line, c 0.9 and v 1 the height is 36 and the offset 9
    // below the base line. With nothing below, c 1, v 1.2 and a height of 20 it is 24, lowered by
    // 2 so that the growth is shared by top and bottom.
    const int H = std::max(1, round_half(round_half(T - D) * c * v));
    double offset = D == 0.0 ? S - T * c * (v - 1) / 2 : S + D * c * v;
    if (p.plain_brackets) offset += 0.09 * H;

    // Kept because qqshgt1 replaces the height; the spaces below still follow the size of the text
    // around the brackets.
    const int h = s->text_height;
    const double width_factor = s->text_cur_width_factor;
    bracket_width_factor(p);
    qqshgt1(s, H);
    s->tex_baseline_offset = offset;
    if (b.symbol != '.') {
        // The left bracket is drawn far back in the line, so the pen must return here before the
        // right one is placed.
        const Pen at_right = mark(p);
        go(p, b.pen);
        if (p.plain_brackets && !p.pdf && H > 2 * h) qqspace(s, -0.3 * h);
        place(p, b.symbol, bracket_alphabet(p));
        go(p, at_right);
    }
    if (y != '.') {
        if (y == '}' && (!p.plain_brackets || p.pdf)) space(p, 0.2 * h);
        space(p, s->tex_h1_bracket * 0.2 * h);
        // Draws a grown bracket closer to its contents: from height 20 to 40 with spacing 0 it
        // moves back by 2.
        if (H > h) space(p, -(0.1 + s->text_cur_spacing) * (H - h));
        place(p, y, bracket_alphabet(p));
    }
    s->text_cur_width_factor = width_factor;
    s->font_params_alphabet = 0;
    qqshgt1(s, h);
    s->tex_baseline_offset = S;
    space(p, s->tex_h2_bracket * 0.2 * h);
    return 0;
}

int big_bracket(Parse &p, double size)
{
    // The size is a fixed factor here, so nothing is measured and the bracket needs no partner.
    PlotState *s = p.s;
    const int c = bracket_char(p, "()[]{}");
    if (c == 0) return fail(p, Warning::BadBracketCode, "Not allowed bracket symbol");
    const double f = size * s->tex_v_bracket;
    const bool opening = one_of(c, "([{");
    const int h = s->text_height;
    const double S = s->tex_baseline_offset, width_factor = s->text_cur_width_factor;
    // The h2 space lies outside the bracket and h1 between it and the contents, so an opening and
    // a closing bracket use them in opposite order.
    space(p, (opening ? s->tex_h2_bracket : s->tex_h1_bracket) * 0.2 * h);
    // Shares the growth between top and bottom: at height 20 and factor 1.5 the bracket is 30 high
    // and lowered by 5, so it spans -5 to 25 around the same middle.
    if (s->font_kind != kBitmapFont) s->tex_baseline_offset -= h * (f - 1) / 2;
    if (s->font_kind == kPostScriptFont || s->font_kind == kWindowsFont) s->tex_baseline_offset += 0.09 * h;
    bracket_width_factor(p);
    qqshgt1(s, std::max(1, sat_int(h * f)));
    place(p, c, bracket_alphabet(p));
    // Height, width factor and offset all go back before the last space, so the following text is
    // set as if the bracket had not been there.
    s->text_cur_width_factor = width_factor;
    s->font_params_alphabet = 0;
    qqshgt1(s, h);
    s->tex_baseline_offset = S;
    space(p, (opening ? s->tex_h1_bracket : s->tex_h2_bracket) * 0.2 * h);
    return 0;
}

} // namespace vx::formula
