// Placing objects that are modelled around the origin (solids, tubes,
// symbols, curves), the tests that let a drawer skip work, and the checks
// that the 3D curve, bar and vector routines run on their data; autres3d
// sizes 3D symbols from the data grid.
#include <algorithm>
#include <cmath>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "plot3d/plot3d.h"

namespace {

// acos of a cosine that rounding may have pushed a little past +-1.
double safe_acos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

// Rows i and j of the 3 x 4 matrix (all columns) become c i + s j and
// c j - s i.
void turn(double m[3][4], int i, int j, double c, double s)
{
    for (int k = 0; k < 4; ++k) {
        // Both old values are read before either row is written, since the new row j still needs
        // the old row i.
        const double a = m[i][k], b = m[j][k];
        m[i][k] = c * a + s * b;
        m[j][k] = c * b - s * a;
    }
}

// The bounds themselves count as inside. A NaN fails both comparisons and would pass as inside, so
// chksc3 skips such points first.
bool outside_range(const PlotState *s, const double p[3])
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < s->axis3d_true_range[i][0] || p[i] > s->axis3d_true_range[i][1]) return true;
    return false;
}

void report_point(PlotState *s, const double p[3])
{
    char text[128], number[24];
    // The limit of 127 leaves room for the terminating zero in the 128 bytes of text.
    qqscpy(text, "(", 127);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) qqscat(text, " /", 127);
        format_e12(s, p[i], number, sizeof number);
        qqscat(text, number, 127);
    }
    qqscat(text, ") out of axis scaling", 127);
    s->msg_range_count += 1;
    qqerror(s, Warning::Unnumbered, text);
}

} // namespace

void qqtrf3d(PlotState *s, double *x, double *y, double *z, int n, double xm, double ym, double zm)
{
    // The rotations run in the fixed order X, Y, Z, each on the result of the one before, and only
    // then comes the shift, so the object turns about its own origin. With sine 1 and cosine 0
    // they carry Y to Z, Z to X and X to Y.
    const uint8_t *on = s->view3d_rotation_on;
    const double *sn = s->view3d_rotation_sine, *cs = s->view3d_rotation_cosine;
    for (int i = 0; i < n; ++i) {
        double px = x[i], py = y[i], pz = z[i];
        if (on[0] == 1) {
            const double a = py, b = pz;
            py = a * cs[0] - b * sn[0];
            pz = b * cs[0] + a * sn[0];
        }
        if (on[1] == 1) {
            const double a = px, b = pz;
            px = a * cs[1] + b * sn[1];
            pz = b * cs[1] - a * sn[1];
        }
        if (on[2] == 1) {
            const double a = px, b = py;
            px = a * cs[2] - b * sn[2];
            py = b * cs[2] + a * sn[2];
        }
        px += xm;
        py += ym;
        pz += zm;
        // The results already contain the user transformation; passing them to qqst3d or qqcn3d
        // while it is on would apply it twice.
        if (s->plot3d_user_matrix_on == 1) apply_user_matrix(s, &px, &py, &pz);
        x[i] = px;
        y[i] = py;
        z[i] = pz;
    }
}

// len must be the non-zero distance of the points, as it divides. For (0,0,0) to (3,0,4) with len
// 5 the Z axis turns to (0.6, 0, 0.8) and the shift is (-1.5, 0, -2), so an object modelled from z
// = 0 to 5 ends up centred on the origin.
void qqtrfm3d(double x1, double y1, double z1, double x2, double y2, double z2, double len, double m[3][4])
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double r = std::sqrt(dx * dx + dy * dy);
    double phi = 0;
    // For a vertical direction the azimuth is undefined; phi stays 0 and the division by r is
    // avoided.
    if (r > 1e-35) {
        phi = safe_acos(dx / r);
        // acos only yields 0 to pi, so the sign of dy picks the half plane.
        if (dy < 0) phi = -phi;
    }
    const double theta = safe_acos((z2 - z1) / len);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) m[i][k] = i == k ? 1 : 0;
    // The tilt away from Z must precede the turn about Z; the shift is added last so that it isn't
    // rotated.
    turn(m, 0, 2, std::cos(theta), std::sin(theta));
    turn(m, 0, 1, std::cos(phi), -std::sin(phi));
    m[0][3] += (x1 - x2) / 2;
    m[1][3] += (y1 - y2) / 2;
    m[2][3] += (z1 - z2) / 2;
}

