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

class Triangulation {
public:
    Triangulation(double *x, double *y, int n, int *i1, int *i2, int *i3, int nmax)
        : x_(x), y_(y), n_(n), i1_(i1), i2_(i2), i3_(i3), nmax_(nmax), m_(std::max(n, 100))
    {
    }

    // The working storage of the scan; false when it cannot be had.
    bool allocate();
    // The mesh of the usual path; without it the scan does all the work.
    void allocate_mesh();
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

    // ---- The mesh ----
    enum Outcome { kDone, kScan, kFailed };
    Outcome insert_fast(int p, int *status);
    int locate(int p) const;
    void collect_cavity(int p, int start);
    int remove_cavity();
    int add_fan(int p, bool *broken);
    int row_of(double py) const;
    void set_circle(int id);
    int new_id();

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
    std::vector<int> slot_id_, id_slot_;
    std::vector<int> vert_, nbr_; // 3 per id: vertices (1-based), neighbour across edge k -> k+1
    std::vector<double> cx_, cy_, r2_, det_;
    std::vector<uint8_t> degenerate_;
    std::vector<int> stamp_;
    std::vector<int> free_ids_;
    std::vector<int> incident_;   // per point: a live triangle with that vertex
    std::vector<int> row_hint_;   // per row of the bounding box: last point inserted in it (1-based)
    std::vector<int> by_first_, by_second_;
    std::vector<int> fresh_, cavity_, cavity_slots_, stack_;
    int stamp_now_ = 0;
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
        const std::size_t cap = static_cast<std::size_t>(nmax_);
        const std::size_t points = static_cast<std::size_t>(n_) + 3;
        edge_across_.resize(static_cast<std::size_t>(m_));
        slot_id_.resize(cap);
        id_slot_.resize(cap);
        vert_.resize(3 * cap);
        nbr_.resize(3 * cap);
        cx_.resize(cap);
        cy_.resize(cap);
        r2_.resize(cap);
        det_.resize(cap);
        degenerate_.resize(cap);
        stamp_.assign(cap, 0);
        free_ids_.reserve(cap);
        incident_.assign(points, -1);
        by_first_.assign(points, -1);
        by_second_.assign(points, -1);
        fresh_.reserve(static_cast<std::size_t>(m_));
        cavity_.reserve(cap);
        cavity_slots_.reserve(cap);
        stack_.reserve(cap);
        double ymax = y_[0];
        ymin_ = y_[0];
        double xmin = x_[0], xmax = x_[0];
        for (int k = 1; k < n_; ++k) {
            ymin_ = std::min(ymin_, y_[k]);
            ymax = std::max(ymax, y_[k]);
            xmin = std::min(xmin, x_[k]);
            xmax = std::max(xmax, x_[k]);
        }
        // About one point per row and column band: the last point of a
        // row is then a few triangles away from the next one in it.
        const double w = xmax - xmin, h = ymax - ymin_;
        double rows = 1;
        if (h > 0 && w > 0)
            rows = std::sqrt(static_cast<double>(n_) * h / w);
        else if (h > 0)
            rows = n_;
        rows = std::clamp(rows, 1.0, static_cast<double>(std::max(n_, 1)));
        if (!std::isfinite(rows)) rows = 1;
        row_hint_.assign(static_cast<std::size_t>(rows), 0);
        row_scale_ = h > 0 ? rows / h : 0.0;
        if (!std::isfinite(row_scale_)) row_scale_ = 0;
    } catch (const std::bad_alloc &) {
        return;
    }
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
    const int p = order_[k];
    const double px = x_[p], py = y_[p];
    for (int j = k - 1; j >= 0; --j) {
        const int q = order_[j];
        if (!(std::fabs(px - x_[q]) < kTol)) return false;
        if (std::fabs(py - y_[q]) < kTol) return true;
    }
    return false;
}

