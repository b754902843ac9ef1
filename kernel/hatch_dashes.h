// Crowded dashed hatch lines: what the dashes of the lines that land on one
// line of the device mark there together.
//
// The dash phase runs on from line to line, so lines on one device line
// start their dashes in phases of their own, and together they mark the
// union of their marks. Along the edges between two vertices the lengths of
// the lines change linearly from line to line, so the phase in which line g
// of a run starts a piece is quadratic in g: c + a g + b g (g - 1) / 2,
// modulo the period of the pattern. Which phases the lines of a run start
// from matters only to half a line of the device: the period is cut into
// bins that wide, and the bins the phases fall in are found with work
// bounded by the bins, not by the number of lines (stretches where every
// q-th phase moves on by less than a bin are taken as arcs). Where every
// bin is hit, the marks of the lines cover the line of the device.
#ifndef VEXLAR_KERNEL_HATCH_DASHES_H
#define VEXLAR_KERNEL_HATCH_DASHES_H

#include "kernel/line_pipeline.h"

struct VxPhaseSpan {
    double from, to;
};

struct VxPhaseBins {
    double period; // of the dash pattern (VxDashMarks)
    double bin;    // period / count
    int count;     // bins
    int hit;       // bins that a phase fell in
    double *lo, *hi; // per bin: the lowest and highest phase in it (lo > hi: none)
    // Per bin, the first bin from it on that a phase does not fill whole
    // (count where none): arcs pass over the bins they filled before, so
    // that covering the bins costs their number, however many arcs cross
    // them. And the bins touched since they were cleared.
    int *open;
    int *touched;
    int touched_n;
    // Work space of the ink set: one span per bin and mark, and the set.
    VxPhaseSpan *spans;
    double *from, *to;
    int marks; // marks it has room for
    bool lent; // its room is the thread's, lent to one row after another
    // Gaps between the phases no wider than this the marks close (their
    // longest and the join): once every gap is that narrow, the ink is the
    // whole period and the bins need no more phases (0: never).
    double enough;
    int check_at; // the count of bins hit at which the gaps are looked at next
};

// Bins of the period, each at most `apart` wide (at most 4096 of them),
// with room for the ink of `marks` marks. False without memory.
bool vx_phase_bins_open(VxPhaseBins *b, double period, double apart, int marks);
void vx_phase_bins_close(VxPhaseBins *b);
// No phase in any bin.
void vx_phase_bins_clear(VxPhaseBins *b);

// The phases c + a g + b g (g - 1) / 2 (mod the period) of the lines
// g = first .. first + count - 1 into the bins. A phase is placed to within
// a bin, no closer: stretches where each q-th phase moves on by less than a
// bin fill the arc they sweep. Stops once every bin is hit.
void vx_phase_hits(VxPhaseBins *b, double c, double a, double bq, double first, double count);

// The z (mod the period) for which z + o falls in a mark for some hit
// phase o, as a phase set. Intervals closer than `join` are joined (a gap
// that narrow shows on no line of the device); a set that covers the whole
// period is one interval of a whole period. The set's arrays are the bins'
// work space.
VxPhaseSet vx_phase_ink(VxPhaseBins *b, const VxDashMarks &marks, double join);

#endif
