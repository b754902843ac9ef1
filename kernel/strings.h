// Bounded string helpers. None allocates; each takes the buffer's limit
// (the buffer holds limit + 1 bytes) and cuts what does not fit.
#ifndef VEXLAR_KERNEL_STRINGS_H
#define VEXLAR_KERNEL_STRINGS_H

struct PlotState;

// Copy at most n characters of src and a NUL; returns the count copied.
int qqscpy(char *dst, const char *src, int n);
// Append src while the total stays at most n characters; returns the length.
int qqscat(char *dst, const char *src, int n);
// Append an integer (or a number with ndig decimals), preceded by a blank
// when dst is not empty; returns the new length.
int qqicat(char *dst, int v, int n);
int qqfcat(char *dst, double x, int ndig, int n);
// Upper-case a..z in place.
void upstr(char *text);
// Length without trailing blanks.
int trmlen(const char *text);
// The k-th integer of a line of blank- or tab-separated words.
int qqgint(const char *text, int k);
// Monotony check: 0 when values are strictly monotone (the direction set by
// the two ends), else message 124 and 1.
int jqqcmo(PlotState *s, const double *values, int n);

#endif
