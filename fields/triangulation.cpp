// Delaunay triangulation of scattered points (triang).
//
// Points are inserted one by one, along a Hilbert curve, into a mesh of
// triangles that know their neighbours. The mesh also holds one "ghost"
// triangle on every edge of the convex hull, whose third corner is a
// vertex at infinity: a point outside the hull lies in the ghost triangles
// of the hull edges it sees, so that the mesh always covers the hull of the
// points inserted and no enclosing triangle is needed. For each point the
// triangles whose circumcircle holds it (the ghosts whose edge it sees) are
// found by a walk from the point inserted before and a search through
// their neighbours; they are removed and the edges of the hole joined to
// the point.
//
// Every decision is an exact orientation or in-circle sign, so the mesh
// stays consistent whatever the data. The points are scaled by a power of
// two (exact) to an extent near 1 first, so that no product of the tests
// underflows or overflows.
#include "fields/triangulation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "fields/exact_predicates.h"
#include "fields/triangulation_scratch.h"
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

using vx::Scratch;

// Points closer than this part of the data's extent (in x and in y) to an
// earlier one are the same point.
constexpr double kSamePoint = 1e-8;

constexpr int kNext[3] = {1, 2, 0};
constexpr int kPrev[3] = {2, 0, 1};

enum Status { kOk = 0, kSmall = 1, kNoMemory = 2, kEdgesFull = 3, kDegenerate = 4, kTrianglesFull = 5 };

// A point in the order by x (scaled). While a few points are being sorted,
// y holds the point's index instead (exact in a double).
struct Ranked {
    double x, y;
};

// A triangle of the mesh: its corners (ranks in the order by x; the vertex
// at infinity is rank n), counter-clockwise, and the neighbours across the
// edges from corner k to corner k + 1. A removed triangle has v[0] = -1.
// mark is the number of the last search that met it.
struct alignas(32) Triangle {
    int v[3];
    int nb[3];
    int mark;
};

// An edge of the hole, from a to b, and the triangle across it.
struct RingEdge {
    int a, b, out;
};

class Triangulation {
public:
    Triangulation(const double *x, const double *y, int n, int *i1, int *i2, int *i3, int nmax)
        : x_(x), y_(y), n_(n), i1_(i1), i2_(i2), i3_(i3), nmax_(nmax), ghost_(n)
    {
    }

    // The working storage; false when it cannot be had.
    bool allocate();
    int run(int *ntri);

private:
    void sort_by_x();
    bool scale_points();
    bool duplicate(int k) const;
    void spatial_order(int kept);

    bool start(int a, int b, int c);
    int insert(int r);
    bool is_ghost(int t) const
    {
        const Triangle &tr = tri_[t];
        return tr.v[0] == ghost_ || tr.v[1] == ghost_ || tr.v[2] == ghost_;
    }
    int walk_fast(int r, int t) const;
    int walk_exact(int r, int t) const;
    bool conflict(int t, int r) const;
    double orient(int a, int b, int r) const
    {
        return vx::orient2d(pts_[a].x, pts_[a].y, pts_[b].x, pts_[b].y, pts_[r].x, pts_[r].y);
    }
    int take_id();
    int output(int *ntri);

    const double *x_, *y_;
    int n_;
    int *i1_, *i2_, *i3_;
    int nmax_;
    int ghost_; // the rank of the vertex at infinity
    double same_ = 0; // the distance of equal points, scaled

    Scratch<int> order_; // point index by rank
    Scratch<Ranked> pts_; // the points by rank, scaled
    Scratch<Triangle> tri_;
    int tri_cap_ = 0, next_id_ = 0;
    Scratch<int> incident_; // per rank: a live triangle with that corner
    // Per rank, while the ring of a hole is put in order: the edge that
    // starts at it.
    Scratch<int> fan_start_;
    // The triangles of the hole, the search's stack, the edges of the hole
    // and the new triangles.
    Scratch<int> cavity_, stack_, fresh_;
    Scratch<RingEdge> ring_;
    Scratch<int> keep_; // the ranks to insert: those that are no duplicates
    int last_ = 0; // the rank inserted last
    int mark_now_ = 0;
};

