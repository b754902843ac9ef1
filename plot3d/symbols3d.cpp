// 3D symbols (small solids drawn through the solid workers), their size
// and the radius of 3D curves drawn as tubes, and the single shaded
// triangle.
#include <cmath>
#include <cstdint>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/solids.h"

namespace {

constexpr int64_t kSolidPattern = 16;

bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// Symbol size factors by kind; the tetrahedron and the sphere are drawn a
// little larger, the dodecahedron smaller, so that all look alike in size.
// The icosahedron's factor is the single-precision 0.8.
constexpr double kSymbolFactor[6] = {1, 1.25, 1, 0.5, 0.800000011920929, 1.25};

// The distance of the farthest vertex of a polyhedron of edge e from its
// centre.
double polyhedron_reach(int kind, double e)
{
    const Polyhedron &p = polyhedron(kind);
    double reach = 0;
    for (int k = 0; k < p.vertex_count; ++k) {
        double v[3];
        polyhedron_vertex(p, e, k, v);
        reach = std::fmax(reach, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    }
    return reach;
}

// The edges of the cube symbol: the symbol size, the sizes of setres3d, or
// the box sides divided into the steps of autres3d. False when one of them
// vanishes.
bool cube_edges(const PlotState *s, double e, double edge[3])
{
    for (int a = 0; a < 3; ++a) {
        switch (s->obj3d_symbol_size_mode) {
        case 1:
            edge[a] = s->obj3d_symbol_box[a];
            break;
        case 2: {
            const int n = s->obj3d_symbol_grid_n[a];
            edge[a] = n >= 2 ? s->axis3d_box_len[a] / (n - 1) : 0;
            break;
        }
        default:
            edge[a] = e;
            break;
        }
        if (!(edge[a] >= s->coord_epsilon) || !std::isfinite(edge[a])) return false;
    }
    return true;
}

} // namespace

void qqsym3d(PlotState *s, int nsym, double x, double y, double z)
{
    if (nsym == -1) return;
    // The remainder keeps the sign: other negative numbers draw no solid.
    const int kind = nsym % 6;
    const double e = kind >= 0 ? s->obj3d_symbol_size * kSymbolFactor[kind] : 0;
    double edge[3] = {e, e, e};
    bool drawn = kind >= 0 && e >= s->coord_epsilon;
    if (kind == 0) drawn = cube_edges(s, e, edge);
    // Whether the solid lies inside the box is judged by the sphere around
    // its farthest corner, so that nothing unclipped reaches out of it.
    double reach = e / 2;
    if (kind == 0) reach = std::sqrt(edge[0] * edge[0] + edge[1] * edge[1] + edge[2] * edge[2]) / 2;
    else if (kind >= 1 && kind <= 4) reach = polyhedron_reach(kind, e);
    const bool inside = qqcsph3d(s, x, y, z, reach) == 1;
    solid_frame(s, SolidSurface::Closed, inside, [&](int side) {
        if (!drawn) return;
        if (kind == 0) qqquad3d(s, x, y, z, edge[0], edge[1], edge[2], side);
        else if (kind == 5) qqsphe3d(s, x, y, z, e / 2, 10, 5, side);
        else qqplat3d(s, x, y, z, e, kind, side);
    });
}

extern "C" {

VXL_API void symb3d(int nsym, double x, double y, double z)
{
    PlotState *s = jqqlev(3, 3, "sym3d");
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    if (nsym < 0 || nsym > 5) {
        warni1(s, Warning::BadParameter, nsym);
        return;
    }
    if (!finite3(x, y, z)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    double xa, ya, za;
    qqpos3(s, x, y, z, &xa, &ya, &za);
    if (!finite3(xa, ya, za)) return;
    qqsym3d(s, nsym, xa, ya, za);
}

VXL_API void hsym3d(double size)
{
    PlotState *s = chkini("hsym3d");
    if (!(size > 0) || !std::isfinite(size)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->obj3d_symbol_size = size;
    s->obj3d_symbol_size_mode = 0;
}

VXL_API void thkc3d(double radius)
{
    PlotState *s = chkini("thkc3d");
    if (!(radius > 0) || !std::isfinite(radius)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->obj3d_tube_radius = radius;
}

VXL_API void tria3d(const double *x, const double *y, const double *z)
{
    PlotState *s = jqqlev(3, 3, "tria3d");
    if (s == nullptr || qqini3d(s, 1) != 0) return;
    if (x == nullptr || y == nullptr || z == nullptr) return;
    double xa[3], ya[3], za[3];
    for (int k = 0; k < 3; ++k) {
        if (!finite3(x[k], y[k], z[k])) {
            warnin(s, Warning::BadParameter);
            return;
        }
        xa[k] = x[k], ya[k] = y[k], za[k] = z[k];
    }
    qqbas3d(s, xa, ya, za, 3);
    // A triangle seen from behind shows the bottom side's settings.
    const int facing = jqqbfc(s, xa, ya, za, 0);
    if (facing == s->surface_cull_mode) return;
    if (facing == 1) qqmswp(s);
    const int64_t pattern = s->pattern_current;
    if (!raster_output(s) && pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    {
        SolidPass pass(s, 0);
        pass.face(xa, ya, za, 3);
    }
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
    if (facing == 1) qqmswp(s);
}

} // extern "C"
