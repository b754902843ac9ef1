// Line integral convolution: licpts averages a noise texture along short
// streamlines of a grid field, traced in grid-index coordinates, so that
// cells on one streamline get similar values; txture makes the texture.
//
// In fast mode one traced streamline serves every cell it passes: a window
// of the kernel length moves along it, one value entering and one leaving
// per step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "fields/streamlines.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// The texture and results over nx by ny cells, element (i, j) at i ny + j.
struct LicImage {
    const int *tex;
    int *hits;
    double *sum;
    int nx, ny;

    // The cell of a grid-index point, -1 when it has none.
    long cell(double x, double y) const
    {
        if (!(x >= 0 && y >= 0 && x < nx && y < ny)) return -1;
        return static_cast<long>(x) * ny + static_cast<long>(y);
    }
};

// The running window of one streamline: its mean and its number of values.
struct Window {
    double mean;
    int count;
};

struct Line {
    const double *x, *y;
    int nfwd, nbwd;
};

// Add (sign 1) or remove (sign -1) the texture value of point k.
void shift(const LicImage &img, const Line &l, int k, int sign, double *sum, int *count)
{
    const long c = img.cell(l.x[k], l.y[k]);
    if (c < 0) return;
    *sum += sign * img.tex[c];
    *count += sign;
}

void deposit(const LicImage &img, const Line &l, int k, double value)
{
    const long c = img.cell(l.x[k], l.y[k]);
    img.sum[c] += value;
    img.hits[c] += 1;
}

// The convolution at the start point: the mean over up to L points on each
// side.
Window qqlic0(const LicImage &img, const Line &l, int kernel)
{
    double sum = 0;
    int count = 0;
    shift(img, l, 0, 1, &sum, &count);
    for (int k = 1; k <= std::min(l.nfwd - 1, kernel); ++k) shift(img, l, k, 1, &sum, &count);
    for (int k = 1; k <= std::min(l.nbwd - 1, kernel); ++k) shift(img, l, l.nfwd + k, 1, &sum, &count);
    const Window w{count > 0 ? sum / count : 0.0, count};
    if (img.cell(l.x[0], l.y[0]) >= 0) deposit(img, l, 0, w.mean);
    return w;
}

// Move the window to point `at` with the entering and leaving points given
// (-1 for none) and deposit its mean there.
void move_window(const LicImage &img, const Line &l, Window *w, int at, int entering, int leaving)
{
    if (img.cell(l.x[at], l.y[at]) < 0) return;
    double s = w->count * w->mean;
    if (entering >= 0) shift(img, l, entering, 1, &s, &w->count);
    if (leaving >= 0) shift(img, l, leaving, -1, &s, &w->count);
    w->mean = w->count > 0 ? s / w->count : s;
    deposit(img, l, at, w->mean);
}

// The window one step further along the forward part, to point k.
void qqlic1(const LicImage &img, const Line &l, Window *w, int k, int kernel)
{
    const int entering = k + kernel < l.nfwd ? k + kernel : -1;
    int leaving = -1;
    if (k > kernel)
        leaving = k - kernel - 1;
    else if (kernel - k + 1 < l.nbwd)
        leaving = l.nfwd + kernel - k + 1;
    move_window(img, l, w, k, entering, leaving);
}

// The window one step further along the backward part, to its point m.
void qqlic2(const LicImage &img, const Line &l, Window *w, int m, int kernel)
{
    const int entering = m + kernel < l.nbwd ? l.nfwd + m + kernel : -1;
    int leaving = -1;
    if (m <= kernel) {
        if (kernel - m + 1 < l.nfwd) leaving = kernel - m + 1;
    } else {
        leaving = l.nfwd + m - kernel - 1;
    }
    move_window(img, l, w, l.nfwd + m, entering, leaving);
}

// Points of one traced streamline (kernel length + moves + 1) beyond which
// licpts does not allocate its buffers: 2^22 points in each direction are
// 128 MB of coordinates, far more than any grid's streamline can use.
constexpr int64_t kMostLinePoints = int64_t{1} << 22;

// Keeps the two integrator settings licpts changes for its duration.
class KeepStreamSettings {
public:
    explicit KeepStreamSettings(PlotState *s) : s_(s), points_(s->stream_max_points), step_(s->stream_step) {}
    ~KeepStreamSettings()
    {
        s_->stream_max_points = points_;
        s_->stream_step = step_;
    }
    KeepStreamSettings(const KeepStreamSettings &) = delete;
    KeepStreamSettings &operator=(const KeepStreamSettings &) = delete;

private:
    PlotState *s_;
    int32_t points_;
    double step_;
};

} // namespace

