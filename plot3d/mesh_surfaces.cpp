// Mesh surfaces: a surface z = f(x, y) drawn as a net of lines, given as a
// matrix over X and Y arrays (surfce), as a matrix spread over a range
// (surmat) or as a function (surfun).
//
// Hidden lines are removed by the floating horizon of the line pipeline,
// which only works when lines come front to back: every walk starts on the
// side of the view point. The horizon also chooses the side colours of
// surclr, so the routines leave colour switching to it and only restore the
// caller's colour at the end.
#include <cmath>
#include <cstdint>
#include <vector>

#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/user_code.h"
#include "plot3d/plot3d.h"

namespace {

constexpr int kBars = 2;                     // curve_interpolation BARS
enum IsoLines { kIsoBoth = 0, kIsoX = 1, kIsoY = 2 };
// line_horizon_update: draw against the horizon only, draw and raise it,
// raise it only.
enum HorizonUpdate { kDrawOnly = 0, kDrawRaise = 1, kRaiseOnly = 2 };

// The pen of a mesh: user points through qqpos3 to the 3D pen. A point
// with a coordinate that is not finite lifts the pen, so the line breaks
// there and the horizon never sees it.
struct MeshPen {
    PlotState *s;
    bool down = false;
    void move(double x, double y, double z) { place(x, y, z, false); }
    void draw(double x, double y, double z) { place(x, y, z, true); }
    void place(double x, double y, double z, bool draw)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            down = false;
            return;
        }
        double xa, ya, za;
        qqpos3(s, x, y, z, &xa, &ya, &za);
        if (draw && down) qqcn3d(s, xa, ya, za);
        else qqst3d(s, xa, ya, za);
        down = true;
    }
};

// a + (b - a) t that takes an end value as it is at t = 0 and t = 1, so a
// NaN beyond a line never spreads onto it.
double lerp(double a, double b, double t)
{
    if (t == 0) return a;
    if (t == 1) return b;
    return a + (b - a) * t;
}

void mesh_begin(PlotState *s)
{
    qqstrk(s);
    s->surface_side_applied = 0;
    s->surface_base_colour = s->colour_current;
    if (s->surface_no_hidden_lines != 1) s->line_hidden_mode = 1;
    s->line_horizon_update = kDrawRaise;
}

// A new horizon, after what was drawn against the old one reached it.
void reset_horizon(PlotState *s)
{
    qqstrk(s);
    dhline(s, 0, 0, 0);
}

void mesh_end(PlotState *s)
{
    qqstrk(s);
    s->line_horizon_update = kDrawOnly;
    if (s->surface_keep_horizon != 1) s->line_hidden_mode = 0;
    if (s->colour_current != s->surface_base_colour) qqsclr(s, s->surface_base_colour);
}

// Ten to the power of a limit on a logarithmic axis.
double axis_value(const PlotState *s, int axis, double v) { return s->axis_scale_log[axis] == 1 ? std::pow(10.0, v) : v; }

// The range of surmat and surfun: sursze's, else the X and Y axes.
void matrix_range(const PlotState *s, double r[4])
{
    for (int axis = 0; axis < 2; ++axis)
        for (int k = 0; k < 2; ++k) {
            const double v = s->surface_matrix_range_given == 1 ? s->surface_matrix_range[2 * axis + k]
                                                                 : s->axis3d_scaling[axis][k];
            r[2 * axis + k] = axis_value(s, axis, v);
        }
}

// The most values of the function (or points of a matrix) that one surface
// asks for.
constexpr double kMostFunctionSamples = 5.0e7;

// 0-based indexes 0..n-1 walked forwards or backwards.
std::vector<int> index_walk(int n, bool forward, int step = 1)
{
    const int last = step * ((n - 1) / step);
    std::vector<int> w;
    for (int i = 0; i <= last; i += step) w.push_back(forward ? i : last - i);
    return w;
}

// ---- surfce ------------------------------------------------------------------------

struct MatrixSurface {
    const double *x, *y, *z;
    int nx, ny;
    double value(int i, int j) const { return z[static_cast<int64_t>(i) * ny + j]; }
};

// Whether a walk over the array a[0..n-1] runs from its first index: when
// the array and its axis run the same way, from the low end where the eye
// sees it.
bool walks_forward(double first, double last, double axis_start, double axis_end, double eye)
{
    const double q = (first - last) / (axis_start - axis_end);
    return (q > 0 && eye < 0) || (q < 0 && eye > 0);
}

