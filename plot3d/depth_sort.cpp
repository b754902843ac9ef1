// The depth sort: filled 3D polygons collected with their mean depth and
// drawn from the farthest to the nearest when the collection ends.
#include <cstdlib>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_seam.h"
#include "kernel/index_sort.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "plot3d/zbuffer.h"

namespace {

// Serves both as the default room of a new store and as the step by which the per-polygon arrays
// grow.
constexpr int kGrowth = 10000;
// The most vertices qqsget hands back, and so the size its callers give their x and y buffers. A
// larger polygon is stored whole but read back cut to its first 12 vertices.
constexpr int kMaxVertices = 12;

// Also takes a half-built store: create zeroes the struct, so arrays not yet allocated are null
// and free ignores them.
void release(DepthSortStore *d)
{
    if (d == nullptr) return;
    std::free(d->points);
    std::free(d->offsets);
    std::free(d->counts);
    std::free(d->order);
    std::free(d->colours);
    std::free(d->outlines);
    std::free(d->outline_is_edge);
    std::free(d->keys);
    std::free(d);
}

// Stops at the first failure, when some arrays may already be longer than others. The caller
// therefore raises capacity only after success.
bool grow_entries(DepthSortStore *d, int cap)
{
    return resize_array(d->offsets, cap) && resize_array(d->counts, cap) && resize_array(d->order, cap) &&
           resize_array(d->colours, cap) && resize_array(d->outlines, cap) &&
           resize_array(d->outline_is_edge, cap) && resize_array(d->keys, cap);
}

DepthSortStore *create(int capacity)
{
    auto *d = static_cast<DepthSortStore *>(std::calloc(1, sizeof(DepthSortStore)));
    if (d == nullptr) return nullptr;
    d->capacity = capacity > 0 ? capacity : kGrowth;
    // Counted in floats, not vertices: 8 per polygon is room for four x, y pairs, so the default
    // 10000 polygons get 80000 floats. The cast keeps the product from overflowing int.
    d->points_capacity = static_cast<int64_t>(d->capacity) * 8;
    if (!grow_entries(d, d->capacity) || !resize_array(d->points, d->points_capacity)) {
        release(d);
        return nullptr;
    }
    return d;
}

// A fan of the polygon through the triangle filler: (0, 1, 2), (0, 3, 2),
// (0, 3, 4), ... in the colour.
void fill_fan(PlotState *s, const double *x, const double *y, int n, int colour)
{
    double tx[3] = {x[0], x[1], x[2]}, ty[3] = {y[0], y[1], y[2]};
    qqftri(s, tx, ty, 0, colour);
    for (int k = 3; k < n; ++k) {
        // The new vertex replaces the older of the two moving corners while corner 0 stays: k = 5
        // turns (0, 3, 4) into (0, 5, 4).
        const int slot = k % 2 == 1 ? 1 : 2;
        tx[slot] = x[k];
        ty[slot] = y[k];
        double fx[3] = {tx[0], tx[1], tx[2]}, fy[3] = {ty[0], ty[1], ty[2]};
        qqftri(s, fx, fy, 0, colour);
    }
}

// The outline of a stored polygon: the whole closed outline in a colour,
// or one edge (e - 1 to e, the closing edge for e = n) in the mesh colour.
void outline(PlotState *s, const double *x, const double *y, int n, int value, int is_edge)
{
    if (is_edge == 0) {
        qqsclr(s, value);
        arealx(s, x, y, n);
        qqstrk(s);
        return;
    }
    // An edge number outside 1..n, such as 0, draws no edge.
    if (value < 1 || value > n) return;
    qqsclr(s, s->surface_mesh_colour[0]);
    // Edge numbers start at 1 and vertices at 0: for n = 4, edge 2 joins vertices 1 and 2, and
    // edge 4 joins vertex 3 back to 0.
    const int a = value - 1, b = value == n ? 0 : value;
    strtqq(s, x[a], y[a]);
    connqq(s, x[b], y[b]);
    qqstrk(s);
}

// The shading pattern of solid fills.
constexpr int64_t kSolidPattern = 16;

void draw_collection(PlotState *s)
{
    const int saved = s->colour_current;
    // The surfaces and solids that filled the collection selected the solid
    // pattern only while they ran; the script's own pattern (empty by
    // default) would draw the faces as nothing.
    const int64_t pattern = s->pattern_current;
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    int ignored = 0, count = 0;
    qqsini(s, 2, 0, &ignored);
    qqsini(s, 3, 0, &count);
    qqstrk(s);
    // From mesh mode 3 on nothing is drawn, yet the collection is still released below.
    if (s->surface_mesh_mode < 3) {
        double x[kMaxVertices], y[kMaxVertices];
        for (int p = 0; p < count; ++p) {
            int colour = 0, value = 0, is_edge = 0, n = 0;
            qqsget(s, x, y, p, &colour, &value, &is_edge, &n);
            // fill_fan reads three vertices before it looks at n, so shorter polygons must not
            // reach it.
            if (n >= 3) fill_fan(s, x, y, n, colour);
            // Each outline follows its own fill at once, so that nearer polygons drawn later cover
            // the edges they hide.
            if (s->surface_mesh_mode == 1 || s->surface_mesh_mode == 2) {
                qqsget(s, x, y, p, &colour, &value, &is_edge, &n);
                outline(s, x, y, n, value, is_edge);
            }
        }
    }
    qqsini(s, 1, 0, &ignored);
    if (s->colour_current != saved) qqsclr(s, saved);
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
}

void release_store(PlotState *s)
{
    release(s->depth_sort_store);
    s->depth_sort_store = nullptr;
}

// The constant exists for its initialiser, which registers the hook during static initialisation.
const bool g_release_registered = vx_register_release_hook(release_store);

} // namespace

