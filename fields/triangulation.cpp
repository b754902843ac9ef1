// Delaunay triangulation of scattered points (triang).
//
// The result is defined by a plain list discipline: points in order of
// increasing x; for each point every triangle of the list that is not yet
// complete is examined in slot order, a triangle whose circumcircle holds
// the point is removed (its slot refilled by the last triangle, which is
// examined next), a triangle whose circumcircle lies wholly left of the
// point is flagged complete; the edges of the removed triangles minus the
// shared ones become triangles with the point. Scanning the list for every
// point is quadratic, so the usual path finds the same triangles through
// the mesh instead: a walk from a hint triangle to the triangle that holds
// the point, then the neighbours whose circles hold it. Their removal is
// then replayed in the order the scan would meet them, so that the list
// comes out the same. When the mesh cannot be trusted (a degenerate
// triangle, a walk that does not end, a hole that is not one ring of
// edges), the plain scan takes over.
#include "fields/triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "include/vexlar.h"
#include "kernel/index_sort.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr double kTol = 1e-8;
// The 0.866 of the enclosing triangle, as a single-precision constant.
constexpr double kCos30 = static_cast<double>(0.866f);

enum Status { kOk = 0, kSmall = 1, kNoMemory = 2, kEdgesFull = 3, kDegenerate = 4, kTrianglesFull = 5 };

// Circumcircle of the triangle a, b, c (0-based point indices).
struct Circle {
    double det, cx, cy, r2;
    bool degenerate;
};

Circle circle_of(const double *x, const double *y, int a, int b, int c)
{
    Circle k{};
    const double xa = x[a], ya = y[a];
    const double dx2 = x[b] - xa, dy2 = y[b] - ya, dx3 = x[c] - xa, dy3 = y[c] - ya;
    k.det = dx2 * dy3 - dy2 * dx3;
    k.degenerate = std::fabs(k.det) < kTol;
    if (k.degenerate) return k;
    const double f = 0.5 / k.det;
    const double s2 = dx2 * dx2 + dy2 * dy2, s3 = dx3 * dx3 + dy3 * dy3;
    const double ux = (dy3 * s2 - dy2 * s3) * f, uy = (dx2 * s3 - dx3 * s2) * f;
    k.r2 = ux * ux + uy * uy;
    k.cx = xa + ux;
    k.cy = ya + uy;
    return k;
}

// What the scan does with a triangle that is not complete: 1 flag it
// complete (its circle lies left or right of the point), 2 remove it (the
// point lies inside its circle), 0 leave it.
int examine(const Circle &k, double px, double py)
{
    const double ex = (k.cx - px) * (k.cx - px);
    if (ex >= k.r2 - kTol) return 1;
    const double ey = (k.cy - py) * (k.cy - py);
    if (ex + ey + kTol < k.r2) return 2;
    return 0;
}

// A triangle of the mesh: its corners (ranks in the order by x), the
// neighbours across the edges from corner k to corner k + 1 (-1 outside),
// its circumcircle and the search mark.
struct MeshTriangle {
    int v[3];
    int nb[3];
    double cx, cy, r2, det;
    int mark;
    bool degenerate() const { return std::fabs(det) < kTol; }
};

class Triangulation {
public:
    Triangulation(double *x, double *y, int n, int *i1, int *i2, int *i3, int nmax)
        : x_(x), y_(y), n_(n), i1_(i1), i2_(i2), i3_(i3), nmax_(nmax), m_(std::max(n, 100))
    {
    }

    // The working storage of the scan; false when it cannot be had.
    bool allocate();
    int run(int *ntri);

private:
    // ---- The list ----
    void put(int slot, int a, int b, int c)
    {
        i1_[slot] = a;
        i2_[slot] = b;
        i3_[slot] = c;
    }
    // Move the last triangle into slot (the list's compaction).
    void move_last_to(int slot);
    bool duplicate(int k) const;
    int drop_shared_edges();

