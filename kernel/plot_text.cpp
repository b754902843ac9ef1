// The text lines of the plot file.
#include "kernel/plot_text.h"

#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"

// ---- The plot file ---------------------------------------------------------------

void vx_plot_write(PlotState *s, const char *text)
{
    if (s->file_plot_stream == nullptr || text == nullptr) return;
    ByteSink sink = vx_file_sink(s->file_plot_stream);
    sink.put(text);
}

void vx_plot_write(PlotState *s, const TextLine &line)
{
    // The warning comes before the stream test, so a failed line is reported even when no plot
    // file is open.
    if (line.failed()) warnin(s, Warning::NoMemory);
    if (s->file_plot_stream == nullptr) return;
    ByteSink sink = vx_file_sink(s->file_plot_stream);
    sink.put(line.text(), static_cast<std::size_t>(line.length()));
}

void vx_plot_pack(PlotState *s, const TextLine &line)
{
    // The warning does not end the call: whatever text the line holds still goes to the packer.
    if (line.failed()) warnin(s, Warning::NoMemory);
    qpsbuf(s, line.text(), line.length());
}
