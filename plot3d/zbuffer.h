// Hidden surfaces: the z-buffer with its rasterisers, the depth sort, the
// 3D drawing primitives that choose between them, and the PLY mesh that
// collects the drawn polygons.
//
// Depths are z / w after the view matrix: 0 at the near, 1 at the far end
// of the clip volume; an empty pixel holds 2.0. They are stored as floats
// (WindowRecord::zbuf_depth_values, x + y * dev_pixel_width) and compared
// in double precision.
//
// Pixel coordinates of the rasterisers: x to the right, y downwards from
// the top row. Rasterisers draw to the raster target of the device they are
// given (kernel/raster_target.h): the memory raster of the raster devices
// and the page raster of the PostScript family, or a screen window's
// picture; on an OpenGL window without an open transparency layer through
// the OpenGL calls. Coordinates or depths that are not finite make a
// primitive draw nothing.
#ifndef VEXLAR_PLOT3D_ZBUFFER_H
#define VEXLAR_PLOT3D_ZBUFFER_H

#include <cstdint>
#include <cstdlib>

struct PlotState;
struct WindowRecord;

// ---- Z-buffer control and depth storage ---------------------------------------

// The depth of an empty pixel.
constexpr float kEmptyDepth = 2.0f;

// Z-buffer control: op 0 starts z-buffer output (*status 1 when it
// cannot), 1 ends it, 2 resets the depths and 3 clears the picture while
// zbuf_mode is 1. The kernel's triflc reaches it through its z-buffer
// services (kernel/areas.h).
void qqzzbf(PlotState *s, int op, int *status);

// Depth storage: op 0 allocates (status 1 without memory, 2 when already
// allocated), 1 releases, 2 resets every depth to empty, 3 clears the
// picture (status 2 for these three when nothing is allocated).
void qqzbuf(PlotState *s, int op, int dev_code, int *status);

// ---- Rasterisers ---------------------------------------------------------------

// One depth-tested line between pixels (x[0], y[0]) and (x[1], y[1]) with
// depths z, in a colour value (index or 0x01BBGGRR).
void qqzlin(PlotState *s, const double x[2], const double y[2], int colour, const double z[2], int dev_code);
// One depth-tested triangle with R, G, B (0..1) interpolated between its
// vertices; the memory raster's polyline is drawn first.
void qqztri(PlotState *s, const double x[3], const double y[3], const double z[3], const double r[3],
            const double g[3], const double b[3], int dev_code);
// One triangle without depth, colour indices interpolated.
void qqdtri(PlotState *s, const int x[3], const int y[3], const int colour[3], int dev_code);
// Half of a quadrilateral without depth: which 1 the triangle of vertices
// 0, 1, 2, else 0, 3, 2; every pixel takes the bilinear colour index of the
// whole quadrilateral.
void qqdtri2(PlotState *s, const int x[4], const int y[4], const int colour[4], int which, int dev_code);

// Spans of qqztri (ca, cb: R, G, B in 0..255 at xa and xb, xa <= xb), of
// qqdtri (colour indices at xa and xb) and of qqdtri2 (the corners and
// corner indices of the quadrilateral), on the memory raster (qqvhln*) and
// a screen window's picture (qqwhln*).
void qqvhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb);
void qqwhln(WindowRecord *r, double xa, double xb, int row, const double ca[3], const double cb[3], double za,
            double zb);
void qqvhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb);
void qqwhln2(WindowRecord *r, int xa, int xb, int row, double ca, double cb);
void qqvhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4]);
void qqwhln3(WindowRecord *r, int xa, int xb, int row, const int qx[4], const int qy[4], const int qc[4]);

// The colour index at pixel (x, y) of the bilinear map of the quadrilateral
// qx, qy with corner indices qc; -1 when the pixel lies outside it.
int qqGetBilinear(int x, int y, const int qx[4], const int qy[4], const int qc[4]);
// Exchange pure white and pure black in place; returns the first byte as it
// was.
uint8_t qqGetReverse(uint8_t rgb[3]);

// Resize a malloc'ed array to count entries; false (the array unchanged)
// when memory runs out. The depth sort and the PLY mesh grow with it.
template <class T>
bool resize_array(T *&array, int64_t count)
{
    void *p = std::realloc(array, static_cast<std::size_t>(count) * sizeof(T));
    if (p == nullptr) return false;
    array = static_cast<T *>(p);
    return true;
}

// ---- Depth sort ------------------------------------------------------------------