    // ---- The plain scan ----
    int scan_point(int p);

    // ---- The mesh, over the points in the order by x ----
    enum Outcome { kDone, kScan, kFailed };
    // The mesh of the usual path; without it the scan does all the work.
    void allocate_mesh();
    void start_mesh();
    Outcome insert_fast(int r, int *status);
    int locate(int r) const;
    void collect_cavity(int r, int start);
    int remove_cavity();
    int add_fan(int r, bool *broken);
    int row_of(double py) const;
    void set_circle(MeshTriangle &t) const;
    // The point number (from 1) of rank r.
    int number(int r) const { return r < n_ ? order_[r] + 1 : r + 1; }

    double *x_, *y_;
    int n_;
    int *i1_, *i2_, *i3_;
    int nmax_, m_;
    int count_ = 0;

    std::vector<int> order_;
    std::vector<int> edge_a_, edge_b_, edge_across_;
    std::vector<uint8_t> edge_gone_;
    int edges_ = 0;
    std::vector<uint8_t> complete_;
    std::vector<int> hash_;
    std::vector<int> hash_pos_;

    bool fast_ = false;
    std::vector<double> px_, py_;     // the points by rank, the enclosing corners last
    std::unique_ptr<MeshTriangle[]> tri_;
    std::vector<int> slot_id_, id_slot_;
    std::vector<int> free_ids_;
    std::vector<int> incident_;   // per rank: a live triangle with that corner
    std::vector<int> row_hint_;   // per row of the bounding box: last rank inserted in it, plus 1
    std::vector<int> by_first_, by_second_;
    std::vector<int> fresh_, cavity_, cavity_slots_, stack_;
    int mark_now_ = 0;
    int mesh_cap_ = 0;
    double ymin_ = 0, row_scale_ = 0;
};

