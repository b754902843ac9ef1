// Streamlines of 3D fields in a 3D axis system: stream3d draws them from
// given or evenly spaced seeds, stmpts3d returns the points of one. The
// integrator, the separation grid and the arrow walk are those of the 2D
// streamlines; points reach the page through the 3D pen.
#include "plot3d/streamlines3d.h"

#include <cmath>
#include <functional>
#include <new>
#include <vector>

#include "fields/stream_grid.h"
#include "fields/streamlines.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/figures.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "plot3d/plot3d.h"
#include "plot3d/vectors3d.h"

namespace {

// The checks of a 3D grid field: counts, then monotone coordinates.
bool grid3_ok(PlotState *s, int nx, int ny, int nz, const double *xv, const double *yv, const double *zv)
{
    // The comma operator runs the warning and then yields false, so the first count below 2 stops
    // the check. The coordinates are looked at only once all three counts are good, and the first
    // axis that fails ends the chain.
    for (const int n : {nx, ny, nz})
        if (n < 2) return warni1(s, Warning::BadParameter, n), false;
    return jqqcmo(s, xv, nx) == 0 && jqqcmo(s, yv, ny) == 0 && jqqcmo(s, zv, nz) == 0;
}

// Box holds the lower and upper bound of axis k at 2k and 2k + 1, and points on a bound count as
// inside. The comparison is written negated so that a NaN coordinate is refused as well.
bool in_box(const double *box, const double *p)
{
    for (int k = 0; k < 3; ++k)
        if (!(p[k] >= box[2 * k] && p[k] <= box[2 * k + 1])) return false;
    return true;
}

// The arrow walk of the 2D streamlines along one part, in absolute
// coordinates: the first arrow after c / 2, then every c, none within
// c / 10 of the end of the last one.
struct ArrowWalk3 {
    double c = 0;
    int code = -1;
    // Kept from one call of part to the next, so the first arrow of the backward part is also
    // measured against the last one of the forward part.
    bool have_last = false;
    double last[3] = {0, 0, 0};

    void part(PlotState *s, const double *ax, const double *ay, const double *az, int n, bool forward)
    {
        // sum is the path length since the last arrow, or since the start of the part. With c = 1
        // and points 0.3 apart the first arrow ends at point 2 (0.6 > 0.5) and the next at point 6
        // (1.2 > 1); the overshoot is dropped, as sum restarts at 0.
        double sum = 0;
        bool first = true;
        int prev = 0;
        for (int k = 1; k < n; ++k) {
            sum += std::sqrt(sq(ax[k] - ax[prev]) + sq(ay[k] - ay[prev]) + sq(az[k] - az[prev]));
            if (!(sum > (first ? c / 2 : c))) {
                prev = k;
                continue;
            }
            // Neither sum nor prev is changed here, so the threshold stays passed, the very next
            // point is tried again, and an arrow drawn then still begins at the earlier point.
            if (have_last && std::sqrt(sq(ax[k] - last[0]) + sq(ay[k] - last[1]) + sq(az[k] - last[2])) < c / 10)
                continue;
            // Points of the backward part run against the flow, so the ends are swapped there to
            // make every arrow point downstream. The position remembered in last is the head,
            // whichever end that is.
            const int from = forward ? prev : k, to = forward ? k : prev;
            qqvec3(s, ax[from], ay[from], az[from], ax[to], ay[to], az[to], code, 2);
            have_last = true;
            last[0] = ax[to];
            last[1] = ay[to];
            last[2] = az[to];
            sum = 0;
            first = false;
            prev = k;
        }
    }
    static double sq(double v) { return v * v; }
};

// Moves the 3D pen to the first point and connects the rest. A part with a single point draws
// nothing.
void polyline3(PlotState *s, const double *ax, const double *ay, const double *az, int n)
{
    if (n < 2) return;
    qqst3d(s, ax[0], ay[0], az[0]);
    for (int k = 1; k < n; ++k) qqcn3d(s, ax[k], ay[k], az[k]);
}

// Streamlines from the given seeds, or evenly spaced ones when n is 0.
void draw_streamlines3d(PlotState *s, vx::GridField3 &f, const double *xv, const double *yv, const double *zv,
                        int ny, int nz, long total, const double *xs, const double *ys, const double *zs, int n)
{
    // The step, the closure distance and the seed spacing are all fractions of the field's X
    // extent, so they are in user units of the X axis whatever the Y and Z ranges are.
    double box[6];
    f.bounds(box);
    const double width = box[1] - box[0];
    const double h = width * s->stream_step;
    const vx::TraceSettings t = vx::trace_settings(s, width * s->stream_closure_distance);
    auto draw = [s](const vx::TraceArrays &w) {
        qqstm23d(s, w.x.data(), w.y.data(), w.z.data(), w.nfwd, w.nbwd);
    };
    if (n == 0) {
        const double d = width * s->stream_seed_directions * s->stream_distance;
        // Grid points serve as first seeds, with Z running fastest. For ny = 3 and nz = 4, k = 17
        // gives xv[1], yv[1] and zv[1], since 1 * 12 + 1 * 4 + 1 = 17. The product is formed in
        // long because ny * nz may not fit an int.
        seed_streamlines3d(s, f, box, d, h, t, total, [&](long k, double *p) {
            p[0] = xv[k / (static_cast<long>(ny) * nz)];
            p[1] = yv[k / nz % ny];
            p[2] = zv[k % nz];
        }, draw);
        return;
    }
    // One set of arrays serves all seeds, each trace replacing the last, so a line must be drawn
    // before the next one starts. Running out of memory ends the loop with a warning; lines
    // already drawn stay.
    try {
        vx::TraceArrays w(t.max_points, 3);
        for (int k = 0; k < n; ++k) {
            const double start[3] = {xs[k], ys[k], zs[k]};
            // A seed outside the field costs only its own streamline; the loop goes on with the
            // next one.
            if (!in_box(box, start)) {
                qqerror(s, Warning::StartOutside, "Starting point is outside");
                continue;
            }
            w.trace(f, start, h, t);
            draw(w);
        }
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
    }
}

} // namespace

