// Shading of continents, land, sea, countries and states from the map
// files: shdmap and the regional routines. Polygons are streamed from the
// files into buffers of fixed capacity allocated once per call; what does
// not fit is dropped and reported once with message 114.
#ifndef VEXLAR_CHARTS_MAP_SHADING_H
#define VEXLAR_CHARTS_MAP_SHADING_H

#include <cstdint>

struct PlotState;

// The shdmap keywords of the continent file map1.dat: every polygon drawn
// one by one (0), a continent or the lakes (its id 1..8; 5 also takes 3),
// or every polygon filled together as land or as sea.
constexpr int kShadeAllPolygons = 0;
constexpr int kShadeLand = -1;
constexpr int kShadeSea = -2;
void vx_shade_continents(PlotState *s, int selection);

// The GSHHS-format shorelines of resolution 0 (low), 1 (intermediate) or 2
// (high): land and lakes polygon by polygon, or the sea filled together.
void qqgshhs(PlotState *s, int resolution, bool sea);

// The regional routines' body: n ids with a pattern and a colour each
// (colour -1 keeps the current one) for the polygons of map file `file`
// (ids 0..highest; 0 selects every polygon). The region number 2 is Europe,
// whose countries of several parts take their extra ids.
void qqshdmap(PlotState *s, const int *ids, const long *patterns, const int *colours, int n, int region,
              int highest, int file);

// Test hook: the number of Antarctic polygons whose points the shading
// routines have collected in this thread.
int map_antarctic_reads();

#endif
