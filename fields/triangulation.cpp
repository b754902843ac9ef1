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

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr double kTol = 1e-8;
// The 0.866 of the enclosing triangle, as a single-precision constant.
constexpr double kCos30 = static_cast<double>(0.866f);

// The next corner (or edge) of a triangle.
constexpr int kNext[3] = {1, 2, 0};

enum Status { kOk = 0, kSmall = 1, kNoMemory = 2, kEdgesFull = 3, kDegenerate = 4, kTrianglesFull = 5 };

// Circumcircle of the triangle a, b, c (0-based point indices).
struct Circle {
    double det, cx, cy, r2;
    bool degenerate;
};

// Circumcircle of the triangle with the corners a, b, c.
Circle circle_through(double xa, double ya, double xb, double yb, double xc, double yc)
{
    Circle k{};
    const double dx2 = xb - xa, dy2 = yb - ya, dx3 = xc - xa, dy3 = yc - ya;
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

// Circumcircle of the triangle a, b, c (0-based point indices).
Circle circle_of(const double *x, const double *y, int a, int b, int c)
{
    return circle_through(x[a], y[a], x[b], y[b], x[c], y[c]);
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

// Storage for a large working array, left unwritten. Arrays of a few
// megabytes and more are asked for in huge pages where the system gives
// them: the insertions touch most of this memory for the first time, and a
// page fault for every 4 KiB costs about as much as the triangulation.
// Arrays sized for the worst case, of which a point uses a few entries
// (sparse), keep small pages: a huge page would be zeroed whole for them.
template <class T> class Scratch {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

public:
    // False when the memory cannot be had.
    bool allocate(std::size_t count, bool sparse = false)
    {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        data_.reset();
        if (count > SIZE_MAX / sizeof(T) - kHuge) return false;
        const std::size_t bytes = std::max<std::size_t>(count * sizeof(T), 1);
        const std::size_t align = bytes >= kHuge && !sparse ? kHuge : std::max<std::size_t>(alignof(T), 64);
        const std::size_t rounded = (bytes + align - 1) / align * align;
        void *p = std::aligned_alloc(align, rounded);
#ifdef MADV_HUGEPAGE
        if (p != nullptr && align == kHuge) madvise(p, rounded, MADV_HUGEPAGE); // advice: a refusal changes nothing
#endif
        data_.reset(static_cast<T *>(p));
        return p != nullptr;
    }
    bool empty() const { return !data_; }
    T *data() const { return data_.get(); }
    T &operator[](std::size_t k) const { return data_.get()[k]; }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
};

// A point and the bits of its x, for the radix sort.
struct KeyedPoint {
    uint64_t key;
    int index;
};

// A point in the order by x. While a few points are being sorted, y holds
// the point's index instead (exact in a double).
struct Ranked {
    double x, y;
};

// A triangle of the mesh: its corners (ranks in the order by x), the
// neighbours across the edges from corner k to corner k + 1 (-1 outside),
// its slot in the list, the search mark (-1 once removed), its
// circumcircle and a copy of its flag in the list, for the search; one
// cache line.
struct alignas(64) MeshTriangle {
    int v[3];
    int nb[3];
    int slot;
    int mark;
    double cx, cy, r2;
    bool complete;
};

// A triangle made by the last point, checked against the next one.
struct FreshTriangle {
    int id, slot;
    double cx, r2;
    bool degenerate;
};

// An edge of the hole: its points, the triangle across it (the mesh's;
// -1 outside), whether it is shared and dropped, and its place in the
// hash of the scan.
struct HoleEdge {
    int a, b, across, hashed;
    bool gone;
};

struct FanEnds {
    int first, second;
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
    void sort_by_x();
    bool radix_sort_by_x(void *spare, std::size_t spare_bytes);

    // ---- The plain scan ----
    int scan_point(int p);

    // ---- The mesh, over the points in the order by x ----
    enum Outcome { kDone, kScan, kFailed };
    // The mesh of the usual path; without it the scan does all the work.
    // The triangles' storage is had before the sort, which uses it as its
    // own scratch: memory is then touched for the first time once, not
    // twice.
    void reserve_mesh();
    void allocate_mesh();
    void start_mesh();
    Outcome insert_fast(int r, int *status);
    int locate(int r) const;
    void collect_cavity(int r, int start);
    int remove_cavity();
    void sort_slots(int *slots) const;
    int add_fan(int r, bool *broken);
    void link_fan(bool *broken);
    int take_id();
    int row_of(double py) const;
    // The point number (from 1) of rank r.
    int number(int r) const { return order_[r] + 1; }

    double *x_, *y_;
    int n_;
    int *i1_, *i2_, *i3_;
    int nmax_, m_;
    int count_ = 0;

    Scratch<int> order_; // point index by rank; the enclosing corners last
    Scratch<Ranked> pts_; // the points by rank, the enclosing corners last
    // The edge buffer and the hash of the scan hold m_ and 2 m_ entries;
    // they are written only as far as used, so that the memory a point
    // does not need is never touched.
    Scratch<HoleEdge> edge_;
    int edges_ = 0;
    Scratch<int> hash_;
    std::size_t hash_size_ = 0, hash_ready_ = 0;
    Scratch<uint8_t> complete_;

    bool fast_ = false;
    // The triangle records, one before the first: a record that stands
    // for "no neighbour", so that the searches need not test for it.
    Scratch<MeshTriangle> tri_store_;
    MeshTriangle *tri_ = nullptr;
    Scratch<int> slot_id_;
    Scratch<int> free_ids_; // removed triangles, taken before fresh ones
    int free_size_ = 0;
    int next_id_ = 1;
    Scratch<int> incident_; // per rank: a live triangle with that corner
    // Per rank, while a fan is linked: the new triangle whose edge from the
    // hole starts at it, and the one whose edge ends at it.
    Scratch<FanEnds> fan_;
    std::vector<int> row_hint_; // per row of the bounding box: last rank inserted in it, plus 1
    std::vector<FreshTriangle> fresh_;
    // The triangles of the hole (cavity_size_ of them), the search's
    // stack, and the hole's slots.
    Scratch<int> cavity_, stack_, cavity_slots_;
    Scratch<int> kept_; // the edges of the hole that stay, by place in the buffer
    int cavity_size_ = 0;
    int mark_now_ = 0;
    int mesh_cap_ = 0;
    double ymin_ = 0, row_scale_ = 0;
};

bool Triangulation::allocate()
{
    std::size_t h = 1;
    while (h < 2 * static_cast<std::size_t>(m_)) h *= 2;
    hash_size_ = h;
    const std::size_t slots = static_cast<std::size_t>(nmax_) + 1;
    if (!order_.allocate(static_cast<std::size_t>(n_) + 3) || !pts_.allocate(static_cast<std::size_t>(n_) + 3) ||
        !edge_.allocate(static_cast<std::size_t>(m_), true) || !hash_.allocate(h, true) || !complete_.allocate(slots))
        return false;
    std::fill(complete_.data(), complete_.data() + slots, 0);
    return true;
}

// The order by increasing x, equal x by decreasing index. The order is
// strict, so any sort gives the same one.
void Triangulation::sort_by_x()
{
    if (!radix_sort_by_x(tri_store_.data(), tri_ == nullptr ? 0 : static_cast<std::size_t>(mesh_cap_ + 1) * sizeof(MeshTriangle))) {
        for (int k = 0; k < n_; ++k) pts_[k] = Ranked{x_[k], static_cast<double>(k)};
        std::sort(pts_.data(), pts_.data() + n_,
                  [](const Ranked &a, const Ranked &b) { return a.x < b.x || (a.x == b.x && a.y > b.y); });
        for (int r = 0; r < n_; ++r) order_[r] = static_cast<int>(pts_[r].y);
    }
    for (int r = 0; r < n_; ++r) pts_[r] = Ranked{x_[order_[r]], y_[order_[r]]};
    for (int r = n_; r < n_ + 3; ++r) order_[r] = r;
}

// A stable radix sort of the bits of x, ordered like the numbers, over
// the points taken from the last: equal x then keep decreasing indices.
// Its two buffers go into spare when it is large enough. False for few
// points, or when its memory cannot be had.
bool Triangulation::radix_sort_by_x(void *spare, std::size_t spare_bytes)
{
    constexpr int kBits = 11, kDigits = 6, kBuckets = 1 << kBits;
    if (n_ < 4096) return false;
    const std::size_t count = static_cast<std::size_t>(n_);
    Scratch<KeyedPoint> own_from, own_to;
    KeyedPoint *from = nullptr, *to = nullptr;
    std::vector<uint32_t> histogram;
    try {
        histogram.assign(static_cast<std::size_t>(kDigits) * kBuckets, 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (spare != nullptr && spare_bytes / sizeof(KeyedPoint) / 2 >= count) {
        from = static_cast<KeyedPoint *>(spare); // plain storage, trivial types
        to = from + count;
    } else {
        if (!own_from.allocate(count) || !own_to.allocate(count)) return false;
        from = own_from.data();
        to = own_to.data();
    }
    for (std::size_t k = 0; k < count; ++k) {
        const int index = n_ - 1 - static_cast<int>(k);
        const double v = x_[index] + 0.0; // -0 sorts with +0
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
        from[k] = KeyedPoint{bits, index};
        for (int d = 0; d < kDigits; ++d) ++histogram[static_cast<std::size_t>(d * kBuckets) + ((bits >> (d * kBits)) & (kBuckets - 1))];
    }
    for (int d = 0; d < kDigits; ++d) {
        uint32_t *h = histogram.data() + static_cast<std::size_t>(d) * kBuckets;
        if (h[(from[0].key >> (d * kBits)) & (kBuckets - 1)] == count) continue; // one value: nothing moves
        uint32_t sum = 0;
        for (int b = 0; b < kBuckets; ++b) {
            const uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        for (std::size_t k = 0; k < count; ++k) {
            const KeyedPoint &e = from[k];
            to[h[(e.key >> (d * kBits)) & (kBuckets - 1)]++] = e;
        }
        std::swap(from, to);
    }
    for (std::size_t r = 0; r < count; ++r) order_[r] = from[r].index;
    return true;
}

void Triangulation::reserve_mesh()
{
    // While the mesh holds, each point adds two triangles to the list.
    mesh_cap_ = std::min(nmax_, 2 * n_ + 1);
    if (tri_store_.allocate(static_cast<std::size_t>(mesh_cap_) + 1))
        tri_ = tri_store_.data() + 1;
    else
        mesh_cap_ = 0;
}

void Triangulation::allocate_mesh()
{
    const std::size_t cap = static_cast<std::size_t>(mesh_cap_);
    const std::size_t points = static_cast<std::size_t>(n_) + 3;
    // The search pushes each triangle once, and writes one place past its
    // top.
    if (tri_ == nullptr || !slot_id_.allocate(cap) || !incident_.allocate(points) || !fan_.allocate(points) ||
        !cavity_.allocate(cap + 1, true) || !stack_.allocate(cap + 1, true) || !cavity_slots_.allocate(cap, true) ||
        !free_ids_.allocate(cap + 1, true) || !kept_.allocate(static_cast<std::size_t>(m_), true))
        return;
    free_ids_[0] = 0;
    tri_[-1] = MeshTriangle{{-1, -1, -1}, {-1, -1, -1}, -1, 0, 0, 0, 0, true};
    std::fill(incident_.data(), incident_.data() + points, -1);
    std::fill(fan_.data(), fan_.data() + points, FanEnds{-1, -1});
    try {
        // Reserved, not written: only the part a hole needs is touched.
        fresh_.reserve(static_cast<std::size_t>(m_));
    } catch (const std::bad_alloc &) {
        return;
    }
    double ymax = pts_[0].y;
    ymin_ = pts_[0].y;
    for (int r = 1; r < n_; ++r) ymin_ = std::min(ymin_, pts_[r].y), ymax = std::max(ymax, pts_[r].y);
    // About as many rows as points per row band across: the last point of
    // a row then lies a few triangles from the next one in it.
    const double w = pts_[n_ - 1].x - pts_[0].x, h = ymax - ymin_;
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
            tri_[slot_id_[slot]].slot = slot;
        }
    }
    count_ = last;
}

bool Triangulation::duplicate(int k) const
{
    if (k < 1) return false;
    const double px = pts_[k].x, py = pts_[k].y;
    for (int j = k - 1; j >= 0; --j) {
        if (!(std::fabs(px - pts_[j].x) < kTol)) return false;
        if (std::fabs(py - pts_[j].y) < kTol) return true;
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
    size = std::min(size, hash_size_);
    if (size > hash_ready_) {
        std::fill(hash_.data() + hash_ready_, hash_.data() + size, -1);
        hash_ready_ = size;
    }
    const std::size_t mask = size - 1;
    int kept = 0;
    for (int e = 0; e < edges_; ++e) {
        HoleEdge &g = edge_[e];
        const int a = g.a, b = g.b;
        const uint64_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
        uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full;
        std::size_t slot = static_cast<std::size_t>(h ^ (h >> 32)) & mask;
        g.gone = false;
        for (;;) {
            const int f = hash_[slot];
            if (f < 0) {
                hash_[slot] = e;
                g.hashed = static_cast<int>(slot);
                break;
            }
            HoleEdge &first = edge_[f];
            if ((first.a == a && first.b == b) || (first.a == b && first.b == a)) {
                g.hashed = -1;
                if (first.a == b) {
                    first.gone = true;
                    g.gone = true;
                }
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    for (int e = 0; e < edges_; ++e) {
        if (edge_[e].hashed >= 0) hash_[static_cast<std::size_t>(edge_[e].hashed)] = -1;
        if (!edge_[e].gone) ++kept;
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
                edge_[edges_].a = v[e];
                edge_[edges_].b = v[(e + 1) % 3];
                ++edges_;
            }
            move_last_to(slot);
            continue;
        }
        ++slot;
    }
    drop_shared_edges();
    for (int e = 0; e < edges_; ++e) {
        if (edge_[e].gone) continue;
        if (count_ >= nmax_) return kTrianglesFull;
        put(count_, edge_[e].a, edge_[e].b, p + 1);
        complete_[count_] = 0;
        ++count_;
    }
    return kOk;
}

// ---- The mesh -------------------------------------------------------------------------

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
    const double px = pts_[r].x, py = pts_[r].y;
    const int hint = row_hint_[static_cast<std::size_t>(row_of(py))];
    int t = hint > 0 ? incident_[hint - 1] : -1;
    if (t < 0) t = slot_id_[static_cast<std::size_t>(count_ - 1)];
    const long limit = 4L * count_ + 64;
    // The edges are tried from edge step mod 3 on, so that the walk cannot
    // circle; the point is behind edge k when side[k] is negative. All
    // three sides are had first and the edge picked without a branch on
    // each: which way a walk turns is a guess no predictor makes well.
    int first = 0;
    for (long step = 0; step < limit; ++step) {
        const MeshTriangle &tr = tri_[t];
        const Ranked &c0 = pts_[tr.v[0]], &c1 = pts_[tr.v[1]], &c2 = pts_[tr.v[2]];
        const double side[3] = {(c1.x - c0.x) * (py - c0.y) - (c1.y - c0.y) * (px - c0.x),
                                (c2.x - c1.x) * (py - c1.y) - (c2.y - c1.y) * (px - c1.x),
                                (c0.x - c2.x) * (py - c2.y) - (c0.y - c2.y) * (px - c2.x)};
        const int second = kNext[first], third = kNext[second];
        int e = side[third] < 0 ? third : -1;
        e = side[second] < 0 ? second : e;
        e = side[first] < 0 ? first : e;
        if (e < 0) return t;
        const int next = tr.nb[e];
        if (next < 0) return -1;
        t = next;
        first = second;
    }
    return -1;
}

// The triangles the scan would remove for rank r: those around the start
// triangle whose circle holds the point. The search goes on through
// triangles on whose circle the point lies within the tolerances, so that
// a removed triangle behind such a one is not missed. The triangles found
// are marked removed.
void Triangulation::collect_cavity(int r, int start)
{
    const double px = pts_[r].x, py = pts_[r].y;
    const int now = ++mark_now_;
    // Pushes and finds are written unconditionally and counted by their
    // test: the tests go either way at random, a branch on them mostly
    // guesses wrong. The record before the first carries this search's
    // mark, so "no neighbour" is never pushed.
    tri_[-1].mark = now;
    int *const found = cavity_.data(), *const stack = stack_.data();
    int found_size = 0, top = 0;
    stack[top++] = start;
    tri_[start].mark = now;
    while (top > 0) {
        const int t = stack[--top];
        const MeshTriangle &tr = tri_[t];
        const double ex = (tr.cx - px) * (tr.cx - px), ey = (tr.cy - py) * (tr.cy - py);
        const bool listed = !tr.complete;
        found[found_size] = t;
        found_size += static_cast<int>(listed & !(ex >= tr.r2 - kTol) & (ex + ey + kTol < tr.r2));
        if (t != start && !(ex + ey <= tr.r2 * (1 + 1e-9) + kTol)) continue;
        for (int u : tr.nb) {
            MeshTriangle &next = tri_[u];
            const bool fresh = next.mark != now;
            next.mark = now;
            stack[top] = u;
            top += static_cast<int>(fresh);
        }
    }
    tri_[-1].mark = 0;
    cavity_size_ = found_size;
    for (int k = 0; k < found_size; ++k) tri_[found[k]].mark = -1;
}

// Remove the cavity in the order of the scan: slots ascending; a slot
// refilled by the last triangle is examined again, so a last triangle of
// the cavity goes right after the one whose slot it takes. An edge between
// two removed triangles is shared: the mesh's neighbours say so without
// the hash the scan needs.
int Triangulation::remove_cavity()
{
    int *const slots = cavity_slots_.data();
    sort_slots(slots);
    edges_ = 0;
    int lo = 0, hi = cavity_size_;
    while (lo < hi) {
        const int slot = slots[lo++];
        for (;;) {
            if (edges_ + 3 >= m_) return kEdgesFull;
            const MeshTriangle &tr = tri_[slot_id_[slot]];
            for (int e = 0; e < 3; ++e) {
                HoleEdge &g = edge_[edges_++];
                g.a = tr.v[e];
                g.b = tr.v[(e + 1) % 3];
                g.across = tr.nb[e];
                g.gone = tri_[g.across].mark == -1; // never so for "no neighbour"
            }
            const int last = count_ - 1;
            move_last_to(slot);
            if (slot != last && lo < hi && slots[hi - 1] == last) {
                --hi;
                continue;
            }
            break;
        }
    }
    return kOk;
}

// The slots of the hole, ascending. Holes are small: each slot is placed
// by the count of smaller ones, without a branch on the comparisons.
void Triangulation::sort_slots(int *slots) const
{
    constexpr int kSmall = 32;
    const int size = cavity_size_;
    if (size > kSmall) {
        for (int k = 0; k < size; ++k) slots[k] = tri_[cavity_[k]].slot;
        std::sort(slots, slots + size);
        return;
    }
    int s[kSmall];
    for (int k = 0; k < size; ++k) s[k] = tri_[cavity_[k]].slot;
    for (int k = 0; k < size; ++k) {
        int below = 0;
        for (int j = 0; j < size; ++j) below += static_cast<int>(s[j] < s[k]);
        slots[below] = s[k];
    }
}

int Triangulation::take_id()
{
    // Each hole frees fewer triangles than its fan takes, so the source
    // changes within every fan: taken without a branch on it.
    const int reuse = static_cast<int>(free_size_ > 0);
    free_size_ -= reuse;
    const int freed = free_ids_[free_size_]; // free_ids_[0] is written at the start
    const int id = reuse != 0 ? freed : next_id_;
    next_id_ += 1 - reuse;
    return id < mesh_cap_ ? id : -1;
}

// Join the kept edges to rank r; broken is set when the new triangles do
// not form one fan of positive triangles around it, the mesh being useless
// then.
int Triangulation::add_fan(int r, bool *broken)
{
    // The kept edges, in buffer order, listed without a branch on each.
    int *const kept = kept_.data();
    int kept_size = 0;
    for (int e = 0; e < edges_; ++e) {
        kept[kept_size] = e;
        kept_size += static_cast<int>(!edge_[e].gone);
    }
    if (kept_size != cavity_size_ + 2) {
        // Not one ring of edges: the mesh is not what it should be, so the
        // list takes the edges the scan would keep.
        *broken = true;
        drop_shared_edges();
        kept_size = 0;
        for (int e = 0; e < edges_; ++e)
            if (!edge_[e].gone) kept[kept_size++] = e;
    }
    for (int k = 0; k < cavity_size_; ++k) free_ids_[free_size_++] = cavity_[k];
    fresh_.clear();
    const int pv = number(r);
    for (int q = 0; q < kept_size; ++q) {
        const HoleEdge &g = edge_[kept[q]];
        if (count_ >= nmax_) return kTrianglesFull;
        const int a = g.a, b = g.b;
        const int slot = count_++;
        put(slot, number(a), number(b), pv);
        complete_[slot] = 0;
        if (*broken) continue;
        const int id = take_id();
        if (id < 0) {
            *broken = true;
            continue;
        }
        slot_id_[slot] = id;
        MeshTriangle &tr = tri_[id];
        const Circle k = circle_through(pts_[a].x, pts_[a].y, pts_[b].x, pts_[b].y, pts_[r].x, pts_[r].y);
        tr = MeshTriangle{{a, b, r}, {g.across, -1, -1}, slot, 0, k.cx, k.cy, k.r2, false};
        fresh_.push_back(FreshTriangle{id, slot, k.cx, k.r2, k.degenerate});
        if (k.det < 0 && !k.degenerate) *broken = true;
        incident_[a] = id;
        incident_[b] = id;
        // The neighbour's edge from b to a starts at its corner b. "No
        // neighbour" has no corners: its record is left as it is.
        MeshTriangle &u = tri_[g.across];
        const int j = static_cast<int>(u.v[1] == b) + 2 * static_cast<int>(u.v[2] == b);
        const bool linked = (u.v[j] == b) & (u.v[kNext[j]] == a);
        u.nb[j] = linked ? id : u.nb[j];
        *broken = *broken | (g.across >= 0 && !linked);
    }
    if (!*broken) link_fan(broken);
    if (*broken) {
        fresh_.clear();
        return kOk;
    }
    if (!fresh_.empty()) incident_[r] = fresh_.front().id;
    row_hint_[static_cast<std::size_t>(row_of(pts_[r].y))] = r + 1;
    return kOk;
}

// Link the new triangles around the point with each other: the one on the
// edge from a to b meets the one that starts at b and the one that ends at
// a. Broken unless every corner starts one edge of the ring and ends one.
void Triangulation::link_fan(bool *broken)
{
    for (const FreshTriangle &f : fresh_) {
        const MeshTriangle &t = tri_[f.id];
        FanEnds &a = fan_[t.v[0]], &b = fan_[t.v[1]];
        if (a.first >= 0 || b.second >= 0) *broken = true;
        a.first = f.id;
        b.second = f.id;
    }
    for (const FreshTriangle &f : fresh_) {
        MeshTriangle &t = tri_[f.id];
        t.nb[1] = fan_[t.v[1]].first;
        t.nb[2] = fan_[t.v[0]].second;
        if (t.nb[1] < 0 || t.nb[2] < 0) *broken = true;
    }
    for (const FreshTriangle &f : fresh_) {
        const MeshTriangle &t = tri_[f.id];
        fan_[t.v[0]].first = -1;
        fan_[t.v[1]].second = -1;
    }
}

Triangulation::Outcome Triangulation::insert_fast(int r, int *status)
{
    const double px = pts_[r].x;
    // The scan examines the triangles of the last point for the first
    // time now: a degenerate one stops it, the others may be complete.
    // (A degenerate one ends the mesh's use; the flags set before it are
    // the scan's own.)
    bool degenerate = false;
    for (const FreshTriangle &f : fresh_) {
        degenerate |= f.degenerate;
        const double ex = (f.cx - px) * (f.cx - px);
        const bool complete = !f.degenerate && ex >= f.r2 - kTol;
        complete_[static_cast<std::size_t>(f.slot)] = complete;
        tri_[f.id].complete = complete;
    }
    if (degenerate) return kScan;
    fresh_.clear();
    const int start = locate(r);
    if (start < 0) return kScan;
    collect_cavity(r, start);
    if (cavity_size_ == 0) return kDone;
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
    slot_id_[0] = 0;
    const Ranked &a = pts_[n_], &b = pts_[n_ + 1], &c = pts_[n_ + 2];
    const Circle k = circle_through(a.x, a.y, b.x, b.y, c.x, c.y);
    tri_[0] = MeshTriangle{{n_, n_ + 1, n_ + 2}, {-1, -1, -1}, 0, 0, k.cx, k.cy, k.r2, false};
    fresh_.push_back(FreshTriangle{0, 0, k.cx, k.r2, k.degenerate});
    for (int v = n_; v < n_ + 3; ++v) incident_[v] = 0;
}

int Triangulation::run(int *ntri)
{
    reserve_mesh();
    sort_by_x();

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
    for (int r = n_; r < n_ + 3; ++r) pts_[r] = Ranked{x_[r], y_[r]};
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

    fast_ = false;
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
