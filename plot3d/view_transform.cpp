// The view transformation of the 3D axis system: the camera matrix, and
// the conversions between user, absolute 3D, clip and plot coordinates
// that every 3D drawer calls.
#include <cmath>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "plot3d/plot3d.h"

namespace {

// A view point closer than this to the vertical through the focus looks
// straight down (or up).
constexpr double kVertical = 1e-6;

// Row r of m becomes k * (a, -a . e), minus shift in its fourth element.
void set_row(double m[4][4], int r, const double a[3], const double e[3], double k, double shift)
{
    m[r][0] = k * a[0];
    m[r][1] = k * a[1];
    m[r][2] = k * a[2];
    m[r][3] = -k * (a[0] * e[0] + a[1] * e[1] + a[2] * e[2]) - shift;
}

double user_to_abs(const PlotState *s, int i, double v)
{
    const double *sc = s->axis3d_scaling[i];
    const double l = s->axis3d_box_len[i];
    if (s->axis_scale_log[i] == 1) v = std::log10(v);
    return l * (v - sc[0]) / (sc[1] - sc[0]) - l / 2;
}

} // namespace

void qqgmat(double ex, double ey, double ez, double fx, double fy, double fz, double up, double half_angle,
            double near_clip, double far_clip, double width, int orthographic, double m[4][4])
{
    const double e[3] = {ex, ey, ez};
    const double dx = ex - fx, dy = ey - fy, dz = ez - fz;
    const double rh = std::sqrt(dx * dx + dy * dy);
    double u[3], v[3], n[3];  // right, up, viewing direction
    if (rh >= kVertical) {
        const double r = std::sqrt(rh * rh + dz * dz);
        const double a = dx / rh, b = dy / rh, cp = rh / r, sp = dz / r;
        u[0] = -b, u[1] = a, u[2] = 0;
        v[0] = -a * sp, v[1] = -b * sp, v[2] = cp;
        n[0] = -a * cp, n[1] = -b * cp, n[2] = -sp;
    } else if (dz >= 0) {
        // Straight above the focus: X to the right, Y up on the page.
        u[0] = 1, u[1] = 0, u[2] = 0;
        v[0] = 0, v[1] = 1, v[2] = 0;
        n[0] = 0, n[1] = 0, n[2] = -1;
    } else {
        // Straight below: look up, X still to the right. The basis of the
        // view from above would mirror the picture and turn depths negative.
        u[0] = 1, u[1] = 0, u[2] = 0;
        v[0] = 0, v[1] = -1, v[2] = 0;
        n[0] = 0, n[1] = 0, n[2] = 1;
    }
    const double c = std::cos(up), s = std::sin(up);
    double r0[3], r1[3];
    for (int k = 0; k < 3; ++k) {
        r0[k] = c * u[k] - s * v[k];
        r1[k] = s * u[k] + c * v[k];
    }
    set_row(m, 0, r0, e, 1, 0);
    set_row(m, 1, r1, e, 1, 0);
    if (orthographic == 0) {
        const double t = std::tan(half_angle);
        set_row(m, 3, n, e, t, 0);
        // A back plane at or before the front plane leaves no depth range
        // (and divides by zero): the volume then has no back plane.
        if (far_clip < 0 || far_clip <= near_clip) {
            set_row(m, 2, n, e, t, t * near_clip);
        } else {
            const double k = 1 - near_clip / far_clip;
            set_row(m, 2, n, e, t / k, t * near_clip / k);
        }
    } else {
        m[3][0] = m[3][1] = m[3][2] = 0;
        m[3][3] = 2 / width;
        const double depth = far_clip < 0 ? 2 * std::sqrt(ex * ex + ey * ey + ez * ez) : far_clip;
        set_row(m, 2, n, e, 1 / depth, 0);
    }
}

// ---- Conversions --------------------------------------------------------------------

void qqpos3(PlotState *s, double x, double y, double z, double *xa, double *ya, double *za)
{
    *xa = user_to_abs(s, 0, x);
    *ya = user_to_abs(s, 1, y);
    *za = user_to_abs(s, 2, z);
}

void apply_user_matrix(const PlotState *s, double *x, double *y, double *z)
{
    const double (*m)[4] = s->plot3d_user_matrix;
    const double p[3] = {*x, *y, *z};
    *x = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3];
    *y = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3];
    *z = m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + m[2][3];
}

void qqbas3(PlotState *s, double x, double y, double z, double *xa, double *ya, double *za)
{
    qqpos3(s, x, y, z, xa, ya, za);
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, xa, ya, za);
}

void qqbas3d(PlotState *s, double *x, double *y, double *z, int n)
{
    for (int i = 0; i < n; ++i) qqbas3(s, x[i], y[i], z[i], &x[i], &y[i], &z[i]);
}

void qqnorm3(PlotState *s, double dx, double dy, double dz, double *ox, double *oy, double *oz)
{
    double d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        const double *sc = s->axis3d_scaling[i];
        if (s->axis_scale_log[i] == 1) d[i] = std::log10(d[i]);
        d[i] *= s->axis3d_box_len[i] / (sc[1] - sc[0]);
    }
    if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, &d[0], &d[1], &d[2]);
    *ox = d[0];
    *oy = d[1];
    *oz = d[2];
}

void qqusr3(PlotState *s, double xa, double ya, double za, double *x, double *y, double *z)
{
    const double a[3] = {xa, ya, za};
    double *out[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const double *sc = s->axis3d_scaling[i];
        const double l = s->axis3d_box_len[i];
        const double v = sc[0] + (sc[1] - sc[0]) * (a[i] + l / 2) / l;
        *out[i] = s->axis_scale_log[i] == 1 ? std::pow(10.0, v) : v;
    }
}

void qqgsc3(const PlotState *s, double xa, double ya, double za, double *x, double *y, double *z, double *w)
{
    const double (*m)[4] = s->view3d_matrix;
    double *out[4] = {x, y, z, w};
    for (int r = 0; r < 4; ++r) *out[r] = m[r][0] * xa + m[r][1] * ya + m[r][2] * za + m[r][3];
}

void project_abs3d(const PlotState *s, double xa, double ya, double za, double *xp, double *yp)
{
    double x, y, z, w;
    qqgsc3(s, xa, ya, za, &x, &y, &z, &w);
    *xp = s->view3d_centre[0] + s->view3d_scale * x / w;
    *yp = s->view3d_centre[1] - s->view3d_scale * y / w;
}

double page_flip_y(const PlotState *s, double yp)
{
    return s->page_origin_bottom == 1 && s->coord_internal_flag != 1 ? s->page_height - yp : yp;
}

void qqrel3(PlotState *s, double x, double y, double z, double *xp, double *yp)
{
    double xa, ya, za;
    qqpos3(s, x, y, z, &xa, &ya, &za);
    project_abs3d(s, xa, ya, za, xp, yp);
    *yp = page_flip_y(s, *yp);
}

// The projection of the last 3D axis system of the thread, at every level:
// it stays valid after endgrf. Before the first one there is none to use
// (its scale is still 0): the result is then 0, 0.
extern "C" VXL_API void abs3pt(double x, double y, double z, double *xp, double *yp)
{
    PlotState *s = qqgglb();
    double px = 0, py = 0;
    if (s != nullptr && s->view3d_scale > 0) {
        project_abs3d(s, x, y, z, &px, &py);
        py = page_flip_y(s, py);
    } else if (s != nullptr) {
        qqscpy(s->msg_routine_name, "abs3pt", 8);
        warnin(s, Warning::Graf3dConfusion);
    }
    if (xp != nullptr) *xp = px;
    if (yp != nullptr) *yp = py;
}
