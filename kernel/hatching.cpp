// The software hatch fillers: scan lines across one polygon (gkwfa) or
// several polygons filled together (gkwfa2), the hatch fill of the area
// seam, and the filling of character outlines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/areas.h"
#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Scan-line numbers are kept in doubles; beyond this they lose whole units.
constexpr double kMaxLineNumber = 4503599627370496.0; // 2^52

// The area seam restricts its scan lines to the visible part of the page
// only when a fill would take more lines than this; below it every line of
// the polygon is visited, so the dash phase of patterned hatch lines runs
// on exactly as the lines are drawn.
constexpr double kBandThreshold = 1000000.0;

// The area seam's fill: at most 100 intersections on one scan line; one
// work array of n + 130 ints holds the vertex links (n + 20 entries) and
// the intersection links (110 entries).
constexpr int kSeamIntersections = 100;
constexpr int kSeamVertexLinksExtra = 20;
constexpr int kSeamExtraLinks = 130;

// The limit of the character filler.
constexpr int kCharIntersections = 20;
constexpr int kShadePoints = 200;

// Scan lines outside lo..hi (in the filler's frame) are passed over.
struct ScanBand {
    double lo, hi;
};

// Neighbouring hatch lines closer than this on the page (plot units) cannot
// be told apart.
constexpr double kApart = 0.1;

// What the page can show of a fill projected onto a 3D plane (built by
// plane_sight below). Under the projection a point (x, y) of the filler's
// frame has the homogeneous page place h = h0 + x hx + y hy (vx_page_place
// is linear in the point) and lies on the page at (h[0] / W, h[1] / W),
// W = h[2], when W > 0: in front of the eye. Pulled back into the frame the
// sides of the clipping window stay straight: where W > 0, X >= x1 W is a
// half-plane a + b x + c y >= 0, and so is W >= w_min. The page shows of
// the plane only the convex region where all five hold: each scan line
// meets it in one interval, to which its hatch lines are cut (a line
// reaching behind the eye the projection would throw anywhere), and the
// scan lines that meet it at all lie in the band (a band beyond the
// polygon when none do).
//
// Scan lines are parallel in the frame, so on the page they run through one
// vanishing point and crowd towards the horizon of the plane: scan line y
// lies on the page line L(y) = l0 + y l1 (l0 = h0 x hx, l1 = hy x hx,
// homogeneous), and a page point P of line y lies (y' - y) |l1 . P| /
// |L(y')| from line y' (the length of L(y')'s first two components).
struct PlaneSight {
    double form[5][3];
    double h0[3], hx[3], hy[3];
    double l0[3], l1[3];
    double x_lo, x_hi; // the polygon's extent along the scan lines
    ScanBand band;
};

// ---- Grouping of hatch lines ----------------------------------------------------

// Lines are grouped (so many drawn, so many left out) for every kind except
// 1 and 5, with the counts of the last pattern of kind 2, 3 or 4. Counts
// below 1 group nothing: every line is drawn.
bool groups_lines(const PlotState *s)
{
    if (s->pattern_kind == 1 || s->pattern_kind == 5) return false;
    return s->pattern_def_work[0] >= 1 && s->pattern_def_work[1] >= 1;
}

// Advance the group counters by one scan line; pattern_fill_skip then
// tells whether that line is left out.
void group_step(PlotState *s)
{
    if (s->pattern_fill_skip == 0) {
        if (++s->pattern_work[0] == s->pattern_def_work[0]) {
            s->pattern_work[0] = 0;
            s->pattern_fill_skip = 1;
        }
    } else if (++s->pattern_work[1] == s->pattern_def_work[1]) {
        s->pattern_work[1] = 0;
        s->pattern_fill_skip = 0;
    }
}

// Advance the group counters by `lines` scan lines at once. From the reset
// state the counters run through one cycle of drawn + left-out lines.
void group_advance(PlotState *s, double lines)
{
    if (!groups_lines(s) || !(lines > 0)) return;
    const double period = static_cast<double>(s->pattern_def_work[0]) + s->pattern_def_work[1];
    const long steps = static_cast<long>(std::fmod(lines, period));
    for (long i = 0; i < steps; ++i) group_step(s);
}

