// Ending a plot: vxlfin finishes pending work, lets the device write its
// trailer, closes the plot file and prints the end-of-run protocol.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/truetype_text.h"
#include "kernel/user_code.h"

extern "C" {

VXL_API void vxlfin(void)
{
    PlotState *s = jqqlev(1, 3, "vxlfin");
    if (s == nullptr || vx_refused_in_user_code(s, "vxlfin")) return;
    qqstrk(s);
    // Pending 3D work is finished first: a depth sort is drawn, z-buffer
    // output ended. Image mode still on ends as imgfin ends it.
    vx_run_plot_end(s);
    // An open transparency group is blended before the picture is written.
    if (s->colour_alpha_depth != 0) vx_alpha_group(s, 2);
    const DeviceOps *ops = vx_ops(s);
    // The device's trailer, and the protocol's file flag (1 names the plot
    // file, 0 names none).
    int flag = ops->end_plot != nullptr ? ops->end_plot(s) : 1;
    // The text formats and CGM end their last line.
    vx_end_line_buffer(s);
    // The plot file takes its name now that it is complete. One that could
    // not be written whole is gone (an earlier file of its name stays): the
    // protocol names no file, and symfil has none to hand over.
    const bool kept = vx_close_plot_stream(s);
    std::free(s->file_line_buffer);
    s->file_line_buffer = nullptr;
    // A TrueType font serves one plot.
    qqttf3(s);
    s->plot_level = 0;
    s->file_plot_state = kept ? 1 : -1;
    if (!kept) flag = 0;
    vx_end_protocol(s, flag);
    // The plot is over, and with it a stream that unit() gave for it: its
    // caller may close it now. Later messages go to standard output.
    if (s->msg_output_stream != s->msg_error_file) s->msg_output_stream = nullptr;
    if (ops->closed != nullptr) ops->closed(s);
}

} // extern "C"
