// Level guards, argument validation and numbered warnings.
//
// Every public routine begins with a guard: jqqlev(min, max, name) returns
// the caller's record when the plot level lies in min..max, else prints
// warning 3 and returns null (the routine then returns without effect);
// chkini(name) warns the same way but always returns the record.
#ifndef VEXLAR_KERNEL_MESSAGES_H
#define VEXLAR_KERNEL_MESSAGES_H

#include <cstdint>

struct PlotState;

PlotState *jqqlev(int min, int max, const char *name);
PlotState *chkini(const char *name);

// 0 when min <= v and (v <= max or max < min); else warning 2 with v, 1.
int jqqval(PlotState *s, int v, int min, int max);
// 1-based index of keyword (first four characters, upper-cased, blank
// padded) in a "+"-joined list of n four-character entries; 0 and warning 2
// with the keyword when it is not there.
int jqqind(PlotState *s, const char *list, int n, const char *keyword);
// true when the first four characters of keyword, upper-cased, are want
// (four characters); else warning 2 with the keyword.
bool vx_option_key(PlotState *s, const char *keyword, const char *want);
// 0 for a valid calendar date, else 1 after one warning 2.
int jqqdat(PlotState *s, int day, int month, int year);

// Text of message n: the fixed table for 1..58, " " for 0 and 59..100 and
// negative n, the last qqserr text for n >= 101.
const char *errmes(PlotState *s, int n);
void qqserr(PlotState *s, const char *text);
void warnin(PlotState *s, int n);
void qqerror(PlotState *s, int n, const char *text);
void warni1(PlotState *s, int n, int v);
void warnc1(PlotState *s, int n, const char *v);
void qqprint(PlotState *s, const char *text);
void qqerrfil(PlotState *s);

#endif
