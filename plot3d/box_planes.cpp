// 2D output on a plane of the 3D box: grfini opens the plane and leaves
// level 1 so that a 2D axis system can be opened on it, grffin returns to
// the 3D axis system. The kernel maps and projects every point of the line
// pipeline, the fills and the pixels while the plane is open (qqprj3d).
#include "include/vexlar.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"

void open_box_plane(PlotState *s, const double p1[3], const double p2[3], const double p3[3])
{
    qqstrk(s);
    for (int i = 0; i < 3; ++i) {
        s->plot3d_plane[i] = p1[i];
        s->plot3d_plane[3 + i] = p2[i] - p1[i];
        s->plot3d_plane[6 + i] = p3[i] - p2[i];
    }
    s->plot3d_plane_state = 1;
    s->plot_level = 1;
}

int close_box_plane(PlotState *s)
{
    if (s->plot3d_plane_state != 1) {
        warnin(s, Warning::NoGrfini);
        return 1;
    }
    qqstrk(s);
    s->plot3d_plane_state = 0;
    s->axis_system_type = kAxisSystem3d;
    s->plot_level = 3;
    return 0;
}

extern "C" {

// The parallelogram P1, P2, P3 (absolute coordinates): the lower left,
// lower right and upper right corner of the next 2D axis system. Three
// points on one line give a plane of no width: every point lands on that
// line.
VXL_API void grfini(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                    double z3)
{
    PlotState *s = guard_axis3d("grfini");
    if (s == nullptr) return;
    const double p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2}, p3[3] = {x3, y3, z3};
    open_box_plane(s, p1, p2, p3);
}

VXL_API void grffin(void)
{
    PlotState *s = jqqlev(1, 3, "grffin");
    if (s == nullptr) return;
    close_box_plane(s);
}

} // extern "C"
