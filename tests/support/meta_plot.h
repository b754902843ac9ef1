// A drawing made on the text metafile with a fresh library and read back
// in plot coordinates: the geometry oracle of the drawing tests.
#ifndef VEXLAR_TESTS_SUPPORT_META_PLOT_H
#define VEXLAR_TESTS_SUPPORT_META_PLOT_H

#include <functional>
#include <string>
#include <vector>

#include "support/vxmeta.h"

struct PlotState;

struct MetaDrawing {
    bool ok = false;                     // the body ended with 0 and the file was read
    std::string out;                     // what the plot printed (the protocol is off)
    std::string error;                   // why not ok
    std::vector<MetaPolyline> polylines; // in plot coordinates: origin upper left, y down
    std::vector<int> colours;            // every colour record, in file order
};

// Run body between vxlini and vxlfin on device VXMF with the default page
// (2969 x 2099 plot units) and read what reached the file.
MetaDrawing draw_on_vxmeta(const std::function<void(PlotState *)> &body);

#endif
