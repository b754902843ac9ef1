// The WMF and EMF writer (devices 221 and 231): Windows metafiles written
// record by record through a metafile context of the platform layer
// (platform/metafile.h), in integer logical units (the pixel mapping of the
// seam). The context is the drawing context of the thread's window set
// while the plot is open, so Windows-font characters are recorded too.
#ifndef VEXLAR_OUTPUT_WMF_H
#define VEXLAR_OUTPUT_WMF_H

#include <cstdint>
#include <cstdio>

#include "platform/window_system.h"

struct PlotState;

// The metafile being written; one per thread (PlotState::wmf_record), from
// qqwmf1 to qqwmf2.
struct WmfRecord {
    VxSurface metafile_dc;     // the context (its metafile member)
    int32_t white_brush;       // solid white brush selected at creation
    int32_t previous_brush;    // what the white brush replaced
    int32_t device;            // 221 WMF or 231 EMF
    int32_t pen_selected;      // 0 until the first pen was selected
    int32_t placeable;         // 1: the file begins with a placeable header
    int32_t units_254;         // 1: logical units are tenths of a millimetre
    int32_t height;            // height in logical units
    int32_t width;             // width in logical units
    char file_name[257];
    int32_t *polygon_points;   // x, y pairs of the polygon being collected
    int32_t polygon_count;
    int32_t polygon_capacity;  // points polygon_points has room for
    int32_t null_pen;          // outline-less pen of the rectangles
    int32_t clip_on;           // the clipping recorded last
    int32_t clip_rect[4];
    std::FILE *stream;         // the plot file, open from creation to close
};

// Create the metafile context on stream, the plot file file (status 0; -1
// no stream or no context, -2 no memory for the record). placeable: a
// placeable header at the close (WMF only); units_254: the logical units
// are tenths of a millimetre. The stream stays the kernel's to close.
void qqwmf1(PlotState *s, int device, const char *file, std::FILE *stream, int width, int height, int placeable,
            int units_254, int *status);
// Close the metafile, the placeable header in front when asked, and free
// the record. A metafile that could not be written whole is not kept
// (vx_plot_file_failed).
void qqwmf2(PlotState *s);
// A new pen of the colour and width; the colour is also the text colour
// and win_colour.
void qqwmf3(PlotState *s, int r, int g, int b, int pen_width);
// op 2 draws a line to (x, y); any other op moves there.
void qqwmf4(PlotState *s, int x, int y, int op);
// Fill the rectangle (x, y)..(x + width, y + height) with a solid colour.
void qqwmf5(PlotState *s, int x, int y, int width, int height, int r, int g, int b);
// Polygons: op 1 makes room for a points; op 9 fills the collected polygon
// with win_colour (outlined with the pen) and frees the points; any other
// op appends the point (a, b).
void qqwmf6(PlotState *s, int a, int b, int op);
// Fill the polygon of n points in plot coordinates without origin.
void xjpoly(PlotState *s, double *x, double *y, int n);

// WMF/EMF picture size nx, ny for resolution *res; a WMF picture beyond
// 32700 units falls back to res = S and sets *rescaled.
void vx_wmf_extent(const PlotState *s, double *res, int *nx, int *ny, int *rescaled);

// The placeable header (22 bytes) of a picture of width x height units.
void vx_wmf_placeable_header(int width, int height, int units_254, uint8_t out[22]);

#endif
