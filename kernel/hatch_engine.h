// The hatch engine: one scan-line filler behind every fill of the library
// (the area seam's hatch patterns, solid fills on devices without a fill
// of their own, shaded characters of the vector and TrueType fonts, map
// shadings and logos). Its rooms:
//   hatch_scan.cpp    scan lines and their crossings with the polygons
//   hatch_runs.cpp    lines that crowd the device, drawn run by run
//   hatch_bands.cpp   what crowded strokes paint together, as polygons
//   hatch_dashes.cpp  crowded dashed lines
//   hatch_fill.cpp    the fill itself and the fillers that call it
//   hatch_sight.cpp   what the page shows of a fill
//
// A fill scans a shape (polygons filled by the even-odd rule, or their
// complement in a band) with lines parallel to the x axis of its frame
// (hatch_sight.h); each piece of a line is handed to a line callback that
// draws it through the line pipeline. Where more lines fall on one line of
// the device than it can tell apart, the engine works out what they paint
// together and draws that, so that the work follows what the device shows.
#ifndef VEXLAR_KERNEL_HATCH_ENGINE_H
#define VEXLAR_KERNEL_HATCH_ENGINE_H

#include <cmath>

#include "kernel/areas.h"
#include "kernel/hatch_sight.h"

struct PlotState;

// ---- Scan lines and crossings (hatch_scan.cpp) ------------------------------------

// The edge from (xv, yv) to (xw, yw), and where it crosses the scan line
// at e: the same number, to the last place, wherever it is worked out. Its
// id is the index of its first vertex (in the order of the polygon) among
// all vertices of the shape.
struct VxEdge {
    double xv, yv, xw, yw;
    long id;
};

inline double vx_edge_crossing(const VxEdge &g, double e)
{
    return g.xv + (e - g.yv) / (g.yw - g.yv) * (g.xw - g.xv);
}

// The intersections collected for one scan line: xs[0..count) while count
// stays within capacity, and their edges in edges[0..count) where edges is
// given; count goes on beyond it.
struct VxCrossings {
    double *xs;
    int capacity;
    int count;
    VxEdge *edges = nullptr;
    void add(double x, const VxEdge &g)
    {
        if (count < capacity) {
            xs[count] = x;
            if (edges != nullptr) edges[count] = g;
        }
        ++count;
    }
};

// Keep each value of the sorted xs[0..m) that comes an odd number of times
// once: equal neighbours cancel in pairs, so a vertex touching the scan line
// from one side gives no dot. Returns the number of values left.
int vx_cancel_pairs(double *xs, int m);
// Sort xs[0..m) ascending through gksort and the links (m + 2 ints), then
// vx_cancel_pairs.
int vx_sort_and_cancel(double *xs, int m, int *xlinks);

// The polygons of a fill: counts[k] vertices for polygon k, one polygon
// after the other in x, y (frame coordinates), and every polygon's
// y-sorted chain in its own part of links (counts[k] + 2 entries each).
// Mode 0 fills the polygons by the even-odd rule; mode 1 their complement
// along each line from h to l (which, with map_outline, follow the outline
// of an elliptical map from line to line, found from `latitude`).
struct VxHatchShape {
    const double *x, *y;
    const int *counts;
    int npoly;
    int *links;
    int mode;
    double h, l;
    bool map_outline;
    float latitude;
};

// Sort every polygon's chain into its part of links (links_size entries);
// the number of vertices in *vertices. False when a count is negative or
// the chains do not fit.
bool vx_shape_chains(VxHatchShape &shape, int links_size, long *vertices);

// The crossings of every polygon with the scan line at e into c, unsorted,
// with their edges where c keeps them: finished vertices leave the chains
// for good (a walk at a lower e after it would miss edges). *next receives
// the height of the lowest vertex above e: up to there the same edges
// cross every scan line.
void vx_shape_crossings(const VxHatchShape &shape, double e, VxCrossings &c, double *next);

// The map's outline: the latitude where the left edge of the map crosses
// the scan line at e, searched downwards from *latitude; the ends h and l
// of the line on that latitude.
void vx_map_outline_ends(PlotState *s, double e, float *latitude, double *h, double *l);

