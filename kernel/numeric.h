// Small numeric helpers used throughout the kernel. None keeps state; none
// prints anything except jqquni, which only reads the record.
#ifndef VEXLAR_KERNEL_NUMERIC_H
#define VEXLAR_KERNEL_NUMERIC_H

#include <cstdint>

#include "base/byte_order.h"

struct PlotState;

// The smaller of a and b (b when they are equal or unordered).
double amin1(double a, double b);

// Largest and smallest of n integers or doubles; a[0] when n is 1 and 0 when
// n <= 0 (the array is then not read). Among equal values the first wins.
int jqqmax(const int *a, int n);
int jqqmin(const int *a, int n);
double qqmaxf(const double *a, int n);
double qqminf(const double *a, int n);

// 1-based position of the first occurrence of t in s, 0 when absent (and
// when either is null). An empty t is found at position 1.
int jindex(const char *s, const char *t);

// A default length n, given for the unit factor 1, in the current plot
// units: int(n / page_unit_factor + 0.5).
int jqquni(const PlotState *s, int n);

// The one conversion of a double coordinate (or any computed value) to an
// int: truncation toward zero, limited to INT_MIN..INT_MAX, NaN gives 0.
// "The integer part of v + 0.5" is sat_int(v + 0.5). No plain cast of a
// double that may be NaN or huge reaches an int anywhere else. Inline and
// without branches (NaN to 0, then held to the int range): the line
// pipeline rounds every point of a curve with it, in loops the compiler
// turns into vector code.
inline int sat_int(double v)
{
    const double a = v == v ? v : 0.0;
    const double b = a < -2147483648.0 ? -2147483648.0 : a;
    return static_cast<int>(b > 2147483647.0 ? 2147483647.0 : b);
}
// A place or length added up in 64 bits from ints that may each reach the
// int range's ends, held to the int range.
inline int vx_sat_sum(long long v)
{
    return static_cast<int>(v < -2147483648LL ? -2147483648LL : v > 2147483647LL ? 2147483647LL : v);
}
// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). Values
// beyond the int range give INT_MAX or INT_MIN, NaN gives 0.
int nintqq(double x);

#endif
