// The user 3D transformation: an affine map of absolute 3D coordinates
// that every 3D drawer applies after converting user coordinates. Each
// operation multiplies the matrix from the left, so it acts on the result
// of the earlier ones; tr3res switches the transformation off and the next
// operation starts again from the identity.
#include <cmath>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/plot3d.h"

namespace {

constexpr double kPi = 3.1415927;
constexpr double kSmallAngle = 0.001;  // degrees

// Rows i and j (over all four columns) become c i - s j and s i + c j.
void turn_rows(double m[3][4], int i, int j, double c, double s)
{
    for (int k = 0; k < 4; ++k) {
        const double a = m[i][k], b = m[j][k];
        m[i][k] = c * a - s * b;
        m[j][k] = s * a + c * b;
    }
}

} // namespace

void qqtr3ini(PlotState *s)
{
    if (s->plot3d_user_matrix_on == 1) return;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) s->plot3d_user_matrix[r][k] = r == k ? 1 : 0;
    s->plot3d_user_matrix_on = 1;
}

extern "C" {

// Right-handed turns about X, then Y, then Z (degrees).
VXL_API void tr3rot(double xa, double ya, double za)
{
    PlotState *s = guard_axis3d("tr3rot");
    if (s == nullptr) return;
    qqtr3ini(s);
    double (*m)[4] = s->plot3d_user_matrix;
    // About X: y, z; about Y: z, x; about Z: x, y.
    static const int kRows[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const double a[3] = {xa, ya, za};
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a[i]) > kSmallAngle)) continue;
        const double r = a[i] * kPi / 180;
        turn_rows(m, kRows[i][0], kRows[i][1], std::cos(r), std::sin(r));
    }
}

// A turn by angle (degrees) about the axis (x, y, z) through the box centre.
VXL_API void tr3axs(double x, double y, double z, double angle)
{
    PlotState *s = guard_axis3d("tr3axs");
    if (s == nullptr) return;
    const double n = std::sqrt(x * x + y * y + z * z);
    if (!(n >= s->coord_epsilon)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    qqtr3ini(s);
    if (!(std::fabs(angle) >= kSmallAngle)) return;
    const double ux = x / n, uy = y / n, uz = z / n;
    const double c = std::cos(angle * kPi / 180), sn = std::sin(angle * kPi / 180), t = 1 - c;
    const double r[3][3] = {{t * ux * ux + c, t * ux * uy - sn * uz, t * ux * uz + sn * uy},
                            {t * ux * uy + sn * uz, t * uy * uy + c, t * uy * uz - sn * ux},
                            {t * ux * uz - sn * uy, t * uy * uz + sn * ux, t * uz * uz + c}};
    double (*m)[4] = s->plot3d_user_matrix;
    double out[3][4];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) out[i][k] = r[i][0] * m[0][k] + r[i][1] * m[1][k] + r[i][2] * m[2][k];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) m[i][k] = out[i][k];
}

// Scale the rows, their shifts included.
VXL_API void tr3scl(double xs, double ys, double zs)
{
    PlotState *s = guard_axis3d("tr3scl");
    if (s == nullptr) return;
    qqtr3ini(s);
    const double f[3] = {xs, ys, zs};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) s->plot3d_user_matrix[i][k] *= f[i];
}

// A shift given in user units of each axis.
VXL_API void tr3shf(double xs, double ys, double zs)
{
    PlotState *s = guard_axis3d("tr3shf");
    if (s == nullptr) return;
    qqtr3ini(s);
    const double d[3] = {xs, ys, zs};
    for (int i = 0; i < 3; ++i) {
        const double *sc = s->axis3d_scaling[i];
        s->plot3d_user_matrix[i][3] += d[i] * s->axis3d_box_len[i] / (sc[1] - sc[0]);
    }
}

VXL_API void tr3res(void)
{
    PlotState *s = guard_axis3d("tr3res");
    if (s != nullptr) s->plot3d_user_matrix_on = 0;
}

} // extern "C"