// Mode 0 starts a new store, 1 frees it, 2 sorts it and 3 counts its polygons. Only modes 0 and 3
// write *result.
void qqsini(PlotState *s, int mode, int capacity, int *result)
{
    DepthSortStore *d = s->depth_sort_store;
    switch (mode) {
    case 0:
        *result = 0;
        // Polygons still waiting in an earlier store are dropped undrawn. If create then fails, no
        // store is left.
        release(d);
        s->depth_sort_store = create(capacity);
        if (s->depth_sort_store == nullptr) *result = 1;
        break;
    case 1:
        release(d);
        s->depth_sort_store = nullptr;
        break;
    case 2:
        if (d == nullptr) return;
        // qqsput leaves order unset, so this mode must run after the last qqsput and before the
        // first qqsget.
        for (int i = 0; i < d->count; ++i) d->order[i] = i;
        qquick(d->keys, d->order, d->count);
        break;
    case 3: *result = d != nullptr ? d->count : 0; break;
    default: break;
    }
}

// Appends one polygon. Status 1 means no store or no memory, and the polygon is then not added;
// with a store, n < 1 is ignored with status 0.
void qqsput(PlotState *s, const double *x, const double *y, int n, double key, int colour, int outline_value,
            int outline_is_edge, int *status)
{
    *status = 0;
    DepthSortStore *d = s->depth_sort_store;
    if (d == nullptr || n < 1) {
        *status = d == nullptr ? 1 : 0;
        return;
    }
    if (d->count >= d->capacity) {
        // The first test keeps capacity + kGrowth within int.
        if (d->capacity > 0x7FFFFFFF - kGrowth || !grow_entries(d, d->capacity + kGrowth)) {
            *status = 1;
            return;
        }
        d->capacity += kGrowth;
    }
    const int64_t need = d->points_used + 2 * static_cast<int64_t>(n);
    if (need > d->points_capacity) {
        // Doubling keeps reallocations rare: with 79996 of 80000 floats used, a quad needs 80004
        // and the room becomes 160000. A polygon too big even for that gets exactly what it needs.
        int64_t cap = d->points_capacity * 2;
        if (cap < need) cap = need;
        if (!resize_array(d->points, cap)) {
            *status = 1;
            return;
        }
        d->points_capacity = cap;
    }
    float *p = d->points + d->points_used;
    for (int i = 0; i < n; ++i) {
        p[2 * i] = static_cast<float>(x[i]);
        p[2 * i + 1] = static_cast<float>(y[i]);
    }
    const int k = d->count;
    // An offset in floats rather than a pointer, because growing may move the points array.
    d->offsets[k] = d->points_used;
    d->counts[k] = n;
    d->keys[k] = key;
    d->colours[k] = colour;
    d->outlines[k] = outline_value;
    d->outline_is_edge[k] = static_cast<uint8_t>(outline_is_edge != 0);
    d->points_used = need;
    d->count = k + 1;
}

