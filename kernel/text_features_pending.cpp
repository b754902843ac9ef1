// Pending bodies of the text engine's feature interfaces (see
// kernel/text_features.h) whose modules are not built yet. Each block
// belongs to one module: the module defines the same routines in its own
// file and deletes its block here (a forgotten block shows as a duplicate
// symbol when linking). Until a module lands nothing can select its feature
// (PostScript fonts on SVG and IPE draw nothing until those writers land).
#include "kernel/state.h"
#include "kernel/text_features.h"

// ---- PostScript font characters on SVG and IPE ------------------------------------
void qqsvg5(PlotState *, int, double, double, double) {}
void qqipe5(PlotState *, int, double, double, double) {}
