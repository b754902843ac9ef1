/*
 * Brackets a test's plot: the opening call puts size, format and file name into the global state
 * before vxlini and the colours after it; the closing call ends that plot.
 */
#include "output/image_test_support.h"

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_test_support.h"
#include "support/capture.h"
#include "vexlar.h"

PlotState *open_image_plot(const char *device, int fmt, int w, int h, const std::string &file)
{
    metafl(device);
    PlotState *s = qqgglb();
    s->image_format = fmt;
    s->win_place_mode = 2;
    s->win_user_width = w;
    s->win_user_height = h;
    if (!file.empty()) {
        setfil(file.c_str());
        filmod("DELE");
    }
    // Captured output is dropped here, so start-up messages never reach a test's own capture.
    capture_stdout([] { vxlini(); });
    errmod("PROT", "OFF");
    const auto table = make_table();
    for (int i = 0; i < 256; ++i) s->colour_table[i] = table[i];
    qqvvlt(s, 1, table.data());
    return s;
}

std::string end_image_plot()
{
    return capture_stdout([] { vxlfin(); });
}
