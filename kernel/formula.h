// The formula notation: with texmod ON every text is read as a formula
// (commands after the escape character, groups in braces, math mode between
// dollar signs, scripts, fractions, roots, big operators, growing brackets,
// accents, sizes, styles, alphabets, colours). qqparse (text_features.h)
// lays a formula out; these are its parts.
//
// Coordinates: the pen (text_pen_pos) stays on the text's base line; every
// character of a sub-formula is placed tex_baseline_offset plot units above
// it (below for a negative offset). Extents are offsets above the base line
// too: the top of a character of height h placed at offset o is h + o.
#ifndef VEXLAR_KERNEL_FORMULA_H
#define VEXLAR_KERNEL_FORMULA_H

struct PlotState;

// ---- Lexer ---------------------------------------------------------------------

// Token classes (tex_token_class) and the tokens that are no character.
constexpr int kTexClassCharacter = 256, kTexClassCommand = 257, kTexClassSpecial = 258;
constexpr int kTexEnd = -1, kTexCommand = 257, kTexExponent = 267, kTexIndex = 268;

// The next token from text_codes at tex_pos: a character code (class 256),
// kTexCommand with the word in tex_command_word (class 257), "{", "}", the
// brackets of a root index, kTexExponent or kTexIndex (class 258), or
// kTexEnd. "$" switches math mode and gives no token.
int qqlexan(PlotState *s);
// The next code that is not a blank, without consuming it; 0 at the end.
int qqlookup(PlotState *s);

// ---- Command tables --------------------------------------------------------------

// The tables in the order a command word is looked up.
enum TexTable {
    kTexGreek = 1,    // letter of the Greek alphabet
    kTexSpaces,       // 0, value in eighteenths of the height
    kTexBrackets,     // kTexLeft, kTexRight, or 0 and the size factor
    kTexSymbols,      // code of the mathematical alphabet
    kTexAlphabets,    // alphabet 1..6
    kTexStyles,       // kTexStyleBase + script level
    kTexSizes,        // 0, value the size factor
    kTexColours,      // 0
    kTexFunctions,    // 0
    kTexCopyright,    // 0
    kTexDiameter,     // 0
    kTexConstructs,   // the construct codes below
    kTexModifiers,    // kTexLimits, kTexNolimits (only directly after a big operator)
    kTexTableCount = kTexModifiers
};
constexpr int kTexLeft = 1, kTexRight = 2;
constexpr int kTexStyleBase = 330;
constexpr int kTexFrac = 259, kTexLim = 261, kTexLimits = 262, kTexNolimits = 263, kTexOverline = 264,
              kTexUnderline = 265, kTexVec = 266, kTexHat = 270, kTexTilde = 271, kTexDot = 272, kTexSum = 314,
              kTexProd = 315, kTexInt = 318, kTexOint = 319, kTexSqrt = 320;

// Looks word up in table 1..13: the table's code (value set for the tables
// with values), or -1 when the table does not know the word.
int qqchktex(const char *word, int table, double *value);

// ---- Placing and sizing --------------------------------------------------------------

// Draws the character of `code` (alfcha, in text_alphabet) tex_baseline_offset
// above the base line and records its top and offset in the formula's
// extents (tex_extent_*) and those of the innermost growing bracket
// (tex_group_*). Returns the distance the pen moved.
double qqplcha(PlotState *s, int code);
// Moves the pen d plot units along the text.
void qqspace(PlotState *s, double d);
// Raises the script level for kind 1 exponent, 2 index, 3 numerator,
// 4 denominator, and sets the height of the new level.
void qqheight(PlotState *s, int kind);
// Sets the height and the space unit (0.2 times the height).
void qqshgt1(PlotState *s, int height);
// Sets the script level and, unless both levels are at most 1, its height.
void qqshgt2(PlotState *s, int level);
// Moves tex_baseline_offset for kind 1 exponent, 2 index, 3 upper limit,
// 4 lower limit, 5 root index, by multiples of the script height of the
// current level.
void qqshift(PlotState *s, int kind);

#endif
