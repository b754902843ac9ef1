// The colour-bar axis system: a Z scaling spread over the colour indices of
// the colour range, the colour bar with its own axis beside a 2D axis
// system (graf3) or anywhere on the page (zaxis, zaxlg), and the colour
// points that colour plots draw with.
#ifndef VEXLAR_CHARTS_COLOUR_BAR_H
#define VEXLAR_CHARTS_COLOUR_BAR_H

struct PlotState;

// The guard of the colour plots (crvmat, curve3, crvqdr, ...): level 3
// outside a 3D axis system (warning 35 there); null when refused.
PlotState *colour_plot_guard(const char *routine);
// Store the Z range (start and end of the Z scaling, exponents on a
// logarithmic Z axis), its true range and the colour indices per z unit
// (0 for a range shorter than coord_epsilon).
void setzpa(PlotState *s, double za, double ze);
// Store the first label and step of the Z scaling.
void setzsc(PlotState *s, double zor, double zstep);
// The colour index of z: inside the range a colour of colour_range, below
// and above it colour_index_low and colour_index_high (exchanged on a
// descending scale); NaN counts as below.
int jqqclr(PlotState *s, double z);
// A colour bar of length nz with its lower left corner at (x, y), one box
// per colour of colour_range, and its axis on label side 0 or 1 (below or
// right, above or left). Nothing when the colour range is empty.
void colbar(PlotState *s, double za, double ze, double zor, double zstep, int nz, int log, int horizontal,
            const char *name, int side, int x, int y);
// Round the start (mode 1) or start and end (mode 2) of a logarithmic
// colour bar outwards to whole decades; the first label becomes the start.
void newzsc(PlotState *s, double *za, double *ze, double *zor, int mode);
// The rectangle size of colour plots for nxp by nyp points spread over nx
// by ny plot units: the spacing rounded up, at least 1, and one more on
// every device but screens so that neighbours overlap.
void gautrs(PlotState *s, int *w, int *h, int nxp, int nyp, int nx, int ny);
// A w by h rectangle centred at the user point (x, y) in the colour of z;
// nothing for a NaN or out-of-range point (counted and reported like
// chkscl) or, with colour_skip_background, for the low colour. Single
// pixels with shade_curve_mode PIXE on screens and the memory raster.
void rpoint(PlotState *s, double x, double y, double z, int w, int h);
// The rectangle between two user corners in the colour of z; nothing for
// a NaN z (counted) or, with colour_skip_background, the low colour.
void rpoint2(PlotState *s, double x1, double y1, double x2, double y2, double z);

#endif
