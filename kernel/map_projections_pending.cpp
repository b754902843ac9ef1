// Pending bodies of the map projections that qqpos2 calls. They are reached
// only inside a map axis system with a projection, which cannot be opened
// until the map subsystem exists; that subsystem defines these routines in
// its own files and deletes this one.
#include "kernel/coordinates.h"

void cylprj(PlotState *, double *, double *) {}
void ellprj(PlotState *, double *, double *) {}
void conprj(PlotState *, double *, double *) {}
void azipxy(PlotState *, double *, double *) {}
double aziprj(PlotState *, double) { return 0.0; }
// Every point counts as visible while no azimuthal map can be opened.
int qqchkazi(PlotState *, const double *, const double *, int) { return 0; }
