// Vertex primitives: lists of user points drawn as triangles, strips,
// fans, quadrilaterals, points, lines or polylines, through the same 3D
// polygon, line and point drawers as every other 3D object.
//
// Nothing here allocates: polygons are walked through a few slots and
// points and lines through a buffer of 100 points, each vertex converted
// once as it arrives.
#include "output/raster/transparency.h"
#include "plot3d/vertex3d.h"

#include <cmath>
#include <cstdint>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/solids.h"
#include "plot3d/zbuffer.h"

namespace {

constexpr int64_t kSolidPattern = 16;
constexpr int kChunk = 100;

bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

// One vertex of the polygon being built: absolute coordinates, and its
// normal or colour when the list has them.
struct Slot {
    double x, y, z;
    double nx, ny, nz;
    int colour;
};

// The vertex k of the list, converted.
Slot vertex(PlotState *s, const VertexList &v, int k)
{
    Slot p{v.x[k], v.y[k], v.z[k], 0, 0, 0, 0};
    qqbas3d(s, &p.x, &p.y, &p.z, 1);
    if (v.xn != nullptr) p.nx = v.xn[k], p.ny = v.yn[k], p.nz = v.zn[k];
    if (v.colours != nullptr) p.colour = v.colours[k];
    return p;
}

// Walks the list as the polygon kind says and hands every polygon (3 or 4
// slots) to draw.
template <class Draw>
void walk_polygons(PlotState *s, const VertexList &v, int kind, Draw draw)
{
    Slot slot[4];
    const int n = v.n;
    switch (kind) {
    case kVertexTriangles:
    case kVertexQuads: {
        const int corners = kind == kVertexTriangles ? 3 : 4;
        for (int k = 0; k + corners <= n; k += corners) {
            for (int c = 0; c < corners; ++c) slot[c] = vertex(s, v, k + c);
            draw(slot, corners);
        }
        break;
    }
    case kVertexStrip:
    case kVertexFan:
        for (int k = 0; k < n; ++k) {
            // The strip turns every other triangle round so that all keep
            // one orientation; the fan keeps its first vertex.
            if (kind == kVertexStrip && k >= 3) slot[k % 2 == 1 ? 0 : 1] = slot[2];
            if (kind == kVertexFan && k >= 3) slot[1] = slot[2];
            slot[k < 2 ? k : 2] = vertex(s, v, k);
            if (k >= 2) draw(slot, 3);
        }
        break;
    case kVertexQuadStrip:
        // Pairs of vertices: (P0, P1, P3, P2), (P2, P3, P5, P4), ...
        for (int k = 0; k + 1 < n; k += 2) {
            if (k < 2) {
                slot[0] = vertex(s, v, 0);
                slot[1] = vertex(s, v, 1);
                continue;
            }
            if (k >= 4) slot[0] = slot[3], slot[1] = slot[2];
            slot[3] = vertex(s, v, k);
            slot[2] = vertex(s, v, k + 1);
            draw(slot, 4);
        }
        break;
    default:
        break;
    }
}

void split(const Slot *p, int n, double *x, double *y, double *z)
{
    for (int k = 0; k < n; ++k) x[k] = p[k].x, y[k] = p[k].y, z[k] = p[k].z;
}

// The frame of the polygon kinds: the solid pattern and the transparency
// group around the passes, undone afterwards.
struct PolygonFrame {
    int64_t pattern;
    bool alpha;
};

PolygonFrame polygon_frame_open(PlotState *s)
{
    PolygonFrame f{s->pattern_current, s->colour_alpha_auto == 1 && s->colour_alpha != 255};
    if (!raster_output(s) && s->pattern_current != kSolidPattern) qqshdpat(s, kSolidPattern);
    if (f.alpha) qqalpha(s, 1);
    return f;
}

void polygon_frame_close(PlotState *s, const PolygonFrame &f)
{
    if (f.alpha) qqalpha(s, 2);
    if (s->pattern_current != f.pattern) qqshdpat(s, f.pattern);
}

} // namespace

void qqvtx3d(PlotState *s, const VertexList &v, int kind, int side)
{
    SolidPass pass(s, side, true);
    walk_polygons(s, v, kind, [&](const Slot *p, int n) {
        double x[4], y[4], z[4];
        split(p, n, x, y, z);
        pass.face(x, y, z, n);
    });
}