// The polygons of one collection: their points as floats in one growing
// arena, and per polygon its sort key, fill colour and outline value.
struct DepthSortStore {
    float *points;        // per polygon: x0, y0, x1, y1, ... (plot, without origin)
    int64_t *offsets;     // start of each polygon in points
    int32_t *counts;      // vertices of each polygon
    int32_t *order;       // drawing order after the sort
    int32_t *colours;     // flat fill colour
    int32_t *outlines;    // outline colour, or the number of the edge to outline
    uint8_t *outline_is_edge;  // 1: outlines holds an edge number
    double *keys;         // mean depth
    int64_t points_used, points_capacity;
    int32_t capacity;
    int32_t count;
    uint8_t warned;       // "Not enough memory" was printed for this collection
};

// op 0 starts collecting with room for capacity polygons (0: 10,000); any
// other op draws the collection from the farthest to the nearest and ends
// it.
void qqzdbf(PlotState *s, int op, int capacity, int *status);
// The store: mode 0 creates it (result 1 without memory), 1 releases it, 2
// sorts it, 3 gives the count.
void qqsini(PlotState *s, int mode, int capacity, int *result);
// Append a polygon (plot positions without origin); outline is an edge
// number when outline_is_edge, else a colour. status 1 without memory: the
// polygon is not stored.
void qqsput(PlotState *s, const double *x, const double *y, int n, double key, int colour, int outline,
            int outline_is_edge, int *status);
// The polygon at position index of the drawing order (at most 12
// vertices); n = 0 past the end.
void qqsget(PlotState *s, double x[12], double y[12], int index, int *colour, int *outline, int *outline_is_edge,
            int *n);

// ---- 3D primitives ---------------------------------------------------------------

// A filled polygon of n absolute points with vertex colours (0..1) and a
// flat colour value: collected for PLY output, clipped, then rasterised
// with depth, stored for the depth sort, or filled flat.
void qqds3d(PlotState *s, const double *x, const double *y, const double *z, const double *r, const double *g,
            const double *b, int n, int colour);
// The closed outline of n absolute points.
void qqdl3d(PlotState *s, const double *x, const double *y, const double *z, int n, int colour);
// The open polyline of n absolute points in one colour: one stroke as long
// as clipping leaves it whole. joined: the pen stands at the first point
// (where a piece drawn before ended). Returns whether the pen stands at
// the last point afterwards, for the next piece to join.
bool open_polyline3d(PlotState *s, const double *x, const double *y, const double *z, int n, int colour, bool joined);
// A cross marker at each absolute point, in its own colour.
void qqdp3d(PlotState *s, const double *x, const double *y, const double *z, const int *colour, int n);
// qqln3d is declared in plot3d/plot3d.h.

// Plot positions (without origin) to raster pixels of the page or window:
// doubles for the rasterisers.
void plot_to_raster(const PlotState *s, double px, double py, double *u, double *v);
// 2D entry points of the colour plots: a triangle with colour indices
// interpolated (qqtr2d) and a quadrilateral with bilinear colour indices
// (qquad2d), plot coordinates without origin.
void qqtr2d(PlotState *s, const double x[3], const double y[3], const int colour[3]);
void qquad2d(PlotState *s, const double x[4], const double y[4], const int colour[4]);
// One triangle (plot coordinates without origin) into the active z-buffer,
// the colours of its vertices interpolated (triflc).
void qqtric(PlotState *s, const double x[3], const double y[3], const int colours[3]);
// End the 3D output still open at vxlfin: a depth sort is drawn, z-buffer
// output ended and a PLY mesh being collected discarded (registered as the
// plot end stage Output3D, kernel/plot_life.h).
void vx_end_3d_output(PlotState *s);

// ---- PLY mesh ----------------------------------------------------------------------

struct PlyMesh {
    float *x, *y, *z;
    uint8_t *red, *green, *blue;
    int32_t *faces;
    int32_t vertex_count, face_words, face_count;
    int32_t vertex_capacity, face_capacity;
    // Vertex lookup: open addressing over vertex numbers (-1 empty).
    int32_t *slots;
    int32_t slot_count;
    uint8_t warned;
};

// Add a polygon of n user points with colours 0..1; status 1 without
// memory (nothing of it is stored).
void qqply1(PlotState *s, const double *x, const double *y, const double *z, const double *r, const double *g,
            const double *b, int n, int *status);
// Write the mesh to file unless skip (a new file by the plot-file naming
// rules, written whole or not at all), then release it; status 0, or the
// warning number that was printed (168, 169, 170 for a refused name, 36
// when the file cannot be made or written, with its name and the reason).
void qqply2(PlotState *s, const char *file, const char *object, int skip, int *status);

#endif
