// The axes of the 3D box until their label routines are built: graf3d
// sets up the axis system and draws no axes (box3d draws its edges). The
// routines of the 3D axes define these in their own file and delete this
// one (a forgotten body shows as a duplicate symbol when linking).
#include "plot3d/plot3d.h"

void grflab(PlotState *, const double[12]) {}
void grflab2(PlotState *, const double[12]) {}