// The pieces of one scan line through the m sorted crossings xs, each
// handed to piece(start, end) in the order and direction they are drawn:
// mode 1 the parts of the line from h to l outside the polygons (from the
// left), mode 0 the parts inside them, from their second crossing to their
// first.
template <typename Piece> void vx_scan_pieces(int mode, const double *xs, int m, double h, double l, Piece piece)
{
    if (mode == 1) {
        double from = h;
        for (int j = 0; j + 1 < m; j += 2) {
            piece(from, xs[j]);
            from = xs[j + 1];
        }
        piece(from, l);
        return;
    }
    for (int j = 0; j + 1 < m; j += 2) piece(xs[j + 1], xs[j]);
}

// The piece from start to end cut to t1..t2 (what a 3D plane shows of its
// line), in the same direction, into out; false when nothing is left.
inline bool vx_cut_piece(double start, double end, double t1, double t2, double out[2])
{
    if (start >= end) {
        out[0] = std::fmin(start, t2);
        out[1] = std::fmax(end, t1);
        return out[0] >= out[1];
    }
    out[0] = std::fmax(start, t1);
    out[1] = std::fmin(end, t2);
    return out[0] <= out[1];
}

// ---- The fill (hatch_fill.cpp) --------------------------------------------------

// What one scan line meets: its crossings (m sorted and cancelled in the
// fill's xs, or `count` unsorted with their edges), the ends h and l of
// mode 1, and on a 3D plane the part t1..t2 that the page shows (shown
// false: none).
struct VxScanLine {
    int count, m;
    double h, l;
    double t1, t2;
    bool shown;
    double next_vertex;
};

// How lines that crowd the device are drawn (vx_merge_kind).
enum class VxMerge {
    Every, // every line, crowded or not
    One,   // one line stands for the lines that reach the device alike
    Ends,  // the first and the last of them: within a line of the device of all
    Cover, // lines of them close enough that their strokes overlap
    Band,  // the union of their strokes as polygons
};

// One fill under way: the shape, its frame and scan lines, the callback
// and what the page shows of it.
struct VxHatchFill {
    PlotState *s;
    VxHatchShape shape;
    VxHatchFrame frame;
    double base, spacing; // line k lies at base + k spacing
    int nmax;
    double *xs;
    int *xlinks;
    HatchLine line;             // draws one piece, given in the frame
    bool dashes;                // the callback walks the dash pattern
    bool grouped;               // lines are grouped (drawn, left out)
    const VxPlaneSight *plane;  // on a 3D plane: what it shows
    double device;              // vx_device_line_apart
    VxMerge merge;
    double alike_line;          // the grid, in device units, on which lines reach the device alike
    VxFrameCircle circle;       // the clipping circle in the frame

    double at(double k) const { return base + k * spacing; }
    // The crossings of line k into xs, unsorted (their edges into edges
    // where given), the ends of mode 1 and the slice of a plane; false
    // after warning 26 (the fill has ended).
    bool scan(double k, VxScanLine *sl, VxEdge *edges = nullptr);
    // The part t1..t2 of line e that the page shows (a 3D plane's slice,
    // a clipping circle's chord), into sl; shown false where none.
    void slice(double e, VxScanLine *sl) const;
    // The crossings of a scanned line sorted and cancelled (sl->m).
    void sort(VxScanLine *sl) const;
    // Line k through the m sorted crossings xs drawn: each piece through
    // the callback, on a 3D plane cut to what the page shows of it.
    void draw(double k, const VxScanLine &sl, const double *xs) const;
    // The length that line k (sorted crossings xs) draws.
    double drawn_length(const VxScanLine &sl, const double *xs) const;
};

// Warning 26 with the count, and the fill ends.
void vx_too_many_crossings(PlotState *s, int count);

// ---- Grouping of hatch lines (hatch_fill.cpp) ---------------------------------------

