// Bodies of services the axis systems call whose modules are not built yet.
// Each block belongs to one module: the module defines the same routines in
// its own file and deletes its block here.
#include "charts/axes.h"

// ---- Automatic scaling: without setscl no axis has a data range to scale to ----
void gscale(PlotState *, double *, double *, double *, double *, int) {}
