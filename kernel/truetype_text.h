// TrueType text (font kind 4) on the decoder of base/truetype.h.
//
// ttfont loads a font file into the thread's TrueTypeFont (font_truetype);
// the text engine draws each character with qqttfc, whose outlines go
// through the line pipeline and, while shaded characters are on, the
// multi-polygon filler. vxlfin frees the font (qqttf3), as does the release
// of the state record.
#ifndef VEXLAR_KERNEL_TRUETYPE_TEXT_H
#define VEXLAR_KERNEL_TRUETYPE_TEXT_H

#include "base/truetype.h"

struct PlotState;

// Load the font file at path for the thread: replaces font_truetype.
void qqttf1(PlotState *s, const char *path, int swap, int *status);
// Free the thread's font and clear font_truetype.
void qqttf3(PlotState *s);

// Decode character code into polygons: the outline flattened (every
// quadratic piece into max(5, height / 5) - 1 segments, each contour
// closed by a copy of its first point) and scaled so that the letter A is
// height high. With capacity 0 only the point and contour counts are
// returned. Library codes are first converted to Latin-1 when coding is
// STAN (0). Status 0, 2, 3, 6, 7 or 8.
int qqttf2(PlotState *s, int code, double *x, double *y, int capacity, int *npoints, int *counts, int contour_capacity,
           int *ncontours, int height, int coding);

// ---- Drawing ----------------------------------------------------------------------

// Draw character code at the plot position (x, y) (the pen at the base line)
// unless the text engine only measures, and return its advance width.
void qqttfc(PlotState *s, int code, double x, double y, double *width);
// Draw the contours (and fill them while shaded characters are on).
void qqttfp(PlotState *s, double *x, double *y, const int *counts, int ncontours);

#endif
