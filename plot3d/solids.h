// Shaded solids: spheres, tori, tubes and pikes, cuboids, the regular
// polyhedra and pyramids, built face by face in a frame of their own and
// handed to the 3D polygon drawers (z-buffer, depth sort or direct fill).
// The workers draw one side of an object: side 0 the outer surface, side 1
// the inner one (back-face test and lighting normals reversed).
#ifndef VEXLAR_PLOT3D_SOLIDS_H
#define VEXLAR_PLOT3D_SOLIDS_H

struct PlotState;

// ---- The regular polyhedra as data ---------------------------------------------

// A regular polyhedron of edge e centred at the origin. Each vertex
// coordinate is a code: 0, or +-1, +-2, +-3 for +-d, +-A, +-B with d =
// e / divisor, A = phi d (phi the golden ratio) and B = A + d. Faces list
// corners counter-clockwise seen from outside.
struct Polyhedron {
    double divisor;
    int vertex_count;
    const signed char (*vertices)[3];
    int face_count;
    int corners;  // per face
    const unsigned char *faces;
};
// Kind 1 tetrahedron, 2 octahedron, 3 dodecahedron, 4 icosahedron.
const Polyhedron &polyhedron(int kind);
// The vertex k of the polyhedron of edge e, in its own frame.
void polyhedron_vertex(const Polyhedron &p, double e, int k, double v[3]);

// ---- Workers (absolute placement and sizes) -------------------------------------

void qqsphe3d(PlotState *s, double xm, double ym, double zm, double r, int n, int m, int side);
void qqquad3d(PlotState *s, double xm, double ym, double zm, double xl, double yl, double zl, int side);
void qqplat3d(PlotState *s, double xm, double ym, double zm, double e, int kind, int side);
// A tube (taper 0) or pike (taper 1, radius r at the first point, 0 at the
// second) between two absolute points, nsk1 segments around and nsk2
// along, without end caps.
void qqtube3d(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1,
              int nsk2, int taper, int side);
// The mantle of the cone of base radius r standing on the absolute point
// (xa, ya, za) with its apex e above, up to the height f <= e (a frustum
// when f < e).
void qqcone3d(PlotState *s, double xa, double ya, double za, double r, double e, double f, int nsk1, int nsk2,
              int side);
// The side faces of a pyramid of n (3 or 4) base corners and base edge e on
// the absolute base centre (xa, ya, za): complete with its apex hhigh
// above the base when hlow equals hhigh, else cut at the height hlow.
void qqpyra3d(PlotState *s, double xa, double ya, double za, double e, double hlow, double hhigh, int n, int side);
// The ring r1 <= radius <= r2 in the horizontal plane through (xa, ya, za).
void qqdisk3d(PlotState *s, double xa, double ya, double za, double r1, double r2, int nsk1, int nsk2, int side);

// ---- The frame of a public solid routine -----------------------------------------

// Which sides an object shows: closed surfaces only their outer side under
// AUTO, open ones both.
enum class SolidSurface { Closed, Open };

// The frame around the passes of a solid: the solid pattern (without a
// z-buffer or image mode), the clip mode NONE when the object lies wholly
// inside the box, the transparency group, the inner pass between two
// exchanges of the top and bottom settings, then the outer pass; every
// change undone afterwards. pass(side) draws one side.
template <class Pass>
void solid_frame(PlotState *s, SolidSurface surface, bool inside_box, Pass pass);

// A length in user units along axis (0 X, 1 Y, 2 Z) as an absolute length.
double solid_length(const PlotState *s, int axis, double v);

// ---- Template definitions ------------------------------------------------------

struct SolidFrameState {
    long long pattern;
    int clip;
    bool alpha;
};
SolidFrameState solid_frame_open(PlotState *s, bool inside_box);
void solid_frame_close(PlotState *s, const SolidFrameState &f);
// (draw inner, draw outer) for the visible sides setting.
void solid_sides(const PlotState *s, SolidSurface surface, bool *inner, bool *outer);
void qqmswp(PlotState *s);

template <class Pass>
void solid_frame(PlotState *s, SolidSurface surface, bool inside_box, Pass pass)
{
    const SolidFrameState f = solid_frame_open(s, inside_box);
    bool inner, outer;
    solid_sides(s, surface, &inner, &outer);
    if (inner) {
        qqmswp(s);
        pass(1);
        qqmswp(s);
    }
    if (outer) pass(0);
    solid_frame_close(s, f);
}

#endif
