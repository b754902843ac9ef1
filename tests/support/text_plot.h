// A plot on a file device set up by hand, without vxlini: the calling
// thread's record at level 1 with the device, page and resolution given, an
// empty output line buffer and a temporary plot stream. It lets the tests
// of the device seam see exactly the bytes of the calls they make, with
// nothing of the start of a plot in between.
#ifndef VEXLAR_TESTS_SUPPORT_TEXT_PLOT_H
#define VEXLAR_TESTS_SUPPORT_TEXT_PLOT_H

#include <string>

struct PlotState;

class TextPlot {
public:
    // Landscape A4 page (2969 x 2099 plot units) unless given otherwise;
    // bits per pixel 8 for VXMETA and HPGL, 24 for the others; clip window
    // the page; solid pattern with device fills; colour table entry i =
    // i * 0x010101 (grey).
    TextPlot(int device, double resolution, int page_width = 2969, int page_height = 2099);
    ~TextPlot();
    TextPlot(const TextPlot &) = delete;
    TextPlot &operator=(const TextPlot &) = delete;

    PlotState *state() const { return s_; }
    // Everything written so far, with the buffered line as vxlfin would end
    // it (a line feed when the buffer is not empty).
    std::string text();

private:
    PlotState *s_;
};

#endif
