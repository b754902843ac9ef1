// Alphabets, mixed alphabets, character codes and the instruction alphabet.
//
// Texts are written in one of six alphabets (1 standard, 2 Greek,
// 3 mathematical, 4 italic, 5 script, 6 Cyrillic); alphabet 7, the
// instruction alphabet, exists only as a mixed alphabet. The text engine
// offers every code to smixal and converts it with qqgcod (both declared in
// text_features.h); the instruction alphabet's commands run through inscmd.
#ifndef VEXLAR_KERNEL_ALPHABETS_H
#define VEXLAR_KERNEL_ALPHABETS_H

#include <cstdint>

struct PlotState;

constexpr int kAlphabetStandard = 1;
constexpr int kAlphabetGreek = 2;
constexpr int kAlphabetMath = 3;
constexpr int kAlphabetCyrillic = 6;
constexpr int kAlphabetInstruction = 7;

// ---- Code-page tables (kernel/code_pages.cpp, tools/gen_code_pages.py) ----

// The character code of one input code and the alphabet that draws it; 0
// keeps the alphabet in use (the letters of the Latin codings).
struct CodeEntry {
    uint16_t code;
    uint8_t alphabet;
};

// Bytes 127..255 of ISO1, ISO2, ISO3, ISO5, KOI8 and ISO7, in this order.
constexpr int kCodePageFirst = 127;
constexpr int kCodePageSize = 256 - kCodePageFirst;
constexpr int kCodePageCount = 6;
extern const CodeEntry kCodePages[kCodePageCount][kCodePageSize];
// UTF-8 beyond Latin-1: the Latin letters U+0100..U+017F, the Greek block
// U+0386..U+03CE and the Cyrillic block U+0400..U+045F.
constexpr int kUtf8LatinFirst = 0x100, kUtf8LatinLast = 0x17F;
constexpr int kUtf8GreekFirst = 0x386, kUtf8GreekLast = 0x3CE;
constexpr int kUtf8CyrillicFirst = 0x400, kUtf8CyrillicLast = 0x45F;
extern const CodeEntry kUtf8Latin[kUtf8LatinLast - kUtf8LatinFirst + 1];
extern const CodeEntry kUtf8Greek[kUtf8GreekLast - kUtf8GreekFirst + 1];
extern const CodeEntry kUtf8Cyrillic[kUtf8CyrillicLast - kUtf8CyrillicFirst + 1];

// ---- The instruction alphabet ----------------------------------------------

// Executes the instruction command of `length` characters in `command` (a
// letter, then nothing, "X" or a number) on the text being laid out:
// moves of the pen, tab marks, height, offsets, width, spacing, slant,
// fixed pitch, colour and return alphabet, underlines and strike-throughs,
// symbols. A faulty command gives warning 43 to 46 with the command in
// parentheses and does nothing else.
void inscmd(PlotState *s, const char *command, int length);

#endif
