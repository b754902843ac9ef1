// Stand-in for the spline interpolation, which comes with the spline
// routines.
#include "charts/curves.h"

void bspllx(PlotState *, const double *, const double *, int) {}