// Lines are grouped (so many drawn, so many left out) for every kind except
// 1 and 5, with the counts of the last pattern of kind 2, 3 or 4.
bool vx_groups_lines(const PlotState *s);
// Advance the group counters by one scan line; pattern_fill_skip then
// tells whether that line is left out.
void vx_group_step(PlotState *s);
// Advance the group counters by `lines` scan lines at once.
void vx_group_advance(PlotState *s, double lines);

// The counters of the grouping as they stand after a scan line.
struct VxGroupState {
    int32_t drawn, left, skip;
};
VxGroupState vx_group_state(const PlotState *s);
void vx_set_group_state(PlotState *s, const VxGroupState &g);

// The scan lines from k to kb (the grouping's counters as after line k):
// the first and the last that the grouping draws (NaN when it draws none)
// and how many it draws. The counters are left as after line kb.
struct VxDrawnLines {
    double first, last, count;
};
VxDrawnLines vx_drawn_lines(PlotState *s, bool grouped, double k, double kb);

// The lines that the grouping draws from line k on (the counters as after
// line k): their offsets from k within one period of `period` lines (at
// most 64 of them, n), every period on. The counters are left as they were.
struct VxGroupOffsets {
    int period, n;
    int at[64];
};
VxGroupOffsets vx_group_offsets(PlotState *s, bool grouped, double lines);

// The last line from k on, at most `limit`, for which alike(j) holds, as
// it holds for k: gallop (k + 1, k + 2, k + 4, ...) while it holds, then
// halve the gap to the first line where it does not. Along the edges
// between two vertices every end moves one way, so lines between two alike
// are alike too. alike gives 1, 0, or -1 after warning 26 (then NaN).
template <typename Alike> double vx_last_alike(double k, double limit, bool alone, Alike alike)
{
    double same = k, beyond = limit + 1.0;
    for (double step = 1.0; !alone && same < limit; step *= 2.0) {
        const double j = std::fmin(k + step, limit);
        const int a = alike(j);
        if (a < 0) return NAN;
        if (a == 0) {
            beyond = j;
            break;
        }
        same = j;
    }
    while (beyond - same > 1.0) {
        const double j = same + std::floor((beyond - same) / 2.0);
        const int a = alike(j);
        if (a < 0) return NAN;
        if (a > 0)
            same = j;
        else
            beyond = j;
    }
    return same;
}

// ---- Crowded lines (hatch_runs.cpp) ---------------------------------------------------

// How the device takes lines that crowd it (its table's grain, pen, finer
// and band): the union of their strokes as polygons where a viewer may
// render the file finer than its grain and the device fills them; one line
// for those that reach it alike where it keeps its points on its grain and
// nothing after the rounding tells them apart; and elsewhere, or where
// blanking regions, a hidden-line horizon, widths drawn as parallel lines,
// a parallel offset or a clipping circle come between, lines enough to
// stand for them.
VxMerge vx_merge_kind(const PlotState *s);
// The grid, in device units, on which lines of a run reach the device
// alike: the grain, or for Cover half the pen where that is coarser (lines
// whose ends lie that close are covered by the strokes of the first and
// the last).
double vx_alike_line(const PlotState *s, VxMerge merge);

// Work room of a stretch of crowded lines, for nmax crossings.
// The edges that line k crosses and their order; line k's crossings in
// that order (firsts) and sorted and cancelled (sorted); the crossings of
// two other lines (other, second); where line k's pieces reach the device.
struct VxStretchRoom {
    VxEdge *edges = nullptr;
    double *sorted = nullptr, *firsts = nullptr, *other = nullptr, *second = nullptr, *device = nullptr;
    int *order = nullptr, *kept = nullptr; // kept: the edges of the crossings that cancelling keeps
    bool open(int nmax);
    ~VxStretchRoom();
};

