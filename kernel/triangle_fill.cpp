// The flat-filled triangle of the depth sort, the 3D primitives, image
// mapping and the colour plots: the device's fill of pixel triangles where
// it has one (the memory raster), the device's triangle record where it has
// one (the PostScript family's "tri"), else the area seam.
#include <cmath>

#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/state.h"

namespace {

// The devices' own fills leave out what only the area seam does: blanking
// regions, projection onto a plane of the 3D box, map projections that
// bend straight edges.
bool fast_fill(const PlotState *s)
{
    return s->shade_hardware_fill != 0 && s->shield_region_count == 0 && s->plot3d_plane_state != 1 &&
           s->proj_type < 30;
}

int pixel(double v)
{
    constexpr double limit = 1073741824.0;
    if (!(v > -limit)) return -1073741824;
    return v > limit ? 1073741824 : static_cast<int>(v + 0.5);
}

} // namespace

void qqftri(PlotState *s, const double x[3], const double y[3], int orientation, int colour)
{
    (void)orientation;
    // A triangle with a non-finite corner is not drawn, as a line through a
    // non-finite point is not.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return;
    qqsclr(s, colour);
    const bool fast = fast_fill(s);
    const DeviceOps *ops = vx_ops(s);
    if (fast && ops->pixel_triangle != nullptr) {
        int u[3], v[3];
        const double r = s->dev_resolution;
        for (int i = 0; i < 3; ++i) {
            if (s->page_orientation == 1) {
                u[i] = pixel((s->origin_y + y[i]) * r);
                v[i] = pixel((s->page_width - x[i] - s->origin_x) * r);
            } else {
                u[i] = pixel((s->origin_x + x[i]) * r);
                v[i] = pixel((s->origin_y + y[i]) * r);
            }
        }
        ops->pixel_triangle(s, u, v, colour);
        return;
    }
    if (fast && ops->triangle != nullptr) {
        const double px[3] = {x[0] + s->origin_x, x[1] + s->origin_x, x[2] + s->origin_x};
        const double py[3] = {y[0] + s->origin_y, y[1] + s->origin_y, y[2] + s->origin_y};
        ops->triangle(s, px, py);
        return;
    }
    double px[3] = {x[0], x[1], x[2]}, py[3] = {y[0], y[1], y[2]};
    dareaf(s, px, py, 3);
}