void qqvtxn3d(PlotState *s, const VertexList &v, int kind, int side)
{
    SolidPass pass(s, side, true);
    walk_polygons(s, v, kind, [&](const Slot *p, int n) {
        // The lighting takes a normal as the way from a reference point to
        // the vertex.
        double x[4], y[4], z[4], cx[4], cy[4], cz[4];
        split(p, n, x, y, z);
        for (int k = 0; k < n; ++k) cx[k] = x[k] - p[k].nx, cy[k] = y[k] - p[k].ny, cz[k] = z[k] - p[k].nz;
        pass.face(x, y, z, n, cx, cy, cz);
    });
}

namespace {

// The polygons of vtxc3d: the given colours, never lit, one pass on the
// top side.
void coloured_polygons(PlotState *s, const VertexList &v, int kind)
{
    const int saved_colour = s->colour_current, saved_mesh = s->surface_mesh_colour[0];
    if (s->surface_mesh_colour[0] == -1) s->surface_mesh_colour[0] = s->colour_current;
    const int cull = s->surface_cull_mode;
    const bool only = s->surface_mesh_mode == 2;
    walk_polygons(s, v, kind, [&](const Slot *p, int n) {
        double x[4], y[4], z[4], r[4], g[4], b[4];
        split(p, n, x, y, z);
        if (cull != 0 && jqqbfc(s, x, y, z, 0) == cull) return;
        for (int k = 0; k < n; ++k) qqgrgb(s, p[k].colour, &r[k], &g[k], &b[k]);
        int colour = s->colour_current;
        if (only) {
            double ar[4], ag[4], ab[4];
            for (int k = 0; k < n; ++k) ar[k] = r[k], ag[k] = g[k], ab[k] = b[k];
            finish_polygon(s, ar, ag, ab, n, &colour);
        } else {
            finish_polygon(s, r, g, b, n, &colour);
        }
        qqds3d(s, x, y, z, r, g, b, n, colour);
    });
    qqsclr(s, saved_colour);
    s->surface_mesh_colour[0] = saved_mesh;
}

// Draws the buffered points of a point or line kind; in CURV and PLIN the
// pen state carries over, so that chunks join.
void draw_chunk(PlotState *s, int kind, const double *x, const double *y, const double *z, const int *c, int count,
                bool per_vertex, bool *pen)
{
    switch (kind) {
    case kVertexPoints:
        qqdp3d(s, x, y, z, c, count);
        break;
    case kVertexLines:
        for (int k = 0; k + 1 < count; k += 2) open_polyline3d(s, x + k, y + k, z + k, 2, c[k], false);
        break;
    default:
        if (per_vertex) {
            for (int k = 0; k + 1 < count; ++k) open_polyline3d(s, x + k, y + k, z + k, 2, c[k], false);
        } else {
            *pen = open_polyline3d(s, x, y, z, count, s->colour_current, *pen);
        }
        break;
    }
}

} // namespace

void qqvtx03d(PlotState *s, const VertexList &v, int kind)
{
    // LINE takes the current colour whatever colours the list has.
    const bool per_vertex = v.colours != nullptr && kind != kVertexLines;
    double x[kChunk], y[kChunk], z[kChunk];
    int c[kChunk];
    int count = 0;
    bool pen = false;
    Slot first{}, last{};
    for (int k = 0; k < v.n; ++k) {
        last = vertex(s, v, k);
        if (k == 0) first = last;
        x[count] = last.x, y[count] = last.y, z[count] = last.z;
        c[count] = per_vertex ? last.colour : s->colour_current;
        ++count;
        if (count < kChunk && k + 1 < v.n) continue;
        draw_chunk(s, kind, x, y, z, c, count, per_vertex, &pen);
        if (kind == kVertexCurve || kind == kVertexClosed) {
            x[0] = x[count - 1], y[0] = y[count - 1], z[0] = z[count - 1], c[0] = c[count - 1];
            count = 1;
        } else {
            count = 0;
        }
    }
    if (kind == kVertexClosed && v.n >= 2) {
        const double cx[2] = {last.x, first.x}, cy[2] = {last.y, first.y}, cz[2] = {last.z, first.z};
        const int colour = per_vertex ? last.colour : s->colour_current;
        open_polyline3d(s, cx, cy, cz, 2, colour, pen && !per_vertex);
    }
}

