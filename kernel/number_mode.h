// The number mode of drawn numbers: the decimal character, the thousands
// separator and the sign that numode sets, applied to the texts of the
// formatters of base/numfmt.h.
#ifndef VEXLAR_KERNEL_NUMBER_MODE_H
#define VEXLAR_KERNEL_NUMBER_MODE_H

// Apply a number mode (text_number_mode: decimal character, thousands
// separator or "0", sign character or "0", equal spacing) to the formatted
// mantissa text[0..length). The first "." becomes the decimal character; with
// a separator the digits are grouped in threes on both sides of the point
// (a leading minus sign is not grouped); with a sign character it is put in
// front of a text that does not start with "-". text holds size + 1 bytes:
// the result is cut at size characters. Returns the new length.
int gnustr(char *text, int size, int length, const char *mode);

#endif