bool Triangulation::allocate()
{
    const std::size_t points = static_cast<std::size_t>(n_) + 1;
    // n points with h on the hull make 2 n - 2 - h triangles and h ghosts.
    if (2LL * n_ + 8 > INT_MAX) return false;
    tri_cap_ = 2 * n_ + 8;
    const std::size_t cap = static_cast<std::size_t>(tri_cap_);
    return order_.allocate(points) && pts_.allocate(points) && tri_.allocate(cap) &&
           incident_.allocate(points) && fan_start_.allocate(points) &&
           cavity_.allocate(cap, true) && stack_.allocate(cap + 3, true) && fresh_.allocate(cap + 3, true) &&
           ring_.allocate(cap + 3, true) && keep_.allocate(points);
}

// The order by increasing x, equal x by decreasing index. The order is
// strict, so any sort gives the same one.
void Triangulation::sort_by_x()
{
    const std::size_t spare = static_cast<std::size_t>(tri_cap_) * sizeof(Triangle);
    if (!vx::radix_order_by_x(x_, n_, order_.data(), tri_.data(), spare)) {
        for (int k = 0; k < n_; ++k) pts_[k] = Ranked{x_[k], static_cast<double>(k)};
        std::sort(pts_.data(), pts_.data() + n_,
                  [](const Ranked &a, const Ranked &b) { return a.x < b.x || (a.x == b.x && a.y > b.y); });
        for (int r = 0; r < n_; ++r) order_[r] = static_cast<int>(pts_[r].y);
    }
}

// The points by rank, scaled by a power of two that brings their extent
// near 1 (while the largest coordinate stays far from overflowing). False
// when all points coincide.
bool Triangulation::scale_points()
{
    double xmin = x_[0], xmax = x_[0], ymin = y_[0], ymax = y_[0];
    for (int k = 1; k < n_; ++k) {
        xmin = std::min(xmin, x_[k]);
        xmax = std::max(xmax, x_[k]);
        ymin = std::min(ymin, y_[k]);
        ymax = std::max(ymax, y_[k]);
    }
    const double extent = std::max(xmax - xmin, ymax - ymin);
    if (!(extent > 0)) return false;
    const double big = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
    int e = -std::ilogb(extent);
    e = std::min(e, 500 - std::ilogb(big));
    e = std::clamp(e, -1000, 1000);
    const double f = std::ldexp(1.0, e);
    for (int r = 0; r < n_; ++r) pts_[r] = Ranked{x_[order_[r]] * f, y_[order_[r]] * f};
    pts_[n_] = Ranked{0, 0};
    same_ = kSamePoint * extent * f;
    return true;
}

// Put the ranks to insert in the order of a Hilbert curve through their
// bounding box: each point then lies next to the one before, so that the
// walk to it is short, and the mesh grows as a compact patch whose holes
// stay small. Equal keys keep the order by x. The sort's buffers are the
// triangles' storage, not used yet.
void Triangulation::spatial_order(int kept)
{
    constexpr int kBits = 16;
    double xmin = pts_[0].x, xmax = pts_[n_ - 1].x, ymin = pts_[0].y, ymax = pts_[0].y;
    for (int r = 1; r < n_; ++r) ymin = std::min(ymin, pts_[r].y), ymax = std::max(ymax, pts_[r].y);
    const double side = std::max(xmax - xmin, ymax - ymin);
    const double f = side > 0 ? ((1 << kBits) - 1) / side : 0;
    uint64_t *from = reinterpret_cast<uint64_t *>(tri_.data()), *to = from + kept; // trivial storage
    for (int k = 0; k < kept; ++k) {
        const Ranked &p = pts_[keep_[k]];
        uint32_t hx = static_cast<uint32_t>(std::clamp((p.x - xmin) * f, 0.0, (1 << kBits) - 1.0));
        uint32_t hy = static_cast<uint32_t>(std::clamp((p.y - ymin) * f, 0.0, (1 << kBits) - 1.0));
        uint64_t d = 0;
        for (uint32_t q = 1u << (kBits - 1); q > 0; q >>= 1) {
            const uint32_t rx = (hx & q) != 0, ry = (hy & q) != 0;
            d += static_cast<uint64_t>(q) * q * ((3 * rx) ^ ry);
            if (ry == 0) {
                if (rx == 1) {
                    hx = (1u << kBits) - 1 - hx;
                    hy = (1u << kBits) - 1 - hy;
                }
                std::swap(hx, hy);
            }
        }
        from[k] = d << 32 | static_cast<uint32_t>(keep_[k]);
    }
    vx::radix_sort_upper_halves(from, to, kept);
    for (int k = 0; k < kept; ++k) keep_[k] = static_cast<int>(from[k] & 0xffffffffu);
}

