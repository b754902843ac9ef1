// Map data: the files of coastlines, borders and rivers, their settings
// (mapbas, maplev, mapfil) and the steps that every reader of them shares:
// opening, block reads of the own format, the repetition of the world for
// axis ranges beyond the date line and the poles, and the tests and
// clipping of polygons against the longitude and latitude window.
#ifndef VEXLAR_CHARTS_MAP_DATA_H
#define VEXLAR_CHARTS_MAP_DATA_H

#include <cstdint>
#include <cstdio>

#include "charts/map_readers.h"

struct PlotState;

// Map file numbers: 0..8 the own files map0.dat .. map8.dat, 21..24 the
// coastline files of low to full resolution (the river files when
// map_level is RIVE), 25 the user's file of mapfil.
constexpr int kMapUserFile = 25;
// map_level of "RIVE": the river files instead of the coastline files.
constexpr int kMapLevelRivers = 4;

// Open map file number for reading, from the map folder of the library's
// data directory (or the user's name for 25). Null after warning 36 "File
// error" with the path when the file cannot be opened, when the data
// directory is too long to make a path of, or for 25 without mapfil.
FILE *sopnfl(PlotState *s, int number);

// The copies of the world that the current axis ranges show: longitude
// shifts (at most 3, in drawing order) and latitude copies (shift and
// factor, at most 3). A point of a copy is (lon + xshift, lat * factor +
// yshift).
struct MapCopies {
    double xshift[3];
    double yshift[3], yfactor[3];
    int nx, ny;
};
void qqshfmap(const PlotState *s, MapCopies *c);

// Clip the polygon x, y of *n points to the window of the current axis
// system and put extra points on its long edges (more than 2 degrees), so
// that they follow the projection. x, y and the work arrays wx, wy hold
// nmax points each. 1 when nothing is left; else 0 with the clipped
// polygon in x, y and its size in *n. More points than nmax: message 114
// "Internal error: Overflow of map coordinates", the points that fit kept;
// with overflow given, *overflow is set instead of the message, for a
// caller that reports once for all its polygons.
int qqclpmap(PlotState *s, double *x, double *y, double *wx, double *wy, int *n, int nmax,
             bool *overflow = nullptr);

// Message 114 "Internal error: Overflow of map coordinates": a polygon had
// more points than its buffer holds, the extra points were dropped.
void map_overflow_message(PlotState *s);

// Message 119 "Read error": a record of a map file cannot be read whole.
void map_read_error(PlotState *s);

#endif
