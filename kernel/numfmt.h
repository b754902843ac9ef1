// Number texts: the formatters of base/numfmt.h, and the number mode
// applied to drawn numbers.
#ifndef VEXLAR_KERNEL_NUMFMT_H
#define VEXLAR_KERNEL_NUMFMT_H

#include "base/numfmt.h"

// Apply a number mode (text_number_mode: decimal character, thousands
// separator or "0", sign character or "0", equal spacing) to the formatted
// mantissa text[0..length). The first "." becomes the decimal character; with
// a separator the digits are grouped in threes on both sides of the point
// (a leading minus sign is not grouped); with a sign character it is put in
// front of a text that does not start with "-". text holds size + 1 bytes:
// the result is cut at size characters. Returns the new length.
int gnustr(char *text, int size, int length, const char *mode);

#endif
