// The CGM device's table and what is built of its writer.
#include "output/cgm.h"

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"

// The path writer waits for the CGM writer; until then a CGM file holds
// its colour elements only.
void drwcgm(PlotState *, double, double, int) {}

namespace {

// Two VDC units per tenth of a millimetre at scale 1.
double cgm_resolution(const PlotState *s) { return 2.0 * vx_page_scale(s); }

// The metafile header (inicgm mode 1) comes here.
int cgm_begin(PlotState *) { return 0; }

// The pending polyline (drwcgm 999) and the end of the picture and the
// metafile (the bytes 00 A0 00 40 through qqsbuf) come here.
int cgm_end(PlotState *) { return 1; }

// A new picture (inicgm mode 2) comes here.
void cgm_new_page(PlotState *) {}

void cgm_point(PlotState *s, double u, double v, int op) { drwcgm(s, u, v, op); }

// The pending polyline, then the LINE COLOUR element: "P", 0x83, R, G, B, 0.
void cgm_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    drwcgm(s, 0, 0, PATH_FLUSH);
    const char element[6] = {'P', static_cast<char>(0x83), static_cast<char>(c.red), static_cast<char>(c.green),
                             static_cast<char>(c.blue), 0};
    qqsbuf(s, element, 6);
}

constexpr DeviceOps kCgmOps{
    .family = DeviceFamily::Cgm,
    .mapping = DeviceMapping::Upright,
    .plot_file = PlotFile::Binary,
    .line_buffer = LineBuffer::Records,
    .bits_per_pixel = 24,
    .colour_traits = COLOUR_PAPER | COLOUR_PAPER_WHITE | COLOUR_PAPER_ROLES | COLOUR_FIXED_ROLES,
    .driver = "vxldrv",
    .driver_paper_options = true,
    .resolution = cgm_resolution,
    .begin_plot = cgm_begin,
    .end_plot = cgm_end,
    .new_page = cgm_new_page,
    .point = cgm_point,
    .colour = cgm_colour,
};

const bool g_registered = vx_register_device(DEV_CGM, DEV_CGM, &kCgmOps);

} // namespace