bool Triangulation::allocate()
{
    try {
        order_.resize(static_cast<std::size_t>(n_));
        edge_a_.resize(static_cast<std::size_t>(m_));
        edge_b_.resize(static_cast<std::size_t>(m_));
        edge_gone_.resize(static_cast<std::size_t>(m_));
        complete_.assign(static_cast<std::size_t>(nmax_) + 1, 0);
        std::size_t h = 1;
        while (h < 2 * static_cast<std::size_t>(m_)) h *= 2;
        hash_.assign(h, -1);
        hash_pos_.resize(static_cast<std::size_t>(m_));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void Triangulation::allocate_mesh()
{
    try {
        // While the mesh holds, each point adds two triangles to the list.
        mesh_cap_ = std::min(nmax_, 2 * n_ + 1);
        const std::size_t cap = static_cast<std::size_t>(mesh_cap_);
        const std::size_t points = static_cast<std::size_t>(n_) + 3;
        px_.resize(points);
        py_.resize(points);
        edge_across_.resize(static_cast<std::size_t>(m_));
        tri_.reset(new MeshTriangle[cap]);
        slot_id_.resize(cap);
        id_slot_.resize(cap);
        free_ids_.reserve(cap);
        incident_.assign(points, -1);
        by_first_.assign(points, -1);
        by_second_.assign(points, -1);
        fresh_.reserve(static_cast<std::size_t>(m_));
        cavity_.reserve(cap);
        cavity_slots_.reserve(cap);
        stack_.reserve(cap);
    } catch (const std::bad_alloc &) {
        px_.clear();
        py_.clear();
        return;
    }
    for (int r = 0; r < n_; ++r) px_[r] = x_[order_[r]], py_[r] = y_[order_[r]];
    for (int r = n_; r < n_ + 3; ++r) px_[r] = x_[r], py_[r] = y_[r];
    double ymax = py_[0];
    ymin_ = py_[0];
    for (int r = 1; r < n_; ++r) ymin_ = std::min(ymin_, py_[r]), ymax = std::max(ymax, py_[r]);
    // About as many rows as points per row band across: the last point of
    // a row then lies a few triangles from the next one in it.
    const double w = px_[n_ - 1] - px_[0], h = ymax - ymin_;
    double rows = 1;
    if (h > 0 && w > 0)
        rows = std::sqrt(static_cast<double>(n_) * h / w);
    else if (h > 0)
        rows = n_;
    if (!std::isfinite(rows)) rows = 1;
    rows = std::clamp(rows, 1.0, static_cast<double>(n_));
    try {
        row_hint_.assign(static_cast<std::size_t>(rows), 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    row_scale_ = h > 0 ? rows / h : 0.0;
    if (!std::isfinite(row_scale_)) row_scale_ = 0;
    fast_ = true;
}

void Triangulation::move_last_to(int slot)
{
    const int last = count_ - 1;
    if (slot != last) {
        put(slot, i1_[last], i2_[last], i3_[last]);
        complete_[slot] = complete_[last];
        if (fast_) {
            slot_id_[slot] = slot_id_[last];
            id_slot_[slot_id_[slot]] = slot;
        }
    }
    count_ = last;
}

bool Triangulation::duplicate(int k) const
{
    if (k < 1) return false;
    // The points by rank, where the mesh has them: the same values, read in
    // order.
    const bool ranked = !px_.empty();
    auto xr = [&](int j) { return ranked ? px_[j] : x_[order_[j]]; };
    auto yr = [&](int j) { return ranked ? py_[j] : y_[order_[j]]; };
    const double px = xr(k), py = yr(k);
    for (int j = k - 1; j >= 0; --j) {
        if (!(std::fabs(px - xr(j)) < kTol)) return false;
        if (std::fabs(py - yr(j)) < kTol) return true;
    }
    return false;
}

// Clear both edges of every pair that runs both ways: the first edge of
// each such pair of points, and every later edge that runs against it.
int Triangulation::drop_shared_edges()
{
    // A table of two to four slots per edge keeps the probes short.
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(edges_)) size *= 2;
    const std::size_t mask = std::min(size, hash_.size()) - 1;
    int kept = 0;
    for (int e = 0; e < edges_; ++e) {
        const int a = edge_a_[e], b = edge_b_[e];
        const uint64_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
        uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
        std::size_t slot = static_cast<std::size_t>(h ^ (h >> 32)) & mask;
        edge_gone_[e] = 0;
        for (;;) {
            const int f = hash_[slot];
            if (f < 0) {
                hash_[slot] = e;
                hash_pos_[e] = static_cast<int>(slot);
                break;
            }
            if ((edge_a_[f] == a && edge_b_[f] == b) || (edge_a_[f] == b && edge_b_[f] == a)) {
                hash_pos_[e] = -1;
                if (edge_a_[f] == b) {
                    edge_gone_[f] = 1;
                    edge_gone_[e] = 1;
                }
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    for (int e = 0; e < edges_; ++e) {
        if (hash_pos_[e] >= 0) hash_[static_cast<std::size_t>(hash_pos_[e])] = -1;
        if (edge_gone_[e] == 0) ++kept;
    }
    return kept;
}

// ---- The plain scan ---------------------------------------------------------------

int Triangulation::scan_point(int p)
{
    const double px = x_[p], py = y_[p];
    edges_ = 0;
    int slot = 0;
    while (slot < count_) {
        if (complete_[slot] != 0) {
            ++slot;
            continue;
        }
        const int a = i1_[slot] - 1, b = i2_[slot] - 1, c = i3_[slot] - 1;
        const Circle k = circle_of(x_, y_, a, b, c);
        if (k.degenerate) return kDegenerate;
        const int what = examine(k, px, py);
        if (what == 1) {
            complete_[slot] = 1;
        } else if (what == 2) {
            if (edges_ + 3 >= m_) return kEdgesFull;
            const int v[3] = {a + 1, b + 1, c + 1};
            for (int e = 0; e < 3; ++e) {
                edge_a_[edges_] = v[e];
                edge_b_[edges_] = v[(e + 1) % 3];
                ++edges_;
            }
            move_last_to(slot);
            continue;
        }
        ++slot;
    }
    drop_shared_edges();
    for (int e = 0; e < edges_; ++e) {
        if (edge_gone_[e] != 0) continue;
        if (count_ >= nmax_) return kTrianglesFull;
        put(count_, edge_a_[e], edge_b_[e], p + 1);
        complete_[count_] = 0;
        ++count_;
    }
    return kOk;
}

// ---- The mesh -------------------------------------------------------------------------

void Triangulation::set_circle(MeshTriangle &t) const
{
    const Circle k = circle_of(px_.data(), py_.data(), t.v[0], t.v[1], t.v[2]);
    t.det = k.det;
    t.cx = k.cx;
    t.cy = k.cy;
    t.r2 = k.r2;
}

int Triangulation::row_of(double py) const
{
    const double r = (py - ymin_) * row_scale_;
    const int rows = static_cast<int>(row_hint_.size());
    if (!(r > 0)) return 0;
    if (r >= rows - 1) return rows - 1;
    return static_cast<int>(r);
}

// The triangle that holds rank r (inside or on an edge), walking from a
// triangle near the last point inserted in r's row; -1 when the walk does
// not end there.
int Triangulation::locate(int r) const
{
    const double px = px_[r], py = py_[r];
    const int hint = row_hint_[static_cast<std::size_t>(row_of(py))];
    int t = hint > 0 ? incident_[hint - 1] : -1;
    if (t < 0) t = slot_id_[static_cast<std::size_t>(count_ - 1)];
    const long limit = 4L * count_ + 64;
    for (long step = 0; step < limit; ++step) {
        const MeshTriangle &tr = tri_[t];
        int next = -2;
        for (int j = 0; j < 3; ++j) {
            const int e = static_cast<int>((step + j) % 3);
            const int a = tr.v[e], b = tr.v[(e + 1) % 3];
            const double o = (px_[b] - px_[a]) * (py - py_[a]) - (py_[b] - py_[a]) * (px - px_[a]);
            if (o < 0) {
                next = tr.nb[e];
                break;
            }
        }
        if (next == -2) return t;
        if (next < 0) return -1;
        t = next;
    }
    return -1;
}

// The triangles the scan would remove for rank r: those around the start
// triangle whose circle holds the point. The search goes on through
// triangles on whose circle the point lies within the tolerances, so that
// a removed triangle behind such a one is not missed.
void Triangulation::collect_cavity(int r, int start)
{
    const double px = px_[r], py = py_[r];
    ++mark_now_;
    cavity_.clear();
    stack_.clear();
    stack_.push_back(start);
    tri_[start].mark = mark_now_;
    while (!stack_.empty()) {
        const int t = stack_.back();
        stack_.pop_back();
        const MeshTriangle &tr = tri_[t];
        const double ex = (tr.cx - px) * (tr.cx - px), ey = (tr.cy - py) * (tr.cy - py);
        const bool listed = complete_[static_cast<std::size_t>(id_slot_[t])] == 0;
        if (listed && !(ex >= tr.r2 - kTol) && ex + ey + kTol < tr.r2) cavity_.push_back(t);
        if (t != start && !(ex + ey <= tr.r2 * (1 + 1e-9) + kTol)) continue;
        for (int u : tr.nb)
            if (u >= 0 && tri_[u].mark != mark_now_) {
                tri_[u].mark = mark_now_;
                stack_.push_back(u);
            }
    }
}

// Remove the cavity in the order of the scan: slots ascending; a slot
// refilled by the last triangle is examined again, so a last triangle of
// the cavity goes right after the one whose slot it takes.
int Triangulation::remove_cavity()
{
    cavity_slots_.clear();
    for (int t : cavity_) cavity_slots_.push_back(id_slot_[t]);
    std::sort(cavity_slots_.begin(), cavity_slots_.end());
    edges_ = 0;
    std::size_t lo = 0, hi = cavity_slots_.size();
    while (lo < hi) {
        const int slot = cavity_slots_[lo++];
        for (;;) {
            if (edges_ + 3 >= m_) return kEdgesFull;
            const MeshTriangle &tr = tri_[slot_id_[slot]];
            for (int e = 0; e < 3; ++e) {
                edge_a_[edges_] = tr.v[e];
                edge_b_[edges_] = tr.v[(e + 1) % 3];
                edge_across_[edges_] = tr.nb[e];
                ++edges_;
            }
            const int last = count_ - 1;
            move_last_to(slot);
            if (slot != last && lo < hi && cavity_slots_[hi - 1] == last) {
                --hi;
                continue;
            }
            break;
        }
    }
    return kOk;
}

// Join the kept edges to rank r; broken is set when the new triangles do
// not form one fan of positive triangles around it, the mesh being useless
// then.
int Triangulation::add_fan(int r, bool *broken)
{
    const int kept = drop_shared_edges();
    if (kept != static_cast<int>(cavity_.size()) + 2) *broken = true;
    for (int t : cavity_) tri_[t].mark = -1; // removed: no longer a neighbour
    for (int e = 0; e < edges_; ++e)
        if (edge_gone_[e] == 0 && edge_across_[e] >= 0 && tri_[edge_across_[e]].mark == -1) *broken = true;
    for (int t : cavity_) free_ids_.push_back(t);
    fresh_.clear();
    const int pv = number(r);
    for (int e = 0; e < edges_; ++e) {
        if (edge_gone_[e] != 0) continue;
        if (count_ >= nmax_) return kTrianglesFull;
        const int a = edge_a_[e], b = edge_b_[e];
        const int slot = count_++;
        put(slot, number(a), number(b), pv);
        complete_[slot] = 0;
        if (*broken) continue;
        const int id = free_ids_.back();
        free_ids_.pop_back();
        slot_id_[slot] = id;
        id_slot_[id] = slot;
        MeshTriangle &tr = tri_[id];
        const int across = edge_across_[e];
        tr = MeshTriangle{{a, b, r}, {across, -1, -1}, 0, 0, 0, 0, 0};
        set_circle(tr);
        fresh_.push_back(id);
        if (tr.det < 0 && !tr.degenerate()) *broken = true;
        if (by_first_[a] >= 0 || by_second_[b] >= 0) *broken = true;
        by_first_[a] = id;
        by_second_[b] = id;
        incident_[a] = id;
        incident_[b] = id;
        if (across >= 0) {
            MeshTriangle &u = tri_[across];
            int j = 0;
            while (j < 3 && !(u.v[j] == b && u.v[(j + 1) % 3] == a)) ++j;
            if (j == 3)
                *broken = true;
            else
                u.nb[j] = id;
        }
    }
    for (int id : fresh_) {
        MeshTriangle &tr = tri_[id];
        tr.nb[1] = by_first_[tr.v[1]];
        tr.nb[2] = by_second_[tr.v[0]];
        if (tr.nb[1] < 0 || tr.nb[2] < 0) *broken = true;
    }
    for (int id : fresh_) {
        by_first_[tri_[id].v[0]] = -1;
        by_second_[tri_[id].v[1]] = -1;
    }
    if (*broken) {
        fresh_.clear();
        return kOk;
    }
    if (!fresh_.empty()) incident_[r] = fresh_.front();
    row_hint_[static_cast<std::size_t>(row_of(py_[r]))] = r + 1;
    return kOk;
}

Triangulation::Outcome Triangulation::insert_fast(int r, int *status)
{
    const double px = px_[r];
    // The scan examines the triangles of the last point for the first
    // time now: a degenerate one stops it, the others may be complete.
    for (int id : fresh_)
        if (tri_[id].degenerate()) return kScan;
    for (int id : fresh_) {
        const MeshTriangle &tr = tri_[id];
        const double ex = (tr.cx - px) * (tr.cx - px);
        if (ex >= tr.r2 - kTol) complete_[static_cast<std::size_t>(id_slot_[id])] = 1;
    }
    fresh_.clear();
    const int start = locate(r);
    if (start < 0) return kScan;
    collect_cavity(r, start);
    if (cavity_.empty()) return kDone;
    *status = remove_cavity();
    if (*status != kOk) return kFailed;
    bool broken = false;
    *status = add_fan(r, &broken);
    if (*status != kOk) return kFailed;
    if (broken) fast_ = false;
    return kDone;
}

void Triangulation::start_mesh()
{
    for (int id = mesh_cap_ - 1; id >= 1; --id) free_ids_.push_back(id);
    slot_id_[0] = 0;
    id_slot_[0] = 0;
    tri_[0] = MeshTriangle{{n_, n_ + 1, n_ + 2}, {-1, -1, -1}, 0, 0, 0, 0, 0};
    set_circle(tri_[0]);
    fresh_.push_back(0);
    for (int v = n_; v < n_ + 3; ++v) incident_[v] = 0;
}

int Triangulation::run(int *ntri)
{
    for (int k = 0; k < n_; ++k) order_[k] = k;
    qquick(x_, order_.data(), n_);

    double xmin = x_[0], xmax = x_[0], ymin = y_[0], ymax = y_[0];
    for (int k = 1; k < n_; ++k) {
        xmin = std::min(xmin, x_[k]);
        xmax = std::max(xmax, x_[k]);
        ymin = std::min(ymin, y_[k]);
        ymax = std::max(ymax, y_[k]);
    }
    const double d = 3 * std::max(xmax - xmin, ymax - ymin);
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    x_[n_] = cx - kCos30 * d, y_[n_] = cy - 0.5 * d;
    x_[n_ + 1] = cx + kCos30 * d, y_[n_ + 1] = cy - 0.5 * d;
    x_[n_ + 2] = cx, y_[n_ + 2] = cy + d;
    put(0, n_ + 1, n_ + 2, n_ + 3);
    complete_[0] = 0;
    count_ = 1;

    allocate_mesh();
    if (fast_) start_mesh();

    for (int k = 0; k < n_; ++k) {
        if (duplicate(k)) continue;
        int status = kOk;
        Outcome outcome = kScan;
        if (fast_) outcome = insert_fast(k, &status);
        if (outcome == kScan) {
            // The mesh is not kept up by the scan.
            fast_ = false;
            status = scan_point(order_[k]);
        }
        if (status != kOk) return status;
    }

    for (int slot = 0; slot < count_;) {
        if (i1_[slot] > n_ || i2_[slot] > n_ || i3_[slot] > n_)
            move_last_to(slot);
        else
            ++slot;
    }
    *ntri = count_;
    return kOk;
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
        warni1(s, 2, n);
        return 0;
    }
    // A NaN or infinite coordinate would spoil the order by x and the
    // enclosing triangle.
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) {
            warnin(s, 2);
            return 0;
        }
    int ntri = 0, status = 0;
    qqdlau(x, y, &n, i1, i2, i3, &nmax, &ntri, &status);
    // One or two points form no triangle; the enclosing triangle of one
    // point (or of two equal ones) has no area, which is no fault of theirs.
    if (n < 3 && status == kDegenerate) return 0;
    switch (status) {
    case kSmall: warni1(s, 2, nmax); break;
    case kNoMemory: warnin(s, 53); break;
    case kEdgesFull: qqerror(s, 121, "Overflow - Too many edges"); break;
    case kDegenerate: qqerror(s, 102, "Points are collinear"); break;
    case kTrianglesFull: qqerror(s, 121, "Overflow - Too many triangles"); break;
    default: break;
    }
    return status == kOk ? ntri : 0;
}
