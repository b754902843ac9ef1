// Loops over the coordinates of a line's points, two at a time on
// processors with SSE2: the steps a curve of millions of points takes
// through the pipeline piece by piece (tests against a box, the linear axis
// scaling, rounding to device units, the runs on one device column). Each
// gives exactly the results of its loop point by point, NaN included.
#ifndef VEXLAR_KERNEL_POINT_LOOPS_H
#define VEXLAR_KERNEL_POINT_LOOPS_H

#include <cstdint>

// Every point (x[i], y[i]) of n lies in the box x1 <= x <= x2, y1 <= y <=
// y2; a NaN coordinate lies outside.
bool vx_points_in_box(const double *x, const double *y, int n, double x1, double x2, double y1, double y2);

// out[i] = c + (v[i] - o) * k, held to -limit..limit (a NaN stays NaN):
// a linear axis scaling. out is an array of its own.
void vx_scale_values(const double *v, int n, double o, double k, double c, double limit, double *out);

// out[i] = sat_int(v[i] + 0.5): device units rounded as the integer
// devices take them.
void vx_round_values(const double *v, int n, int *out);

// The first index i >= from (from >= 1) of n points with (u[i], v[i])
// equal to the point before, else n: where a path stops moving.
int vx_first_standing(const int32_t *u, const int32_t *v, int from, int n);

// The runs of points on one device column or row (kernel/path_runs.h):
// the last index e >= s with a[s..e] all equal to a[s] (a holds n values),
// and the first indices of the lowest and the highest of a[first..last]
// (first <= last).
int vx_run_end(const int32_t *a, int s, int n);
int vx_run_end(const int64_t *a, int s, int n);
void vx_run_extremes(const int32_t *a, int first, int last, int *lo, int *hi);
void vx_run_extremes(const int64_t *a, int first, int last, int *lo, int *hi);

#endif
