// What the two halves of the axis drawing share: the ticks and lines
// (axis_drawing.cpp) and the labels (axis_labels.cpp) read the same label
// and tick settings and hold to the same limits on the number of marks.
#ifndef VEXLAR_CHARTS_AXIS_DRAWING_H
#define VEXLAR_CHARTS_AXIS_DRAWING_H

#include <cmath>

namespace axis_drawing {

// Label types.
enum {
    kNone = 0, kFloa = 1, kExp = 2, kLog = 3, kClog = 4, kElog = 5, kMap = 6, kDmap = 7, kLmap = 8, kTime = 9,
    kHour = 10, kSeco = 11, kMyla = 12, kFexp = 13, kDate = 14, kMapn = 15, kXexp = 16
};
// Label categories.
enum { kNumeric = 0, kTimeCategory = 1, kMapCategory = 2, kDateCategory = 3 };
// Tick positions, label positions.
enum { kTickLabe = 0, kTickReve = 1, kTickCent = 2 };
enum { kLabelTick = 0, kLabelCent = 1, kLabelShif = 2 };

// An axis with more labels or ticks than this draws none of them: such a
// step against such a range is a mistake, and drawing it would take hours.
constexpr double kMaxLabels = 10000;
constexpr double kMaxTicks = 1000000;
constexpr int kMaxMonthTicks = 100000;
// Nor does an axis whose labels or ticks would lie closer together than its
// plot units can show apart (one label, four ticks to a unit of its length):
// on any page that is a wrong step, and the marks would only pile up bytes.
constexpr double kLabelsPerUnit = 1;
constexpr double kTicksPerUnit = 4;

inline bool marks_fit(double count, int len, double per_unit, double most)
{
    return count < most && count <= per_unit * (std::fabs(static_cast<double>(len)) + 1.0);
}

// The index of an axis (0 X, 1 Y, 2 Z) from the kind of its drawing
// (1 X, 2 Y, 3 Z).
inline int axis_index(int kind) { return kind == 1 ? 0 : kind == 2 ? 1 : 2; }

} // namespace axis_drawing

#endif
