// The line pipeline: every line of every subsystem passes through here.
//
// A caller starts a polyline at a plot point (strtqq) and connects further
// points (connqq). The pipeline adds the origin offset, walks the dash
// pattern, projects onto a 3D plane and applies the plot transformation, and
// collects the points in the 100-point polyline buffer of the record. A
// flush (qqstrk) sends the buffer through clipping, the floating horizon or
// the blanking regions into the device seam, and then draws the emulated
// thick-line outlines.
//
// A flush of a buffer whose points all lie inside the clipping window, and
// that neither the floating horizon, blanking regions nor a 3D plane take,
// hands the device the whole line at once (vx_device_path); the others go
// segment by segment. line_point_by_point sends every line point by point, the
// way the batches are tested against.
//
// Invariant of the buffer: with n points, point 0 is where the device pen
// must move, points 1..n-1 are drawn in order. A flush that meets 100
// points restarts the buffer with its last point, so long lines reach the
// device as overlapping pieces of 100 points.
//
// Output keeps the order of the calls: colour, width, cap, join and miter
// changes, clipping changes, new pages and areas flush the buffer before
// they act. line_flush_active marks a running flush, so that a colour
// change made during one does not flush again.
#ifndef VEXLAR_KERNEL_LINE_PIPELINE_H
#define VEXLAR_KERNEL_LINE_PIPELINE_H

struct PlotState;

// ---- Building polylines ------------------------------------------------------
// Coordinates are plot units. strtqq and connqq take them without the
// origin offset; qqmove and qqdraw with it.

// Start a polyline at the point. The dash phase carries on from the previous
// line (inityp, myline and lintyp restart it).
void strtqq(PlotState *s, double x, double y);
// Connect the current point to the point with the current dash pattern,
// dash colours and parallel offset.
void connqq(PlotState *s, double x, double y);
// connqq to each of the n points in turn. A solid line without parallel
// offset, 3D plane or plot transformation goes into the buffer a piece at
// a time, not point by point; what reaches the device is the same.
void vx_connect_points(PlotState *s, const double *x, const double *y, int n);
// Flush and start a new polyline at the point (no dash handling).
void qqmove(PlotState *s, double x, double y);
// Append the point (no dash handling). A point equal to the last one
// replaces it.
void qqdraw(PlotState *s, double x, double y);
// Append the point without merging repeated points (xdraw).
void vx_draw_unmerged(PlotState *s, double x, double y);
// Flush the buffer to the device and empty it.
void qqstrk(PlotState *s);
// Whether the flush draws the line width as lines beside each line (the
// device does not draw the width itself).
bool vx_width_as_lines(const PlotState *s);

// ---- Drawing segments ----------------------------------------------------------

// Draw one visible segment (absolute plot coordinates): flag 1 moves to the
// start first, -1 draws nothing, 0 means the pen is already there. The
// segment goes to the floating horizon when line_hidden_mode is 1, through
// the blanking regions when there are any, else to the seam.
void qqLineDraw(PlotState *s, double x1, double y1, double x2, double y2, int flag);
// Apply the plot transformation to a point in place.
void btrf01(const PlotState *s, double *x, double *y);
// Where the buffer places a plot point (origin included), in homogeneous
// coordinates: p is (x, y, w), w = 0 for a direction; the page point of h
// is (h0 / h2, h1 / h2), and h2 is w unless the point is projected onto a
// 3D plane. Linear in p, so that the page places of a line's points stay
// a linear function along it under the projection too.
void vx_page_place(const PlotState *s, const double p[3], double h[3]);
// The same with the plot transformation applied in long double: factors
// near the largest double take the places of ordinary points past what a
// double holds.
void vx_page_place_long(const PlotState *s, const double p[3], long double h[3]);
// One line between integer plot points (without origin), current colour.
void lineqq(PlotState *s, int x1, int y1, int x2, int y2);
// qqmove to the first point, qqdraw to the second.
void xline(PlotState *s, const double x[2], const double y[2]);
// The closed outline of a polygon (plot, without origin) with the current
// line style; the current colour is restored when the line changed it.
void arealx(PlotState *s, const double *x, const double *y, int n);
// areaf without the guard: the polygon (plot, without origin, y as
// given) outlined while pattern_outline is 1 and filled while pattern_kind
// is not 0, in a transparency group while automatic transparency is on; a
// polygon of equal points is one dot. May overwrite x and y.
void vx_areaf(PlotState *s, double *x, double *y, int n);
// Draw one hatch line of the hatch fill: nothing while pattern_fill_skip is
// set; rotated back by the fill angle when pattern_fill_rotated is set.
void dlinef(PlotState *s, const double x[2], const double y[2]);

// ---- The dash engine -----------------------------------------------------------

