// Stand-ins for the spline interpolation and the Smith-chart curve, which
// come with their axis systems and routines.
#include "charts/curves.h"

void bspllx(PlotState *, const double *, const double *, int) {}
void qqsmith1(PlotState *, const double *, const double *, int) {}
