// Stand-ins for the blanking regions that legends hand their box to; the
// blanking regions replace them.
#include "charts/legend_layout.h"

void legend_store_region(PlotState *, int, int, int, int) {}
void legend_delete_regions(PlotState *) {}
