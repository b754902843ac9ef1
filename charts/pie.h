// Pie charts: what the drawing of the segments (pie_chart.cpp) and their
// labels (pie_labels.cpp) share.
#ifndef VEXLAR_CHARTS_PIE_H
#define VEXLAR_CHARTS_PIE_H

#include <string>
#include <vector>

struct PlotState;

// The pie in plot units (without origin): centre, radius, and for 3D pies
// the vertical semi-axis of the top ellipse and the height of the wall.
struct PieShape {
    int cx = 0, cy = 0, R = 1;
    bool three_d = false;
    int Ry = 1, th = 0;

    // The distance of the ellipse's edge from its centre at angle a
    // (degrees); R for 2D pies.
    double radius_at(double a) const;
};

// One segment: its value, angles (degrees, counter-clockwise from the
// positive x direction) and label.
struct PieSegment {
    int iseg = 0;         // 1-based
    int slot = 1;         // 1..30: which cycle entries and colours it takes
    double value = 0;     // the absolute value
    double percent = 0;
    bool negative = false;
    double start = 0, end = 0, mid = 0;
    bool whole = false;   // the one segment of the whole circle
    double span = 0;      // end - start, one turn at most
    // The lines of the label box: the non-empty buffer lines, then the
    // value lines; and the box size (0 by 0 without lines).
    std::vector<std::string> lines;
    int box_w = 0, box_h = 0;
};

// What the callback may change for a segment before it is drawn.
struct PieSegmentState {
    int nrad = 0, noff = 0;
    double angle = 0;
    int nvx = 0, nvy = 0, idrw = 1, iann = 1;
    int ox = 0, oy = 0; // the explosion vector from noff and angle
};

// The label lines and the box size of a segment: nlin lines of the legend
// buffer buf from line (iseg - 1) nlin + 1 on, as far as they exist, and
// the value lines of pie_label_kind.
void pie_label_lines(PlotState *s, const char *buf, int nlin, PieSegment *seg);

// Draw the label of a segment (labels come before their segment). widest:
// the widest box of the chart, for aligned labels. Returns true when it
// stored a blanking region that the caller removes (shlres) once the
// segment is drawn.
bool pie_label_draw(PlotState *s, const PieShape &pie, const PieSegment &seg, const PieSegmentState &st,
                    int widest);

#endif