void surfce_lines(PlotState *s, const MatrixSurface &m, const std::vector<int> &xs, const std::vector<int> &ys)
{
    MeshPen pen{s};
    const auto line = [&](int i0, int j0, bool along_x) {
        pen.down = false;
        const std::vector<int> &walk = along_x ? xs : ys;
        for (int k : walk) {
            const int i = along_x ? k : i0, j = along_x ? j0 : k;
            pen.draw(m.x[i], m.y[j], m.value(i, j));
        }
    };
    switch (s->surface_iso_lines) {
    case kIsoX:
        for (int j : ys) line(0, j, true);
        return;
    case kIsoY:
        for (int i : xs) line(i, 0, false);
        return;
    default:
        break;
    }
    // The two front edges from the front corner, then the two edges of each
    // cell that face the viewer.
    line(0, ys[0], true);
    line(xs[0], 0, false);
    for (size_t b = 1; b < ys.size(); ++b)
        for (size_t a = 1; a < xs.size(); ++a) {
            const int i = xs[a], ip = xs[a - 1], j = ys[b], jp = ys[b - 1];
            pen.move(m.x[i], m.y[jp], m.value(i, jp));
            pen.draw(m.x[i], m.y[j], m.value(i, j));
            pen.draw(m.x[ip], m.y[j], m.value(ip, j));
        }
}

// One bar drawn along its eight corners: the top square, down one edge,
// round the base and up again, then the last vertical edge.
void bar_outline(MeshPen &pen, double x, double y, double z, double hx, double hy, double base)
{
    const double p[8][3] = {{x + hx, y - hy, z},    {x + hx, y + hy, z},    {x - hx, y + hy, z},
                            {x - hx, y - hy, z},    {x + hx, y - hy, base}, {x - hx, y - hy, base},
                            {x - hx, y + hy, base}};
    static const int kPath[] = {0, 1, 2, 3, 0, 4, 5, 6, 2};
    pen.down = false;
    for (int k : kPath) pen.draw(p[k][0], p[k][1], p[k][2]);
    pen.move(p[5][0], p[5][1], p[5][2]);
    pen.draw(p[3][0], p[3][1], p[3][2]);
}

void surfce_bars(PlotState *s, const MatrixSurface &m, const std::vector<int> &xs, const std::vector<int> &ys)
{
    const double base = axis_value(s, 2, s->axis3d_scaling[2][0]);
    const double zmin = s->axis3d_true_range[2][0];
    const double w = s->bar_width;
    const double sx = xs.size() > 1 && xs[1] < xs[0] ? -1 : 1, sy = ys.size() > 1 && ys[1] < ys[0] ? -1 : 1;
    const double hx = sx * w * (m.x[1] - m.x[0]) / 2, hy = sy * w * (m.y[1] - m.y[0]) / 2;
    MeshPen pen{s};
    for (int i : xs)
        for (int j : ys) {
            const double z = m.value(i, j);
            if (!(z >= zmin)) continue;
            // Drawn against the bars before it, then raising the horizon
            // by its own edges; without the horizon once.
            s->line_horizon_update = kDrawOnly;
            bar_outline(pen, m.x[i], m.y[j], z, hx, hy, base);
            qqstrk(s);
            if (s->line_hidden_mode != 1) continue;
            s->line_horizon_update = kRaiseOnly;
            bar_outline(pen, m.x[i], m.y[j], z, hx, hy, base);
            qqstrk(s);
        }
    s->line_horizon_update = kDrawRaise;
}

// ---- surmat ------------------------------------------------------------------------

// The walk over the columns (or rows) of a matrix: the indexes that get
// lines, in drawing order, and the sub-lines per cell between them.
struct Walk {
    std::vector<int> index;
    int sub;
};

// A step of surmat (a negative count) must reach a second index of a
// matrix side of n; INT_MIN, whose magnitude no int holds, never does.
bool matrix_step_fits(int n, int count) { return count >= 0 || static_cast<int64_t>(count) >= 1 - static_cast<int64_t>(n); }

// Points on the lines of a side of n with count lines per cell.
double matrix_line_points(int n, int count) { return static_cast<double>(count > 0 ? count : 1) * (n - 1) + 1; }

Walk matrix_walk(int n, int count, bool forward)
{
    if (count < 0) return {index_walk(n, forward, -count), 1};
    return {index_walk(n, forward), count > 0 ? count : 1};
}

struct SpreadMatrix {
    const double *z;
    int nx, ny;
    double x0, dx, y0, dy;
    double value(int i, int j) const { return z[static_cast<int64_t>(i) * ny + j]; }
    // Column i0 towards i1 by u, row j0 towards j1 by v: position and
    // bilinear value.
    void point(int i0, int i1, double u, int j0, int j1, double v, double *x, double *y, double *zv) const
    {
        *x = lerp(x0 + i0 * dx, x0 + i1 * dx, u);
        *y = lerp(y0 + j0 * dy, y0 + j1 * dy, v);
        *zv = lerp(lerp(value(i0, j0), value(i1, j0), u), lerp(value(i0, j1), value(i1, j1), u), v);
    }
};

