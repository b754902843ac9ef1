// Colour plots in the colour-bar axis system of graf3: a matrix with
// interpolated points (crvmat), scattered points (curve3), points of one
// row or column (curvx3, curvy3), and the colours of z values (colray,
// nzposn).
//
// A matrix is stored with the x index outermost: element (i, j) is
// zmat[i * ny + j]. Its nx by ny values are spread evenly over the axis
// scaling (or the range of sursze); each cell gets ixpts by iypts points
// whose values are interpolated bilinearly, and outside the exact tiling of
// autres(0, 0) the points of the last row and column follow, so that a
// matrix gives (nx - 1) ixpts + 1 by (ny - 1) iypts + 1 points.
#include <cmath>
#include <cstddef>

#include "charts/axes.h"
#include "charts/colour_bar.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/symbols.h"

namespace {

enum { kRect = 0, kSymb = 1, kPixe = 2 };

// One symbol in the colour of z at the user point (x, y); nothing for a
// missing value or a point that has no plot position.
void colour_symbol(PlotState *s, double x, double y, double z)
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return;
    double px, py;
    qqrel2(s, x, y, &px, &py);
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    qqsclr(s, jqqclr(s, z));
    dsymbl(s, s->curve_symbol, sat_int(px + 0.5), sat_int(py + 0.5));
}

// One colour point centred at (x, y); missing values are skipped.
void colour_point(PlotState *s, double x, double y, double z, int w, int h)
{
    if (std::isnan(z)) return;
    rpoint(s, x, y, z, w, h);
}

// The points of n scattered values: curve3 and its row and column forms
// (the coordinate arrays advance by their strides, 0 for a single value).
void colour_points(PlotState *s, const double *x, int xs, const double *y, int ys, const double *z, int n)
{
    const int w = s->colour_point_size[0], h = s->colour_point_size[1];
    const int colour = s->colour_current;
    sclpax(s, 0);
    for (int k = 0; k < n; ++k) {
        const double xk = x[static_cast<std::size_t>(k) * xs], yk = y[static_cast<std::size_t>(k) * ys];
        if (s->shade_curve_mode == kSymb) colour_symbol(s, xk, yk, z[k]);
        else colour_point(s, xk, yk, z[k], w, h);
    }
    sclpax(s, 1);
    if (s->colour_current != colour) qqsclr(s, colour);
}

struct MatrixRange {
    double x0, x1, y0, y1;
};

// The x or y extent of the matrix range in plot units, for the point size.
int plot_extent(PlotState *s, const MatrixRange &r, int axis)
{
    double ax, ay, bx, by;
    qqrel2(s, r.x0, r.y0, &ax, &ay);
    qqrel2(s, r.x1, r.y1, &bx, &by);
    const double d = axis == 0 ? std::fabs(bx - ax) : std::fabs(by - ay);
    return sat_int(d + 1.5);
}

// The grid lines of a matrix plot through (or, hx, hy not 0, along the
// edges of) its points; w, h the point size.
void matrix_grid(PlotState *s, const MatrixRange &r, int nx, int ny, int w, int h, bool edges)
{
    const int mesh = s->surface_mesh_colour[0];
    const int colour = s->colour_current;
    if (mesh != -1) qqsclr(s, mesh);
    const double dx = (r.x1 - r.x0) / (nx - 1), dy = (r.y1 - r.y0) / (ny - 1);
    const int hx = edges ? w / 2 : 0, hy = edges ? h / 2 : 0;
    auto point = [&](double x, double y, double sx, double sy, bool start) {
        double px, py;
        qqrel2(s, x, y, &px, &py);
        if (start) strtqq(s, px - sx, py + sy);
        else connqq(s, px - sx, py + sy);
    };
    for (int i = 0; i <= nx; ++i) {
        if (i == nx && hx == 0) break;
        const double xi = i == nx ? r.x1 : r.x0 + i * dx;
        const double sx = i == nx ? hx - w : hx;
        point(xi, r.y0, sx, hy, true);
        for (int j = 1; j < ny; ++j) point(xi, r.y0 + j * dy, sx, hy, false);
        if (edges) point(xi, r.y1, sx, hy - h, false);
    }
    for (int j = 0; j <= ny; ++j) {
        if (j == ny && hy == 0) break;
        const double yj = j == ny ? r.y1 : r.y0 + j * dy;
        const double sy = j == ny ? hy - h : hy;
        point(r.x0, yj, hx, sy, true);
        for (int i = 1; i < nx; ++i) point(r.x0 + i * dx, yj, hx, sy, false);
        if (edges) point(r.x1, yj, hx - w, sy, false);
    }
    if (mesh != -1) qqsclr(s, colour);
}