// The lines from k on that cross the edges line k crosses, in the order in
// which it crosses them (up to the next vertex, to where two crossings
// meet, to where an edge meets a clipping circle and, along the outline of
// a map, while its ends stay): their crossings are worked out from those
// edges, without a walk of the polygons. Built from line k scanned with its
// edges into the room.
struct VxStretch {
    VxHatchFill &f;
    const VxStretchRoom &room;
    double k;
    int count, m; // crossings of line k, and those left after cancelling
    VxScanLine first;
    bool ordered; // line k's crossings all compare
    // Line j's crossings, in k's order, into the room's other (its ends
    // and slice into *sl); false where they are not in that order, or
    // cancel otherwise.
    bool line(double j, VxScanLine *sl);
    // The last line, at most `to`, that lies below the next vertex above
    // line k and within the fill.
    double below_vertex(double to, double end) const;
};

// Open a stretch at line k (scanned with its edges into room.edges).
VxStretch vx_stretch(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl);

// Line k crowds the device with the lines after it: lines of its stretch up
// to `to` (and at most to the height `end`) drawn as f.merge says, one run.
// Returns the last line handled.
double vx_crowded_run(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl, double to,
                      double end);

// Line k crowds the device with solid lines: the lines from k on, up to
// `to` and the height `end`, while they crowd it (on a 3D plane), drawn
// piece by piece (hatch_sweep.cpp): the pieces between the same two sides
// on consecutive lines are one run until their sides change, drawn as
// f.merge says. sl: line k scanned with its edges into the room. Returns the
// last line handled; NaN after warning 26.
double vx_crowded_sweep(VxHatchFill &f, const VxStretchRoom &room, double k, VxScanLine sl, double to, double end);

// One run of a stretch from line k on, at most to line `to`: the lines that
// reach the device alike (One, Ends, Cover), or whose strokes overlap
// (Band), drawn as f.merge says, with the grouping's counters and the dash
// phase as after every line of the run. Returns its last line.
double vx_stretch_run(VxStretch &st, double k, double to);

// The last line from j on, at most `to`, of a stretch that reaches the
// device as line j does.
double vx_alike_until(VxStretch &st, double j, double to);

// The lines that stand for the lines k .. kb of a stretch (d: those that
// the grouping draws) as f.merge says, into lines (at most `most`): One the
// first; Ends the first and the last; Cover and Band lines from the first
// to the last whose strokes overlap on the page. Returns their number.
int vx_standing_lines(VxStretch &st, double k, double kb, const VxDrawnLines &d, double *lines, int most);

// Line j of a stretch drawn from its crossings: the room's sorted for line
// k, else the room's other (as st.line left them).
void vx_draw_stretch_line(const VxStretch &st, double j, const VxScanLine &sl);

// ---- Bands (hatch_bands.cpp) -------------------------------------------------------

// The pen of the device's strokes on the page (plot units) and its cap; false
// where the device does not tell it.
struct VxPen {
    double width;
    int cap; // 0 butt, 1 round, 2 projecting square
};
bool vx_device_pen(const PlotState *s, VxPen *pen);

// Paint the union of the strokes of the lines from height ea to eb of one
// piece: its sides lo and hi at ea and at eb bound a trapezoid of the
// frame; cut to what a 3D plane shows, placed on the page and grown by the
// pen, it is filled by the device in the current colour, cut to the
// clipping window. False where the device took no band.
bool vx_band_piece(const VxHatchFill &f, double ea, double lo_a, double hi_a, double eb, double lo_b, double hi_b,
                   const VxPen &pen);

// ---- Crowded dashed lines (hatch_dashes.cpp) ---------------------------------------

// Line k crowds the device with dashed lines: the row of lines that reach
// the device's line with it drawn as what their dashes mark there. Returns
// the last line of the row; NaN after warning 26. key keeps the place and
// direction at which rows are counted from row to row.
struct VxRowKey {
    double x;
    VxDeviceAcross across;
};
double vx_dashed_row(VxHatchFill &f, const VxStretchRoom &room, double k, const VxScanLine &sl, double to,
                     double end, VxRowKey *key);

// Lines k .. last of a stretch drawn run by run (vx_stretch_run; the
// grouping's counters as after line k); `solid` draws them without their
// dashes.
void vx_draw_runs(VxStretch &st, double k, double last, bool solid);
// Every line from k to last of a stretch drawn as it is (the grouping's
// counters as after line k).
void vx_draw_each(VxStretch &st, double k, double last);

#endif
