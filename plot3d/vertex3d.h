// Vertex primitives: the list walkers behind vtx3d, vtxc3d and vtxn3d.
#ifndef VEXLAR_PLOT3D_VERTEX3D_H
#define VEXLAR_PLOT3D_VERTEX3D_H

struct PlotState;

// The kinds, in the order of the keyword list
// "TRIA+TSTR+POLY+QUAD+QSTR+POIN+LINE+CURV+PLIN".
enum VertexKind {
    kVertexTriangles = 0,
    kVertexStrip = 1,
    kVertexFan = 2,
    kVertexQuads = 3,
    kVertexQuadStrip = 4,
    kVertexPoints = 5,
    kVertexLines = 6,
    kVertexCurve = 7,
    kVertexClosed = 8,
};

// n vertices in user coordinates, with a unit normal each (xn, yn, zn;
// null without) or a colour value each (colours; null without).
struct VertexList {
    const double *x, *y, *z;
    const double *xn, *yn, *zn;
    const int *colours;
    int n;
};

// One side (0 top, 1 bottom) of a polygon kind (0..4): lit with one normal
// per polygon (qqvtx3d) or with the vertex normals (qqvtxn3d), else in
// the surface colour.
void qqvtx3d(PlotState *s, const VertexList &v, int kind, int side);
void qqvtxn3d(PlotState *s, const VertexList &v, int kind, int side);
// A point or line kind (5..8) in chunks of 100 points; polylines join
// across chunks. With colours each point, or each segment of a polyline,
// takes its first vertex's colour; lines and lists without colours take
// the current colour.
void qqvtx03d(PlotState *s, const VertexList &v, int kind);

#endif
