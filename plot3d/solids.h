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
// A torus about the vertical axis through the absolute centre: inner and
// outer radius r1 < r2, height h, from the angle a1 to a2 (radians) in n
// points around and m points about the tube (n - 1 by m - 1 faces).
void qqtoru3d(PlotState *s, double xm, double ym, double zm, double r1, double r2, double h, double a1, double a2,
              int n, int m, int side);
void qqquad3d(PlotState *s, double xm, double ym, double zm, double xl, double yl, double zl, int side);
void qqplat3d(PlotState *s, double xm, double ym, double zm, double e, int kind, int side);
// A tube from the absolute point (x1, y1, z1) to (x2, y2, z2) of absolute
// radius r, without end caps: nsk1 >= 1 segments around, nsk2 >= 1 along.
// taper 0 keeps the radius (tube); taper 1 narrows it from r at the first
// point to 0 at the second (pike). side: 0 the outer surface, 1 the inner.
// The points must differ; the user transformation is applied here.
void qqtube3d(PlotState *s, double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1,
              int nsk2, int taper, int side);
// The mantle of an upright cone standing on the absolute base centre
// (xa, ya, za) with the absolute base radius r: its apex lies e above the
// base, and the mantle is cut at the height f (0 < f <= e; a frustum when
// f < e). nsk1 >= 1 segments around, nsk2 >= 1 rings up to f; side as for
// qqtube3d.
void qqcone3d(PlotState *s, double xa, double ya, double za, double r, double e, double f, int nsk1, int nsk2,
              int side);
// The side faces of a pyramid of n (3 or 4) base corners and base edge e on
// the absolute base centre (xa, ya, za): complete with its apex hhigh
// above the base when hlow equals hhigh, else cut at the height hlow.
void qqpyra3d(PlotState *s, double xa, double ya, double za, double e, double hlow, double hhigh, int n, int side);
// The ring r1 <= radius <= r2 in the horizontal plane through (xa, ya, za).
void qqdisk3d(PlotState *s, double xa, double ya, double za, double r1, double r2, int nsk1, int nsk2, int side);

// ---- 3D symbols ---------------------------------------------------------------

// The 3D symbol nsym (0 cube, 1 tetrahedron, 2 octahedron, 3 dodecahedron,
// 4 icosahedron, 5 sphere; taken modulo 6, so 7 is a tetrahedron) centred
// at the absolute point (x, y, z), before the user transformation, which
// the workers apply. Its size comes from hsym3d, setres3d or autres3d.
// Both sides as survis asks; -1 and other negative numbers draw nothing.
void qqsym3d(PlotState *s, int nsym, double x, double y, double z);

// ---- One side of a solid -------------------------------------------------------

// One pass over the faces of a side (0 outer, 1 inner): remembers the
// current colour and the top mesh colour and gives them back at the end;
// draws each face of absolute, placed corners as the mesh mode, culling
// and lighting say. With always_fill the mesh modes LINE and POIN fill
// the faces as OFF does (the vertex primitives have no outline or point
// drawing of their own).
class SolidPass {
public:
    SolidPass(PlotState *s, int side, bool always_fill = false);
    ~SolidPass();
    SolidPass(const SolidPass &) = delete;
    SolidPass &operator=(const SolidPass &) = delete;

    // A face of n <= 5 corners. With reference points (cx, cy, cz), the
    // lighting normal of a corner runs from its reference point to it;
    // without, the face's plane gives it. cull_from is the first of the
    // three corners the back-face test takes.
    void face(double *x, double *y, double *z, int n, const double *cx = nullptr, const double *cy = nullptr,
              const double *cz = nullptr, int cull_from = 0);

private:
    PlotState *s_;
    int side_;
    int mode_;
    int saved_colour_, saved_mesh_;
    bool lit_;
    int base_colour_;
    double base_rgb_[3];
};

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
