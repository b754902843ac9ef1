// Pending body of the depth-tested 3D line that the pen hands its lines to
// while a z-buffer or image mode is active. Neither can be started until
// the z-buffer exists; its routines define this one in their own file and
// delete this one (a forgotten body shows as a duplicate symbol when
// linking).
#include "plot3d/plot3d.h"

void qqln3d(PlotState *, double, double, double, double, double, double, int) {}
