// B-spline interpolation: the knot placement, the collocation system and
// the evaluation that the spline modes of curve and the public spline
// share. Arrays are passed 0-based; the comments count from 1 as the
// formulas of B-spline texts do. No routine keeps state between calls:
// the search position of interv and the recurrence of bsplvb belong to
// the caller.
#ifndef VEXLAR_CHARTS_SPLINES_H
#define VEXLAR_CHARTS_SPLINES_H

// The not-a-knot knots t(1..n + k) of order k for the sites tau(1..n):
// k copies of tau(1), the interior knots (sites for even k, midpoints of
// neighbouring sites for odd k), and k copies of tau(n) plus 1e-7 in
// single precision, so that the last site lies inside the support.
void spnak(const double *tau, int n, int k, double *t);

// The recurrence state of bsplvb: j and the differences of the knots.
struct BsplvbState {
    int j = 1;
    double deltal[20] = {};
    double deltar[20] = {};
};

// The values biatx(1..jhigh) of the jhigh B-splines of order jhigh that
// do not vanish at x, where t(left) <= x < t(left + 1). index 1 starts
// from order 1, index 2 raises the order of the previous call.
void bsplvb(const double *t, int jhigh, int index, double x, int left, double *biatx, BsplvbState *state);

// The interval of the non-decreasing xt(1..lxt) that holds x: 0 with
// xt(left) <= x < xt(left + 1), -1 with left 1 when x < xt(1), 1 with left
// lxt when x >= xt(lxt). *ilo is where the search starts (1 at first) and
// where the next one will.
int interv(const double *xt, int lxt, double x, int *left, int *ilo);

// The jderiv-th derivative at x of the spline of order k with the knots
// t(1..n + k) and the coefficients bcoef(1..n); 0 when jderiv >= k or x
// lies outside t(1) .. t(n + k). *ilo as for interv.
double bvalue(const double *t, const double *bcoef, int n, int k, double x, int jderiv, int *ilo);

// LU factorisation without pivoting, in place, of the banded matrix w of
// nrow columns with nroww = nbandl + nbandu + 1 rows (column j holds the
// diagonal in row nbandu + 1). 1 on success, 2 on a zero pivot.
int banfac(double *w, int nroww, int nrow, int nbandl, int nbandu);
// Solve the system factored by banfac for the right side b, in place.
void banslv(const double *w, int nroww, int nrow, int nbandl, int nbandu, double *b);

// The coefficients bcoef(1..n) of the spline of order k with the knots t
// that interpolates gtau at the sites tau. q is work of (2k - 1) n
// values. 1 on success, 2 when the sites do not fit the knots (Schoenberg-
// Whitney) or the system is singular.
int splint(const double *tau, const double *gtau, const double *t, int n, int k, double *q, double *bcoef);

#endif
