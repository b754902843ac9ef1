// Numbers drawn as text: the text of a number in the current number format
// and mode, and the exponent notation that axis labels share.
#ifndef VEXLAR_KERNEL_NUMBERS_DRAW_H
#define VEXLAR_KERNEL_NUMBERS_DRAW_H

#include <string>

struct PlotState;

// value in exponent notation for the number formats EXP (1), FEXP (2) and
// XEXP (4) into out (size bytes with the NUL): a mantissa 1 <= |m| < 10
// (0 for 0) with `digits` decimals, then "*10" and the exponent between the
// exponent and reset control characters (EXP), "{D}10" and the same (XEXP),
// or "E" and the exponent (any other format). Returns the length; the
// whole text, which no buffer cuts, is vx_exponent_text's.
int gexpno(PlotState *s, double value, int digits, char *out, int size, int format);
std::string vx_exponent_text(PlotState *s, double value, int digits, int format);

// The text that number draws for x with ndig decimals (text_number_format,
// text_number_mode) into out (size bytes with the NUL); returns its length.
// The settings the text needs while it is drawn are those of
// NumberSettings below.
int number_text(PlotState *s, double x, int ndig, char *out, int size);
// The whole text, as number draws it: no buffer cuts it.
std::string vx_number_text(PlotState *s, double x, int ndig);

#endif
