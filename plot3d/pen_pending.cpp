// The 3D pen until the clipping pen is built: the same moves and draws,
// projected with the view matrix into the line pipeline, but without
// clipping to the box or to the view volume and without the z-buffer path.
// A point behind the eye (or not a number) breaks the line instead of
// being projected mirrored. The clipping pen defines these routines in its
// own file and deletes this one (a forgotten body shows as a duplicate
// symbol when linking).
#include <cmath>

#include "kernel/line_pipeline.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"

namespace {

// The plot point of an absolute point; false when it cannot be shown.
bool project(PlotState *s, double x, double y, double z, double *xp, double *yp)
{
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, &x, &y, &z);
    double cx, cy, cz, w;
    qqgsc3(s, x, y, z, &cx, &cy, &cz, &w);
    if (!(w > 0)) return false;
    project_abs3d(s, x, y, z, xp, yp);
    return std::isfinite(*xp) && std::isfinite(*yp);
}

} // namespace

void qqst3d(PlotState *s, double x, double y, double z)
{
    double xp, yp;
    s->plot3d_pen_clipped = project(s, x, y, z, &xp, &yp) ? 0 : 1;
    if (s->plot3d_pen_clipped == 0) strtqq(s, xp, yp);
}

void qqcn3d(PlotState *s, double x, double y, double z)
{
    double xp, yp;
    if (!project(s, x, y, z, &xp, &yp)) {
        s->plot3d_pen_clipped = 1;
        return;
    }
    if (s->plot3d_pen_clipped != 0) strtqq(s, xp, yp);
    else connqq(s, xp, yp);
    s->plot3d_pen_clipped = 0;
}