// A line at fraction u between columns i0 and i1 (or, with swapped roles,
// between rows) along the whole other walk with sub points per cell.
void spread_line(MeshPen &pen, const SpreadMatrix &m, bool constant_x, int c0, int c1, double u, const Walk &along)
{
    pen.down = false;
    const auto put = [&](int k0, int k1, double v) {
        double x, y, z;
        if (constant_x) m.point(c0, c1, u, k0, k1, v, &x, &y, &z);
        else m.point(k0, k1, v, c0, c1, u, &x, &y, &z);
        pen.draw(x, y, z);
    };
    const std::vector<int> &w = along.index;
    for (size_t b = 0; b + 1 < w.size(); ++b)
        for (int k = 0; k < along.sub; ++k) put(w[b], w[b + 1], static_cast<double>(k) / along.sub);
    put(w.back(), w.back(), 0);
}

void surmat_interleaved(PlotState *s, const SpreadMatrix &m, const Walk &xw, const Walk &yw)
{
    MeshPen pen{s};
    const std::vector<int> &xs = xw.index, &ys = yw.index;
    for (size_t a = 0; a + 1 < xs.size(); ++a)
        for (int k = 0; k < xw.sub; ++k) {
            const double u = static_cast<double>(k) / xw.sub, u1 = static_cast<double>(k + 1) / xw.sub;
            spread_line(pen, m, true, xs[a], xs[a + 1], u, yw);
            const auto rung = [&](int j0, int j1, double v) {
                double x, y, z;
                m.point(xs[a], xs[a + 1], u, j0, j1, v, &x, &y, &z);
                pen.move(x, y, z);
                m.point(xs[a], xs[a + 1], u1, j0, j1, v, &x, &y, &z);
                pen.draw(x, y, z);
            };
            for (size_t b = 0; b + 1 < ys.size(); ++b)
                for (int l = 0; l < yw.sub; ++l) rung(ys[b], ys[b + 1], static_cast<double>(l) / yw.sub);
            rung(ys.back(), ys.back(), 0);
        }
    spread_line(pen, m, true, xs.back(), xs.back(), 0, yw);
}

// The lines of one direction (constant X when constant_x): sub per cell of
// the across walk, each through the indexes of the along walk only.
void surmat_pass(PlotState *s, const SpreadMatrix &m, bool constant_x, const Walk &across, const Walk &along)
{
    reset_horizon(s);
    MeshPen pen{s};
    const Walk plain{along.index, 1};
    const std::vector<int> &c = across.index;
    for (size_t a = 0; a + 1 < c.size(); ++a)
        for (int k = 0; k < across.sub; ++k)
            spread_line(pen, m, constant_x, c[a], c[a + 1], static_cast<double>(k) / across.sub, plain);
    spread_line(pen, m, constant_x, c.back(), c.back(), 0, plain);
}

// ---- surfun ------------------------------------------------------------------------

// The positions start + k delta of a walk towards end, delta pointing
// there: placed by multiplication, so that rounding never drops the line
// that falls on the end.
struct Steps {
    double start, delta, end;
    int64_t count;
    // A position a hair beyond the end (within the tolerance) lies on it.
    double at(int64_t k) const
    {
        const double v = start + static_cast<double>(k) * delta;
        return (v - end) * delta > 0 ? end : v;
    }
};

Steps steps(double start, double end, double delta)
{
    if (end < start) delta = -delta;
    const double n = std::floor((end - start) / delta + 1e-9);
    if (!(n >= 0)) return {start, delta, end, 0};
    // More lines than fit a page are as good as a filled page.
    const double most = 4.0e9;
    return {start, delta, end, static_cast<int64_t>(n < most ? n : most) + 1};
}


struct FunctionSurface {
    SurfaceFunction f;
    Steps x, y;     // the lines
    Steps xs, ys;   // the samples along them
};

void fun_line_x(MeshPen &pen, const FunctionSurface &fs, double x)
{
    pen.down = false;
    for (int64_t k = 0; k < fs.ys.count; ++k) {
        const double y = fs.ys.at(k);
        pen.draw(x, y, fs.f(x, y));
    }
}

void fun_line_y(MeshPen &pen, const FunctionSurface &fs, double y, const Steps &xs)
{
    pen.down = false;
    for (int64_t k = 0; k < xs.count; ++k) {
        const double x = xs.at(k);
        pen.draw(x, y, fs.f(x, y));
    }
}

} // namespace