// ---- Intersections of one scan line ---------------------------------------------

// The intersections collected for one scan line: xs[0..count) while count
// stays within capacity; count goes on beyond it.
struct Crossings {
    double *xs;
    int capacity;
    int count;
    void add(double x)
    {
        if (count < capacity) xs[count] = x;
        ++count;
    }
};

// Walk the active vertices of one polygon (n vertices, its y-sorted chain
// in links, head at links[n + 1]) for the scan line at height e: finished
// vertices leave the chain for good, every edge from a vertex at or below e
// to a neighbour above e gives its crossing. An edge counts from its lower
// end (included) to its upper end (excluded); horizontal edges never count.
void polygon_crossings(const double *x, const double *y, int n, int *links, double e, Crossings &out)
{
    int prev = n + 1;
    int k = links[n + 1];
    while (k != 0 && y[k - 1] <= e) {
        const int v = k - 1;
        const int next = v + 1 == n ? 0 : v + 1;
        const int before = v == 0 ? n - 1 : v - 1;
        const double yv = y[v], yn = y[next], yp = y[before];
        if ((yv >= yn && yv >= yp) || (e >= yn && e >= yp)) {
            links[prev] = links[k];
            k = links[k];
            continue;
        }
        for (const int w : {next, before}) {
            if (e < y[w]) out.add(x[v] + (e - yv) / (y[w] - yv) * (x[w] - x[v]));
        }
        prev = k;
        k = links[k];
    }
}

// Sort xs[0..m) ascending through gksort and the links, then keep each
// value an odd number of times once: equal neighbours cancel in pairs, so a
// vertex touching the scan line from one side gives no dot. Returns the
// number of values left.
int sort_and_cancel(double *xs, int m, int *xlinks)
{
    gksort(xs, m, xlinks);
    // Ranks from the chain, then the values put into rank order in place.
    int rank = 0;
    for (int k = xlinks[m + 1]; k != 0;) {
        const int next = xlinks[k];
        xlinks[k] = rank++;
        k = next;
    }
    for (int i = 0; i < m; ++i) {
        while (xlinks[i + 1] != i) {
            const int j = xlinks[i + 1];
            std::swap(xs[i], xs[j]);
            std::swap(xlinks[i + 1], xlinks[j + 1]);
        }
    }
    int kept = 0;
    for (int i = 0; i < m;) {
        int j = i + 1;  // advances on NaN as well, which equals nothing
        while (j < m && xs[j] == xs[i]) ++j;
        if ((j - i) % 2 == 1) xs[kept++] = xs[i];
        i = j;
    }
    return kept;
}

// Warning 26 with the count, and the fill ends.
void too_many(PlotState *s, int count)
{
    warni1(s, Warning::TooManyIntersections, count);
    s->clip_circle_fill_mode = 0;
}

// ---- One polygon --------------------------------------------------------------------

// The interval of scan line e that the page can show; false when there is
// none.
bool plane_slice(const PlaneSight &p, double e, double *t1, double *t2)
{
    *t1 = p.x_lo;
    *t2 = p.x_hi;
    for (const auto &f : p.form) vx_keep_where(f[0] + f[2] * e, f[1], t1, t2);
    return *t1 <= *t2;
}

double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// How many scan lines on from line e (seen from t1 to t2) the next one to
// draw is: 1, unless the projection crowds the lines that follow so close
// to e that they cannot be told apart from it at either end of what is
// seen of it; then e stands for them, at most `most` lines on.
double crowded_step(const PlaneSight &p, double e, double t1, double t2, double spacing, double most)
{
    double m = 0.0;
    for (const double t : {t1, t2}) {
        double h[3];
        for (int i = 0; i < 3; ++i) h[i] = p.h0[i] + e * p.hy[i] + t * p.hx[i];
        m = std::max(m, std::fabs(dot3(p.l1, h) / h[2]));
    }
    const auto close = [&](double k) {
        const double y = e + k * spacing;
        return k * spacing * m <= kApart * std::hypot(p.l0[0] + y * p.l1[0], p.l0[1] + y * p.l1[1]);
    };
    double step = 1.0;
    while (step * 2.0 <= most && close(step * 2.0)) step *= 2.0;
    return step;
}

