// The picture that the z-buffer and the 3D rasterisers draw into.
//
// The rasterisers (plot3d/zbuffer_raster.cpp) compute pixels, colours and
// depths; the picture they land in belongs to a writer. Each device that
// holds pixels names its target in its table (DeviceOps::raster_target):
// the memory raster for the raster devices and for the image raster of the
// PostScript family (output/), the window picture for the screens (gui/).
// A rasteriser asks the target for the picture's size, cuts its spans to
// that size and to the clip rectangle, and hands over one row of pixels at
// a time. The depths of the z-buffer are the record's own
// (WindowRecord::zbuf_depth_values) unless the target keeps them itself.
#ifndef VEXLAR_KERNEL_RASTER_TARGET_H
#define VEXLAR_KERNEL_RASTER_TARGET_H

#include <cstdint>

struct PlotState;
struct WindowRecord;

// count pixels of one row from column x to the right, each given either as
// R, G, B (rgb, three bytes a pixel) or as a colour index 0..255 (index).
// keep[i] == 0 leaves pixel i unchanged; null keep writes every pixel. The
// run lies inside the picture.
struct RasterSpan {
    int row = 0;
    int x = 0;
    int count = 0;
    const uint8_t *rgb = nullptr;
    const int32_t *index = nullptr;
    const uint8_t *keep = nullptr;
};

struct RasterTarget {
    // A primitive starts: whatever the picture still holds pending is drawn
    // first (the memory raster's polyline). Null: nothing.
    void (*begin)(WindowRecord *r) = nullptr;
    // The picture's size in pixels; false when there is no picture to draw
    // into (nothing is drawn then).
    bool (*size)(const WindowRecord *r, int *width, int *height) = nullptr;
    // Write a run (see RasterSpan).
    void (*span)(WindowRecord *r, const RasterSpan &run) = nullptr;
    // Read count pixels from (x, row) as R, G, B, for blending. False when
    // the picture keeps no colours to read back (palette pictures): the
    // spans are then not blended.
    bool (*read)(const WindowRecord *r, int x, int row, int count, uint8_t *rgb) = nullptr;
    // Clear the picture to its background (zbfers).
    void (*clear)(PlotState *s) = nullptr;
    // Depth storage, op 0 start, 1 end, 2 reset. Returns true when the
    // target keeps its depths itself; false (and null): the z-buffer keeps
    // them in the record.
    bool (*depth)(PlotState *s, int op) = nullptr;
    // A primitive is complete: a window shows what changed. Null: nothing.
    void (*present)(PlotState *s) = nullptr;
    // The picture may be an OpenGL window's: while the record says so
    // (win_opengl), the rasterisers draw through the OpenGL calls instead.
    bool opengl_window = false;
};

#endif