namespace {

// The checks every public vertex routine makes: level, the 3D
// prerequisites, the kind, then finite values. The kind (0..8), or -1
// when nothing is to be drawn.
int vertex_guard(PlotState **state, const char *name, const VertexList &v, const char *kind,
                 const double *const *more = nullptr, int more_count = 0)
{
    PlotState *s = jqqlev(3, 3, name);
    *state = s;
    if (s == nullptr || qqini3d(s, 1) != 0) return -1;
    const int k = jqqind(s, "TRIA+TSTR+POLY+QUAD+QSTR+POIN+LINE+CURV+PLIN", 9, kind != nullptr ? kind : "");
    if (k == 0 || v.n < 1 || v.x == nullptr || v.y == nullptr || v.z == nullptr) return -1;
    for (int m = 0; m < more_count; ++m)
        if (more[m] == nullptr) return -1;
    for (int i = 0; i < v.n; ++i) {
        bool finite = std::isfinite(v.x[i]) && std::isfinite(v.y[i]) && std::isfinite(v.z[i]);
        for (int m = 0; m < more_count; ++m) finite = finite && std::isfinite(more[m][i]);
        if (!finite) {
            warnin(s, Warning::BadParameter);
            return -1;
        }
    }
    return k - 1;
}

bool polygon_kind(int kind) { return kind <= kVertexQuadStrip; }

// Points and lines in a transparency group of their own when blending is
// automatic.
void points_and_lines(PlotState *s, const VertexList &v, int kind)
{
    const bool alpha = s->colour_alpha_auto == 1 && s->colour_alpha != 255;
    if (alpha) qqalpha(s, 1);
    qqvtx03d(s, v, kind);
    if (alpha) qqalpha(s, 2);
}

// Both sides as survis asks, the inner one with the top and bottom
// settings exchanged.
template <class Pass>
void polygon_sides(PlotState *s, Pass pass)
{
    const PolygonFrame f = polygon_frame_open(s);
    bool inner, outer;
    solid_sides(s, SolidSurface::Closed, &inner, &outer);
    if (inner) {
        qqmswp(s);
        pass(1);
        qqmswp(s);
    }
    if (outer) pass(0);
    polygon_frame_close(s, f);
}

} // namespace

extern "C" {

VXL_API void vtx3d(const double *x, const double *y, const double *z, int n, const char *kind)
{
    const VertexList v{x, y, z, nullptr, nullptr, nullptr, nullptr, n};
    PlotState *s;
    const int k = vertex_guard(&s, "vtx3d", v, kind);
    if (k < 0) return;
    if (!polygon_kind(k)) {
        points_and_lines(s, v, k);
        return;
    }
    polygon_sides(s, [&](int side) { qqvtx3d(s, v, k, side); });
}

VXL_API void vtxc3d(const double *x, const double *y, const double *z, const int *ic, int n, const char *kind)
{
    const VertexList v{x, y, z, nullptr, nullptr, nullptr, ic, n};
    PlotState *s;
    const int k = vertex_guard(&s, "vtxc3d", v, kind);
    if (k < 0 || ic == nullptr) return;
    if (!polygon_kind(k)) {
        points_and_lines(s, v, k);
        return;
    }
    const PolygonFrame f = polygon_frame_open(s);
    coloured_polygons(s, v, k);
    polygon_frame_close(s, f);
}

VXL_API void vtxn3d(const double *x, const double *y, const double *z, const double *xn, const double *yn,
                    const double *zn, int n, const char *kind)
{
    const VertexList v{x, y, z, xn, yn, zn, nullptr, n};
    const double *normals[3] = {xn, yn, zn};
    PlotState *s;
    const int k = vertex_guard(&s, "vtxn3d", v, kind, normals, 3);
    if (k < 0) return;
    if (!polygon_kind(k)) {
        points_and_lines(s, v, k);
        return;
    }
    polygon_sides(s, [&](int side) { qqvtxn3d(s, v, k, side); });
}

} // extern "C"
