// Conversions of single points of the current 3D axis system for scripts:
// user to absolute 3D coordinates (the user 3D transformation included),
// absolute to plot coordinates, and user straight to plot coordinates.
// Plot coordinates come back with the page-origin flip, comparable with
// what a script passes to the 2D routines. Outside a 3D axis system the
// functions return 0 and the routines with outputs leave them unwritten.
#include "include/vexlar.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"

namespace {

enum Component { kX, kY, kZ };

double user_abs(const char *name, double x, double y, double z, Component c)
{
    PlotState *s = guard_axis3d(name);
    if (s == nullptr) return 0.0;
    double p[3];
    qqbas3(s, x, y, z, &p[0], &p[1], &p[2]);
    return p[c];
}

double abs_plot(PlotState *s, double x, double y, double z, Component c)
{
    double xp, yp;
    project_abs3d(s, x, y, z, &xp, &yp);
    return c == kX ? xp : page_flip_y(s, yp);
}

double user_plot(const char *name, double x, double y, double z, Component c)
{
    PlotState *s = guard_axis3d(name);
    if (s == nullptr) return 0.0;
    double xa, ya, za;
    qqbas3(s, x, y, z, &xa, &ya, &za);
    return abs_plot(s, xa, ya, za, c);
}

} // namespace

extern "C" {

VXL_API void pos3pt(double x, double y, double z, double *xp, double *yp, double *zp)
{
    PlotState *s = guard_axis3d("pos3pt");
    if (s == nullptr) return;
    double xa, ya, za;
    qqbas3(s, x, y, z, &xa, &ya, &za);
    if (xp != nullptr) *xp = xa;
    if (yp != nullptr) *yp = ya;
    if (zp != nullptr) *zp = za;
}

VXL_API double x3dpos(double x, double y, double z) { return user_abs("x3dpos", x, y, z, kX); }
VXL_API double y3dpos(double x, double y, double z) { return user_abs("y3dpos", x, y, z, kY); }
VXL_API double z3dpos(double x, double y, double z) { return user_abs("z3dpos", x, y, z, kZ); }

VXL_API double x3dabs(double x, double y, double z)
{
    PlotState *s = guard_axis3d("x3dabs");
    return s == nullptr ? 0.0 : abs_plot(s, x, y, z, kX);
}

VXL_API double y3dabs(double x, double y, double z)
{
    PlotState *s = guard_axis3d("y3dabs");
    return s == nullptr ? 0.0 : abs_plot(s, x, y, z, kY);
}

VXL_API void rel3pt(double x, double y, double z, double *xp, double *yp)
{
    PlotState *s = guard_axis3d("rel3pt");
    if (s == nullptr) return;
    double xa, ya, za;
    qqbas3(s, x, y, z, &xa, &ya, &za);
    if (xp != nullptr) *xp = abs_plot(s, xa, ya, za, kX);
    if (yp != nullptr) *yp = abs_plot(s, xa, ya, za, kY);
}

VXL_API double x3drel(double x, double y, double z) { return user_plot("x3drel", x, y, z, kX); }
VXL_API double y3drel(double x, double y, double z) { return user_plot("y3drel", x, y, z, kY); }

} // extern "C"