void qqtrfp3d(double *x, double *y, double *z, int n, const double m[3][4])
{
    for (int i = 0; i < n; ++i) {
        // Each output needs all three old coordinates, hence the copy.
        const double p[3] = {x[i], y[i], z[i]};
        x[i] = m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2] + m[0][3];
        y[i] = m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2] + m[1][3];
        z[i] = m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2] + m[2][3];
    }
}

void qqcut3d(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
             double x4, double y4, double z4, double *x, double *y, double *z)
{
    const double d1[3] = {x2 - x1, y2 - y1, z2 - z1};
    const double d2[3] = {x4 - x3, y4 - y3, z4 - z3};
    const double r[3] = {x1 - x3, y1 - y3, z1 - z3};
    auto dot = [](const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double a = dot(d1, d1), e = dot(d2, d2), b = dot(d1, d2);
    // This is zero for parallel lines and also when either line has no length.
    const double den = a * e - b * b;
    if (den < 1e-35) {
        *x = x2;
        *y = y2;
        *z = z2;
        return;
    }
    // The parameter isn't limited to 0..1, so the point may lie beyond P1 or P2. For
    // (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0), sp is 8 / 16 = 0.5, giving (1,0,0).
    const double sp = (b * dot(d2, r) - e * dot(d1, r)) / den;
    *x = x1 + sp * d1[0];
    *y = y1 + sp * d1[1];
    *z = z1 + sp * d1[2];
}

int qqcsph3d(const PlotState *s, double x, double y, double z, double r)
{
    if (s->plot3d_user_matrix_on == 1) return 0;
    const double c[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        const double h = s->axis3d_box_len[i] / 2;
        // Touching a face still counts as inside; the negated test makes a NaN return 0.
        if (!(c[i] - r >= -h && c[i] + r <= h)) return 0;
    }
    return 1;
}

void chksc3(PlotState *s, const double *x, const double *y, const double *z, int n)
{
    auto has_nan = [&](int i) { return std::isnan(x[i]) || std::isnan(y[i]) || std::isnan(z[i]); };
    // Counting comes before the early return, so it happens even with messages off.
    if (s->curve_nan_mode == 1)
        for (int i = 0; i < n; ++i)
            if (has_nan(i)) s->msg_nan_count += 1;
    if (s->curve_check_points == 0 || s->msg_output_on == 0) return;
    for (int i = 0; i < n; ++i) {
        if (has_nan(i)) continue;
        const double p[3] = {x[i], y[i], z[i]};
        if (outside_range(s, p)) report_point(s, p);
    }
}

int jqqlg3(PlotState *s, const double *x, const double *y, const double *z, int n)
{
    const double *v[3] = {x, y, z};
    for (int axis = 1; axis <= 3; ++axis)
        if (jqqlgx(s, v[axis - 1], n, axis) != 0) return 1;
    return 0;
}

int jqqgap3(const PlotState *s, double x1, double x2, double y1, double y2, double z1, double z2)
{
    const double d[3] = {x1 - x2, y1 - y2, z1 - z2};
    // A difference equal to the limit is no gap, and neither is a NaN.
    for (int i = 0; i < 3; ++i)
        if (s->curve_gap_on[i] == 1 && std::fabs(d[i]) > s->curve_gap_limit[i]) return 1;
    return 0;
}

int jqqfce3d(const PlotState *s, const double x[3], const double y[3], const double z[3])
{
    double X[3], Y[3];
    for (int i = 0; i < 3; ++i) project_abs3d(s, x[i], y[i], z[i], &X[i], &Y[i]);
    // Since plot y runs downwards, a positive value means the corners run clockwise on the page. A
    // triangle seen edge-on gives 0 and returns 1.
    const double area = X[0] * Y[1] - X[1] * Y[0] + X[1] * Y[2] - X[2] * Y[1] + X[2] * Y[0] - X[0] * Y[2];
    return area >= 0 ? 1 : 0;
}

extern "C" VXL_API void autres3d(int nx, int ny, int nz)
{
    PlotState *s = jqqlev(1, 3, "autres3d");
    if (s == nullptr) return;
    // Each bad value is reported before the verdict.
    const int bad = jqqval(s, nx, 2, 10000) + jqqval(s, ny, 2, 10000) + jqqval(s, nz, 2, 10000);
    // A single bad value leaves the earlier grid and size mode untouched.
    if (bad != 0) return;
    s->obj3d_symbol_grid_n[0] = nx;
    s->obj3d_symbol_grid_n[1] = ny;
    s->obj3d_symbol_grid_n[2] = nz;
    s->obj3d_symbol_size_mode = 2;
}
