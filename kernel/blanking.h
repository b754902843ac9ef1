// Blanking regions: areas of the page in which lines are not drawn.
//
// The regions live in one packed list of 16-bit words in the record
// (shield_list, shield_words_used of 1000 in use). An entry is a head word
// (kind x 100 + class x 10 + visibility, 0 active and 1 inactive), the id
// and the data of its kind, all in plot units with the origin offset
// included, y downwards:
//   1 rectangle          x1, y1, x2, y2 (inclusive corners)       6 words
//   2 rotated rectangle  x1, y1 (the corner it turns about), x2, y2 (the
//                        unrotated opposite corner), angle x 1000   7 words
//   3 circle             cx, cy, r                                 5 words
//   4 ellipse            cx, cy, a, b, angle x 1000                7 words
//   5 pie sector         cx, cy, r, start x 1000, end x 1000      7 words
//   6 polygon            n, then n pairs x, y                3 + 2n words
// Angles are radians, counter-clockwise on the page, brought into 0..2 pi.
//
// The class tells who stored a region: 0 the user (the shl routines), or
// the objects that store their outlines automatically while shield() has
// switched them on (shield_auto_on[class - 1]): 1 texts, 2 symbols, 3 bars,
// 4 pies, 5 legends. Such objects set shield_object_class around the store
// and back to 0.
//
// While regions exist (shield_region_count not 0) the line pipeline hands
// every segment to qqbl01, which draws the visible pieces.
#ifndef VEXLAR_KERNEL_BLANKING_H
#define VEXLAR_KERNEL_BLANKING_H

struct PlotState;

enum ShieldKind {
    SHIELD_RECTANGLE = 1,
    SHIELD_ROTATED = 2,
    SHIELD_CIRCLE = 3,
    SHIELD_ELLIPSE = 4,
    SHIELD_PIE = 5,
    SHIELD_POLYGON = 6,
};

enum ShieldClass {
    SHIELD_CLASS_USER = 0,
    SHIELD_CLASS_TEXT = 1,
    SHIELD_CLASS_SYMBOL = 2,
    SHIELD_CLASS_BARS = 3,
    SHIELD_CLASS_PIE = 4,
    SHIELD_CLASS_LEGEND = 5,
};

constexpr int kShieldWords = 1000;

// ---- Storing -------------------------------------------------------------------

// Store a region of the current shield_object_class. Kinds 1..5 take their
// data words (without head and id) in values1[0..count) and ignore values2;
// a polygon takes its count points in values1 (x) and values2 (y). Values
// are rounded with nintqq. Returns 0 when stored; 1 after warning 47 (the
// list is full) or warning 2 (a value does not fit into 16 bits).
int qqbl07(PlotState *s, int kind, const double *values1, const double *values2, int count);

// The automatic region of an object: the rectangle of w by h whose upper
// left corner is (x, y) (plot, without origin, y downwards as the record
// keeps it; no page-origin rule), turned counter-clockwise by angle
// degrees about that corner. Flushes the polyline buffer first, so that
// lines drawn before stay as they were cut. Nothing for w or h below 1.
void shield_store_box(PlotState *s, int x, int y, int w, int h, double angle);
// Remove every region of a class (shield "DELE") and compact the list.
void shield_delete_class(PlotState *s, int region_class);

// ---- Frames of user regions ----------------------------------------------------

// Flush the polyline buffer; mode 1 then saves coord_transform_on and
// plot3d_plane_state and sets both to 0, mode 2 restores them.
void qqbl09(PlotState *s, int mode);
// The outline of the polygon x, y (plot, origin included) moved outwards by
// offset: each edge shifted to its left on the page, the corners where the
// shifted edges meet.
void qqbl08(PlotState *s, const double *x, const double *y, int n, double offset);

// ---- Cutting ---------------------------------------------------------------------

// Draw the segment (x1, y1) - (x2, y2) (absolute plot coordinates, the
// device pen at the start), leaving out the pieces inside active regions.
// Declared in kernel/line_pipeline.h, which calls it.
void qqbl01(PlotState *s, double x1, double y1, double x2, double y2);
// 3 (move) when the point lies in an active region, else 2 (draw).
int qqbl06(const PlotState *s, double x, double y);
// Draw to (x, y) with blanking: op 2 cuts the segment from shield_last_pos
// when regions exist; other ops go to xjdraw. (x, y) becomes
// shield_last_pos.
void qqbldr(PlotState *s, double x, double y, int op);
// Keep the cut points xs, ys[0..count) that lie strictly between the ends
// of the segment along its dominant axis, ordered in the direction of
// travel. Returns how many remain.
int qqrmsr(double x1, double y1, double x2, double y2, double *xs, double *ys, int count);

#endif