// Clear both edges of every pair that runs both ways: the first edge of
// each such pair of points, and every later edge that runs against it.
int Triangulation::drop_shared_edges()
{
    const std::size_t mask = hash_.size() - 1;
    int kept = 0;
    for (int e = 0; e < edges_; ++e) {
        const int a = edge_a_[e], b = edge_b_[e];
        const uint64_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
        std::size_t h = static_cast<std::size_t>((lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full));
        h = (h ^ (h >> 29)) & mask;
        edge_gone_[e] = 0;
        for (;;) {
            const int f = hash_[h];
            if (f < 0) {
                hash_[h] = e;
                hash_pos_[e] = static_cast<int>(h);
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
            h = (h + 1) & mask;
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

void Triangulation::set_circle(int id)
{
    const int *v = &vert_[3 * static_cast<std::size_t>(id)];
    const Circle k = circle_of(x_, y_, v[0] - 1, v[1] - 1, v[2] - 1);
    det_[id] = k.det;
    degenerate_[id] = k.degenerate ? 1 : 0;
    cx_[id] = k.cx;
    cy_[id] = k.cy;
    r2_[id] = k.r2;
}

int Triangulation::new_id()
{
    const int id = free_ids_.back();
    free_ids_.pop_back();
    return id;
}

int Triangulation::row_of(double py) const
{
    const double r = (py - ymin_) * row_scale_;
    const int rows = static_cast<int>(row_hint_.size());
    if (!(r > 0)) return 0;
    if (r >= rows - 1) return rows - 1;
    return static_cast<int>(r);
}

// The triangle that holds point p (inside or on an edge), walking from a
// triangle near the last point inserted in p's row; -1 when the walk does
// not end there.
int Triangulation::locate(int p) const
{
    const double px = x_[p], py = y_[p];
    const int hint = row_hint_[static_cast<std::size_t>(row_of(py))];
    int t = hint > 0 ? incident_[hint - 1] : -1;
    if (t < 0) t = slot_id_[static_cast<std::size_t>(count_ - 1)];
    const long limit = 4L * count_ + 64;
    for (long step = 0; step < limit; ++step) {
        const int *v = &vert_[3 * static_cast<std::size_t>(t)];
        int next = -2;
        for (int j = 0; j < 3; ++j) {
            const int e = static_cast<int>((step + j) % 3);
            const int a = v[e] - 1, b = v[(e + 1) % 3] - 1;
            const double o = (x_[b] - x_[a]) * (py - y_[a]) - (y_[b] - y_[a]) * (px - x_[a]);
            if (o < 0) {
                next = nbr_[3 * static_cast<std::size_t>(t) + e];
                break;
            }
        }
        if (next == -2) return t;
        if (next < 0) return -1;
        t = next;
    }
    return -1;
}

// The triangles the scan would remove for p: those around the start
// triangle whose circle holds p. The search goes on through triangles on
// whose circle p lies within the tolerances, so that a removed triangle
// behind such a one is not missed.
void Triangulation::collect_cavity(int p, int start)
{
    const double px = x_[p], py = y_[p];
    ++stamp_now_;
    cavity_.clear();
    stack_.clear();
    stack_.push_back(start);
    stamp_[start] = stamp_now_;
    while (!stack_.empty()) {
        const int t = stack_.back();
        stack_.pop_back();
        const double ex = (cx_[t] - px) * (cx_[t] - px), ey = (cy_[t] - py) * (cy_[t] - py);
        const double r2 = r2_[t];
        const bool listed = complete_[static_cast<std::size_t>(id_slot_[t])] == 0;
        if (listed && !(ex >= r2 - kTol) && ex + ey + kTol < r2) cavity_.push_back(t);
        if (t != start && !(ex + ey <= r2 * (1 + 1e-9) + kTol)) continue;
        for (int e = 0; e < 3; ++e) {
            const int u = nbr_[3 * static_cast<std::size_t>(t) + e];
            if (u >= 0 && stamp_[u] != stamp_now_) {
                stamp_[u] = stamp_now_;
                stack_.push_back(u);
            }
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
            const int id = slot_id_[slot];
            const int *v = &vert_[3 * static_cast<std::size_t>(id)];
            for (int e = 0; e < 3; ++e) {
                edge_a_[edges_] = v[e];
                edge_b_[edges_] = v[(e + 1) % 3];
                edge_across_[edges_] = nbr_[3 * static_cast<std::size_t>(id) + e];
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

// Join the kept edges to p; broken is set when the new triangles do not
// form one fan of positive triangles around p, the mesh being useless then.
int Triangulation::add_fan(int p, bool *broken)
{
    const int kept = drop_shared_edges();
    if (kept != static_cast<int>(cavity_.size()) + 2) *broken = true;
    for (int t : cavity_) stamp_[t] = -1; // removed: no longer a neighbour
    for (int e = 0; e < edges_; ++e)
        if (edge_gone_[e] == 0 && edge_across_[e] >= 0 && stamp_[edge_across_[e]] == -1) *broken = true;
    for (int t : cavity_) free_ids_.push_back(t);
    fresh_.clear();
    const int pv = p + 1;
    for (int e = 0; e < edges_; ++e) {
        if (edge_gone_[e] != 0) continue;
        if (count_ >= nmax_) return kTrianglesFull;
        const int a = edge_a_[e], b = edge_b_[e];
        const int slot = count_++;
        put(slot, a, b, pv);
        complete_[slot] = 0;
        if (*broken) continue;
        const int id = new_id();
        slot_id_[slot] = id;
        id_slot_[id] = slot;
        int *v = &vert_[3 * static_cast<std::size_t>(id)];
        v[0] = a, v[1] = b, v[2] = pv;
        int *nb = &nbr_[3 * static_cast<std::size_t>(id)];
        const int across = edge_across_[e];
        nb[0] = across, nb[1] = -1, nb[2] = -1;
        set_circle(id);
        stamp_[id] = 0;
        fresh_.push_back(id);
        if (det_[id] < 0 && degenerate_[id] == 0) *broken = true;
        if (by_first_[a - 1] >= 0 || by_second_[b - 1] >= 0) *broken = true;
        by_first_[a - 1] = id;
        by_second_[b - 1] = id;
        incident_[a - 1] = id;
        incident_[b - 1] = id;
        if (across >= 0) {
            int *u = &vert_[3 * static_cast<std::size_t>(across)];
            int j = 0;
            while (j < 3 && !(u[j] == b && u[(j + 1) % 3] == a)) ++j;
            if (j == 3)
                *broken = true;
            else
                nbr_[3 * static_cast<std::size_t>(across) + j] = id;
        }
    }
    if (*broken) {
        fresh_.clear();
        return kOk;
    }
    for (int id : fresh_) {
        int *nb = &nbr_[3 * static_cast<std::size_t>(id)];
        const int *v = &vert_[3 * static_cast<std::size_t>(id)];
        nb[1] = by_first_[v[1] - 1];
        nb[2] = by_second_[v[0] - 1];
        if (nb[1] < 0 || nb[2] < 0) *broken = true;
    }
    for (int id : fresh_) {
        const int *v = &vert_[3 * static_cast<std::size_t>(id)];
        by_first_[v[0] - 1] = -1;
        by_second_[v[1] - 1] = -1;
    }
    if (!fresh_.empty()) incident_[p] = fresh_.front();
    row_hint_[static_cast<std::size_t>(row_of(y_[p]))] = pv;
    return kOk;
}

Triangulation::Outcome Triangulation::insert_fast(int p, int *status)
{
    const double px = x_[p];
    // The scan examines the triangles of the last point for the first
    // time now: a degenerate one stops it, the others may be complete.
    for (int id : fresh_)
        if (degenerate_[id] != 0) return kScan;
    for (int id : fresh_) {
        const double ex = (cx_[id] - px) * (cx_[id] - px);
        if (ex >= r2_[id] - kTol) complete_[static_cast<std::size_t>(id_slot_[id])] = 1;
    }
    fresh_.clear();
    const int start = locate(p);
    if (start < 0) {
        fast_ = false;
        return kScan;
    }
    collect_cavity(p, start);
    if (cavity_.empty()) return kDone;
    *status = remove_cavity();
    if (*status != kOk) return kFailed;
    bool broken = false;
    *status = add_fan(p, &broken);
    if (*status != kOk) return kFailed;
    if (broken) fast_ = false;
    return kDone;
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
    if (fast_) {
        for (int id = nmax_ - 1; id >= 1; --id) free_ids_.push_back(id);
        slot_id_[0] = 0;
        id_slot_[0] = 0;
        vert_[0] = n_ + 1, vert_[1] = n_ + 2, vert_[2] = n_ + 3;
        nbr_[0] = nbr_[1] = nbr_[2] = -1;
        set_circle(0);
        fresh_.push_back(0);
        for (int v = n_; v < n_ + 3; ++v) incident_[v] = 0;
    }

    for (int k = 0; k < n_; ++k) {
        if (duplicate(k)) continue;
        const int p = order_[k];
        int status = kOk;
        Outcome outcome = kScan;
        if (fast_) outcome = insert_fast(p, &status);
        if (outcome == kScan) {
            // The mesh is not kept up by the scan.
            fast_ = false;
            status = scan_point(p);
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
