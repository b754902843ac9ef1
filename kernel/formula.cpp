// The formula notation's constructs: groups, fractions, roots, accents,
// scripts, big operators and commands, laid out token by token for the
// driver (formula_driver.cpp); the growing brackets are in
// formula_brackets.cpp.
#include "kernel/formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/formula_parse.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"
#include "kernel/utf8.h"

// ---- The parser --------------------------------------------------------------------

namespace vx::formula {

// ---- Errors ----

int fail(Parse &p, Warning n, const char *text)
{
    // Every failure ends here and gives 1, which the callers hand up unchanged, so a non-zero
    // result anywhere means the warning is already out and layout must stop. The routine name is
    // overwritten and not put back.
    PlotState *s = p.s;
    qqserr(s, text);
    qqscpy(s->msg_routine_name, "messag", 8);
    warnin(s, n);
    return 1;
}

// ---- Pen ----

Pen mark(const Parse &p) { return {p.s->text_pen_pos[0], p.s->text_pen_pos[1], p.s->text_advance, p.trail}; }

// Puts the pen back to a marked place together with its gap and trail. The three belong together:
// a pen moved without its trail would make the next width measured from it wrong.
void go(Parse &p, const Pen &at)
{
    p.s->text_pen_pos[0] = at.x;
    p.s->text_pen_pos[1] = at.y;
    p.s->text_advance = at.advance;
    p.trail = at.trail;
}

// How far `to` lies along the text from `from`.
double along(const Parse &p, const Pen &from, const Pen &to)
{
    // Projects the way onto the text direction. Plot y grows downward, hence the minus: at 90
    // degrees (cos 0, sin 1) a pen that went from y 100 to y 90 has moved 10 along the text.
    return (to.x - from.x) * p.s->text_angle_cos - (to.y - from.y) * p.s->text_angle_sin;
}

// Moves the pen and counts the distance as blank. The trail is the empty stretch between the last
// ink and the pen; widths subtract it, so space added here does not lengthen a bar or an accent. A
// negative d shortens it.
void space(Parse &p, double d)
{
    qqspace(p.s, d);
    p.trail += d;
}

double height(const Parse &p) { return p.s->text_height; }

// ---- Extents ----

// A line or sign reaching from `low` to `top` (offsets above the base
// line) enlarges the formula, the growing bracket and the group it is in.
void reach(Parse &p, double top, double low)
{
    // The extents only grow here. Only the innermost group is enlarged; close_group passes its
    // extents on to the group around it.
    PlotState *s = p.s;
    s->tex_extent_high = std::max(s->tex_extent_high, top);
    s->tex_extent_low = std::min(s->tex_extent_low, low);
    s->tex_group_high = std::max(s->tex_group_high, top);
    s->tex_group_low = std::min(s->tex_group_low, low);
    if (p.ngroups > 0) {
        Group &g = p.groups[p.ngroups - 1];
        g.top = std::max(g.top, top);
        g.low = std::min(g.low, low);
    }
}

// A polyline of n points given along the text from `at` (u) and as offsets
// above the base line (v); drawn only in the drawing pass.
void polyline(Parse &p, const Pen &at, const double *u, const double *v, int n)
{
    if (!p.drawing) return;
    PlotState *s = p.s;
    // u runs along the text and v at right angles above it. Unrotated (cos 1, sin 0) this gives x
    // + u and y - v, so a positive v goes up on the plot.
    const double ca = s->text_angle_cos, sa = s->text_angle_sin;
    for (int i = 0; i < n; ++i) {
        const double x = at.x + u[i] * ca - v[i] * sa, y = at.y - u[i] * sa - v[i] * ca;
        if (i == 0)
            qqmove(s, x, y);
        else
            qqdraw(s, x, y);
    }
}

void line(Parse &p, const Pen &at, double u1, double v1, double u2, double v2)
{
    const double u[2] = {u1, u2}, v[2] = {v1, v2};
    polyline(p, at, u, v, 2);
}

// ---- Characters ----

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Places one character from alphabet k and leaves text_alphabet as it was. It also keeps the notes
// of the innermost group that close_accent needs: tall lets an accent stay at full height,
// descender pushes an underline lower, and italic_last slants the accent.
void place(Parse &p, int code, int k, bool italic)
{
    PlotState *s = p.s;
    const int before = s->text_alphabet;
    s->text_alphabet = k;
    qqplcha(s, code);
    s->text_alphabet = before;
    // The pen now stands one character gap past the ink, so whatever trail there was before is
    // replaced, not added to.
    p.trail = s->text_advance;
    // The extent is taken from the nominal height and offset, not from the glyph's shape, so 'a'
    // and 'A' reach equally high. The tall and descender notes make up for that.
    reach(p, s->text_height + s->tex_baseline_offset, s->tex_baseline_offset);
    if (p.ngroups > 0) {
        Group &g = p.groups[p.ngroups - 1];
        if (code != ' ' && !one_of(code, "acenopqrsuvwxy")) g.tall = true;
        if (one_of(code, "gjpqy")) g.descender = true;
        if (is_letter(code)) g.italic_last = italic;
    }
}

// In math mode letters turn italic and other characters standard, unless an alphabet command was
// given in this group or one around it. Outside math mode the current alphabet holds as it is.
void character(Parse &p, int c)
{
    PlotState *s = p.s;
    const bool math = s->tex_math_mode != 0;
    int k = p.alphabet;
    bool italic = false;
    if (math && !p.explicit_alphabet) {
        italic = s->tex_italic_letters != 0 && is_letter(c);
        k = italic ? kItalic : kStandard;
    }
    // Operator signs get the same space on both sides in math mode. The space after the sign
    // becomes part of the trail and so does not count in a group's width.
    const bool op = math && one_of(c, "+-*/=");
    if (op) space(p, s->tex_operator * s->tex_space_unit);
    place(p, c, k, italic);
    if (op) space(p, s->tex_operator * s->tex_space_unit);
}

// ---- Group state ----

void save_state(const Parse &p, Group &g)
{
    // Must cover whatever a construct or a command inside a group may change, since restore_state
    // can only bring back what is stored here. The pen is not part of it, because text after the
    // group goes on from where the group ended.
    const PlotState *s = p.s;
    g.level = s->tex_script_level;
    g.base_height = s->tex_base_height;
    g.index_flag = s->tex_index_flag;
    g.height = s->text_height;
    g.colour = s->colour_current;
    g.alphabet = p.alphabet;
    g.explicit_alphabet = p.explicit_alphabet;
    g.offset = s->tex_baseline_offset;
}

void restore_state(Parse &p, const Group &g)
{
    PlotState *s = p.s;
    // Colour commands take effect only in the drawing pass, so only there can the colour differ
    // and need setting back.
    if (p.drawing && s->colour_current != g.colour) qqsclr(s, g.colour);
    s->tex_base_height = g.base_height;
    qqshgt1(s, g.height);
    s->tex_script_level = g.level;
    s->tex_baseline_offset = g.offset;
    s->tex_index_flag = g.index_flag;
    p.alphabet = g.alphabet;
    p.explicit_alphabet = g.explicit_alphabet;
}

// ---- Records of the check pass ----

double &numerator_width(PlotState *s, int i) { return s->tex_level_extent[0][i]; }
// These four accessors share two tables: row 0 belongs to the numerator and row 1 to the
// denominator, i is the fraction's number in reading order. The check pass writes them and the
// drawing pass reads them.
double &denominator_width(PlotState *s, int i) { return s->tex_level_extent[1][i]; }
double &numerator_depth(PlotState *s, int i) { return s->tex_level_offset[0][i]; }
double &denominator_rise(PlotState *s, int i) { return s->tex_level_offset[1][i]; }

// The bar is as wide as the wider part. Both widths are known only once the denominator has closed
// in the check pass; before that the missing one counts with whatever the record holds.
double fraction_width(PlotState *s, int i) { return std::max(numerator_width(s, i), denominator_width(s, i)); }

void clear_records(PlotState *s)
{
    // A record read before it is measured must give 0, so that centring and shifting start from
    // neutral values instead of those of an earlier formula.
    std::memset(s->tex_level_extent, 0, sizeof s->tex_level_extent);
    std::memset(s->tex_level_offset, 0, sizeof s->tex_level_offset);
    std::memset(s->tex_level_exponent_width, 0, sizeof s->tex_level_exponent_width);
    std::memset(s->tex_level_index_width, 0, sizeof s->tex_level_index_width);
}

// ---- Groups ----

// "{" must come next (blanks skipped); consumes it.
bool expect_open(Parse &p)
{
    // On failure nothing is consumed, so a caller such as accent can choose its own message.
    PlotState *s = p.s;
    if (qqlookup(s) != '{') return false;
    while (code_at(s, s->tex_pos) == ' ') ++s->tex_pos;
    ++s->tex_pos;
    return true;
}

int script_item_start(Parse &p, int depth);

int open_group(Parse &p, Construct construct, int index)
{
    // Stores the state first and only then lets the construct change size and offset, so that
    // close_group returns to the surroundings. The order at the end matters too: start is marked
    // after the centring space, which therefore stays out of the measured width.
    PlotState *s = p.s;
    if (p.ngroups >= kMaxGroups) return fail(p, Warning::TooManyGroups, "Too many nested parenthesis");
    Group &g = p.groups[p.ngroups++];
    g = Group{};
    save_state(p, g);
    g.construct = construct;
    g.index = index;
    switch (construct) {
    case Construct::Numerator: {
        Fraction &f = p.fractions[index];
        // The level is raised before the height is read, so the distances follow the numerator's
        // own size. With offset 0, height 20 and no depth the bar lies at 8.4 and the numerator's
        // base line at 8.4 + 6 = 14.4; a recorded depth lifts it further.
        qqheight(s, 3);
        const double h = f.numerator_height = s->text_height;
        f.bar = f.offset + 0.42 * h;
        s->tex_baseline_offset = f.bar + 0.3 * h + numerator_depth(s, f.record);
        // Centres the narrower part. With widths 30 and 50 the numerator starts 10 in and the
        // denominator 0.
        space(p, (fraction_width(s, f.record) - numerator_width(s, f.record)) / 2);
        break;
    }
    case Construct::Denominator: {
        Fraction &f = p.fractions[index];
        qqheight(s, 4);
        const double h = f.denominator_height = s->text_height;
        // One full height is taken off because the offset is that of the base line, while the
        // clearance counts from the top. With the bar at 8.4 and height 20 the base line is at
        // -17.6 and the characters' top at 2.4, 6 below the bar.
        s->tex_baseline_offset = f.bar - 0.3 * h - h - denominator_rise(s, f.record);
        space(p, (fraction_width(s, f.record) - denominator_width(s, f.record)) / 2);
        break;
    }
    case Construct::Script:
        if (script_item_start(p, index) != 0) return 1;
        break;
    case Construct::Accent:
        // Counts the open accents of this kind, so that close_accent can keep nested ones apart.
        // The codes from kTexOverline to kTexDot give the indices 0 to 8.
        ++p.accents_open[index - kTexOverline];
        break;
    default: break;
    }
    // The base line of the part after its shift; close_fraction_part measures depth and rise from
    // it.
    g.part_offset = s->tex_baseline_offset;
    g.start = mark(p);
    return 0;
}

int finish_script(Parse &p, int depth);
int close_fraction_part(Parse &p, const Group &g, double width);
void close_root(Parse &p, const Group &g);
void close_accent(Parse &p, const Group &g, double width);

int close_group(Parse &p)
{
    if (p.ngroups == 0) return fail(p, Warning::UnbalancedGroups, "Unbalanced parenthesis");
    // Copied, because closing a numerator opens the denominator in the very same entry.
    const Group g = p.groups[--p.ngroups];
    const Pen end = mark(p);
    // Measured before the state is restored, from the first character to the end of the last ink.
    const double width = along(p, g.start, end) - end.trail;
    restore_state(p, g);
    if (p.ngroups > 0) {
        Group &outer = p.groups[p.ngroups - 1];
        // Extents are offsets above the one common base line, so they pass to the outer group
        // without conversion, whatever size or shift the inner group had.
        outer.top = std::max(outer.top, g.top);
        outer.low = std::min(outer.low, g.low);
        outer.tall = outer.tall || g.tall;
        outer.descender = outer.descender || g.descender;
        outer.italic_last = g.italic_last;
    }
    switch (g.construct) {
    case Construct::Numerator:
    case Construct::Denominator: return close_fraction_part(p, g, width);
    case Construct::Radicand: close_root(p, g); return 0;
    case Construct::Accent: close_accent(p, g, width); return 0;
    // The depth goes down first, so that the script's slot is the current one again when
    // finish_script decides whether a second script follows.
    case Construct::Script: --p.script_depth; return finish_script(p, g.index);
    default: return 0;
    }
}

// ---- Fractions ----

int fraction(Parse &p)
{
    PlotState *s = p.s;
    // Two limits apply: how many fractions are open at once and how many the whole formula holds,
    // the latter because each needs its own record.
    if (p.nfractions >= kMaxFractionDepth || p.fraction_count >= kMaxFractions)
        return fail(p, Warning::TooManyFractions, "Too many fractions");
    if (!expect_open(p)) return fail(p, Warning::FractionSyntax, "Syntax error for fractions");
    space(p, s->text_advance);
    Fraction &f = p.fractions[p.nfractions++];
    f = Fraction{};
    f.start = mark(p);
    f.offset = s->tex_baseline_offset;
    // The number follows reading order, which is the same in both passes; that is how the drawing
    // pass finds the widths measured for this fraction.
    f.record = p.fraction_count++;
    return open_group(p, Construct::Numerator, p.nfractions - 1);
}

int close_fraction_part(Parse &p, const Group &g, double width)
{
    // Runs twice per fraction. After the numerator it returns to the start and opens the
    // denominator; after the denominator it draws the bar and moves on. The size is already that
    // of the surroundings, so the denominator's level is raised from there and not from the
    // numerator's.
    PlotState *s = p.s;
    Fraction &f = p.fractions[g.index];
    const bool empty = g.top < g.low;
    if (g.construct == Construct::Numerator) {
        if (p.mode == 1) {
            numerator_width(s, f.record) = width;
            // How far the numerator reaches below its base line.
            numerator_depth(s, f.record) = empty ? 0.0 : std::max(0.0, g.part_offset - g.low);
        }
        go(p, f.start);
        if (!expect_open(p)) return fail(p, Warning::MissingDenominator, "Missing denominator for fractions");
        return open_group(p, Construct::Denominator, g.index);
    }
    if (p.mode == 1) {
        denominator_width(s, f.record) = width;
        // How far the denominator reaches above the height of its characters.
        denominator_rise(s, f.record) = empty ? 0.0 : g.top - (g.part_offset + f.denominator_height);
    }
    // Both widths are known here in either pass, so the check pass moves the pen by the same rule
    // as the drawing pass.
    const double gap = s->text_advance, w = fraction_width(s, f.record);
    go(p, f.start);
    line(p, f.start, 0, f.bar, w, f.bar);
    reach(p, f.bar, f.bar);
    qqspace(s, w + 2 * gap);
    s->text_advance = gap;
    // The pen went w + 2 gaps from the start and the bar ends at w, which leaves exactly two gaps
    // blank. The gap current at the end replaces the one go brought back.
    p.trail = 2 * gap;
    --p.nfractions;
    return 0;
}

// ---- Roots ----

int radicand(Parse &p, int index)
{
    // Leaves room for the sign, whose upstroke ends 1.0 heights from the root's start; the
    // radicand begins 0.2 heights further on. close_root adds the same 1.2 to the bar's length, so
    // the two must change together.
    space(p, 1.2 * height(p));
    if (!expect_open(p)) return fail(p, Warning::MissingRoot, "Syntax error - missing root");
    return open_group(p, Construct::Radicand, index);
}

int root(Parse &p)
{
    PlotState *s = p.s;
    if (p.nroots >= kMaxRoots) return fail(p, Warning::TooManyRoots, "Too many nested roots");
    const double h = height(p);
    space(p, s->text_advance);
    // Every root still open reports 0.4 heights more extent for each root opened within it. This
    // goes into the extent only, not into the sign that is drawn.
    for (int i = 0; i < p.nroots; ++i) p.roots[i].extra += 0.4 * h;
    Root &r = p.roots[p.nroots++];
    r = Root{};
    r.start = mark(p);
    r.offset = s->tex_baseline_offset;
    r.saved_tokens = s->tex_bracket_tokens;
    if (qqlookup(s) != '[') return radicand(p, p.nroots - 1);
    // The index: raised like an exponent from the root's start up to "]".
    while (code_at(s, s->tex_pos) == ' ') ++s->tex_pos;
    ++s->tex_pos;
    // From here the lexer is to give "]" as a special token, which token sends to root_index_end.
    // The earlier setting returns there, so an index within another construct leaves it as found.
    s->tex_bracket_tokens = 1;
    r.in_index = true;
    r.level = s->tex_script_level;
    r.height = s->text_height;
    r.index_flag = s->tex_index_flag;
    r.index_offset = s->tex_baseline_offset;
    qqheight(s, 1);
    qqshift(s, 5);
    return 0;
}

int root_index_end(Parse &p)
{
    PlotState *s = p.s;
    // Only the innermost root counts: with none open, or its index already finished, the bracket
    // is an ordinary character.
    if (p.nroots == 0 || !p.roots[p.nroots - 1].in_index) {
        character(p, ']');
        return 0;
    }
    Root &r = p.roots[p.nroots - 1];
    r.in_index = false;
    s->tex_script_level = r.level;
    qqshgt1(s, r.height);
    s->tex_index_flag = r.index_flag;
    s->tex_baseline_offset = r.index_offset;
    s->tex_bracket_tokens = r.saved_tokens;
    // The sign starts where the index did, so the index stands over its left part and takes no
    // room of its own. The state must be restored before radicand, which measures with the current
    // height.
    go(p, r.start);
    return radicand(p, p.nroots - 1);
}

void close_root(Parse &p, const Group &g)
{
    // The group's state is already restored, so h and the offset are those of the text around the
    // root, and the sign is scaled by them.
    PlotState *s = p.s;
    const Root r = p.roots[--p.nroots];
    const double h = height(p), S = r.offset;
    const bool empty = g.top < g.low;
    // Height and depth relative to the root's own base line. With h 20, offset 0, a top of 20 and
    // a low of -6, the bar lies at 20 + 8 = 28 and the foot of the sign at -6.
    const double T = empty ? 0.0 : g.top - S;
    const double D = empty ? 0.0 : std::max(0.0, S - g.low);
    // Unlike the width in close_group this keeps the gap after the last character, so the bar
    // covers it and ends at the pen.
    const double w = along(p, g.start, mark(p));
    const double top = T + 0.4 * h;
    {
        const double u[] = {0, 0.25 * h, 0.5 * h, 0.5 * h, h, w + 1.2 * h};
        const double v[] = {S + 0.5 * h, S + 0.5 * h, S - D, S - D, S + top, S + top};
        polyline(p, r.start, u, v, 6);
        // A second stroke 0.1 heights to the left of the downstroke makes it look thicker.
        line(p, r.start, 0.15 * h, S + 0.5 * h, 0.4 * h, S - D);
    }
    reach(p, S + top + r.extra, S - D);
    // The sign's bar ends at the pen; one gap follows.
    const double gap = s->text_advance;
    p.trail = 0;
    space(p, gap);
    s->text_advance = gap;
}

// ---- Accents ----

int accent(Parse &p, int code)
{
    // The accent's code travels as the group's index and tells close_accent what to draw once the
    // width is known.
    if (expect_open(p)) return open_group(p, Construct::Accent, code);
    switch (code) {
    case kTexOverline: return fail(p, Warning::AccentSyntax, "Syntax error for overstrike");
    case kTexUnderline: return fail(p, Warning::UnderstrikeSyntax, "Syntax error for understrike");
    case kTexVec: return fail(p, Warning::VectorSyntax, "Syntax error for vec");
    case kTexHat: return fail(p, Warning::AccentSyntax, "Syntax error for hat");
    case kTexTilde: return fail(p, Warning::AccentSyntax, "Syntax error for tilde");
    default: return fail(p, Warning::AccentSyntax, "Syntax error for dot");
    }
}

void close_accent(Parse &p, const Group &g, double width)
{
    PlotState *s = p.s;
    const int code = g.index;
    // The count includes the accent being closed. Of two nested underlines at height 20 the inner
    // one closes first with count 2 and lies 12 below the base line, the outer one with count 1
    // lies 6 below.
    const int count = p.accents_open[code - kTexOverline]--;
    const double h = height(p), S = s->tex_baseline_offset, gap = s->text_advance;
    const double T = g.top < g.low ? 0.0 : g.top - S;
    // Extents use the full character height, so over low letters alone the accent comes down by
    // 0.3 heights. At height 20 and offset 0 a line over "A" is at 26, over "a" at 20.
    const double low_letters = g.tall ? 0.0 : 0.3 * h;
    if (code == kTexOverline || code == kTexVec) {
        const double e = T + S + 0.3 * h * count - low_letters;
        line(p, g.start, 0, e, width, e);
        reach(p, e, e);
        if (code == kTexVec) {
            // The arrow head has its tip at the line's end; its arms go back by one character gap
            // and up and down by as much.
            const double u[3] = {width - gap, width, width - gap}, v[3] = {e + gap, e, e - gap};
            polyline(p, g.start, u, v, 3);
            reach(p, e + gap, e - gap);
        }
        return;
    }
    if (code == kTexUnderline) {
        // Below the descenders of g, j, p, q and y.
        const double f = S - 0.3 * h * count - (g.descender ? 0.3 * h : 0.0);
        line(p, g.start, 0, f, width, f);
        reach(p, f, f);
        return;
    }
    // This is the base line on which the accent character is placed, not the height of its ink.
    const double e = T + S - 0.1 * h * count - low_letters;
    double u = width / 2 - (code == kTexDot ? 0.5 : 0.4) * h;
    // Over a slanted letter the accent follows the slant.
    if (g.italic_last) u += 0.3 * (e - S);
    // The accent is drawn after what it covers, so the pen has to come back here, trail included,
    // or the following text would start over the group.
    const Pen back = mark(p);
    go(p, g.start);
    qqspace(s, u);
    s->tex_baseline_offset = e;
    if (code == kTexDot)
        place(p, 127, kMath);
    else
        place(p, code == kTexHat ? '^' : '~', p.alphabet);
    s->tex_baseline_offset = S;
    go(p, back);
}

// ---- Characters of commands ----

// The character a command word stands for (Greek letters, symbols, the
// copyright and diameter signs) and its alphabet; false for other words.
bool command_character(const Parse &p, int *code, int *k)
{
    // The Greek table is asked before the symbols, and the last two signs depend on the text's
    // coding. In a coding without a known place for the diameter sign a blank is given instead of
    // a failure.
    const PlotState *s = p.s;
    const char *w = s->tex_command_word;
    const int coding = s->text_coding;
    if ((*code = qqchktex(w, kTexGreek, nullptr)) >= 0) {
        *k = kGreek;
    } else if ((*code = qqchktex(w, kTexSymbols, nullptr)) >= 0) {
        *k = kMath;
    } else if (qqchktex(w, kTexCopyright, nullptr) >= 0) {
        *code = coding == kCodingStan ? 264 : 169;
        *k = kStandard;
    } else if (qqchktex(w, kTexDiameter, nullptr) >= 0) {
        *code = coding == kCodingStan ? 135 : (coding == kCodingIso1 || coding == kCodingUtf8) ? 216 : 32;
        *k = kStandard;
    } else {
        return false;
    }
    return true;
}

void command_character_place(Parse &p, int code, int k)
{
    // Marked before placing, so that the overlay sign can give back its whole width along with the
    // earlier gap and trail.
    const Pen before = mark(p);
    place(p, code, k);
    if (k != kMath) return;
    if (code == 127) space(p, 0.25 * height(p));  // the centred dot
    if (code == 149) go(p, before);                // \not: the next character overlays it
}

// ---- Scripts ----

// The pen and size of a script about to be placed (after the group that
// holds it was opened, so that closing it restores the size).
int script_item_start(Parse &p, int depth)
{
    PlotState *s = p.s;
    Slot &slot = p.slots[depth];
    // The second script is the other kind, since 3 - 1 = 2 and 3 - 2 = 1.
    const int kind = slot.count == 0 ? slot.first : 3 - slot.first;
    const bool limit = slot.op >= 0 && p.ops[slot.op].limits;
    if (limit) {
        // Centred on the operator; the integrals' limits follow their slant.
        const Operator &op = p.ops[slot.op];
        // The limit's width comes from the check pass. An operator without a record counts it as
        // 0, so its limit starts at the operator's middle.
        const double lw = op.record < 0 ? 0.0
                          : kind == 1   ? s->tex_level_exponent_width[op.record]
                                        : s->tex_level_index_width[op.record];
        // Counted back from the operator's end. With operator width 30, trail 2 and limit width 10
        // this is -22: the operator spans -32 to -2, the limit -22 to -12, both centred on -17.
        double d = -(op.width / 2 + op.end.trail + lw / 2);
        if (op.code == kTexInt || op.code == kTexOint) d += (kind == 1 ? 0.5 : -0.5) * height(p);
        go(p, op.end);
        qqspace(s, d);
    }
    // Marked after the centring move, so the width recorded for a limit does not depend on the
    // move.
    slot.start = mark(p);
    // The height must come first, because the shift is a multiple of the script height of the
    // level just entered.
    qqheight(s, kind);
    qqshift(s, limit ? (kind == 1 ? 3 : 4) : kind);
    return 0;
}

int finish_script(Parse &p, int depth)
{
    // Called for scripts in braces and for single characters alike, with size and offset already
    // restored. It either returns to the base for the second script or settles where the text goes
    // on.
    PlotState *s = p.s;
    Slot &slot = p.slots[depth];
    const Pen after = mark(p);
    const int i = slot.count++;
    slot.after[i] = after;
    slot.width[i] = along(p, slot.base, after);
    const bool limit = slot.op >= 0 && p.ops[slot.op].limits;
    const int kind = i == 0 ? slot.first : 3 - slot.first;
    const int record = limit ? p.ops[slot.op].record : -1;
    if (p.mode == 1 && record >= 0) {
        double *widths = kind == 1 ? s->tex_level_exponent_width : s->tex_level_index_width;
        widths[record] = along(p, slot.start, after) - after.trail;
    }
    const int next = qqlookup(s);
    // The next token is only looked at; token still has to read it and call script again.
    const bool another = s->tex_math_mode != 0 && (next == '^' || next == '_');
    if (slot.count == 1 && another) {
        // The second script starts where the first did.
        go(p, slot.base);
        slot.state = 1;
        return 0;
    }
    if (limit) {
        // Back to the operator's end, or past a limit wider than it.
        const Operator &op = p.ops[slot.op];
        Pen end = op.end;
        // Distances count from the operator's end, so its own ink ends at minus its trail. A limit
        // counts only when its ink goes further right than that.
        double furthest = -op.end.trail;
        for (int j = 0; j < slot.count; ++j) {
            const double reach_j = along(p, op.end, slot.after[j]) - slot.after[j].trail;
            if (reach_j > furthest) {
                furthest = reach_j;
                end = slot.after[j];
            }
        }
        go(p, end);
    } else {
        // Both scripts began at the base, so the text continues after the wider one.
        go(p, slot.after[slot.count == 2 && slot.width[1] > slot.width[0] ? 1 : 0]);
    }
    // Scripts set beside a big operator get two gaps after them, others one.
    space(p, s->text_advance * (slot.op >= 0 && !limit ? 2 : 1));
    // With two scripts placed and a third sign ahead, state 2 makes the next call of script fail,
    // as in x^a_b^c.
    slot.state = another ? 2 : 0;
    return 0;
}

int script(Parse &p, int kind, int op)
{
    PlotState *s = p.s;
    const int depth = p.script_depth;
    Slot &slot = p.slots[depth];
    // In state 1 one script is placed and the other kind is due, so x^a^b is refused here as well.
    if (slot.state == 2 || (slot.state == 1 && slot.first == kind))
        return fail(p, Warning::ScriptSyntax, "Syntax error for Indices/Exponents");
    // Only the first script of a pair sets base and operator. The second keeps them, which is why
    // its own op argument is ignored.
    if (slot.state == 0) {
        slot = Slot{};
        slot.first = kind;
        slot.op = op;
        slot.base = mark(p);
    }
    const int t = qqlexan(s);
    if (t == '{' && s->tex_token_class == kTexClassSpecial) {
        if (p.script_depth >= kMaxScriptDepth) return fail(p, Warning::TooManyScripts, "Too many nested exponents/indices");
        // The next depth starts with an empty slot, so scripts inside the braces do not mix with
        // this pair. script_depth can reach kMaxScriptDepth, which must therefore be a valid index
        // of slots too.
        p.slots[++p.script_depth] = Slot{};
        return open_group(p, Construct::Script, depth);
    }
    int code = t, k = 0;
    const bool plain = t >= 0 && s->tex_token_class == kTexClassCharacter;
    // Without braces one character or one character command is accepted; a fraction or a root as a
    // script needs braces.
    if (!plain && !(t == kTexCommand && command_character(p, &code, &k)))
        return fail(p, Warning::ScriptSyntax, "Syntax error for Indices/Exponents");
    Group saved;
    // No group is opened for a single character, so the state is kept in a local one and the parts
    // that script_item_start changes are put back by hand below.
    save_state(p, saved);
    script_item_start(p, depth);
    if (plain)
        character(p, code);
    else
        command_character_place(p, code, k);
    s->tex_script_level = saved.level;
    s->tex_baseline_offset = saved.offset;
    s->tex_index_flag = saved.index_flag;
    qqshgt1(s, saved.height);
    return finish_script(p, depth);
}

// ---- Big operators ----

int big_operator(Parse &p, int code)
{
    // Places the sign and notes its end and width for the limits to be centred on. Whether scripts
    // become limits is settled here, before the first of them is read.
    PlotState *s = p.s;
    space(p, s->text_advance);
    const Pen start = mark(p);
    if (code == kTexLim) {
        for (const char *c = "lim"; *c != '\0'; ++c) place(p, *c, kStandard);
    } else {
        place(p, code == kTexSum ? 114 : code == kTexProd ? 115 : code == kTexInt ? 118 : 119, kMath);
    }
    // Operators past the table's end share the last entry and get record -1, so no widths are
    // stored for them. nops still counts on, which keeps the numbering the same in both passes.
    const int i = std::min(p.nops, kMaxOperators - 1);
    Operator &op = p.ops[i];
    op = Operator{};
    op.end = mark(p);
    op.width = along(p, start, op.end) - op.end.trail;
    op.code = code;
    op.limits = s->tex_limits != 0;
    op.record = p.nops < kMaxOperators ? p.nops : -1;
    ++p.nops;
    // \limits or \nolimits directly after the operator.
    if (code_at(s, s->tex_pos) == escape_char(s)) {
        // Reading ahead may change the position and the math mode. Both go back when the command
        // is another one, which is then read again as the next token.
        const int pos = s->tex_pos, math = s->tex_math_mode;
        qqlexan(s);
        const int m = qqchktex(s->tex_command_word, kTexModifiers, nullptr);
        if (m == kTexLimits || m == kTexNolimits) {
            op.limits = m == kTexLimits;
        } else {
            s->tex_pos = pos;
            s->tex_math_mode = math;
        }
    }
    // Holds for one token only: token clears it, so just a script directly after the operator, or
    // after its modifier, belongs to it.
    p.last_op = i;
    return 0;
}

// ---- Commands ----

void function_name(Parse &p, const char *name)
{
    PlotState *s = p.s;
    space(p, s->text_advance);
    for (const char *c = name; *c != '\0'; ++c) place(p, *c, kStandard);
    space(p, s->text_advance);
}

void colour(Parse &p, const char *name)
{
    PlotState *s = p.s;
    if (!p.drawing) return;
    char routine[sizeof s->msg_routine_name];
    // The name is kept over the call so that later messages still carry the routine that was set
    // before it.
    std::memcpy(routine, s->msg_routine_name, sizeof routine);
    color(name);
    std::memcpy(s->msg_routine_name, routine, sizeof routine);
}

int construct(Parse &p, int code)
{
    switch (code) {
    case kTexFrac: return fraction(p);
    case kTexSqrt: return root(p);
    case kTexSum:
    case kTexProd:
    case kTexInt:
    case kTexOint:
    case kTexLim: return big_operator(p, code);
    case kTexOverline:
    case kTexUnderline:
    case kTexVec:
    case kTexHat:
    case kTexTilde:
    case kTexDot: return accent(p, code);
    default: return fail(p, Warning::UnknownTexCommand, "Unknown TeX command");
    }
}

int command(Parse &p)
{
    // The tables are asked in turn and the first that knows the word wins, so their order decides.
    // The modifiers are not asked here; big_operator reads them itself.
    PlotState *s = p.s;
    const char *w = s->tex_command_word;
    double value = 0;
    int code = 0, k = 0;
    if (command_character(p, &code, &k)) {
        command_character_place(p, code, k);
    } else if (qqchktex(w, kTexSpaces, &value) >= 0) {
        // Spaces scale with the current size: a value of 3 at height 36 moves the pen by 6.
        space(p, value / 18 * height(p));
    } else if ((code = qqchktex(w, kTexBrackets, &value)) >= 0) {
        return code == kTexLeft ? left(p) : code == kTexRight ? right(p) : big_bracket(p, value);
    } else if ((code = qqchktex(w, kTexAlphabets, nullptr)) >= 0) {
        p.alphabet = code;
        // Holds until the group ends, when restore_state brings the earlier choice back; until
        // then math mode no longer picks italic letters.
        p.explicit_alphabet = true;
    } else if ((code = qqchktex(w, kTexStyles, nullptr)) >= 0) {
        qqshgt2(s, code - kTexStyleBase);
    } else if (qqchktex(w, kTexSizes, &value) >= 0) {
        // Taken from h0 and not from the present size, so two size commands in a row do not
        // multiply.
        s->tex_base_height = round_half(p.h0 * value);
        qqshgt1(s, std::max(1, s->tex_base_height));
    } else if (qqchktex(w, kTexColours, nullptr) >= 0) {
        colour(p, w);
    } else if (qqchktex(w, kTexFunctions, nullptr) >= 0) {
        function_name(p, w);
    } else if ((code = qqchktex(w, kTexConstructs, nullptr)) >= 0) {
        return construct(p, code);
    } else {
        return fail(p, Warning::UnknownTexCommand, "Unknown TeX command");
    }
    return 0;
}

int token(Parse &p, int t)
{
    // Gives 0 to go on and 1 after a failure. kTexEnd must be dealt with before the call, as it
    // would fall through to character.
    PlotState *s = p.s;
    const int op = p.last_op;
    p.last_op = -1;
    if (t == kTexExponent || t == kTexIndex) return script(p, t == kTexExponent ? 1 : 2, op);
    // Anything but a script ends the pair at this depth, so the next script sets a new base.
    p.slots[p.script_depth].state = 0;
    // A brace that groups and one meant as a character may have the same code; only the class
    // tells them apart.
    const bool special = s->tex_token_class == kTexClassSpecial;
    if (t == kTexCommand) return command(p);
    if (special && t == '{') return open_group(p, Construct::Plain, 0);
    if (special && t == '}') return close_group(p);
    if (special && t == ']') return root_index_end(p);
    character(p, t);
    return 0;
}

} // namespace vx::formula