// a (1 - t) + b t, where a value whose weight is 0 has no part: a NaN
// there leaves the sample as it is (NaN times 0 would be NaN).
double mix(double a, double b, double t)
{
    if (t == 0) return a;
    if (t == 1) return b;
    return (1 - t) * a + t * b;
}

// The bilinear interpolation of a cell at (t, u), on the same terms.
double bilinear(double z00, double z01, double z10, double z11, double t, double u)
{
    if (t == 0) return mix(z00, z01, u);
    if (u == 0) return mix(z00, z10, t);
    return (1 - t) * (1 - u) * z00 + (1 - t) * u * z01 + t * (1 - u) * z10 + t * u * z11;
}

// The interpolated points of crvmat (RECT and PIXE).
void matrix_points(PlotState *s, const double *zmat, int nx, int ny, int ixpts, int iypts, const MatrixRange &r,
                   int w, int h)
{
    const bool exact = s->colour_point_size_mode == 2;
    const double dx = (r.x1 - r.x0) / (nx - 1), dy = (r.y1 - r.y0) / (ny - 1);
    const double sdx = dx / ixpts, sdy = dy / iypts;
    auto z = [&](int i, int j) { return zmat[static_cast<std::size_t>(i) * ny + j]; };
    for (int i = 0; i < nx - 1; ++i) {
        for (int k = 0; k < ixpts; ++k) {
            const double t = static_cast<double>(k) / ixpts;
            const double x = r.x0 + i * dx + k * sdx;
            for (int j = 0; j < ny - 1; ++j) {
                const double z00 = z(i, j), z01 = z(i, j + 1), z10 = z(i + 1, j), z11 = z(i + 1, j + 1);
                for (int l = 0; l < iypts; ++l) {
                    const double u = static_cast<double>(l) / iypts;
                    const double y = r.y0 + j * dy + l * sdy;
                    const double v = bilinear(z00, z01, z10, z11, t, u);
                    if (exact) {
                        if (!std::isnan(v)) rpoint2(s, x, y, x + sdx, y + sdy, v);
                    } else {
                        colour_point(s, x, y, v, w, h);
                    }
                }
            }
            if (!exact) colour_point(s, x, r.y1, mix(z(i, ny - 1), z(i + 1, ny - 1), t), w, h);
        }
    }
    if (exact) return;
    for (int j = 0; j < ny - 1; ++j)
        for (int l = 0; l < iypts; ++l) {
            const double u = static_cast<double>(l) / iypts;
            colour_point(s, r.x1, r.y0 + j * dy + l * sdy, mix(z(nx - 1, j), z(nx - 1, j + 1), u), w, h);
        }
    colour_point(s, r.x1, r.y1, z(nx - 1, ny - 1), w, h);
}

// crvmat after its checks, with the axis saved around it.
// The most points of a matrix with its interpolated points that crvmat
// colours: a page raster at its finest has about this many pixels.
constexpr double kMostMatrixPoints = 1.0e7;