// Rank k lies as near as an equal point to one inserted before it.
bool Triangulation::duplicate(int k) const
{
    const double px = pts_[k].x, py = pts_[k].y;
    for (int j = k - 1; j >= 0; --j) {
        if (!(std::fabs(px - pts_[j].x) < same_)) return false;
        if (std::fabs(py - pts_[j].y) < same_) return true;
    }
    return false;
}

// A fresh triangle id; -1 when the store is full. (Each hole leaves two
// triangles more than it removes, and the removed ones' ids are taken first.)
int Triangulation::take_id() { return next_id_ < tri_cap_ ? next_id_++ : -1; }

// The first triangle a, b, c (not on one line) and the ghosts of its edges.
bool Triangulation::start(int a, int b, int c)
{
    if (orient(a, b, c) < 0) std::swap(a, b);
    const int g = ghost_;
    // 0: the triangle; 1, 2, 3: the ghosts of its edges a-b, b-c, c-a.
    tri_[0] = Triangle{{a, b, c}, {1, 2, 3}, 0};
    tri_[1] = Triangle{{b, a, g}, {0, 3, 2}, 0};
    tri_[2] = Triangle{{c, b, g}, {0, 1, 3}, 0};
    tri_[3] = Triangle{{a, c, g}, {0, 2, 1}, 0};
    next_id_ = 4;
    incident_[a] = incident_[b] = incident_[c] = 0;
    incident_[g] = 1;
    return true;
}

// Rank r lies inside the circumcircle of triangle t; for a ghost: beyond
// its hull edge, or on that edge between its ends.
bool Triangulation::conflict(int t, int r) const
{
    const Triangle &tr = tri_[t];
    const int g = tr.v[0] == ghost_ ? 0 : tr.v[1] == ghost_ ? 1 : tr.v[2] == ghost_ ? 2 : -1;
    if (g < 0) {
        const Ranked &a = pts_[tr.v[0]], &b = pts_[tr.v[1]], &c = pts_[tr.v[2]], &p = pts_[r];
        return vx::incircle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y) > 0;
    }
    const int a = tr.v[kNext[g]], b = tr.v[kPrev[g]];
    const double o = orient(a, b, r);
    if (o != 0) return o > 0;
    const Ranked &pa = pts_[a], &pb = pts_[b], &p = pts_[r];
    if (pa.x != pb.x) return (p.x > pa.x) == (p.x < pb.x) && p.x != pa.x && p.x != pb.x;
    return (p.y > pa.y) == (p.y < pb.y) && p.y != pa.y && p.y != pb.y;
}

// A walk in floating point towards rank r from triangle t: where it ends
// is checked by the caller. -1 when it does not end.
int Triangulation::walk_fast(int r, int t) const
{
    const double px = pts_[r].x, py = pts_[r].y;
    if (is_ghost(t)) {
        const Triangle &tr = tri_[t];
        const int g = tr.v[0] == ghost_ ? 0 : tr.v[1] == ghost_ ? 1 : 2;
        t = tr.nb[kNext[g]];
    }
    int first = 0;
    for (int step = 0; step < 4096; ++step) {
        const Triangle &tr = tri_[t];
        const int e0 = first, e1 = kNext[e0], e2 = kNext[e1];
        int across = -1;
        for (int e : {e0, e1, e2}) {
            const int a = tr.v[e], b = tr.v[kNext[e]];
            if (a == ghost_ || b == ghost_) continue;
            const Ranked &pa = pts_[a], &pb = pts_[b];
            if ((pb.x - pa.x) * (py - pa.y) - (pb.y - pa.y) * (px - pa.x) < 0) {
                across = e;
                break;
            }
        }
        if (across < 0) return t;
        t = tr.nb[across];
        if (is_ghost(t)) return t;
        first = kNext[first];
    }
    return -1;
}

