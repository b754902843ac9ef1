// Contours of triangulated data: contri draws the line of one level over a
// triangulation of scattered points, tripts returns its points.
//
// Every triangle that the level crosses gives one straight segment. Each
// end of a segment carries the key of the triangle edge it lies on (the
// unordered pair of point numbers; a point on the level has the key (a, a)),
// and segments are joined into lines through equal keys.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "charts/legend.h"
#include "fields/contours.h"
#include "fields/triangle_data.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

// The unordered pair of point numbers of an edge, smaller first.
struct EdgeKey {
    int lo, hi;
    bool operator==(const EdgeKey &o) const { return lo == o.lo && hi == o.hi; }
    bool operator<(const EdgeKey &o) const { return lo < o.lo || (lo == o.lo && hi < o.hi); }
};

EdgeKey key_of(int a, int b) { return a < b ? EdgeKey{a, b} : EdgeKey{b, a}; }

struct Segment {
    double x[2], y[2];
    EdgeKey key[2];
};

// The crossing of the level on the edge from vertex P to vertex Q.
void crossing(const vx::TriangleData &d, int p, int q, double zlev, double *x, double *y)
{
    const double t = (d.z[p] - zlev) / (d.z[p] - d.z[q]);
    *x = d.x[p] - t * (d.x[p] - d.x[q]);
    *y = d.y[p] - t * (d.y[p] - d.y[q]);
}

// The segment of triangle t at level zlev; false when the level does not
// cross it (or the triangle has no area or a missing value).
bool triangle_segment(const vx::TriangleData &d, int t, double zlev, Segment *seg)
{
    int v[3];
    if (!d.vertices(t, v)) return false;
    int below[3], above[3], on[3];
    int nb = 0, na = 0, no = 0;
    for (int k = 0; k < 3; ++k) {
        const double z = d.z[v[k]];
        if (z < zlev)
            below[nb++] = v[k];
        else if (z > zlev)
            above[na++] = v[k];
        else
            on[no++] = v[k];
    }
    auto at_point = [&](int end, int p) {
        seg->x[end] = d.x[p];
        seg->y[end] = d.y[p];
        seg->key[end] = key_of(p + 1, p + 1);
    };
    auto on_edge = [&](int end, int p, int q) {
        crossing(d, p, q, zlev, &seg->x[end], &seg->y[end]);
        seg->key[end] = key_of(p + 1, q + 1);
    };
    if (no == 2) {
        at_point(0, on[0]);
        at_point(1, on[1]);
        return true;
    }
    if (no == 1 && nb == 1 && na == 1) {
        at_point(0, on[0]);
        on_edge(1, above[0], below[0]);
        return true;
    }
    if (no != 0 || nb == 0 || na == 0) return false;
    if (nb == 1) {
        on_edge(0, below[0], above[0]);
        on_edge(1, below[0], above[1]);
    } else {
        on_edge(0, above[0], below[0]);
        on_edge(1, above[0], below[1]);
    }
    return true;
}

// The segments of one level and the lines they join into.
class LevelLines {
public:
    // Collect the segments (false after warning 53).
    bool build(PlotState *s, const vx::TriangleData &d, double zlev);
    const std::vector<Segment> &segments() const { return segs_; }
    // The next line in x and y (false when every segment is taken).
    bool next_line(std::vector<double> &x, std::vector<double> &y);

private:
    struct End {
        EdgeKey key;
        int seg, end;
    };
    void drop_duplicate_edges();
    // The first segment not yet taken, in table order, with an end of key
    // k; its other end in *other. -1 when there is none.
    int match(const EdgeKey &k, int *other);
    void extend(std::vector<double> &x, std::vector<double> &y, EdgeKey open);

    std::vector<Segment> segs_;
    std::vector<uint8_t> taken_;
    std::vector<End> ends_;        // sorted by key, then segment
    std::vector<std::size_t> cursor_; // per end: the first entry of its key that may be free
    std::size_t first_free_ = 0;
};

