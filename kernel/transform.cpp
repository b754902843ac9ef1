// The plot transformation (trfres, trfrot, trfscl, trfshf), the point
// rotation trfro2 and the array utilities trfco1, trfco2, trfco3, trfmat.
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Degrees per radian as the array conversions use it.
constexpr double kDegree = 0.017453292522222223;

// The two keywords of a conversion as 1-based positions in list; false
// (after the warnings) when nothing is to be converted: a keyword not in the
// list, or both the same (message 110).
bool conversion(PlotState *s, const char *list, int n, const char *from, const char *to, int *a, int *b)
{
    *a = jqqind(s, list, n, from);
    *b = jqqind(s, list, n, to);
    if (*a == *b) {
        qqerror(s, Warning::NoConversionNeeded, "No conversion necessary");
        return false;
    }
    return *a != 0 && *b != 0;
}

// The plot transformation in force: the identity while it is off.
void transform_now(const PlotState *s, double m[6])
{
    static constexpr double kIdentity[6] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    const double *from = s->coord_transform_on != 0 ? s->coord_transform_matrix : kIdentity;
    for (int i = 0; i < 6; ++i) m[i] = from[i];
}

// The transformation m becomes the one in force. One that does not map
// every point to a finite point (an argument that is not a number or
// infinite, or a product beyond the doubles) would place no line anywhere
// while the fills still walked the whole area for it: warning 2 with the
// argument, and the transformation stays as it was.
void set_transform(PlotState *s, const double m[6], double argument)
{
    for (int i = 0; i < 6; ++i) {
        if (std::isfinite(m[i])) continue;
        char text[40];
        std::snprintf(text, sizeof text, " %g", argument);
        warnc1(s, Warning::BadParameter, text);
        return;
    }
    btrini(s);
    for (int i = 0; i < 6; ++i) s->coord_transform_matrix[i] = m[i];
}

// Angle in degrees of (x, y); 0 for the origin (atan2 would give 180 for a
// negative zero x).
double angle_of(double x, double y)
{
    if (x == 0.0 && y == 0.0) return 0.0;
    return std::atan2(y, x) / kDegree;
}

// One row of the bilinear resampling: 0-based source index c and the
// fraction towards c + 1 for output index i.
void source_position(int n, int n2, int i, int *c, double *f)
{
    const double t = static_cast<double>(n - 1) / (n2 - 1) * i + 1.0;
    int k = static_cast<int>(t);
    double frac = t - k;
    if (k >= n) {
        k = n - 1;
        frac = 1.0;
    }
    *c = k - 1;
    *f = frac;
}

} // namespace

void btrini(PlotState *s)
{
    if (s->coord_transform_on != 0) return;
    double *m = s->coord_transform_matrix;
    m[0] = 1.0, m[1] = 0.0, m[2] = 0.0;
    m[3] = 0.0, m[4] = 1.0, m[5] = 0.0;
    s->coord_transform_on = 1;
}

void trfro2(double *x, double *y, int n, double s, double c)
{
    for (int i = 0; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        x[i] = c * xi - s * yi;
        y[i] = s * xi + c * yi;
    }
}

