// Orientation and in-circle tests whose sign is always the sign of the
// exact value: a quick floating-point evaluation with a bound on its
// rounding error decides almost every case; the rest is computed exactly in
// floating-point expansions (sums of doubles that do not overlap).
#ifndef VEXLAR_FIELDS_EXACT_PREDICATES_H
#define VEXLAR_FIELDS_EXACT_PREDICATES_H

namespace vx {

// Positive when a, b, c run counter-clockwise (y up), negative when
// clockwise, 0 when they lie on one line. The magnitude means nothing.
double orient2d(double ax, double ay, double bx, double by, double cx, double cy);

// Positive when d lies inside the circle through a, b, c (counter-clockwise),
// negative outside, 0 on it. The magnitude means nothing.
double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// The same decisions without the quick evaluation (for tests).
double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy);
double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

} // namespace vx

#endif
