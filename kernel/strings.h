// Bounded string helpers. None allocates; each takes the buffer's limit
// (the buffer holds limit + 1 bytes) and cuts what does not fit.
#ifndef VEXLAR_KERNEL_STRINGS_H
#define VEXLAR_KERNEL_STRINGS_H

#include "include/vexlar.h"

struct PlotState;

// Copy at most n characters of src and a NUL; returns the count copied.
int qqscpy(char *dst, const char *src, int n);
// Append src while the total stays at most n characters; returns the length.
int qqscat(char *dst, const char *src, int n);
// Append an integer (qqicha) or a number with ndig decimals (qqfcha), each
// preceded by a blank when dst is not empty; both appends are limited by n
// as in qqscat. Returns the new length.
int qqicat(char *dst, int v, int n);
int qqfcat(char *dst, double x, int ndig, int n);
// upstr (upper-case a..z in place) and trmlen (length without trailing
// blanks) are public: include/vexlar.h.
// The k-th integer (k from 1) of a line of blank- or tab-separated words: an
// optional sign, then the digits up to a blank, tab or line feed (other
// characters are skipped, so "12a3" gives 123). 0 when the line has fewer
// than k words or the word has no digits; saturates at +-INT_MAX.
int qqgint(const char *text, int k);
// Monotony check: 0 when values are strictly monotone (the direction set by
// the two ends), else message 124 and 1.
int jqqcmo(PlotState *s, const double *values, int n);

#endif