bool LevelLines::build(PlotState *s, const vx::TriangleData &d, double zlev)
{
    try {
        Segment seg;
        std::size_t count = 0;
        for (int t = 0; t < d.ntri; ++t)
            if (triangle_segment(d, t, zlev, &seg)) ++count;
        segs_.reserve(count);
        for (int t = 0; t < d.ntri; ++t)
            if (triangle_segment(d, t, zlev, &seg)) segs_.push_back(seg);
        taken_.assign(segs_.size(), 0);
        ends_.resize(2 * segs_.size());
        for (std::size_t k = 0; k < segs_.size(); ++k)
            for (int e = 0; e < 2; ++e) ends_[2 * k + e] = End{segs_[k].key[e], static_cast<int>(k), e};
        std::sort(ends_.begin(), ends_.end(), [](const End &a, const End &b) {
            return a.key < b.key || (a.key == b.key && (a.seg < b.seg || (a.seg == b.seg && a.end < b.end)));
        });
        cursor_.resize(ends_.size());
        for (std::size_t k = 0; k < ends_.size(); ++k)
            cursor_[k] = k > 0 && ends_[k].key == ends_[k - 1].key ? cursor_[k - 1] : k;
    } catch (const std::bad_alloc &) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    drop_duplicate_edges();
    return true;
}

// An edge on the level shared by two triangles gives two segments between
// the same two points: the first of them in table order stays.
void LevelLines::drop_duplicate_edges()
{
    std::vector<int> edges;
    for (std::size_t k = 0; k < segs_.size(); ++k) {
        const Segment &g = segs_[k];
        if (g.key[0].lo == g.key[0].hi && g.key[1].lo == g.key[1].hi) edges.push_back(static_cast<int>(k));
    }
    if (edges.size() < 2) return;
    auto pair_of = [&](int k) { return key_of(segs_[k].key[0].lo, segs_[k].key[1].lo); };
    std::stable_sort(edges.begin(), edges.end(), [&](int a, int b) { return pair_of(a) < pair_of(b); });
    for (std::size_t k = 1; k < edges.size(); ++k)
        if (pair_of(edges[k]) == pair_of(edges[k - 1])) taken_[static_cast<std::size_t>(edges[k])] = 1;
}

int LevelLines::match(const EdgeKey &k, int *other)
{
    auto it = std::lower_bound(ends_.begin(), ends_.end(), k, [](const End &e, const EdgeKey &key) {
        return e.key < key;
    });
    if (it == ends_.end() || !(it->key == k)) return -1;
    const std::size_t head = static_cast<std::size_t>(it - ends_.begin());
    // Taken segments never come back: the cursor of the key skips them for good.
    std::size_t c = cursor_[head];
    while (c < ends_.size() && ends_[c].key == k && taken_[static_cast<std::size_t>(ends_[c].seg)] != 0) ++c;
    cursor_[head] = c;
    if (c == ends_.size() || !(ends_[c].key == k)) return -1;
    *other = 1 - ends_[c].end;
    return ends_[c].seg;
}

void LevelLines::extend(std::vector<double> &x, std::vector<double> &y, EdgeKey open)
{
    int other = 0;
    for (int k = match(open, &other); k >= 0; k = match(open, &other)) {
        taken_[static_cast<std::size_t>(k)] = 1;
        x.push_back(segs_[k].x[other]);
        y.push_back(segs_[k].y[other]);
        open = segs_[k].key[other];
    }
}

bool LevelLines::next_line(std::vector<double> &x, std::vector<double> &y)
{
    while (first_free_ < segs_.size() && taken_[first_free_] != 0) ++first_free_;
    if (first_free_ == segs_.size()) return false;
    const Segment &start = segs_[first_free_];
    taken_[first_free_] = 1;
    x.assign(1, start.x[1]);
    y.assign(1, start.y[1]);
    extend(x, y, start.key[1]);
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
    x.push_back(start.x[0]);
    y.push_back(start.y[0]);
    extend(x, y, start.key[0]);
    return true;
}