// Where the dash walk sends its points: draw ends a mark at the point, move
// ends a gap there, colour selects the colour of the next mark. The
// pipeline sends them to qqdraw, qqmove and qqsclr.
struct DashOutput {
    void (*draw)(PlotState *s, double x, double y);
    void (*move)(PlotState *s, double x, double y);
    void (*colour)(PlotState *s, int colour);
};

// Walk the dash pattern from (cx, cy) to (px, py) (plot, origin included),
// continuing the dash state of the record (line_dash_remaining, _pen_up,
// _element, _colour_index) and leaving it as it stands at the end.
//
// The work is bounded by the part of the segment that can be visible: far
// beyond the clipping window (grown by the line width) whole stretches are
// passed over by advancing the dash phase arithmetically, so that a dashed
// line to a point very far off the page, even more than 2^53 dash lengths
// away, ends at once. What reaches the page is the same as from a walk of
// every dash. While points are projected onto a 3D plane the visible part
// cannot be told beforehand: there a segment of more than about half a
// million dashes is walked for a quarter million from each end, and its
// middle is left out.
void dash_walk(PlotState *s, double cx, double cy, double px, double py, const DashOutput &out);

// Whether a period of the dash pattern, laid along the unit direction
// (ux, uy) of plot coordinates, is shorter on the device than one of its
// lines: the device cannot tell the marks from the gaps.
bool vx_dashes_unseen(const PlotState *s, double ux, double uy);

// The marks of one period of the dash pattern, and the record's phase in
// it: the walk that starts now marks the point at distance t where
// (phase + t) mod period lies in a mark [from, to). A period is two passes
// through the pattern where the roles of the lengths change from pass to
// pass. False for a solid line.
struct VxDashMarks {
    double period;
    int n;
    double from[10], to[10]; // ascending, within [0, period]
    double phase;
};
bool vx_dash_marks(const PlotState *s, VxDashMarks *m);

// Lines of the device per plot unit along the unit direction (ux, uy) at
// the plot point (x, y) (origin included), through the 3D plane and the
// plot transformation; 0 where that is no finite number.
double vx_device_lines_along(const PlotState *s, double x, double y, double ux, double uy);

// A set of phases of a period: n intervals [from, to], ascending and apart,
// from within [0, period), to at most a period beyond from.
struct VxPhaseSet {
    double period;
    int n;
    const double *from, *to;
};

// Draw along the segment from (cx, cy) to (px, py) (plot, origin included)
// the marks of a phase set: the point at distance t from (cx, cy) is marked
// where (start + t) mod period lies in the set. The dash state of the
// record is left as it is. Only the part that can reach the page is drawn
// (on a 3D plane the segment is taken to be that part), and where a period
// is shorter on the device than one of its lines the segment is drawn
// whole: the work follows the lines of the device, not the length.
void vx_phase_set_walk(PlotState *s, double cx, double cy, double px, double py, const VxPhaseSet &set, double start,
                       const DashOutput &out);
// The same as one line between plot points (without origin), as lineqq
// draws one, with the parallel offset; the current point moves to its end.
void vx_line_phase_set(PlotState *s, double x1, double y1, double x2, double y2, const VxPhaseSet &set,
                       double start);

// Advance the dash state by a distance along a line without drawing: the
// element, pen and colour index as after walking it dash by dash. Takes
// time independent of the distance.
void dash_advance(PlotState *s, double distance);

// ---- Services of other modules that the pipeline calls -------------------------

// Floating horizon of hidden-line surfaces: op 3 sets the walk position, op
// 2 walks to the point and draws the visible runs (op 0 and 999 set up and
// release the horizons). Called for every segment while line_hidden_mode
// is 1.
void dhline(PlotState *s, double x, double y, int op);
// Blanking regions: draws the segment with the device pen at (x1, y1),
// leaving out the pieces inside the regions. Called for every segment while
// shield_region_count is not 0.
void qqbl01(PlotState *s, double x1, double y1, double x2, double y2);
// Emulated thick lines: after a flush has drawn the centre line of the n
// buffer points (absolute plot coordinates), draws the nested outlines of
// line_width with the current cap, join and miter limit, each segment
// through clip2d. Called only when line_width > 1, int(line_width x
// page_unit_factor + 0.5) > 1 and n >= 2.
void vx_thick_line_outlines(PlotState *s, const double *x, const double *y, int n);
// Clipping to the axis system (mode 0 saves the window and clips, mode 1
// restores it); flushes first.
void sclpax(PlotState *s, int mode);
// Transparency groups: kind 1 begins one, 2 ends it; nested groups only
// count, the outermost pair opens and blends the raster's transparency
// layer (qqalpha, output/raster/transparency.cpp, which registers itself here from
// a static initialiser). Without a registered routine nothing happens.
using VxAlphaGroup = void (*)(PlotState *s, int kind);
bool vx_register_alpha_group(VxAlphaGroup group);
void vx_alpha_group(PlotState *s, int kind);

#endif