void draw_matrix(PlotState *s, const double *zmat, int nx, int ny, int ixpts, int iypts)
{
    const int mode = s->colour_point_size_mode;
    const bool symb = s->shade_curve_mode == kSymb;
    // Logarithmic axes whose columns or rows autres asked to space evenly
    // become linear in the exponents for the call.
    if (!symb)
        for (int a = 0; a < 2; ++a) {
            const bool even = a == 0 ? (mode == 3 || mode == 4) : (mode == 3 || mode == 5);
            if (!even || s->axis_scale_log[a] != 1) continue;
            s->axis_true_range[a][0] = std::fmin(s->axis_scaling[a][0], s->axis_scaling[a][1]);
            s->axis_true_range[a][1] = std::fmax(s->axis_scaling[a][0], s->axis_scaling[a][1]);
            s->axis_scale_log[a] = 0;
        }

    MatrixRange r;
    if (s->surface_matrix_range_given == 1) {
        r = {s->surface_matrix_range[0], s->surface_matrix_range[1], s->surface_matrix_range[2],
             s->surface_matrix_range[3]};
    } else {
        r = {s->axis_scaling[0][0], s->axis_scaling[0][1], s->axis_scaling[1][0], s->axis_scaling[1][1]};
    }
    if (s->axis_scale_log[0] == 1) r.x0 = std::pow(10.0, r.x0), r.x1 = std::pow(10.0, r.x1);
    if (s->axis_scale_log[1] == 1) r.y0 = std::pow(10.0, r.y0), r.y1 = std::pow(10.0, r.y1);

    int w = s->colour_point_size[0], h = s->colour_point_size[1];
    if (mode == 1 || mode > 2) {
        const int lx = s->surface_matrix_range_given == 1 ? plot_extent(s, r, 0) : s->axis_length[0];
        const int ly = s->surface_matrix_range_given == 1 ? plot_extent(s, r, 1) : s->axis_length[1];
        const long long px = (static_cast<long long>(s->colour_point_grid_n[0]) - 1) * ixpts + 1;
        const long long py = (static_cast<long long>(s->colour_point_grid_n[1]) - 1) * iypts + 1;
        gautrs(s, &w, &h, static_cast<int>(px > 1 << 30 ? 1 << 30 : px), static_cast<int>(py > 1 << 30 ? 1 << 30 : py),
               lx, ly);
    }

    const int colour = s->colour_current;
    sclpax(s, 0);
    if (s->surface_mesh_mode != 2) {
        if (symb) {
            const double dx = (r.x1 - r.x0) / (nx - 1), dy = (r.y1 - r.y0) / (ny - 1);
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    colour_symbol(s, r.x0 + i * dx, r.y0 + j * dy, zmat[static_cast<std::size_t>(i) * ny + j]);
        } else {
            matrix_points(s, zmat, nx, ny, ixpts, iypts, r, w, h);
        }
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    const int mesh = s->surface_mesh_mode;
    if (mesh >= 1 && mesh <= 3) matrix_grid(s, r, nx, ny, w, h, s->shade_curve_mode == kRect && mode != 2);
    sclpax(s, 1);
}

} // namespace

extern "C" {

VXL_API void crvmat(const double *zmat, int nx, int ny, int ixpts, int iypts)
{
    PlotState *s = colour_plot_guard("crvmat");
    if (s == nullptr) return;
    const int values[4] = {nx, ny, ixpts, iypts}, least[4] = {2, 2, 1, 1};
    for (int k = 0; k < 4; ++k)
        if (values[k] < least[k]) {
            warni1(s, Warning::BadParameter, values[k]);
            return;
        }
    // More coloured points than a page has pixels only paint the same
    // pixels again, for hours with counts near INT_MAX.
    const double points = (static_cast<double>(nx - 1) * ixpts + 1) * (static_cast<double>(ny - 1) * iypts + 1);
    if (points > kMostMatrixPoints) {
        warni1(s, Warning::BadParameter, ixpts > iypts ? ixpts : iypts);
        return;
    }
    double true_range[2][2];
    int log[2];
    for (int a = 0; a < 2; ++a) {
        true_range[a][0] = s->axis_true_range[a][0];
        true_range[a][1] = s->axis_true_range[a][1];
        log[a] = s->axis_scale_log[a];
    }
    draw_matrix(s, zmat, nx, ny, ixpts, iypts);
    for (int a = 0; a < 2; ++a) {
        s->axis_true_range[a][0] = true_range[a][0];
        s->axis_true_range[a][1] = true_range[a][1];
        s->axis_scale_log[a] = log[a];
    }
}

VXL_API void curve3(const double *x, const double *y, const double *z, int n)
{
    PlotState *s = colour_plot_guard("curve3");
    if (s != nullptr) colour_points(s, x, 1, y, 1, z, n);
}

VXL_API void curvx3(const double *x, double y, const double *z, int n)
{
    PlotState *s = colour_plot_guard("curvx3");
    if (s == nullptr || std::isnan(y)) return;
    colour_points(s, x, 1, &y, 0, z, n);
}

VXL_API void curvy3(double x, const double *y, const double *z, int n)
{
    PlotState *s = colour_plot_guard("curvy3");
    if (s == nullptr || std::isnan(x)) return;
    colour_points(s, &x, 0, y, 1, z, n);
}

VXL_API void colray(const double *z, int *ncol, int n)
{
    PlotState *s = jqqlev(3, 3, "colray");
    if (s == nullptr) return;
    for (int k = 0; k < n; ++k) ncol[k] = jqqclr(s, z[k]);
}

VXL_API int nzposn(double z)
{
    PlotState *s = jqqlev(3, 3, "nzposn");
    return s == nullptr ? 0 : jqqclr(s, z);
}

} // extern "C"
