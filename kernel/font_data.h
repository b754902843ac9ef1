// Glyph tables of the vector fonts, one FontAlphabetData per alphabet.
//
// GENERATED FILE, do not edit. Made by
//     /usr/bin/python3 tools/gen_vector_fonts.py
// The encoding is described in kernel/vector_fonts.h.
#ifndef VEXLAR_KERNEL_FONT_DATA_H
#define VEXLAR_KERNEL_FONT_DATA_H

#include <cstdint>

// The arguments of lcsets for one alphabet: stroke tables (null and
// strokes 0 when the alphabet uses the first alphabet's), stroke count
// (> 0 packed words, < 0 separate points), command table and its length
// in words (the closing 0 included), and the character codes answered
// for, counted from code 32.
struct FontAlphabetData {
    const int16_t *x;
    const int16_t *y;
    int32_t strokes;
    const int16_t *commands;
    int32_t command_words;
    int32_t chars;
};

namespace vxfont {
extern const FontAlphabetData vxlalf_standard;
extern const FontAlphabetData vxlalf_greek;
extern const FontAlphabetData lcomro;
extern const FontAlphabetData lcomit;
extern const FontAlphabetData lcomgr;
extern const FontAlphabetData lcmath;
extern const FontAlphabetData lcomsc;
extern const FontAlphabetData lcomcy;
extern const FontAlphabetData simplx_standard;
extern const FontAlphabetData simplx_greek;
extern const FontAlphabetData duplx_standard;
extern const FontAlphabetData triplx_standard;
extern const FontAlphabetData lgroma;
extern const FontAlphabetData lgital;
extern const FontAlphabetData lgscri;
extern const FontAlphabetData helve_standard;
extern const FontAlphabetData helves_standard;
extern const FontAlphabetData helvet_standard;
extern const FontAlphabetData serif_standard;
} // namespace vxfont

#endif
