// Filled triangles on the current device.
#include "output/triangle_fill.h"

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "output/postscript.h"

void qqftri(PlotState *s, const double x[3], const double y[3], int orientation, int colour)
{
    (void)orientation;
    qqsclr(s, colour);
    if (vx_device_family(s->dev_code) == DeviceFamily::PostScript) {
        double u[3], v[3];
        for (int i = 0; i < 3; ++i)
            vx_map_point(s, DeviceMapping::Paper, x[i] + s->origin_x, y[i] + s->origin_y, &u[i], &v[i]);
        psc_triangle(s, u, v);
        return;
    }
    // Screens and the memory raster have triangle fills of their own, which
    // take over here as they are built; until then they and every other
    // device fill through the area seam.
    double px[3] = {x[0], x[1], x[2]}, py[3] = {y[0], y[1], y[2]};
    dareaf(s, px, py, 3);
}
