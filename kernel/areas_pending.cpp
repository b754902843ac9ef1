// Bodies of the 3D subsystem's z-buffer services that triflc calls, until
// the z-buffer is built (see kernel/areas.h). The 3D subsystem defines the
// same routines in its own files and deletes this file (a forgotten body
// shows as a duplicate symbol when linking).
//
// Meanwhile no z-buffer exists: starting and ending one does nothing, and
// a triangle is filled flat in the colour of its first vertex through the
// triangle filler, so that triflc still shows its triangles.
#include "kernel/areas.h"
#include "kernel/device_seam.h"
#include "kernel/state.h"

void qqzzbf(PlotState *, int, int *error) { *error = 0; }

void qqtric(PlotState *s, const double x[3], const double y[3], const int colours[3])
{
    qqftri(s, x, y, 0, colours[0]);
}