extern "C" {

VXL_API void licpts(const double *u, const double *v, int nx, int ny, const int *itmat, int *iwmat, double *wmat)
{
    PlotState *s = jqqlev(1, 3, "licpts");
    if (s == nullptr) return;
    if (nx < 2) return warni1(s, Warning::BadParameter, nx);
    if (ny < 2) return warni1(s, Warning::BadParameter, ny);
    const int kernel = s->lic_kernel_len, moves = s->lic_kernel_moves, hits_limit = s->lic_hits_limit;
    // Kernel length and moves are the caller's: their sum is taken wide and
    // refused as a lack of memory when the streamline buffers would exceed
    // what a line can use.
    const int64_t points = static_cast<int64_t>(kernel) + moves + 1;
    if (points > kMostLinePoints) return warnin(s, Warning::NoMemory);
    KeepStreamSettings keep(s);
    s->stream_max_points = static_cast<int32_t>(points);
    s->stream_step = s->lic_step / (nx - 1);
    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    std::vector<double> xs, ys, xv, yv;
    try {
        const std::size_t cap = 2 * static_cast<std::size_t>(points);
        xs.resize(cap);
        ys.resize(cap);
        xv.resize(static_cast<std::size_t>(nx));
        yv.resize(static_cast<std::size_t>(ny));
    } catch (const std::bad_alloc &) {
        return warnin(s, Warning::NoMemory);
    }
    for (int i = 0; i < nx; ++i) xv[i] = i;
    for (int j = 0; j < ny; ++j) yv[j] = j;
    std::fill(iwmat, iwmat + cells, 0);
    std::fill(wmat, wmat + cells, 0.0);
    double vmax = 0;
    if (s->lic_scale_by_len == 1)
        for (std::size_t k = 0; k < cells; ++k) vmax = std::max(vmax, std::hypot(u[k], v[k]));

    vx::GridField f(u, v, nx, ny, xv.data(), yv.data());
    const double h = (nx - 1) * s->stream_step;
    const vx::TraceSettings t = vx::trace_settings(s, (nx - 1) * s->stream_closure_distance);
    const LicImage img{itmat, iwmat, wmat, nx, ny};
    double *out[2] = {xs.data(), ys.data()};
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            if (iwmat[static_cast<std::size_t>(i) * ny + j] >= hits_limit) continue;
            const double start[2] = {i + 0.5, j + 0.5};
            int nfwd = 0, nbwd = 0;
            vx::trace_streamline(f, start, h, t, out, &nfwd, &nbwd);
            if (nfwd == 0 && nbwd == 0) continue;
            const Line l{xs.data(), ys.data(), nfwd, nbwd};
            const Window w = qqlic0(img, l, kernel);
            if (s->lic_fast_mode != 1) continue;
            Window fw = w;
            for (int k = 1; k <= moves && k < nfwd; ++k) qqlic1(img, l, &fw, k, kernel);
            Window bw = w;
            for (int m = 1; m <= moves && m < nbwd; ++m) qqlic2(img, l, &bw, m, kernel);
        }
    for (std::size_t k = 0; k < cells; ++k) {
        if (iwmat[k] <= 0) continue;
        wmat[k] /= iwmat[k];
        if (s->lic_scale_by_len == 1 && vmax > s->coord_epsilon) wmat[k] *= std::hypot(u[k], v[k]) / vmax;
    }
}

VXL_API void licmod(const char *value, const char *option)
{
    PlotState *s = chkini("licmod");
    const int k = jqqind(s, "FAST+SCAL", 2, option);
    if (k == 0) return;
    const int m = jqqind(s, "OFF +ON  ", 2, value);
    if (m == 0) return;
    (k == 1 ? s->lic_fast_mode : s->lic_scale_by_len) = m - 1;
}

VXL_API void txture(int *imat, int nx, int ny)
{
    if (nx < 1 || ny < 1) return;
    // The minimal standard generator, multiplied out by Schrage's method so
    // that nothing overflows 32 bits.
    int32_t state = 1;
    const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    for (std::size_t k = 0; k < cells; ++k) {
        const int32_t hi = state / 127773, lo = state % 127773;
        state = 16807 * lo - 2836 * hi;
        if (state < 0) state += 2147483647;
        const float unit = static_cast<float>(state * 4.656612875245797e-10);
        imat[k] = static_cast<int>(static_cast<double>(static_cast<float>(unit * 255.0f)) + 0.5);
    }
}

} // extern "C"
