// Lighting, materials, back faces and normals: what every shaded 3D drawer
// of this folder (surfaces, solids, vertex primitives, tubes, iso-surfaces)
// shares.
//
// Points and normals here are absolute 3D coordinates (the axis box,
// centred at 0). Colours are red, green, blue fractions 0..1.
//
// The lit colour of a point P with unit normal N seen from E (view3d_eye):
// the scene ambient times the material ambient, plus for every light that
// is on (ambient + diffuse + specular) / (c0 + c1 d + c2 d^2) with d the
// distance to the light; each component at most 1. The front material is
// used; a drawer lights the back of a figure between two calls of qqmswp.
#ifndef VEXLAR_PLOT3D_LIGHTING_H
#define VEXLAR_PLOT3D_LIGHTING_H

struct PlotState;

// The lit colour of the absolute point (px, py, pz) with the unit normal
// (nx, ny, nz). A light that sits on the point adds its ambient term only.
void qqglit(PlotState *s, double px, double py, double pz, double nx, double ny, double nz, double *r, double *g,
            double *b);
// Light n absolute vertices with the normal of the first three (reversed
// when flip is not 0). Without a z-buffer or image mode *colour is the
// explicit colour of the mean and the arrays keep the vertex colours; with
// one, smooth shading keeps the vertex colours and flat shading gives every
// vertex the mean.
void qqlit3d(PlotState *s, const double *x, const double *y, const double *z, double *r, double *g, double *b,
             int n, int *colour, int flip);
// The same with one normal per vertex: vertex minus reference point
// (cx, cy, cz), negated when flip is 1, unit length when longer than 1e-30.
void qqlitn3d(PlotState *s, const double *x, const double *y, const double *z, const double *cx, const double *cy,
              const double *cz, double *r, double *g, double *b, int n, int *colour, int flip);
// The base colour of a figure whose colours do not follow z: the background
// under mesh mode ONLY, else the current colour (or, lighting off, the top
// colour of surclr); under a z-buffer or image mode also its fractions in
// the n vertex colours.
void qqclr3d(PlotState *s, int *colour, double *r, double *g, double *b, int n);
// Exchange the top and bottom settings: mesh colours, surclr colours (when
// set) and, with lighting on, the front and back material. Twice restores.
void qqmswp(PlotState *s);

// 1 when the polygon of the first three absolute vertices faces away from
// the viewer on side 0 (its top) or side 1 (its bottom, the vertex order
// reversed), 2 when it faces the viewer, is degenerate or not a number.
int jqqbfc(const PlotState *s, const double *x, const double *y, const double *z, int side);
// The unit normal of the triangle P1 P2 P3 on side 0, (P2 - P1) x (P3 - P2),
// and its reverse on side 1. A normal of length 1e-35 or less is returned
// unscaled.
void qqgnvc(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double *nx, double *ny, double *nz, int side);

// The last step of colouring a polygon of n vertex colours: without a
// z-buffer or image mode *colour becomes the explicit colour of their
// mean; with one, flat shading gives every vertex the mean and smooth
// shading keeps them.
void finish_polygon(PlotState *s, double *r, double *g, double *b, int n, int *colour);
// The explicit colour (0x01BBGGRR) of three fractions, each clamped to
// 0..1; a component that is not a number counts as 0.
int lit_colour_value(double r, double g, double b);

#endif