// The same walk with exact signs, from triangle t: it ends at a triangle
// that holds r, or at a ghost whose hull edge r sees.
int Triangulation::walk_exact(int r, int t) const
{
    const long limit = 4L * next_id_ + 64;
    int first = 0;
    for (long step = 0; step < limit; ++step) {
        const Triangle &tr = tri_[t];
        int g = -1;
        for (int k = 0; k < 3; ++k)
            if (tr.v[k] == ghost_) g = k;
        if (g >= 0) {
            if (conflict(t, r)) return t;
            t = tr.nb[kNext[g]]; // the real triangle across the hull edge
            continue;
        }
        int across = -1;
        for (int k = 0; k < 3 && across < 0; ++k) {
            const int e = (first + k) % 3;
            if (orient(tr.v[e], tr.v[kNext[e]], r) < 0) across = e;
        }
        if (across < 0) return t;
        t = tr.nb[across];
        first = kNext[first];
    }
    return -1;
}

// Insert rank r: remove the triangles in conflict with it and join the
// edges of the hole to it.
int Triangulation::insert(int r)
{
    int t = incident_[last_];
    if (t < 0 || tri_[t].v[0] < 0) t = 0;
    int seed = walk_fast(r, t);
    if (seed < 0 || !conflict(seed, r)) {
        seed = walk_exact(r, seed < 0 ? t : seed);
        if (seed < 0 || !conflict(seed, r)) {
            // The walk did not get there: look at every triangle.
            seed = -1;
            for (int id = 0; id < next_id_ && seed < 0; ++id)
                if (tri_[id].v[0] >= 0 && conflict(id, r)) seed = id;
            if (seed < 0) return kDegenerate;
        }
    }
    // The hole: the connected triangles in conflict with r.
    const int now = ++mark_now_;
    int *const cavity = cavity_.data(), *const stack = stack_.data();
    int size = 0, top = 0;
    stack[top++] = seed;
    tri_[seed].mark = now;
    while (top > 0) {
        const int u = stack[--top];
        if (u != seed && !conflict(u, r)) continue;
        cavity[size++] = u;
        for (int w : tri_[u].nb) {
            if (tri_[w].mark == now) continue;
            tri_[w].mark = now;
            stack[top++] = w;
        }
    }
    // Its edges: those of its triangles to triangles outside it.
    const int in = ++mark_now_;
    for (int k = 0; k < size; ++k) tri_[cavity[k]].mark = in;
    RingEdge *const ring = ring_.data();
    int edges = 0;
    for (int k = 0; k < size; ++k) {
        const Triangle &tr = tri_[cavity[k]];
        for (int e = 0; e < 3; ++e)
            if (tri_[tr.nb[e]].mark != in) ring[edges++] = RingEdge{tr.v[e], tr.v[kNext[e]], tr.nb[e]};
    }
    // The ring in its own order, from the edge that starts at the corner
    // first in the order by x, and the removed triangles' ids ascending:
    // the new triangles and their ids then do not depend on where the
    // search began. A hole that is not a disc bounded by one ring of edges
    // cannot be (the signs are exact), but is refused all the same.
    if (edges != size + 2) return kDegenerate;
    int first = 0;
    bool ring_ok = true;
    for (int q = 0; q < edges; ++q) {
        ring_ok = ring_ok && fan_start_[ring[q].a] < 0;
        fan_start_[ring[q].a] = q;
        if (ring[q].a < ring[first].a) first = q;
    }
    int *const fresh = fresh_.data(), *const seq = stack_.data();
    for (int k = 0, q = first; k < edges; ++k) {
        seq[k] = q;
        q = q >= 0 ? fan_start_[ring[q].b] : -1;
        ring_ok = ring_ok && q >= 0 && (q == first) == (k == edges - 1);
    }
    for (int q = 0; q < edges; ++q) fan_start_[ring[q].a] = -1;
    if (!ring_ok) return kDegenerate;
    std::sort(cavity, cavity + size);
    for (int k = 0; k < size; ++k) tri_[cavity[k]].v[0] = -1;
    for (int k = 0; k < edges; ++k) {
        int id = k < size ? cavity[k] : take_id();
        if (id < 0) return kTrianglesFull;
        fresh[k] = id;
    }
    for (int k = 0; k < edges; ++k) {
        const RingEdge &g = ring[seq[k]];
        const int id = fresh[k];
        tri_[id] = Triangle{{g.a, g.b, r}, {g.out, fresh[k + 1 < edges ? k + 1 : 0], fresh[k > 0 ? k - 1 : edges - 1]}, 0};
        Triangle &o = tri_[g.out];
        for (int j = 0; j < 3; ++j)
            if (o.v[j] == g.b && o.v[kNext[j]] == g.a) o.nb[j] = id;
        incident_[g.a] = id;
    }
    incident_[r] = fresh[0];
    last_ = r;
    return kOk;
}

