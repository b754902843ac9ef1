// Iso-surfaces of a function given on a rectilinear grid, cut cell by cell
// with marching cubes.
//
// A cell (ix, iy, iz) has the corners 0 (ix, iy, iz), 1 (ix+1, iy, iz),
// 2 (ix+1, iy+1, iz), 3 (ix, iy+1, iz) and 4 to 7 the same at iz+1. Its
// edges, numbered from 1, join the corners 1 (0, 1), 2 (1, 2), 3 (2, 3),
// 4 (0, 3), 5 (4, 5), 6 (5, 6), 7 (6, 7), 8 (4, 7), 9 (0, 4), 10 (1, 5),
// 11 (2, 6), 12 (3, 7).
#ifndef VEXLAR_PLOT3D_ISO_SURFACES_H
#define VEXLAR_PLOT3D_ISO_SURFACES_H

#include <cstdint>

// The corners at the two ends of edge k + 1.
extern const uint8_t kIsoEdgeCorners[12][2];
// The cases of a cell, indexed by the corners below the level (bit k for
// corner k): a class and up to four triangles as triples of edge numbers,
// unused places 0. Case c above 127 has the triangles of 255 - c.
extern const uint8_t itrray[128][13];
// The triangles of each class.
extern const uint8_t ntrray[15];

struct PlotState;

// The grid of an iso-surface: coordinates and values w[(ix * ny + iy) * nz + iz].
struct IsoGrid {
    const double *x, *y, *z, *w;
    int nx, ny, nz;
};

// The point of the edge P0 P1 where the values w0, w1 meet the level.
void qqcub2(double x0, double y0, double z0, double w0, double x1, double y1, double z1, double w1, double level,
            double *x, double *y, double *z);
// Clip a cell (corners and values, changed in place) to the axis ranges:
// 1 when it lies outside them, else 0.
int qqcub0(const PlotState *s, double x[8], double y[8], double z[8], double w[8]);
// The triangles of a cell at the level: mode 1 counts them, mode 2 also
// writes their vertices (three per triangle, user coordinates) into vx, vy,
// vz, and mode 0 writes the vertices in absolute coordinates and, into nx,
// ny, nz, the normals of the gradients gx, gy, gz at the crossings; the
// vertex and normal arrays hold 12.
int qqcub1(PlotState *s, const double x[8], const double y[8], const double z[8], const double w[8], double level,
           int mode, const double *gx, const double *gy, const double *gz, double *vx, double *vy, double *vz,
           double *nx, double *ny, double *nz);
// The triangles of all cells, unclipped.
int64_t jqqcu0(const IsoGrid &g, double level);
// The gradients of w at the eight corners of cell (ix, iy, iz), by central
// differences (one-sided at the borders and next to values that are not
// numbers). Along a row (ix > 0 after ix - 1) the arrays keep the corners
// that the cells share, and only corners 1, 2, 5, 6 are computed.
void qqgngr(const IsoGrid &g, int ix, int iy, int iz, double gx[8], double gy[8], double gz[8]);
// One drawing pass of suriso: side 1 is the back of the surface.
void qqsuriso(PlotState *s, const IsoGrid &g, double level, int back);
// The corners of cell (ix, iy, iz) with their values; false when a value is
// not a number.
bool iso_cell(const IsoGrid &g, int ix, int iy, int iz, double x[8], double y[8], double z[8], double w[8]);

#endif
