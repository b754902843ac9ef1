// 3D bars: bars3d draws bars standing between two heights, each with its
// own base size and colour, as the three faces that face the viewer,
// depth sorted and outlined, with one legend entry per colour.
#include <cmath>
#include <utility>
#include <vector>

#include "charts/legend.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"

namespace {

constexpr int64_t kSolidPattern = 16;

double limit(double v, const double *range) { return v < range[0] ? range[0] : (v > range[1] ? range[1] : v); }

// The two sides of a bar along one axis: centre -+ half width (in decades
// on a logarithmic axis), ordered as the axis runs, limited to its range.
void sides(const PlotState *s, int axis, double centre, double width, double *a, double *b)
{
    const double *sc = s->axis3d_scaling[axis];
    const double half = std::fabs(width) * (sc[0] > sc[1] ? -1 : 1) / 2;
    const bool log = s->axis_scale_log[axis] == 1;
    const double c = log ? std::log10(centre) : centre;
    *a = c - half;
    *b = c + half;
    if (log) {
        *a = std::pow(10.0, *a);
        *b = std::pow(10.0, *b);
    }
}

// Which faces the viewer sees from the quadrant of the view point: the
// face at y = ya and the face at x = xb.
void face_viewer(const PlotState *s, double *xa, double *xb, double *ya, double *yb)
{
    const double ex = s->view3d_eye[0], ey = s->view3d_eye[1];
    const bool swap_x = ex < 0, swap_y = ey >= 0;
    if (swap_x) std::swap(*xa, *xb);
    if (swap_y) std::swap(*ya, *yb);
}

// A face of four user corners in colour c.
void face(PlotState *s, const double (&x)[4], const double (&y)[4], const double (&z)[4], int c, const double *rgb)
{
    double ax[4], ay[4], az[4];
    for (int k = 0; k < 4; ++k) qqbas3(s, x[k], y[k], z[k], &ax[k], &ay[k], &az[k]);
    const double r[4] = {rgb[0], rgb[0], rgb[0], rgb[0]}, g[4] = {rgb[1], rgb[1], rgb[1], rgb[1]},
                 b[4] = {rgb[2], rgb[2], rgb[2], rgb[2]};
    qqds3d(s, ax, ay, az, r, g, b, 4, c);
}

bool finite_bar(double x, double y, double z1, double z2, double xw, double yw)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z1) && std::isfinite(z2) && std::isfinite(xw) &&
           std::isfinite(yw);
}

// One legend entry per colour value, in the order of first appearance;
// -1 stands for the colour current before the bars.
void legend_entries(PlotState *s, const int *colour, int n, int saved)
{
    std::vector<int> seen;
    for (int j = 0; j < n; ++j) {
        bool known = false;
        for (int c : seen) known = known || c == colour[j];
        if (known) continue;
        seen.push_back(colour[j]);
        qqsclr(s, colour[j] == -1 ? saved : colour[j]);
        slegnd(s, static_cast<int>(seen.size()));
    }
    qqsclr(s, saved);
}

} // namespace

extern "C" {

VXL_API void bars3d(const double *x, const double *y, const double *z1, const double *z2, const double *xw,
                    const double *yw, const int *colour, int n)
{
    PlotState *s = jqqlev(3, 3, "bars3d");
    if (s == nullptr) return;
    if (s->axis_system_type != kAxisSystem3d) return warnin(s, Warning::Graf3dConfusion);
    if (n < 1) return warnin(s, Warning::BadParameter);
    if (jqqlgx(s, x, n, 1) != 0 || jqqlgx(s, y, n, 2) != 0 || jqqlgx(s, z1, n, 3) != 0 || jqqlgx(s, z2, n, 3) != 0)
        return;
    chksc3(s, x, y, z1, n);
    chksc3(s, x, y, z2, n);
    if (qqini3d(s, -1) != 0) return;

    const int saved_colour = s->colour_current, saved_mesh = s->surface_mesh_mode;
    const int saved_mesh_colour = s->surface_mesh_colour[0];
    const int64_t saved_pattern = s->pattern_current;
    s->surface_mesh_mode = 1;
    // A collection the caller opened takes the bars and stays open.
    const bool own_sort = s->depth_sort_active != 1;
    if (own_sort) {
        int status = 0;
        qqzdbf(s, 0, n > 0x7FFFFFFF / 3 ? 0 : 3 * n, &status);
        if (status != 0) {
            s->surface_mesh_mode = saved_mesh;
            return;
        }
    }
    qqshdpat(s, kSolidPattern);
    s->legend_entry_is_area = 1;
    legend_entries(s, colour, n, saved_colour);

    // Outlines in the bar border colour (the foreground colour when that
    // is -1), the colour current while the faces are stored.
    const int border = s->bar_border_colour == -1 ? s->colour_foreground : s->bar_border_colour;
    s->surface_mesh_colour[0] = border;
    const double *rx = s->axis3d_true_range[0], *ry = s->axis3d_true_range[1], *rz = s->axis3d_true_range[2];
    const bool tops = s->view3d_eye[2] >= 0;
    for (int j = 0; j < n; ++j) {
        if (!finite_bar(x[j], y[j], z1[j], z2[j], xw[j], yw[j])) continue;
        // A bar whose centre lies outside is left out; the others are drawn.
        if (x[j] < rx[0] || x[j] > rx[1] || y[j] < ry[0] || y[j] > ry[1]) continue;
        const double zb = limit(z1[j], rz), zt = limit(z2[j], rz);
        double xa, xb, ya, yb;
        sides(s, 0, x[j], xw[j], &xa, &xb);
        sides(s, 1, y[j], yw[j], &ya, &yb);
        face_viewer(s, &xa, &xb, &ya, &yb);
        xa = limit(xa, rx), xb = limit(xb, rx), ya = limit(ya, ry), yb = limit(yb, ry);
        const int c = colour[j] == -1 ? saved_colour : colour[j];
        double rgb[3];
        qqgrgb(s, c, &rgb[0], &rgb[1], &rgb[2]);
        const double zl = tops ? zt : zb;
        face(s, {xa, xb, xb, xa}, {ya, ya, ya, ya}, {zb, zb, zt, zt}, c, rgb);
        face(s, {xb, xb, xb, xb}, {ya, yb, yb, ya}, {zb, zb, zt, zt}, c, rgb);
        face(s, {xa, xb, xb, xa}, {ya, ya, yb, yb}, {zl, zl, zl, zl}, c, rgb);
    }
    qqsclr(s, border);
    if (own_sort) {
        int status = 0;
        qqzdbf(s, 1, 0, &status);
    }
    s->surface_mesh_colour[0] = saved_mesh_colour;
    s->surface_mesh_mode = saved_mesh;
    qqsclr(s, saved_colour);
    if (s->pattern_current != saved_pattern) qqshdpat(s, saved_pattern);
}

} // extern "C"
