// Bodies of the services the line pipeline calls whose modules are not built
// yet (see kernel/line_pipeline.h). Each block belongs to one module: the
// module defines the same routines in its own file and deletes its block
// here (a forgotten block shows as a duplicate symbol when linking). The
// no-op blocks draw nothing: until their module lands, that feature is not
// active, and nothing can switch it on.
#include "kernel/line_pipeline.h"

#include "kernel/state.h"

// ---- Blanking regions (shield_region_count stays 0 without them) -----------------
void qqbl01(PlotState *, double, double, double, double) {}
