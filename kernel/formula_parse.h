// The parts of the formula layout that its files share: the limits, the
// script heights, the small readers of the text's codes, and the parse
// record that the constructs (formula.cpp, the growing brackets in
// formula_brackets.cpp) and the driver (formula_driver.cpp) work on. The
// lexer and the sizing live in formula_lexer.cpp.
#ifndef VEXLAR_KERNEL_FORMULA_PARSE_H
#define VEXLAR_KERNEL_FORMULA_PARSE_H

#include <cstring>

#include "kernel/formula.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"

namespace vx::formula {

constexpr int kWordMax = 31;
constexpr int kMaxGroups = 8, kMaxBrackets = 20, kMaxFractions = 20, kMaxFractionDepth = 8, kMaxRoots = 8,
              kMaxScriptDepth = 8, kMaxOperators = 20;
// Check passes until the records settle: one more than the deepest nesting.
constexpr int kMaxCheckPasses = kMaxFractionDepth + 2;
// Height factors of the script levels 0..3.
constexpr double kLevelFactor[4] = {1.0, 1.0, static_cast<double>(0.6f), 0.5};

constexpr int kStandard = 1, kGreek = 2, kMath = 3, kItalic = 4;
constexpr int kPostScriptFont = 1, kWindowsFont = 2, kBitmapFont = 3;

inline int round_half(double v) { return sat_int(v + 0.5); }

// The codes of the text being laid out: text_codes, or the whole number
// text that did not fit there.
inline const int32_t *text_code_list(const PlotState *s)
{
    return s->text_long_codes != nullptr ? s->text_long_codes : s->text_codes;
}
inline int code_at(const PlotState *s, int i) { return i >= 0 && i < s->text_code_n ? text_code_list(s)[i] : 0; }

inline int escape_char(const PlotState *s) { return static_cast<unsigned char>(s->text_control_chars[4]); }

// Whether c is one of the ASCII characters in set (never for other codes).
inline bool one_of(int c, const char *set) { return c > 0 && c < 127 && std::strchr(set, c) != nullptr; }

inline bool ends_word(int c, int escape) { return c == 0 || c == ' ' || c == escape || one_of(c, "[$-/=]()*+{}^_"); }

// A pen position with the gap that followed the last character there
// (text_advance) and the space after the end of what was last drawn.
struct Pen {
    double x = 0, y = 0, advance = 0, trail = 0;
};

enum class Construct { Plain, Numerator, Denominator, Radicand, Accent, Script };

struct Group {
    Pen start;                       // after the construct's own moves
    double top = -1e300, low = 1e300; // extents reached inside
    bool tall = false, descender = false, italic_last = false;
    // The state the group restores.
    int level = 1, base_height = 0, index_flag = 0, height = 0, colour = 0, alphabet = 1;
    bool explicit_alphabet = false;
    double offset = 0;
    double part_offset = 0;  // the base offset of a fraction's part
    Construct construct = Construct::Plain;
    int index = 0;  // fraction, root or script slot, or the accent's code
};

struct Fraction {
    Pen start;
    double offset = 0, bar = 0;
    int record = 0;
    int numerator_height = 0, denominator_height = 0;
};

struct Root {
    Pen start;
    double offset = 0, extra = 0;
    bool in_index = false;
    int saved_tokens = 0;
    // What the index changes and gives back.
    int level = 1, height = 0, index_flag = 0;
    double index_offset = 0;
};

struct Bracket {
    Pen pen;
    double offset = 0, top = 0, low = 0;
    int symbol = '.';
};

struct Operator {
    Pen end;
    double width = 0;
    int code = 0, record = -1;
    bool limits = true;
};

// The scripts of one base at one nesting level.
struct Slot {
    int state = 0;  // 0 free, 1 one script placed and the pen back at the base, 2 both placed
    int first = 0;  // kind of the first script
    int op = -1;    // the big operator that is the base, or -1
    Pen base, start;
    Pen after[2];
    double width[2] = {0, 0};
    int count = 0;
};

struct Parse {
    PlotState *s = nullptr;
    int mode = 0;
    bool drawing = false;
    bool plain_brackets = false;  // PostScript or Windows font with standard brackets
    bool pdf = false;
    int h0 = 0;
    double trail = 0;
    int alphabet = 1;
    bool explicit_alphabet = false;
    Group groups[kMaxGroups];
    int ngroups = 0;
    Fraction fractions[kMaxFractionDepth];
    int nfractions = 0, fraction_count = 0;
    Root roots[kMaxRoots];
    int nroots = 0;
    Bracket brackets[kMaxBrackets];
    int nbrackets = 0;
    Slot slots[kMaxScriptDepth + 1];
    int script_depth = 0;
    Operator ops[kMaxOperators];
    int nops = 0, last_op = -1;
    int accents_open[9] = {};  // by construct code - kTexOverline
};

// The constructs' entry points of the driver.
// The pen position now, and a move of the pen back to one.
Pen mark(const Parse &p);
void go(Parse &p, const Pen &at);
// Space along the text after what was drawn last.
void space(Parse &p, double d);
// The current text height.
double height(const Parse &p);
// Places one character in alphabet k; italic tells that math mode chose
// the italic alphabet for a letter.
void place(Parse &p, int code, int k, bool italic = false);
// Warning n with its text for messag; returns 1, which ends the formula.
int fail(Parse &p, Warning n, const char *text);
// The growing brackets (formula_brackets.cpp): \left and \right, and the
// fixed sizes of \big and its kin (size the height factor); 1 after an
// error (reported).
int left(Parse &p);
int right(Parse &p);
int big_bracket(Parse &p, double size);
// Clear the widths and extents that the check pass records.
void clear_records(PlotState *s);
// Lay out token t (from qqlexan); 1 after an error (reported).
int token(Parse &p, int t);

} // namespace vx::formula

#endif