extern "C" {

VXL_API void trfres(void)
{
    PlotState *s = chkini("trfres");
    s->coord_transform_on = 0;
}

VXL_API void trfrot(double angle, int nx, int ny)
{
    PlotState *s = chkini("trfrot");
    double m[6];
    transform_now(s, m);
    const double cx = static_cast<double>(nx) + s->origin_x;
    const double cy = static_cast<double>(jqqyvl(s, ny)) + s->origin_y;
    const double a = angle * 0.0174533;
    const double sn = std::sin(a), cs = std::cos(a);
    m[2] -= cx;
    m[5] -= cy;
    for (int j = 0; j < 3; ++j) {
        const double r1 = m[j], r2 = m[3 + j];
        m[j] = cs * r1 + sn * r2;
        m[3 + j] = cs * r2 - sn * r1;
    }
    m[2] += cx;
    m[5] += cy;
    set_transform(s, m, angle);
}

VXL_API void trfscl(double xscl, double yscl)
{
    PlotState *s = chkini("trfscl");
    double m[6];
    transform_now(s, m);
    for (int j = 0; j < 3; ++j) {
        m[j] *= xscl;
        m[3 + j] *= yscl;
    }
    // The factor named is the one whose row leaves the doubles.
    const bool x_row = std::isfinite(m[0]) && std::isfinite(m[1]) && std::isfinite(m[2]);
    set_transform(s, m, x_row ? yscl : xscl);
}

VXL_API void trfshf(int nx, int ny)
{
    PlotState *s = chkini("trfshf");
    btrini(s);
    s->coord_transform_matrix[2] += nx;
    s->coord_transform_matrix[5] += ny;
}

VXL_API void trfco1(double *xray, int n, const char *cfrom, const char *cto)
{
    PlotState *s = jqqlev(0, 3, "trfco1");
    if (!s) return;
    int a, b;
    if (!conversion(s, "DEGR+RADI", 2, cfrom, cto, &a, &b)) return;
    for (int i = 0; i < n; ++i) xray[i] = a == 1 ? xray[i] * kDegree : xray[i] / kDegree;
}

VXL_API void trfco2(double *xray, double *yray, int n, const char *cfrom, const char *cto)
{
    PlotState *s = jqqlev(0, 3, "trfco2");
    if (!s) return;
    int a, b;
    if (!conversion(s, "RECT+POLA", 2, cfrom, cto, &a, &b)) return;
    for (int i = 0; i < n; ++i) {
        const double x = xray[i], y = yray[i];
        if (a == 2) {  // polar: angle in degrees, radius
            xray[i] = y * std::cos(x * kDegree);
            yray[i] = y * std::sin(x * kDegree);
        } else {
            xray[i] = angle_of(x, y);
            yray[i] = std::sqrt(x * x + y * y);
        }
    }
}

VXL_API void trfco3(double *xray, double *yray, double *zray, int n, const char *cfrom, const char *cto)
{
    PlotState *s = jqqlev(0, 3, "trfco3");
    if (!s) return;
    enum { kRect = 1, kSphe = 2, kCyli = 3 };
    int a, b;
    if (!conversion(s, "RECT+SPHE+CYLI", 3, cfrom, cto, &a, &b)) return;
    for (int i = 0; i < n; ++i) {
        const double p = xray[i], q = yray[i], r = zray[i];
        if (a == kSphe && b == kRect) {  // longitude, latitude, radius
            const double lon = p * kDegree, lat = q * kDegree;
            xray[i] = r * std::cos(lon) * std::cos(lat);
            yray[i] = r * std::sin(lon) * std::cos(lat);
            zray[i] = r * std::sin(lat);
        } else if (a == kRect && b == kSphe) {
            // The latitude of a point on the polar axis is +-90 (atan2 of
            // z and 0), not 0.
            const double h = std::sqrt(p * p + q * q);
            xray[i] = angle_of(p, q);
            yray[i] = std::atan2(r, h) / kDegree;
            zray[i] = std::sqrt(p * p + q * q + r * r);
        } else if (a == kCyli && b == kRect) {  // angle, radius, height
            xray[i] = q * std::cos(p * kDegree);
            yray[i] = q * std::sin(p * kDegree);
        } else if (a == kRect && b == kCyli) {
            xray[i] = angle_of(p, q);
            yray[i] = std::sqrt(p * p + q * q);
        } else if (a == kCyli && b == kSphe) {
            yray[i] = std::atan2(r, q) / kDegree;
            zray[i] = std::sqrt(q * q + r * r);
        } else {  // SPHE to CYLI
            const double lat = q * kDegree;
            yray[i] = r * std::cos(lat);
            zray[i] = r * std::sin(lat);
        }
    }
}

VXL_API void trfmat(const double *zmat, int nx, int ny, double *zmat2, int nx2, int ny2)
{
    PlotState *s = jqqlev(0, 3, "trfmat");
    if (!s) return;
    for (int d : {nx, ny, nx2, ny2})
        if (jqqval(s, d, 2, 0) != 0) return;
    const auto at = [](int i, int j, int n) { return static_cast<std::size_t>(i) * n + j; };
    for (int i = 0; i < nx2; ++i) {
        int c;
        double f;
        source_position(nx, nx2, i, &c, &f);
        for (int j = 0; j < ny2; ++j) {
            int d;
            double g;
            source_position(ny, ny2, j, &d, &g);
            zmat2[at(i, j, ny2)] = (1 - f) * (1 - g) * zmat[at(c, d, ny)] + (1 - f) * g * zmat[at(c, d + 1, ny)] +
                                   f * (1 - g) * zmat[at(c + 1, d, ny)] + f * g * zmat[at(c + 1, d + 1, ny)];
        }
    }
}

} // extern "C"
