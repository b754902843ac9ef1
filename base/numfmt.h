// Number texts: the allocation-free formatters that every writer and label
// uses.
//
// The formatters never consult the C locale: the decimal character is
// always "." (the number mode of kernel/number_mode.h may change it for drawn
// numbers only).
#ifndef VEXLAR_BASE_NUMFMT_H
#define VEXLAR_BASE_NUMFMT_H

#include <string>

// Format x with ndig decimals into out (size bytes with the NUL; at most
// size - 1 characters are written, nothing at all when size <= 0).
//   ndig > 0   digits with a point and ndig decimals ("3.14", "0.05")
//   ndig = 0   the integer followed by a point ("3.")
//   ndig < 0   the integer without a point ("4")
// Halves round away from zero. With width > 0 the text is right-aligned in
// width characters; with width 0 a negative value that rounds to zero loses
// its sign ("0.00"). The digits are those of the double's exact value at
// every magnitude ("100000000000000000000.00000" for 1e20 with 5 decimals);
// a text longer than the buffer keeps its leading characters. NaN gives
// "NaN", infinities "Inf" and "-Inf" (right-aligned like numbers). Returns
// the number of characters written.
int qqfcha(double x, int ndig, char *out, int size, int width);
// The length of the whole text qqfcha(x, ndig, ..., 0) stands for, also
// beyond any buffer (limited to INT_MAX).
int vx_real_length(double x, int ndig);

// The whole text qqfcha(x, ndig, ..., 0) stands for, in a string of its
// own length: the text of a number that is drawn, which no buffer may cut.
// ndig as the drawing routines take it (up to a few hundred decimals).
std::string vx_real_text(double x, int ndig);

// The fixed-decimals path of the writers (coordinates, colour values,
// metafile fields): the text qqfcha(x, ndig, out, size, width) gives, built
// by integer arithmetic: the value is scaled and rounded once in the same
// floating-point steps, then its digits come from one integer. It takes
// 0 <= ndig <= 9, width <= 24 and values whose scaled magnitude stays below
// 10^13 (NaN, infinities and larger values are not its business); out holds
// at least VX_FIXED_TEXT_SIZE bytes and receives the text and a NUL (the
// bytes after the NUL may be overwritten).
// Returns the length, or -1 when the value is outside that range and
// nothing was written.
constexpr int VX_FIXED_TEXT_SIZE = 32;
int vx_fixed_text(double x, int ndig, int width, char *out);

// qqfcha through the fixed-decimals path where it applies: the same text
// for every input.
int vx_format_fixed(double x, int ndig, char *out, int size, int width);

// Format n into out (size bytes with the NUL). With width > 0 the text is
// right-aligned in min(width, size - 1) characters, filled with "0" when
// zero is 1 and n is not negative, else with blanks. Returns the number of
// characters written. Every int is handled, INT_MIN included.
int qqicha(int n, char *out, int size, int width, int zero);

// The text qqicha(n, out, size, 0, 0) gives, for writers that format
// integers by the million: out holds at least VX_INT_TEXT_SIZE bytes and
// receives the digits (a "-" first when n < 0) and a NUL. Returns the
// length (at most 11).
constexpr int VX_INT_TEXT_SIZE = 12;
int vx_int_text(int n, char *out);

#endif
