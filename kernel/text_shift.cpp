// European shift characters: a shift character followed by a base letter
// stands for an accented letter, whose code depends on the input coding.
#include <cstring>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "kernel/utf8.h"

namespace {

constexpr int kKinds = 8;

// Per kind (GERM, DANI, SPAN, FREN, ACUT, GRAV, CIRC, TURK): the base
// letters and, for each, the code in the columns STAN (internal codes),
// ISO1 (also UTF8), ISO2 and ISO3. 32 where the code page lacks the letter.
struct ShiftKind {
    const char *letters;
    short codes[4][12];
};

const ShiftKind kShiftKinds[kKinds] = {
    {"AOUaous",
     {{127, 128, 129, 130, 131, 132, 133},
      {196, 214, 220, 228, 246, 252, 223},
      {196, 214, 220, 228, 246, 252, 223},
      {196, 214, 220, 228, 246, 252, 223}}},
    {"AOEaoe",
     {{134, 135, 136, 137, 138, 139},
      {197, 216, 198, 229, 248, 230},
      {32, 32, 32, 32, 32, 32},
      {32, 32, 32, 32, 32, 32}}},
    {"Nn!?", {{140, 141, 185, 186}, {209, 241, 161, 191}, {32, 32, 32, 32}, {209, 241, 32, 32}}},
    {"CcEIei",
     {{142, 143, 144, 145, 146, 147},
      {199, 231, 203, 207, 235, 239},
      {199, 231, 32, 32, 235, 32},
      {199, 231, 203, 207, 235, 239}}},
    {"AEIOUaeiou",
     {{148, 149, 150, 151, 152, 153, 154, 155, 156, 157},
      {193, 201, 205, 211, 218, 225, 233, 237, 243, 250},
      {193, 201, 205, 211, 218, 225, 233, 237, 243, 250},
      {193, 201, 205, 211, 218, 225, 233, 237, 243, 250}}},
    {"AEIOUaeiou",
     {{158, 159, 160, 161, 162, 163, 164, 165, 166, 167},
      {192, 200, 204, 210, 217, 224, 232, 236, 242, 249},
      {32, 32, 32, 32, 32, 32, 32, 32, 32, 32},
      {192, 200, 204, 210, 217, 224, 232, 236, 242, 249}}},
    {"AEIOUaeiou",
     {{168, 169, 170, 171, 172, 173, 174, 175, 176, 177},
      {194, 202, 206, 212, 219, 226, 234, 238, 244, 251},
      {194, 32, 206, 212, 32, 226, 32, 238, 244, 32},
      {194, 202, 206, 212, 219, 226, 234, 238, 244, 251}}},
    {"CcGgIiOoSsUu",
     {{142, 143, 241, 243, 242, 244, 128, 131, 196, 206, 129, 132},
      {199, 231, 32, 32, 32, 32, 214, 246, 32, 32, 220, 252},
      {199, 231, 32, 32, 32, 32, 214, 246, 170, 186, 220, 252},
      {199, 231, 171, 187, 169, 185, 214, 246, 170, 186, 220, 252}}},
};

// The table column of a coding; -1 for codings the conversion leaves alone.
int column(int coding)
{
    switch (coding) {
    case kCodingStan: return 0;
    case kCodingIso1:
    case kCodingUtf8: return 1;
    case kCodingIso2: return 2;
    case kCodingIso3: return 3;
    default: return -1;
    }
}

// The accented letter of kind (1..8) for base letter c; -1 when the kind has
// no such base letter.
int accented(int kind, int c, int col)
{
    if (c <= 0 || c > 127) return -1;
    const ShiftKind &k = kShiftKinds[kind - 1];
    const char *p = std::strchr(k.letters, c);
    if (p == nullptr) return -1;
    return k.codes[col][p - k.letters];
}

void warn_letter(PlotState *s, int code)
{
    const int32_t c = code;
    char text[8];
    if (jqqutf2(s, &c, 1, text, sizeof text, s->text_coding) < 0) text[0] = '\0';
    warnc1(s, Warning::BadEuShiftCharacter, text);
}

} // namespace

int eu_shift_kind(const PlotState *s, int ch)
{
    if (ch == 0) return 0;
    for (int i = 0; i < kKinds; ++i)
        if (s->text_eu_shift_chars[i] == ch) return i + 1;
    return 0;
}

void strsft(PlotState *s, int32_t *codes, int *n)
{
    if (s->text_eu_shift_on == 0) return;
    const int col = column(s->text_coding);
    if (col < 0) return;
    int out = 0;
    for (int i = 0; i < *n; ++i) {
        const int c = codes[i];
        const int kind = i + 1 < *n ? eu_shift_kind(s, c) : 0;
        if (kind == 0) {
            codes[out++] = c;
            continue;
        }
        const int next = codes[i + 1];
        const int letter = next == c ? c : accented(kind, next, col);
        if (letter < 0) {
            // Both characters stay; the following one is an ordinary
            // character even when it is a shift character itself.
            warn_letter(s, next);
            codes[out++] = c;
        }
        codes[out++] = letter < 0 ? next : letter;
        ++i;
    }
    *n = out;
}
