// The round axis systems: the polar system (grafp) and the Smith chart
// (grafr) share their placement in the axis rectangle and the drawing of an
// angle axis around a circle.
//
// (x0, y0) is the centre and r the radius of a circle in plot units
// without the origin offset; angles are radians, counter-clockwise on the
// page.
#ifndef VEXLAR_CHARTS_ROUND_AXES_H
#define VEXLAR_CHARTS_ROUND_AXES_H

struct PlotState;

// The values of the axis settings that the round axes read.
namespace round_axis {
enum { kTickLabe = 0, kTickReve = 1, kTickCent = 2 };  // tick_pos
enum { kLine = 0, kTick = 1, kLabe = 2, kName = 3 };    // axis_part_colour
constexpr int kNoLabels = 0;                            // label_type NONE
} // namespace round_axis

// Where a round system lies in the rectangle of the user's axis lengths.
struct RoundPlacement {
    int nx, ny;  // the user's axis lengths
    int n;       // the side of the circle's square, min(nx, ny)
    int xs, ys;  // lower left corner of that square
};

// Open a round system: remember the user's axis lengths and make both
// the side of the circle's square until end_round_system.
RoundPlacement begin_round_system(PlotState *s);
// Place the system in the rectangle of the user's axis lengths: by
// axis_origin when it is placed by its origin (axsorg), which then moves
// axis_pos, else around the centre of the rectangle at axis_pos, which
// becomes axis_origin. The X and Y plot positions of the conversion become
// the corner of the circle's square. Then centre the system on the page
// when that was asked for (center) and set its clipping window to the
// user's rectangle.
void place_round_system(PlotState *s, RoundPlacement *p);
// Give the axis lengths back to the user.
void end_round_system(PlotState *s, const RoundPlacement &p);

// A whole angle axis from value a to value e around the circle, with
// labels from org in steps of step: circle, ticks, labels and name.
void qqypax(PlotState *s, double a, double e, double org, double step, int x0, int y0, int r, const char *name);
// The circle, while the Y axis line is on, in the Y LINE colour, unfilled.
void qqyplin(PlotState *s, int x0, int y0, int r);
// One tick of length len at the angle, placed by the Y tick position.
void qqyptic(PlotState *s, int x0, int y0, int r, int len, double angle);
// Label i with value v at the angle (Y label settings); returns its length.
int qqyplab(PlotState *s, int x0, int y0, int r, int i, double v, double angle);
// The name below the circle, clear of the widest label (labelwidth).
void qqypnam(PlotState *s, int x0, int y0, int r, int labelwidth, const char *name);
// The frame circles of the axis system.
void qqypfrm(PlotState *s, int x0, int y0, int r);

// A full circle about (x0, y0) as the kernel's figures draw it: outlined
// while area outlines are on, filled with the current pattern unless it is
// empty, in the current dash pattern.
void round_circle(PlotState *s, int x0, int y0, int r);

#endif