// Takes the points in user coordinates, nfwd forward ones followed by nbwd backward ones, and
// converts them all to absolute positions first, because both the lines and the arrow spacing are
// worked out in those.
void qqstm23d(PlotState *s, const double *xs, const double *ys, const double *zs, int nfwd, int nbwd)
{
    const int n = nfwd + nbwd;
    if (n == 0) return;
    KeepCurrentColour keep(s);
    std::vector<double> ax(static_cast<std::size_t>(n)), ay(ax.size()), az(ax.size());
    for (int k = 0; k < n; ++k) qqpos3(s, xs[k], ys[k], zs[k], &ax[k], &ay[k], &az[k]);
    // The parts are drawn as two separate polylines: each begins at the start point, so a single
    // one would add a stroke from the forward end back to the start.
    polyline3(s, ax.data(), ay.data(), az.data(), nfwd);
    polyline3(s, ax.data() + nfwd, ay.data() + nfwd, az.data() + nfwd, nbwd);
    if (s->stream_arrows != 1) return;
    if (s->vector_colour >= 0) qqsclr(s, s->vector_colour);
    // One walk object covers both parts so that its memory of the last arrow keeps arrows from
    // crowding where the parts meet. The spacing is a fraction of the absolute X length of the
    // axis box.
    ArrowWalk3 walk;
    walk.c = s->stream_arrow_spacing * s->axis3d_box_len[0];
    walk.code = s->stream_arrow_form;
    walk.part(s, ax.data(), ay.data(), az.data(), nfwd, true);
    walk.part(s, ax.data() + nfwd, ay.data() + nfwd, az.data() + nfwd, nbwd, false);
}

// Computes a candidate seed at distance d from the segment a-b, in the direction given by angle.
// It works in absolute coordinates, where distances are comparable between axes, and converts the
// result back to user coordinates. Returns 0 with seed filled, or 1 when there is no usable
// candidate.
int qqstm33d(PlotState *s, const double *a, const double *b, int side, double d, double angle, double *seed)
{
    double pa[3], pb[3];
    qqpos3(s, a[0], a[1], a[2], &pa[0], &pa[1], &pa[2]);
    qqpos3(s, b[0], b[1], b[2], &pb[0], &pb[1], &pb[2]);
    const double len = std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                                 (pa[2] - pb[2]) * (pa[2] - pb[2]));
    // Points that nearly coincide give no direction to build the frame on. The negated test also
    // rejects a NaN length.
    if (!(len >= s->coord_epsilon)) return 1;
    const double *sc = s->axis3d_scaling[0];
    // Turns d from X axis units into an absolute length: with d = 0.5, an axis from 0 to 10 and a
    // box length of 2, r is 0.1. The absolute value keeps r positive on a descending axis.
    const double r = std::fabs(d * s->axis3d_box_len[0] / (sc[1] - sc[0]));
    double m[3][4];
    qqtrfm3d(pa[0], pa[1], pa[2], pb[0], pb[1], pb[2], len, m);
    // In the local frame the candidate lies on a circle of radius r about the z axis, at height 0
    // for side 1 and at height len otherwise.
    double x = r * std::cos(angle), y = r * std::sin(angle), z = side == 1 ? 0.0 : len;
    qqtrfp3d(&x, &y, &z, 1, m);
    // The frame is centred on the segment; the candidate is a seed in the
    // field's own coordinates, so neither the object rotation nor the user
    // transformation applies to it.
    x += (pa[0] + pb[0]) / 2;
    y += (pa[1] + pb[1]) / 2;
    z += (pa[2] + pb[2]) / 2;
    qqusr3(s, x, y, z, &seed[0], &seed[1], &seed[2]);
    // The conversion back may give infinities or NaN; such a seed is refused here, before it can
    // reach the separation grid or the integrator.
    return std::isfinite(seed[0]) && std::isfinite(seed[1]) && std::isfinite(seed[2]) ? 0 : 1;
}

