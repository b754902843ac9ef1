// Contour lines of a matrix: the tracer that follows one level through the
// grid cell by cell, the point sink that every traced point goes to, and
// the labels that the sink cuts into the lines.
//
// Grids: a matrix of n by m values is stored with the x index outermost,
// element (i, j) at z[i * m + j]. The coordinates of grid point (i, j) are
// (x[i], y[j]) on a rectangular grid and (x[i * m + j], y[i * m + j]) on a
// curvilinear one. A grid point is high when its value is greater than the
// level, low otherwise (a value equal to the level is low).
//
// The sink (contu4) works by contour_trace_state: 3 the next point starts a
// line, 2 it continues the line, 4 the level ends (the point is ignored and
// held points are drawn). What it does with a point depends on
// contour_fill_polygon_mode (1: collect closed lines as polygons and fill
// them) and contour_label_kind (0 plain lines; 1, 2 lines with labels; 3
// the gaps of labels without their text).
#ifndef VEXLAR_FIELDS_CONTOURS_H
#define VEXLAR_FIELDS_CONTOURS_H

#include <cstdint>
#include <vector>

struct PlotState;

// ---- Tracing ---------------------------------------------------------------

// Every line of level zlev on a rectangular (contu1) or curvilinear
// (contu12) grid, each point through contu3 into the sink; then the end of
// the level (state 4 and one flush call of the sink). Nothing for n or m
// below 1; warning 53 and nothing drawn when the visited mask cannot be
// allocated.
void contu1(PlotState *s, const double *x, int n, const double *y, int m, const double *z, double zlev);
void contu12(PlotState *s, const double *x, const double *y, const double *z, int n, int m, double zlev);
// Follow one line whose first crossing lies on the grid edge from the low
// point (i1, j1) to its high neighbour (i2, j2); sets state 3 first.
void contu2(PlotState *s, const double *x, int n, const double *y, int m, const double *z, int i1, int j1, int i2,
            int j2);
void contu22(PlotState *s, const double *x, const double *y, const double *z, int n, int m, int i1, int j1, int i2,
             int j2);
// The crossing of contour_level on the segment from the high point a to
// the low point b, passed to the sink in user coordinates.
void contu3(PlotState *s, double xa, double ya, double za, double xb, double yb, double zb);

// The visited mask, one bit per grid point (bit j * n + i of 32-bit words):
// mode -1 allocates it zeroed for n = i by m = j points (1 when that fails,
// else 0); mode 0 returns the bit of (i, j); mode 1 sets it and returns
// whether it was set before; mode -2 frees the mask.
int icrmsk(PlotState *s, int i, int j, int mode);

// ---- The point sink ----------------------------------------------------------

// One point of the line being traced, in user coordinates.
void contu4(PlotState *s, double x, double y);

// ---- Labels ------------------------------------------------------------------

// The number of held points that fits the label buffers.
constexpr int kContourHeldPoints = 500;

// Allocate the label buffers (x and y halves of kContourHeldPoints each);
// false after warning 53. Free them again.
bool contour_label_buffers_alloc(PlotState *s);
void contour_label_buffers_free(PlotState *s);
// The gap G and the length L that a label takes along the line, for the
// level in contour_level; kept as they are for kind 3, so that every
// stroke of a thick line cuts gaps of the length of the first.
void contour_label_lengths(PlotState *s);
// The labelled sink for the plot point (px, py) (states 2 and 3) or the
// end of the level (state 4).
void contour_label_point(PlotState *s, double px, double py);
// Where the text of a label goes in the gap centred between the span ends
// S and E (plot coordinates): the text angle in degrees and the position
// of the text's upper left corner. textlen is the length of the text.
void contour_label_position(const PlotState *s, double sx, double sy, double ex, double ey, int textlen,
                            int *angle, int *tx, int *ty);

// The polyline through the n user points as a contour line of level zlev:
// lengths, label buffers (warning 53 and nothing drawn when they cannot be
// allocated), state 3, the points, state 4 and the flush.
void contu0(PlotState *s, const double *x, const double *y, int n, double zlev);

