// The text lines of the plot file, built with the text-line builder of
// every writer (base/byte_sink.h).
#ifndef VEXLAR_KERNEL_PLOT_TEXT_H
#define VEXLAR_KERNEL_PLOT_TEXT_H

#include "base/byte_sink.h"

struct PlotState;

// Text straight to the plot file (file_plot_stream; nothing without one).
// Write errors stay in the stream and vxlfin reports them once; a failed
// line gives warning 53.
void vx_plot_write(PlotState *s, const char *text);
void vx_plot_write(PlotState *s, const TextLine &line);
// A line through the 80-column packer of the plot file (qpsbuf).
void vx_plot_pack(PlotState *s, const TextLine &line);

#endif