void hatch_polygon(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax,
                   double *xs, int *xlinks, HatchLine line, const ScanBand *band, const PlaneSight *plane)
{
    s->clip_circle_fill_mode = 1;
    s->pattern_fill_skip = 0;
    s->pattern_work[0] = 0;
    s->pattern_work[1] = 0;
    if (n < 1 || !(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    gksort(y, n, links);
    double ymin = y[0], ymax = y[0];
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    // Lines lie on the multiples of the spacing, so that the hatching of
    // neighbouring areas continues across their common edges.
    const double first = std::trunc(ymin / spacing - 0.5);
    const double last = std::floor((ymax + spacing / 2) / spacing);
    if (!std::isfinite(first) || !std::isfinite(last) || std::fabs(first) > kMaxLineNumber ||
        std::fabs(last) > kMaxLineNumber) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    double from = first, to = last;
    const bool grouped = groups_lines(s);
    const bool huge = last - first > kBandThreshold;
    if (band != nullptr && huge) {
        from = std::max(first, std::floor(band->lo / spacing));
        to = std::min(last, std::ceil(band->hi / spacing));
        if (grouped) group_advance(s, from - first);
    }
    for (double k = from; k <= to;) {
        const double e = k * spacing;
        if (!(e <= ymax + spacing / 2)) break;
        if (grouped) group_step(s);
        Crossings c{xs, nmax, 0};
        polygon_crossings(x, y, n, links, e, c);
        if (c.count > nmax) {
            too_many(s, c.count);
            return;
        }
        const int m = sort_and_cancel(xs, c.count, xlinks);
        double t1 = -HUGE_VAL, t2 = HUGE_VAL;
        const bool shown = plane == nullptr || plane_slice(*plane, e, &t1, &t2);
        for (int i = 0; shown && i + 1 < m; i += 2) {
            // On a 3D plane each line is cut to what the page shows of it.
            const double px[2] = {std::min(xs[i + 1], t2), std::max(xs[i], t1)};
            if (!(px[0] >= px[1])) continue;
            const double py[2] = {e, e};
            line(s, px, py);
        }
        double step = 1.0;
        if (plane != nullptr && huge && shown) step = crowded_step(*plane, e, t1, t2, spacing, to - k);
        if (grouped && step > 1.0) group_advance(s, step - 1.0);
        k += step;
    }
    s->clip_circle_fill_mode = 0;
}

// ---- The hatch fill of the area seam --------------------------------------------------

// The hatch line style of a pattern kind (lintyp numbers).
int hatch_line_style(int kind)
{
    switch (kind) {
    case 5: return 6;
    case 6: return 5;
    case 7: return 4;
    default: return 0;
    }
}

// The corners of the window taken back through the plot transformation, so
// that the band covers what the transformed fill can show. False for a
// transformation that cannot be inverted.
bool untransform_corners(const PlotState *s, double cx[4], double cy[4])
{
    const double *m = s->coord_transform_matrix;
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    for (int i = 0; i < 4; ++i) {
        const double x = cx[i] - m[2], y = cy[i] - m[5];
        cx[i] = (m[4] * x - m[1] * y) / det;
        cy[i] = (m[0] * y - m[3] * x) / det;
        if (!std::isfinite(cx[i]) || !std::isfinite(cy[i])) return false;
    }
    return true;
}

// The scan lines that can reach the page: the clipping window (or circle)
// grown by the line width and a spacing, in the frame of the rotated
// polygon (plot coordinates without origin). False while points are
// projected after the fill, or transformed by a plot transformation that
// cannot be inverted, where the visible part cannot be told beforehand.
bool visible_band(const PlotState *s, double spacing, ScanBand *band)
{
    if (s->plot3d_plane_state == 1) return false;
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double margin = std::fabs(s->line_width) + spacing + 1.0;
    double cx[4] = {x1 - margin, x2 + margin, x2 + margin, x1 - margin};
    double cy[4] = {y1 - margin, y1 - margin, y2 + margin, y2 + margin};
    if (s->coord_transform_on == 1 && !untransform_corners(s, cx, cy)) return false;
    for (int i = 0; i < 4; ++i) {
        cx[i] -= s->origin_x;
        cy[i] -= s->origin_y;
    }
    if (s->pattern_fill_rotated != 0) trfro2(cx, cy, 4, s->pattern_sin, s->pattern_cos);
    band->lo = std::min(std::min(cy[0], cy[1]), std::min(cy[2], cy[3]));
    band->hi = std::max(std::max(cy[0], cy[1]), std::max(cy[2], cy[3]));
    return true;
}

void cross3(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A convex polygon of the filler's frame cut by half-planes: a box cut by
// the five sides of a PlaneSight has at most nine corners.
struct Convex {
    double x[10], y[10];
    int n;
};

// Keep the part of c where f[0] + f[1] x + f[2] y >= 0.
void keep_side(Convex &c, const double f[3])
{
    Convex out{};
    for (int i = 0; i < c.n; ++i) {
        const int j = i == 0 ? c.n - 1 : i - 1;
        const double fj = f[0] + f[1] * c.x[j] + f[2] * c.y[j];
        const double fi = f[0] + f[1] * c.x[i] + f[2] * c.y[i];
        if ((fi >= 0.0) != (fj >= 0.0) && out.n < 10) {
            const double t = fj / (fj - fi);
            out.x[out.n] = c.x[j] + t * (c.x[i] - c.x[j]);
            out.y[out.n++] = c.y[j] + t * (c.y[i] - c.y[j]);
        }
        if (fi >= 0.0 && out.n < 10) {
            out.x[out.n] = c.x[i];
            out.y[out.n++] = c.y[i];
        }
    }
    c = out;
}

// What the page can show of the polygon (n vertices in the frame of the
// current hatch pass) while it is projected onto a 3D plane.
void plane_sight(const PlotState *s, const double *x, const double *y, int n, double spacing, PlaneSight *p)
{
    // dlinef's turn back into plot coordinates: the frame's origin and axes
    // on the page.
    const bool turned = s->pattern_fill_rotated != 0;
    const double sn = turned ? s->pattern_sin : 0.0, cs = turned ? s->pattern_cos : 1.0;
    const double origin[3] = {static_cast<double>(s->origin_x), static_cast<double>(s->origin_y), 1.0};
    const double along[3] = {cs, -sn, 0.0}, across[3] = {sn, cs, 0.0};
    vx_page_place(s, origin, p->h0);
    vx_page_place(s, along, p->hx);
    vx_page_place(s, across, p->hy);
    cross3(p->h0, p->hx, p->l0);
    cross3(p->hy, p->hx, p->l1);

    double y_lo = y[0], y_hi = y[0];
    p->x_lo = p->x_hi = x[0];
    for (int i = 1; i < n; ++i) {
        p->x_lo = std::min(p->x_lo, x[i]);
        p->x_hi = std::max(p->x_hi, x[i]);
        y_lo = std::min(y_lo, y[i]);
        y_hi = std::max(y_hi, y[i]);
    }
    y_lo -= spacing;
    y_hi += spacing;
    Convex box{{p->x_lo, p->x_hi, p->x_hi, p->x_lo}, {y_lo, y_lo, y_hi, y_hi}, 4};

    // In front of the eye: W at least a trillionth of its size over the
    // box, where the page point is a finite ratio.
    double w_size = 0.0;
    for (int i = 0; i < 4; ++i)
        w_size = std::max(w_size, std::fabs(p->h0[2] + box.x[i] * p->hx[2] + box.y[i] * p->hy[2]));
    double x1, y1, x2, y2;
    clip_bounds(s, &x1, &y1, &x2, &y2);
    const double margin = std::fabs(s->line_width) + 1.0;
    // As forms on h, each >= 0 where seen: W - w_min, X - (x1 - margin) W, ...
    const double sides[5][3] = {{0.0, 0.0, 1.0},
                                {1.0, 0.0, -(x1 - margin)},
                                {-1.0, 0.0, x2 + margin},
                                {0.0, 1.0, -(y1 - margin)},
                                {0.0, -1.0, y2 + margin}};
    for (int k = 0; k < 5; ++k) {
        double *f = p->form[k];
        f[0] = dot3(sides[k], p->h0);
        f[1] = dot3(sides[k], p->hx);
        f[2] = dot3(sides[k], p->hy);
        if (k == 0) f[0] -= 1e-12 * w_size;
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) box.n = 0;
        keep_side(box, f);
    }
    if (box.n == 0 || !(w_size > 0.0)) {
        // Nothing to see: a band beyond the polygon.
        p->band.lo = p->band.hi = y_hi + spacing;
        return;
    }
    p->band.lo = p->band.hi = box.y[0];
    for (int i = 1; i < box.n; ++i) {
        p->band.lo = std::min(p->band.lo, box.y[i]);
        p->band.hi = std::max(p->band.hi, box.y[i]);
    }
}

// The angle of the crossing family. A pattern of 90 degrees crosses with
// horizontal lines: its mirror image would repeat the same family.
int crossing_angle(int angle)
{
    if (angle <= 89) return angle + 90;
    const int mirrored = 180 - angle;
    return mirrored == angle ? 0 : mirrored;
}

void set_rotation(PlotState *s, int angle)
{
    const double r = angle * s->coord_deg_to_rad;
    s->pattern_sin = std::sin(r);
    s->pattern_cos = std::cos(r);
}

// ---- Filled characters ---------------------------------------------------------------

double solid_spacing(const PlotState *s) { return vx_ops(s)->solid_hatch_spacing; }

} // namespace

void gksort(const double *keys, int n, int *links)
{
    if (n < 1) {
        if (n == 0) links[1] = 0;
        return;
    }
    // A merge sort of the chain 1 -> 2 -> ... -> n, runs doubling in
    // length; ties keep the earlier index first.
    for (int k = 1; k < n; ++k) links[k] = k + 1;
    links[n] = 0;
    int head = 1;
    for (int run = 1;; run *= 2) {
        int p = head;
        int tail = 0;
        head = 0;
        int merges = 0;
        while (p != 0) {
            ++merges;
            int q = p;
            int psize = 0;
            for (int i = 0; i < run && q != 0; ++i) {
                ++psize;
                q = links[q];
            }
            int qsize = run;
            while (psize > 0 || (qsize > 0 && q != 0)) {
                int e;
                if (psize == 0) {
                    e = q;
                    q = links[q];
                    --qsize;
                } else if (qsize == 0 || q == 0 || keys[p - 1] <= keys[q - 1] || !(keys[q - 1] == keys[q - 1])) {
                    e = p;
                    p = links[p];
                    --psize;
                } else {
                    e = q;
                    q = links[q];
                    --qsize;
                }
                if (tail != 0)
                    links[tail] = e;
                else
                    head = e;
                tail = e;
            }
            p = q;
        }
        links[tail] = 0;
        if (merges <= 1) break;
    }
    links[n + 1] = head;
}

void gkwfa(PlotState *s, int n, const double *x, const double *y, double spacing, int *links, int nmax, double *xs,
           int *xlinks, HatchLine line)
{
    hatch_polygon(s, n, x, y, spacing, links, nmax, xs, xlinks, line, nullptr, nullptr);
}

namespace {

// Every polygon's y-sorted chain in its own part of the links (counts[k]
// + 2 entries each); the number of vertices in *vertices. False when a
// count is negative or the chains do not fit in links_size entries.
bool sort_chains(const double *y, const int *counts, int npoly, int *links, int links_size, long *vertices)
{
    long used = 0;
    *vertices = 0;
    for (int k = 0; k < npoly; ++k) {
        if (counts[k] < 0) return false;
        used += counts[k] + 2L;
        if (used > links_size) return false;
        gksort(y + *vertices, counts[k], links + (used - counts[k] - 2));
        *vertices += counts[k];
    }
    return true;
}

// The band the scan lines cover: the axis system for mode 1 (with the ends
// h and l of every line), else the y range of the vertices. False when
// there are no vertices to span one.
bool scan_band(const PlotState *s, int mode, const double *y, long vertices, double *lower, double *upper, double *h,
               double *l)
{
    if (mode == 1) {
        *lower = s->axis_pos[1] - s->axis_length[1] + s->origin_y;
        *upper = s->axis_pos[1] + s->origin_y;
        *h = s->axis_pos[0] + s->origin_x;
        *l = *h + s->axis_length[0];
        return true;
    }
    if (vertices == 0) return false;
    *lower = *upper = y[0];
    for (long i = 1; i < vertices; ++i) {
        *lower = std::min(*lower, y[i]);
        *upper = std::max(*upper, y[i]);
    }
    return true;
}

// The map's outline: the latitude where the left edge of the map crosses
// the scan line at e, searched downwards from *latitude; the ends h and l
// of the line on that latitude.
void map_outline_ends(PlotState *s, double e, float *latitude, double *h, double *l)
{
    double px, py;
    for (;;) {
        qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
        if (s->origin_y + py > e) break;
        *latitude -= 0.05f;
        if (*latitude < -90.0f) {
            *latitude = -90.0f;
            break;
        }
    }
    qqpos2(s, s->axis_scaling[0][0], *latitude, &px, &py);
    *h = s->origin_x + px;
    qqpos2(s, s->axis_scaling[0][1], *latitude, &px, &py);
    *l = s->origin_x + px;
}

// One scan line at e through the m sorted crossings xs: for mode 1 the
// parts of the line from h to l outside the polygons, else the parts
// inside them.
void draw_scan_line(PlotState *s, int mode, const double *xs, int m, double e, double h, double l)
{
    if (mode == 1) {
        qqmove(s, h, e);
        for (int j = 0; j < m; ++j) {
            if (j % 2 == 0)
                vx_draw_unmerged(s, xs[j], e);
            else
                qqmove(s, xs[j], e);
        }
        vx_draw_unmerged(s, l, e);
        return;
    }
    for (int j = 0; j + 1 < m; j += 2) {
        qqmove(s, xs[j + 1], e);
        vx_draw_unmerged(s, xs[j], e);
    }
}

} // namespace

void gkwfa2(PlotState *s, int mode, const double *x, const double *y, const int *counts, int npoly, double spacing,
            int *links, int links_size, int nmax, double *xs, int *xlinks)
{
    s->clip_circle_fill_mode = 1;
    if (!(spacing > 0) || !std::isfinite(spacing) || nmax < 0) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    if (npoly < 0) npoly = 0;
    long vertices = 0;
    double lower, upper, h = 0, l = 0;
    if (!sort_chains(y, counts, npoly, links, links_size, &vertices) ||
        !scan_band(s, mode, y, vertices, &lower, &upper, &h, &l)) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    const double lines = std::floor((upper - lower + spacing) / spacing);
    if (!std::isfinite(lines) || lines > kMaxLineNumber) {
        s->clip_circle_fill_mode = 0;
        return;
    }
    const bool map_outline = mode == 1 && s->proj_type >= 10 && s->proj_type <= 19;
    float latitude = 90.0f;
    for (double i = 0; i <= lines; i += 1.0) {
        const double e = lower - spacing / 2 + i * spacing;
        if (!(e <= upper + spacing / 2)) break;
        if (map_outline) map_outline_ends(s, e, &latitude, &h, &l);
        Crossings c{xs, nmax, 0};
        long start = 0, offset = 0;
        for (int k = 0; k < npoly; ++k) {
            polygon_crossings(x + start, y + start, counts[k], links + offset, e, c);
            start += counts[k];
            offset += counts[k] + 2L;
        }
        if (c.count > nmax) {
            too_many(s, c.count);
            return;
        }
        const int m = sort_and_cancel(xs, c.count, xlinks) & ~1;
        draw_scan_line(s, mode, xs, m, e, h, l);
    }
    s->clip_circle_fill_mode = 0;
}

void dareaf_hatch(PlotState *s, double *x, double *y, int n)
{
    if (s->pattern_kind == 0 || n < 1) return;
    int *work = static_cast<int *>(std::malloc((static_cast<size_t>(n) + kSeamExtraLinks) * sizeof(int)));
    if (work == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    int *links = work;
    int *xlinks = work + n + kSeamVertexLinksExtra;
    double xs[kSeamIntersections];

    const int style = hatch_line_style(s->pattern_kind);
    const bool restyle = style != s->line_style;
    const int saved_style = s->line_style;
    const int saved_count = s->line_dash_count;
    int saved_pattern[10];
    for (int i = 0; i < 10; ++i) saved_pattern[i] = s->line_dash_pattern[i];
    if (restyle) vx_set_line_style(s, style);

    s->pattern_fill_rotated = s->pattern_angle;
    for (int pass = 1; pass <= 2; ++pass) {
        const bool rotated = s->pattern_fill_rotated != 0;
        if (rotated) {
            set_rotation(s, s->pattern_fill_rotated);
            trfro2(x, y, n, s->pattern_sin, s->pattern_cos);
        }
        ScanBand band;
        PlaneSight plane;
        const ScanBand *visible = nullptr;
        const PlaneSight *on_plane = nullptr;
        if (s->plot3d_plane_state == 1) {
            plane_sight(s, x, y, n, s->pattern_hatch_spacing, &plane);
            visible = &plane.band;
            on_plane = &plane;
        } else if (visible_band(s, s->pattern_hatch_spacing, &band)) {
            visible = &band;
        }
        hatch_polygon(s, n, x, y, s->pattern_hatch_spacing, links, kSeamIntersections, xs, xlinks, dlinef, visible,
                      on_plane);
        if (pass == 2 || s->pattern_cross != 1) break;
        if (rotated) trfro2(x, y, n, -s->pattern_sin, s->pattern_cos);
        s->pattern_fill_rotated = crossing_angle(s->pattern_angle);
    }

    if (restyle) {
        vx_set_dash_pattern(s, saved_pattern, saved_count);
        s->line_style = saved_style;
    }
    std::free(work);
}

void shdfll(PlotState *s, int n)
{
    if (s->text_shaded_chars != 1 || n < 1) return;
    if (n > kShadePoints) n = kShadePoints;
    double x[kShadePoints], y[kShadePoints];
    for (int i = 0; i < n; ++i) {
        x[i] = s->text_shade_x[i];
        y[i] = s->text_shade_y[i];
    }
    int links[kShadePoints + 2];
    double xs[kCharIntersections];
    int xlinks[kCharIntersections + 2];
    vertical_fill(s, x, y, n, solid_spacing(s) * s->pattern_density_factor, links, kCharIntersections, xs, xlinks);
}

void vertical_fill(PlotState *s, double *x, double *y, int n, double spacing, int *links, int nmax, double *xs,
                   int *xlinks)
{
    // Turned by 90 degrees the scan lines become vertical lines.
    s->pattern_sin = 1.0;
    s->pattern_cos = 0.0;
    trfro2(x, y, n, 1.0, 0.0);
    gkwfa(s, n, x, y, spacing, links, nmax, xs, xlinks, ffllin);
}

void ffllin(PlotState *s, const double x[2], const double y[2])
{
    double px[2] = {x[0], x[1]}, py[2] = {y[0], y[1]};
    trfro2(px, py, 2, -1.0, 0.0);
    qqmove(s, px[0], py[0]);
    qqdraw(s, px[1], py[1]);
}