void qqsget(PlotState *s, double x[12], double y[12], int index, int *colour, int *outline_value,
            int *outline_is_edge, int *n)
{
    *n = 0;
    const DepthSortStore *d = s->depth_sort_store;
    if (d == nullptr || index < 0 || index >= d->count) return;
    // The sort leaves the farthest polygon last, so reading runs backwards: with 3 polygons, index
    // 0 takes order[2].
    const int k = d->order[d->count - 1 - index];
    const float *p = d->points + d->offsets[k];
    const int m = d->counts[k] < kMaxVertices ? d->counts[k] : kMaxVertices;
    for (int i = 0; i < m; ++i) {
        x[i] = p[2 * i];
        y[i] = p[2 * i + 1];
    }
    *colour = d->colours[k];
    *outline_value = d->outlines[k];
    *outline_is_edge = d->outline_is_edge[k];
    *n = m;
}

// Op 0 begins a collection, any other op ends it. With depth_mode off, beginning only sets the
// active flag and creates no store.
void qqzdbf(PlotState *s, int op, int capacity, int *status)
{
    *status = 0;
    if (op == 0) {
        if (s->depth_mode == 1) {
            int failed = 0;
            qqsini(s, 0, capacity, &failed);
            if (failed != 0) {
                // Without a store the primitives draw at once.
                warnin(s, Warning::NoMemory);
                *status = 1;
                return;
            }
        }
        s->depth_sort_active = 1;
        return;
    }
    // draw_collection frees the store itself. If the mode was switched off since the start, the
    // polygons are discarded undrawn.
    if (s->depth_mode == 1 && s->depth_sort_store != nullptr) draw_collection(s);
    else if (s->depth_sort_store != nullptr) qqsini(s, 1, 0, status);
    s->depth_sort_active = 0;
}

extern "C" {

VXL_API int dbfini(void)
{
    PlotState *s = jqqlev(1, 3, "dbfini");
    if (s == nullptr) return 1;
    // A second start would make qqsini throw away what has been collected so far.
    if (s->depth_sort_active == 1) {
        qqerror(s, Warning::DepthBufferInUse, "Depth buffer is already in use");
        return 1;
    }
    int status = 0;
    qqzdbf(s, 0, 0, &status);
    return status;
}

VXL_API void dbffin(void)
{
    PlotState *s = jqqlev(1, 3, "dbffin");
    if (s == nullptr) return;
    if (s->depth_sort_active != 1) {
        qqerror(s, Warning::NoDepthBuffer, "No initialization of depth buffer");
        return;
    }
    int status = 0;
    qqzdbf(s, 1, 0, &status);
}

VXL_API int dbfmod(const char *mode)
{
    PlotState *s = chkini("dbfmod");
    const int k = jqqind(s, "OFF +ON  ", 2, mode);
    // Maps the 1-based choice to the flag, OFF (1) to 0 and ON (2) to 1; a result of 0 leaves the
    // mode as it was.
    if (k != 0) s->depth_mode = static_cast<uint8_t>(k - 1);
    return k;
}

} // extern "C"