// contri without labels, thick lines or dashes: each segment on its own.
void draw_segments(PlotState *s, const vx::TriangleData &d, double zlev)
{
    Segment seg;
    for (int t = 0; t < d.ntri; ++t) {
        if (!triangle_segment(d, t, zlev, &seg)) continue;
        double px, py;
        qqpos2(s, seg.x[0], seg.y[0], &px, &py);
        strtqq(s, px, py);
        qqpos2(s, seg.x[1], seg.y[1], &px, &py);
        connqq(s, px, py);
    }
}

void draw_lines(PlotState *s, const vx::TriangleData &d, double zlev, int strokes)
{
    LevelLines lines;
    if (!lines.build(s, d, zlev)) return;
    const bool labelled = s->contour_label_kind != 0;
    std::vector<double> x, y;
    while (lines.next_line(x, y)) {
        const int saved_kind = s->contour_label_kind;
        for (int k = 1; k <= strokes; ++k) {
            contour_stroke_begin(s, k);
            contu0(s, x.data(), y.data(), static_cast<int>(x.size()), zlev);
            if (labelled) s->contour_label_kind = 3;
        }
        s->contour_label_kind = saved_kind;
    }
}

} // namespace

extern "C" {

VXL_API void contri(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri, double zlev)
{
    PlotState *s = jqqlev(2, 3, "contri");
    if (s == nullptr) return;
    const vx::TriangleData d{x, y, z, n, i1, i2, i3, ntri};
    if (!d.indices_valid(s)) return;

    s->contour_fill_polygon_mode = 0;
    const int saved_colour = s->colour_current;
    const int saved_step = s->curve_marker_step;
    s->curve_marker_step = 0;
    s->legend_curve_count += 1;
    slegnd(s, s->legend_curve_count);

    const int strokes = contour_stroke_count(s);
    const bool segment_mode = strokes == 1 && s->contour_label_kind == 0 && s->line_dash_count == 1;
    sclpax(s, 0);
    if (s->contour_label_kind != 0 && s->clip_circle_on == 1) s->contour_labels_active = 1;
    if (segment_mode)
        draw_segments(s, d, zlev);
    else
        draw_lines(s, d, zlev, strokes);

    s->contour_labels_active = 0;
    sclpax(s, 1);
    s->curve_marker_step = saved_step;
    if (s->colour_current != saved_colour) qqsclr(s, saved_colour);
    if (!segment_mode) {
        s->line_parallel_offset = 0.0;
        text_set_angle(s, 0);
    }
}

VXL_API void tripts(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri, double zlev, double *xpts, double *ypts, int maxpts, int *iray,
                    int maxray, int *nlins)
{
    PlotState *s = jqqlev(0, 3, "tripts");
    if (s == nullptr) return;
    *nlins = 0;
    const vx::TriangleData d{x, y, z, n, i1, i2, i3, ntri};
    if (!d.indices_valid(s)) return;
    LevelLines lines;
    if (!lines.build(s, d, zlev)) return;
    std::vector<double> lx, ly;
    int stored = 0;
    bool full = false;
    while (lines.next_line(lx, ly)) {
        const int points = static_cast<int>(lx.size());
        for (int k = 0; k < points; ++k) {
            if (stored < maxpts) {
                xpts[stored] = lx[k];
                ypts[stored] = ly[k];
                ++stored;
            } else if (!full) {
                full = true;
                qqerror(s, Warning::TooManyContourPoints, "Overflow - Too many contour points");
            }
        }
        if (*nlins < maxray) {
            iray[*nlins] = points;
            *nlins += 1;
        } else {
            qqerror(s, Warning::TooManyContourLines, "Overflow - Too many contour lines");
        }
    }
}

} // extern "C"
