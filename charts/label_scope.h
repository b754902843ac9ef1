// What the labels of an axis need while they are measured and drawn, shared
// by the axis drawing and the round axes of polar systems and Smith charts.
#ifndef VEXLAR_CHARTS_LABEL_SCOPE_H
#define VEXLAR_CHARTS_LABEL_SCOPE_H

#include <cstdint>

#include "kernel/text_engine.h"

struct PlotState;

// Text settings that the labels of axis i (0 X, 1 Y, 2 Z) need while they
// are drawn or measured: mixed alphabets on and TeX off for power, EXP and
// map labels, the exponent alphabet of XEXP labels, the accent shift of
// German and Spanish dates; and number labels taken whole at any length
// (WholeTexts). Restored when the scope ends.
class LabelTextScope {
public:
    LabelTextScope(PlotState *s, int i, int log);
    ~LabelTextScope();
    LabelTextScope(const LabelTextScope &) = delete;
    LabelTextScope &operator=(const LabelTextScope &) = delete;

private:
    PlotState *s_;
    int32_t control_, tex_, mixed_on_;
    int32_t slot_[3];
    int32_t eu_on_;
    int32_t eu_chars_[8];
    WholeTexts whole_;
};

// Select the colour of one part of an axis: its own, or start_colour (the
// colour current when the axis started) for -1.
void part_colour(PlotState *s, int colour, int start_colour);
// The tick length that ticks of axis i add to distances from the axis:
// the major length for LABE ticks, half of it for CENT, 0 for REVE or no
// ticks.
int tick_reach(const PlotState *s, int i);

#endif