extern "C" {

VXL_API void surfce(const double *xray, int nx, const double *yray, int ny, const double *zmat)
{
    PlotState *s = guard_axis3d("surfce");
    if (s == nullptr) return;
    if (nx < 2 || ny < 2) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (xray == nullptr || yray == nullptr || zmat == nullptr) return;
    const MatrixSurface m{xray, yray, zmat, nx, ny};
    const std::vector<int> xs = index_walk(
        nx, walks_forward(xray[0], xray[nx - 1], s->axis3d_scaling[0][0], s->axis3d_scaling[0][1], s->view3d_eye[0]));
    const std::vector<int> ys = index_walk(
        ny, walks_forward(yray[0], yray[ny - 1], s->axis3d_scaling[1][0], s->axis3d_scaling[1][1], s->view3d_eye[1]));
    mesh_begin(s);
    reset_horizon(s);
    if (s->curve_interpolation == kBars) surfce_bars(s, m, xs, ys);
    else surfce_lines(s, m, xs, ys);
    mesh_end(s);
}

VXL_API void surmat(const double *zmat, int nx, int ny, int ixpts, int iypts)
{
    PlotState *s = guard_axis3d("surmat");
    if (s == nullptr) return;
    if (nx < 2 || ny < 2) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // Sub-lines so fine that the grid has more points than any function
    // surface is sampled at would keep the call busy for hours.
    if (!matrix_step_fits(nx, ixpts) || !matrix_step_fits(ny, iypts) ||
        matrix_line_points(nx, ixpts) * matrix_line_points(ny, iypts) > kMostFunctionSamples / 2) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (zmat == nullptr || (ixpts == 0 && iypts == 0)) return;
    double r[4];
    matrix_range(s, r);
    const SpreadMatrix m{zmat, nx, ny, r[0], (r[1] - r[0]) / (nx - 1), r[2], (r[3] - r[2]) / (ny - 1)};
    const Walk xw = matrix_walk(nx, ixpts, s->view3d_eye[0] < 0);
    const Walk yw = matrix_walk(ny, iypts, s->view3d_eye[1] < 0);
    mesh_begin(s);
    reset_horizon(s);
    if (ixpts != 0 && iypts != 0 && s->line_hidden_mode == 1) {
        surmat_interleaved(s, m, xw, yw);
    } else {
        if (ixpts != 0) surmat_pass(s, m, true, xw, yw);
        if (iypts != 0) surmat_pass(s, m, false, yw, xw);
    }
    mesh_end(s);
}

VXL_API void surfun(SurfaceFunction zfun, int ixpts, double xdelta, int iypts, double ydelta)
{
    PlotState *s = guard_axis3d("surfun");
    if (s == nullptr) return;
    if (!(xdelta > 0) || !(ydelta > 0) || ixpts < 0 || iypts < 0) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (zfun == nullptr || (ixpts == 0 && iypts == 0)) return;
    const UserCodeScope in_user_code(s);
    double r[4];
    matrix_range(s, r);
    const bool x_up = s->view3d_eye[0] < 0, y_up = s->view3d_eye[1] < 0;
    const double x0 = x_up ? r[0] : r[1], x1 = x_up ? r[1] : r[0];
    const double y0 = y_up ? r[2] : r[3], y1 = y_up ? r[3] : r[2];
    FunctionSurface fs{zfun, steps(x0, x1, xdelta), steps(y0, y1, ydelta), {}, {}};
    if (iypts > 0) fs.ys = steps(y0, y1, ydelta / iypts);
    if (ixpts > 0) fs.xs = steps(x0, x1, xdelta / ixpts);
    // Steps too fine for any page would keep the function busy for hours.
    const double samples = static_cast<double>(fs.x.count) * static_cast<double>(fs.ys.count) +
                           static_cast<double>(fs.y.count) * static_cast<double>(fs.xs.count);
    if (samples > kMostFunctionSamples) {
        warnin(s, Warning::BadParameter);
        return;
    }
    mesh_begin(s);
    reset_horizon(s);
    MeshPen pen{s};
    if (ixpts != 0 && iypts != 0 && s->line_hidden_mode == 1) {
        for (int64_t k = 0; k < fs.x.count; ++k) {
            const double x = fs.x.at(k);
            fun_line_x(pen, fs, x);
            if (k + 1 >= fs.x.count) continue;
            // The rungs to the next line, sampled within this strip.
            const Steps strip = {x, fs.xs.delta, fs.x.end, ixpts + 1};
            for (int64_t l = 0; l < fs.y.count; ++l) fun_line_y(pen, fs, fs.y.at(l), strip);
        }
    } else {
        if (iypts != 0)
            for (int64_t k = 0; k < fs.x.count; ++k) fun_line_x(pen, fs, fs.x.at(k));
        if (ixpts != 0) {
            reset_horizon(s);
            for (int64_t l = 0; l < fs.y.count; ++l) fun_line_y(pen, fs, fs.y.at(l), fs.xs);
        }
    }
    mesh_end(s);
}

} // extern "C"