namespace {

// Candidates on circles around every stored point of the current
// streamline, one per direction; the junction of its parts counts as a
// segment like the others.
void seed_around3d(PlotState *s, vx::StreamField &f, double d, double h, const vx::TraceSettings &t,
                   const vx::TraceArrays &cur, vx::TraceArrays &fresh,
                   const std::function<void(const vx::TraceArrays &)> &draw)
{
    SeparatedField separated(f, s, s->stream_test_factor);
    const int n = cur.nfwd + cur.nbwd, directions = s->stream_seed_directions;
    for (int e = 0; e < directions; ++e) {
        // The directions divide the full circle evenly: 4 of them give 0, 90, 180 and 270 degrees.
        // One direction is tried at all points before the next begins.
        const double angle = 2 * s->coord_pi * e / directions;
        for (int k = 0; k < n; ++k) {
            double seed[3];
            // Point k is paired with its predecessor and side 1. Point 0 has none, so it borrows
            // the segment between points 1 and 0 and asks for the other end with side 2; this
            // needs at least two points.
            const int i = k >= 1 ? k : 1, j = k >= 1 ? k - 1 : 0;
            if (k == 0 && n < 2) continue;
            const double a[3] = {cur.x[i], cur.y[i], cur.z[i]}, b[3] = {cur.x[j], cur.y[j], cur.z[j]};
            if (qqstm33d(s, a, b, k >= 1 ? 1 : 2, d, angle, seed) != 0) continue;
            if (qqseed3(s, seed, vx::kCandidateFactor) != 0) continue;
            // Candidates are traced through the separated field rather than f itself. The next
            // trace overwrites fresh, so it is handed to qqseed4 and drawn first, while cur must
            // stay untouched as the loops still read it.
            fresh.trace(separated, seed, h, t);
            qqseed4(s, fresh.x.data(), fresh.y.data(), fresh.z.data(), fresh.nfwd, fresh.nbwd, 0);
            draw(fresh);
        }
    }
}

} // namespace

// Grows a set of streamlines from one first line: every line, once current, offers candidates
// around its points, and accepted ones are stored to become current later. The qqseed1 call with
// last argument 0 opens the work and the one with 1 ends it, also when memory runs out or no first
// line is found.
void seed_streamlines3d(PlotState *s, vx::StreamField &f, const double *box, double d, double h,
                        const vx::TraceSettings &t, long nfirst, const std::function<void(long, double *)> &first_seed,
                        const std::function<void(const vx::TraceArrays &)> &draw)
{
    if (qqseed1(s, box, d, 3, 0) != 0) return warnin(s, Warning::NoMemory);
    try {
        vx::TraceArrays cur(t.max_points, 3), fresh(t.max_points, 3);
        bool found = false;
        // Tries the first seeds in order until one yields a part of more than two points, so seeds
        // that lead nowhere are passed over. If none does, nothing is drawn.
        for (long k = 0; k < nfirst && !found; ++k) {
            double seed[3];
            first_seed(k, seed);
            cur.trace(f, seed, h, t);
            found = cur.nfwd > 2 || cur.nbwd > 2;
        }
        if (found) {
            draw(cur);
            qqseed4(s, cur.x.data(), cur.y.data(), cur.z.data(), cur.nfwd, cur.nbwd, 1);
            // The first line is already in cur, so its surroundings are searched before qqseed2 is
            // asked to load the next stored line; a nonzero result means the work is done.
            do
                seed_around3d(s, f, d, h, t, cur, fresh, draw);
            while (qqseed2(s, cur.x.data(), cur.y.data(), cur.z.data(), &cur.nfwd, &cur.nbwd) == 0);
        }
    } catch (const std::bad_alloc &) {
        qqseed1(s, box, d, 3, 1);
        return warnin(s, Warning::NoMemory);
    }
    if (qqseed1(s, box, d, 3, 1) != 0) warnin(s, Warning::NoMemory);
}

