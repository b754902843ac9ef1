// Plots for the image tests: a raster device of a chosen size and image
// format, with the colour table of make_table().
#ifndef VEXLAR_TESTS_OUTPUT_IMAGE_TEST_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_IMAGE_TEST_SUPPORT_H

#include <string>

struct PlotState;

// A plot on device (a raster keyword) of w x h pixels in image format fmt,
// warnings on, the protocol off; file names the plot file (replacing an
// old one) unless empty.
PlotState *open_image_plot(const char *device, int fmt, int w, int h, const std::string &file = "");
// vxlfin; what it printed.
std::string end_image_plot();

#endif
