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

#endif