// The real triangles into the caller's arrays, as point numbers.
int Triangulation::output(int *ntri)
{
    int count = 0;
    for (int id = 0; id < next_id_; ++id) {
        const Triangle &tr = tri_[id];
        if (tr.v[0] < 0 || is_ghost(id)) continue;
        if (count >= nmax_) return kTrianglesFull;
        i1_[count] = order_[tr.v[0]] + 1;
        i2_[count] = order_[tr.v[1]] + 1;
        i3_[count] = order_[tr.v[2]] + 1;
        ++count;
    }
    *ntri = count;
    return kOk;
}

int Triangulation::run(int *ntri)
{
    *ntri = 0;
    sort_by_x();
    if (!scale_points()) return n_ >= 3 ? kDegenerate : kOk;
    int kept = 0;
    for (int k = 0; k < n_; ++k)
        if (!duplicate(k)) keep_[kept++] = k;
    spatial_order(kept);
    // The first triangle: the first two points and the first point after
    // them that is not on their line. Without one there is no triangle.
    int third = 2;
    while (third < kept && orient(keep_[0], keep_[1], keep_[third]) == 0) ++third;
    if (third >= kept) return kOk;
    const std::size_t points = static_cast<std::size_t>(n_) + 1;
    std::fill(incident_.data(), incident_.data() + points, -1);
    std::fill(fan_start_.data(), fan_start_.data() + points, -1);
    start(keep_[0], keep_[1], keep_[third]);
    last_ = keep_[third];
    for (int k = 2; k < kept; ++k) {
        if (k == third) continue;
        const int status = insert(keep_[k]);
        if (status != kOk) return status;
    }
    return output(ntri);
}

} // namespace

void qqdlau(double *x, double *y, int *n, int *i1, int *i2, int *i3, int *nmax, int *ntri, int *status)
{
    *ntri = 0;
    *status = kOk;
    if (static_cast<long long>(*nmax) < 2LL * *n + 1) {
        *status = kSmall;
        return;
    }
    if (*n < 1) return;
    Triangulation t(x, y, *n, i1, i2, i3, *nmax);
    if (!t.allocate()) {
        *status = kNoMemory;
        return;
    }
    int count = 0;
    *status = t.run(&count);
    if (*status == kOk) *ntri = count;
}

extern "C" VXL_API int triang(double *x, double *y, int n, int *i1, int *i2, int *i3, int nmax)
{
    PlotState *s = jqqlev(0, 3, "triang");
    if (s == nullptr) return 0;
    if (n < 1) {
        warni1(s, Warning::BadParameter, n);
        return 0;
    }
    // A NaN or infinite coordinate has no place in the order by x nor in
    // the plane.
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) {
            warnin(s, Warning::BadParameter);
            return 0;
        }
    int ntri = 0, status = 0;
    qqdlau(x, y, &n, i1, i2, i3, &nmax, &ntri, &status);
    switch (status) {
    case kSmall: warni1(s, Warning::BadParameter, nmax); break;
    case kNoMemory: warnin(s, Warning::NoMemory); break;
    case kEdgesFull: qqerror(s, Warning::TooManyEdges, "Overflow - Too many edges"); break;
    case kDegenerate: qqerror(s, Warning::CollinearPoints, "Points are collinear"); break;
    case kTrianglesFull: qqerror(s, Warning::TooManyTriangles, "Overflow - Too many triangles"); break;
    default: break;
    }
    return status == kOk ? ntri : 0;
}
