// What a plot costs on its device, counted in a forked child: a plot whose
// work follows a number (a density factor, the size of the page) rather
// than the lines of the device runs for minutes or writes gigabytes; the
// child is ended, and the count shows it.
#ifndef VEXLAR_TESTS_SUPPORT_PLOT_COST_H
#define VEXLAR_TESTS_SUPPORT_PLOT_COST_H

#include <cstdint>
#include <functional>
#include <string>

#include "support/child.h"

struct PlotCost {
    uintmax_t bytes = 0; // of the file
    long strokes = 0;    // sent to the device
    double lines = 0;    // of the device across the longer side of the page
};

// body in a forked child in a new temporary folder, ended after 120 s and
// held to files of 16 MiB. Not a time limit: a plot that draws every one
// of a billion lines is ended there, and shows as the case's failure.
ChildResult run_cost_bounded(const std::function<int()> &body);

// Ends the plot (vxlfin) to `file` and prints what it cost, under `label`.
void finish_printing_cost(const std::string &label, const char *file);

// The cost printed under `label` in out; false when it is not there.
bool printed_cost(const std::string &out, const std::string &label, PlotCost *cost);

#endif