void qqstm03d(PlotState *s, const double *u, const double *v, const double *w, int nx, int ny, int nz,
              const double *xp, const double *yp, const double *zp, double x0, double y0, double z0, int mode,
              double *xray, double *yray, double *zray, int *count1, int *count2)
{
    vx::GridField3 f(u, v, w, nx, ny, nz, xp, yp, zp);
    double box[6];
    f.bounds(box);
    const double width = box[1] - box[0];
    const vx::TraceSettings t = vx::trace_settings(s, width * s->stream_closure_distance);
    const double start[3] = {x0, y0, z0};
    double *out[3] = {xray, yray, zray};
    // The separated field needs the grid, so mode 1 without one falls through to the plain trace
    // below.
    if (mode == 1 && s->stream_grid != nullptr) {
        SeparatedField separated(f, s, s->stream_test_factor);
        vx::trace_streamline(separated, start, width * s->stream_step, t, out, count1, count2);
        return;
    }
    vx::trace_streamline(f, start, width * s->stream_step, t, out, count1, count2);
}

extern "C" {

VXL_API void stream3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xv,
                      const double *yv, const double *zv, const double *xs, const double *ys, const double *zs, int n)
{
    PlotState *s = jqqlev(3, 3, "stream3d");
    if (s == nullptr || !grid3_ok(s, nx, ny, nz, xv, yv, zv) || n < 0) return;
    if (qqini3d(s, -1) != 0) return;
    ShadedArrows arrows;
    // Arrow form -2 needs its shading set up before the first streamline, and a failure there ends
    // the call with nothing drawn. The closing call after the drawing runs for every form.
    if (s->stream_arrow_form == -2 && !shaded_arrows_begin(s, &arrows)) return;
    vx::GridField3 f(u, v, w, nx, ny, nz, xv, yv, zv);
    draw_streamlines3d(s, f, xv, yv, zv, ny, nz, static_cast<long>(nx) * ny * nz, xs, ys, zs, n);
    shaded_arrows_end(s, arrows);
}

VXL_API void stmpts3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xv,
                      const double *yv, const double *zv, double x0, double y0, double z0, double *xray,
                      double *yray, double *zray, int nmax, int *n)
{
    PlotState *s = jqqlev(1, 3, "stmpts3d");
    // Set before the first check, so that each early return leaves a count of 0.
    if (n != nullptr) *n = 0;
    if (s == nullptr) return;
    for (const int c : {nx, ny, nz})
        if (c < 2) return warni1(s, Warning::BadParameter, c);
    if (nmax < 4) return warni1(s, Warning::BadParameter, nmax);
    if (!grid3_ok(s, nx, ny, nz, xv, yv, zv)) return;
    vx::KeepMaxPoints keep(s);
    // The limit is halved because the forward and backward parts share the caller's arrays: nmax =
    // 9 allows 4, and the check above keeps it at 2 or more. It must be set before qqstm03d, which
    // reads its trace settings from the state.
    s->stream_max_points = nmax / 2;
    vx::GridField3 f(u, v, w, nx, ny, nz, xv, yv, zv);
    const double start[3] = {x0, y0, z0};
    if (!f.inside(start)) return qqerror(s, Warning::StartOutside, "Starting point is outside");
    int c1 = 0, c2 = 0;
    qqstm03d(s, u, v, w, nx, ny, nz, xv, yv, zv, x0, y0, z0, 0, xray, yray, zray, &c1, &c2);
    if (c1 > 0 && c2 > 0) {
        // One line in flow direction: the backward points reversed (without
        // the repeated start point), then the forward part.
        try {
            for (double *a : {xray, yray, zray}) {
                // With c1 = c2 = 3 the array holds S F1 F2 S B1 B2. B1 and B2 are saved first,
                // because the shift writes over them, and the result is B2 B1 S F1 F2, five
                // points.
                const std::vector<double> back(a + c1 + 1, a + c1 + c2);
                // Runs from the top down because source and target overlap; going upwards would
                // overwrite forward points before they are moved.
                for (int k = c1 - 1; k >= 0; --k) a[k + c2 - 1] = a[k];
                for (int k = 0; k < c2 - 1; ++k) a[k] = back[static_cast<std::size_t>(c2 - 2 - k)];
            }
        } catch (const std::bad_alloc &) {
            return warnin(s, Warning::NoMemory);
        }
        *n = c1 + c2 - 1;
        return;
    }
    *n = c1 + c2;
}

} // extern "C"