// The values of axis (1 X, 2 Y) that a logarithmic axis refuses (warning
// 27): rows of m values of a curvilinear grid, checked row by row so that
// no count exceeds the int range.
bool contour_log_refused(PlotState *s, const double *v, int rows, int m, int axis);

// ---- Strokes -------------------------------------------------------------------

// The number of parallel strokes of a thick contour line, at least 1.
int contour_stroke_count(const PlotState *s);
// Make stroke k (1 .. count) the current one: its parallel offset (0, +1,
// -1, +2, ... line widths) and a fresh dash pattern.
void contour_stroke_begin(PlotState *s, int k);

// ---- Shaded contours -------------------------------------------------------------

// The nlev levels zlev sorted ascending into L, and the user's position
// (from 1) of each sorted level into order; false after warning 53.
bool contour_sort_levels(PlotState *s, const double *zlev, int nlev, std::vector<double> &L,
                         std::vector<double> &order);
// Around the fills of shaded contours: shade_begin maps the colours over
// zmin .. zmax (or the range of zscale), saves the colour and pattern,
// selects the solid pattern, stores the legend entries 1 .. nlev of the
// band colours of the ascending levels L and clips to the axis system;
// shade_end undoes it all and clears contour_level_order.
struct ShadeSaved {
    int colour;
    int64_t pattern;
};
ShadeSaved shade_begin(PlotState *s, const double *L, int nlev, double zmin, double zmax);
void shade_end(PlotState *s, const ShadeSaved &saved);
// The legend entries 1 .. nlev of the band colours of the ascending levels
// L, as areas, each in its colour (the current colour is left changed).
void shade_legend(PlotState *s, const double *L, int nlev);

// The band of z among the nlev ascending levels L: 0 for z <= L[0], nlev
// above L[nlev - 1], else the k with L[k - 1] < z <= L[k].
int qqLevIndex(double z, const double *L, int nlev);
// The colour of band k (0 .. nlev) of the levels L, or -1 when the band is
// not filled: by shade_contour_method, shade_cell_bands and
// shade_colour_choice from the user colours of conclr (found through
// contour_level_order, the user's position of each sorted level, when it
// is set) or the colour-bar mapping. Shared by every kind of shaded
// contours.
int qqcnt4(PlotState *s, const double *L, int nlev, int k);
// Fill the axis-parallel user rectangle [xa, xb] x [ya, yb] in colour: a
// box, or a quadrilateral on maps that bend it and on 3D planes.
void qqcnt0(PlotState *s, double xa, double ya, double xb, double yb, int colour);
// Fill the polygon of np plot points in the current colour (projected on
// a 3D plane), outlined on PostScript and PDF. May overwrite the points.
void qqcnt7(PlotState *s, double *xp, double *yp, int np);
// The exact split of a cell whose corners (counter-clockwise, user
// coordinates) lie in two neighbouring bands; qqcnt3 builds and fills its
// parts from the corners turned so that the first lies in the lower band u
// and the next in the upper band v, the level w and whether the centre
// value lies below it.
void qqcnt1(PlotState *s, const double *x, const double *y, const double *z, const int *band, const double *L,
            int nlev);
void qqcnt3(PlotState *s, const double *x, const double *y, const double *z, int u, int v, const double *L, int nlev,
            double w, int centre_low);
// Shaded contours of triangulated data. qqcnt5 cuts the triangle of the
// user corners x3, y3, z3 along the nlev ascending levels L into at most
// 100 pieces and fills each in the colour (qqcnt4) of the band of its mean
// value; returns the number of pieces. qqcnt8 stores the corners of piece
// k (from 1) at positions 3 k - 3 .. 3 k - 1 of the piece arrays.
int qqcnt5(PlotState *s, const double *x3, const double *y3, const double *z3, const double *L, int nlev);
void qqcnt8(double *xs, double *ys, double *zs, int k, double x1, double y1, double z1, double x2, double y2,
            double z2, double x3, double y3, double z3);
// The plot point where the line from point 1 to point 2 reaches the value
// w (point 2 when z1 equals z2).
void qqgpkt(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, double w, double *xp,
            double *yp);

#endif
