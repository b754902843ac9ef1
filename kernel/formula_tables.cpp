// The command tables of the formula notation, one per command class, in
// the order a command word is looked up.
#include <cstring>

#include "kernel/formula.h"

namespace {

// One entry of a command table. The same three fields serve all tables, so what code and value
// mean depends on the table in which the word was found.
struct TexWord {
    // Spelled without the escape character and matched exactly. The lexer cuts words to kWordMax
    // characters, so a longer entry could not be reached through it.
    const char *word;
    // A character code for Greek letters and symbols, an alphabet number, or a kTex constant. It
    // is 0 where the value or the mere match carries the information, as for "quad" or "sin".
    int code;
    // Eighteenths of the height for spaces, a height factor for brackets and sizes, and 0 in
    // tables that do not use it.
    double value;
};

// Greek letters under the Latin keys of the Greek alphabet.
const TexWord kGreekWords[] = {
    {"alpha", 'a', 0},   {"beta", 'b', 0},    {"gamma", 'c', 0},   {"delta", 'd', 0},   {"epsilon", 'e', 0},
    {"zeta", 'z', 0},    {"eta", 'h', 0},     {"theta", 'q', 0},   {"iota", 'i', 0},    {"kappa", 'k', 0},
    {"lambda", 'l', 0},  {"mu", 'm', 0},      {"nu", 'n', 0},      {"xi", 'x', 0},      {"pi", 'p', 0},
    {"rho", 'r', 0},     {"sigma", 's', 0},   {"tau", 't', 0},     {"upsilon", 'y', 0}, {"phi", 'f', 0},
    {"chi", 'g', 0},     {"psi", 'u', 0},     {"omega", 'w', 0},   {"Gamma", 'C', 0},   {"Delta", 'D', 0},
    {"Theta", 'Q', 0},   {"Lambda", 'L', 0},  {"Xi", 'X', 0},      {"Pi", 'P', 0},      {"Sigma", 'S', 0},
    {"Upsilon", 'Y', 0}, {"Phi", 'F', 0},     {"Psi", 'U', 0},     {"Omega", 'W', 0},
};

// Spaces in eighteenths of the current height.
const TexWord kSpaceWords[] = {{"quad", 0, 18}, {"qquad", 0, 36}, {",", 0, 3}, {":", 0, 4}, {";", 0, 5}, {"!", 0, -3}};

// Growing brackets, and brackets of fixed sizes with their factors.
const TexWord kBracketWords[] = {{"left", kTexLeft, 0}, {"right", kTexRight, 0}, {"big", 0, 1.25}, {"Big", 0, 1.5},
                                 {"bigg", 0, 1.75},     {"Bigg", 0, 2.0},        {"low", 0, 0.8}};

// Symbols of the mathematical alphabet.
const TexWord kSymbolWords[] = {
    {"pm", 70, 0},         {"mp", 71, 0},          {"times", 68, 0},          {"div", 69, 0},
    {"cdot", 127, 0},      {"ast", 42, 0},         {"star", 42, 0},           {"cap", 76, 0},
    {"cup", 77, 0},        {"vee", 112, 0},        {"wedge", 113, 0},         {"setminus", 92, 0},
    {"odot", 106, 0},      {"oplus", 104, 0},      {"ominus", 105, 0},        {"le", 72, 0},
    {"leq", 72, 0},        {"subset", 78, 0},      {"supset", 79, 0},         {"neq", 73, 0},
    {"parallel", 84, 0},   {"circ", 162, 0},       {"sim", 126, 0},           {"mid", 124, 0},
    {"notin", 88, 0},      {"not=", 73, 0},        {"leftarrow", 99, 0},      {"Leftarrow", 102, 0},
    {"rightarrow", 97, 0}, {"to", 97, 0},          {"Rightarrow", 101, 0},    {"Leftrightarrow", 103, 0},
    {"uparrow", 98, 0},    {"downarrow", 100, 0},  {"emptyset", 121, 0},      {"nabla", 110, 0},
    {"surd", 120, 0},      {"partial", 109, 0},    {"subseteq", 82, 0},       {"in", 87, 0},
    {"supseteq", 83, 0},   {"cong", 122, 0},       {"measuredangle", 160, 0}, {"forall", 107, 0},
    {"exists", 85, 0},     {"backslash", 92, 0},   {"infty", 108, 0},         {"perp", 75, 0},
    {"approx", 128, 0},    {"leqslant", 129, 0},   {"geqslant", 130, 0},      {"nless", 131, 0},
    {"ngtr", 132, 0},      {"nleq", 133, 0},       {"ngeq", 134, 0},          {"prec", 137, 0},
    {"succ", 138, 0},      {"nprec", 139, 0},      {"nsucc", 140, 0},         {"ge", 74, 0},
    {"geq", 74, 0},        {"ni", 89, 0},          {"equiv", 66, 0},          {"sphericalangle", 161, 0},
    {"preceq", 141, 0},    {"succeq", 142, 0},     {"npreceq", 143, 0},       {"nsucceq", 144, 0},
    {"ll", 145, 0},        {"gg", 146, 0},         {"lll", 147, 0},           {"ggg", 148, 0},
    {"not", 149, 0},       {"sqsubset", 152, 0},   {"sqsupset", 153, 0},      {"doteq", 156, 0},
    {"simeq", 157, 0},     {"propto", 158, 0},     {"angle", 159, 0},         {"nleqslant", 135, 0},
    {"ngeqslant", 136, 0}, {"nsubseteq", 150, 0},  {"nsupseteq", 151, 0},     {"sqsubseteq", 154, 0},
    {"sqsupseteq", 155, 0},
};

// The codes are alphabet numbers: 1, 2 and 4 are kStandard, kGreek and kItalic of formula_parse.h.
// Number 3, kMath, has no word here.
const TexWord kAlphabetWords[] = {{"rm", 1, 0}, {"gr", 2, 0}, {"it", 4, 0}, {"cal", 5, 0}, {"ru", 6, 0}};

// Long and short names share a code. The distance from kTexStyleBase runs from 0 to 3, the same
// range as the script levels that index kLevelFactor.
const TexWord kStyleWords[] = {
    {"displaystyle", kTexStyleBase + 0, 0}, {"D", kTexStyleBase + 0, 0},
    {"textstyle", kTexStyleBase + 1, 0},    {"T", kTexStyleBase + 1, 0},
    {"scriptstyle", kTexStyleBase + 2, 0},  {"S", kTexStyleBase + 2, 0},
    {"scriptscriptstyle", kTexStyleBase + 3, 0}, {"SS", kTexStyleBase + 3, 0},
};

// Size factors of the formula height, in single precision.
const TexWord kSizeWords[] = {
    {"tiny", 0, static_cast<double>(0.482f)},  {"scriptsize", 0, static_cast<double>(0.578f)},
    {"footnotesize", 0, static_cast<double>(0.695f)}, {"small", 0, static_cast<double>(0.83f)},
    {"normalsize", 0, 1.0},                    {"large", 0, static_cast<double>(1.2f)},
    {"Large", 0, static_cast<double>(1.44f)},  {"LARGE", 0, static_cast<double>(1.728f)},
    {"huge", 0, static_cast<double>(2.0736f)}, {"Huge", 0, static_cast<double>(2.488f)},
};

// Colour words handed to color.
const TexWord kColourWords[] = {{"black", 0, 0},   {"red", 0, 0},     {"green", 0, 0}, {"blue", 0, 0},
                                {"cyan", 0, 0},    {"yellow", 0, 0},  {"orange", 0, 0}, {"magenta", 0, 0},
                                {"white", 0, 0},   {"fore", 0, 0},    {"back", 0, 0}};

// Function names drawn upright.
const TexWord kFunctionWords[] = {
    {"arccos", 0, 0}, {"arcsin", 0, 0}, {"arctan", 0, 0}, {"arg", 0, 0}, {"cos", 0, 0}, {"cosh", 0, 0},
    {"cot", 0, 0},    {"coth", 0, 0},   {"csc", 0, 0},    {"dec", 0, 0}, {"dim", 0, 0}, {"exp", 0, 0},
    {"hom", 0, 0},    {"ln", 0, 0},     {"log", 0, 0},    {"sec", 0, 0}, {"sin", 0, 0}, {"sinh", 0, 0},
    {"tan", 0, 0},    {"tanh", 0, 0},
};

// A table of a single word with code 0: the lookup can only tell a match (0) from a miss (-1), so
// the table number itself says which command was found. The same holds for the next table.
const TexWord kCopyrightWords[] = {{"copyright", 0, 0}};
const TexWord kDiameterWords[] = {{"diameter", 0, 0}};

// The accent codes also index Parse::accents_open, counted from kTexOverline, so a new accent must
// stay within that array's nine places.
const TexWord kConstructWords[] = {
    {"sum", kTexSum, 0},        {"int", kTexInt, 0},     {"oint", kTexOint, 0},         {"prod", kTexProd, 0},
    {"sqrt", kTexSqrt, 0},      {"frac", kTexFrac, 0},   {"lim", kTexLim, 0},           {"overline", kTexOverline, 0},
    {"underline", kTexUnderline, 0}, {"vec", kTexVec, 0}, {"hat", kTexHat, 0},          {"tilde", kTexTilde, 0},
    {"dot", kTexDot, 0},
};

const TexWord kModifierWords[] = {{"limits", kTexLimits, 0}, {"nolimits", kTexNolimits, 0}};

struct TexTableData {
    const TexWord *words;
    int n;
};

// The length comes from sizeof, so entries can be added without touching a count; t must be the
// array itself, because a pointer would give a wrong length.
#define VX_TABLE(t) TexTableData{t, static_cast<int>(sizeof t / sizeof t[0])}
// The order is part of the interface: table number n of qqchktex is entry n - 1, so Greek is 1,
// spaces 2, brackets 3, and the modifiers come last as 13. Moving a row changes what every later
// number means.
const TexTableData kTables[kTexTableCount] = {
    VX_TABLE(kGreekWords),     VX_TABLE(kSpaceWords),    VX_TABLE(kBracketWords),   VX_TABLE(kSymbolWords),
    VX_TABLE(kAlphabetWords),  VX_TABLE(kStyleWords),    VX_TABLE(kSizeWords),      VX_TABLE(kColourWords),
    VX_TABLE(kFunctionWords),  VX_TABLE(kCopyrightWords), VX_TABLE(kDiameterWords), VX_TABLE(kConstructWords),
    VX_TABLE(kModifierWords),
};
#undef VX_TABLE

} // namespace

// Returns the code of word in the table, or -1 for a miss or bad arguments. Since 0 is a valid
// code, callers have to test for a negative result. "quad" in table 2 returns 0 and sets value to
// 18; in table 1 it returns -1 and value keeps what it had.
int qqchktex(const char *word, int table, double *value)
{
    if (word == nullptr || table < 1 || table > kTexTableCount) return -1;
    const TexTableData &t = kTables[table - 1];
    for (int i = 0; i < t.n; ++i) {
        // The comparison respects case, which the tables need: "gamma" gives 'c' but "Gamma" gives
        // 'C', and "large", "Large" and "LARGE" are three sizes.
        if (std::strcmp(t.words[i].word, word) != 0) continue;
        if (value != nullptr) *value = t.words[i].value;
        return t.words[i].code;
    }
    return -1;
}
