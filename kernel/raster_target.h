// The picture of a pixel device: what the z-buffer, the 3D rasterisers and
// the pixel routines draw into and read from.
//
// The picture belongs to a writer. Each device that holds pixels names its
// picture table in its device table (DeviceOps::raster_target): the memory
// raster for the raster devices and for the image raster of the PostScript
// family (output/), the window picture for the screens (gui/). The kernel
// and the image routines reach the picture only through this table; both
// pictures fill every routine below except where a member says what null
// means.
//
// The rasterisers (plot3d/zbuffer_raster.cpp) compute pixels, colours and
// depths: they ask the picture for its size, cut their spans to that size
// and to the clip rectangle, and hand over one row of pixels at a time. The
// depths of the z-buffer are the record's own
// (WindowRecord::zbuf_depth_values) unless the picture keeps them itself.
//
// The pixel routines (imgini .. imgfin, rimage and wimage, the image
// files, image rows and exports) read and write it in image coordinates:
// pixel (x, y) with x to the right and y downwards from the top left.
#ifndef VEXLAR_KERNEL_RASTER_TARGET_H
#define VEXLAR_KERNEL_RASTER_TARGET_H

#include <cstdint>
#include <cstdio>

struct DeviceOps;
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

    // ---- The pixel routines ---------------------------------------------
    // Image mode: mode 0 makes the picture reachable by the routines below
    // (a window copies its picture into memory), any other mode puts it
    // back. *error is 1 when memory cannot be had (nothing changed), else 0.
    void (*image_mode)(PlotState *s, int mode, int *error) = nullptr;
    // One pixel in a colour value (an index or 0x01BBGGRR); positions
    // outside the picture and the transparent colour write nothing.
    void (*write_pixel)(PlotState *s, int x, int y, int colour) = nullptr;
    // count pixels from (x, y) to the right: R, G, B triples (rgb 1) or
    // colour indexes; cut to the picture, the transparent colour skipped.
    void (*write_pixel_row)(PlotState *s, const uint8_t *row, int x, int y, int count, int rgb) = nullptr;
    // The colour value of one pixel: 0x01BBGGRR (rgb 1) or a colour index;
    // 0 outside the picture.
    void (*read_pixel)(PlotState *s, int x, int y, int *colour, int rgb) = nullptr;
    // rows of count pixels from (x, y), R, G, B triples (rgb 1) or indexes,
    // one row after the other; rows < 0 reads rows y, y - 1, ... (the bottom
    // row first). Pixels outside the picture read as 0.
    void (*read_pixels)(PlotState *s, uint8_t *buffer, int x, int y, int count, int rows, int rgb) = nullptr;
    // The picture as an own-format image file: mode 0 writes it to f, any
    // other mode loads the file name into it; *status an IMAGE_FILE_* value.
    void (*picture_file)(PlotState *s, std::FILE *f, const char *name, int mode, int *status) = nullptr;
    // Image files of the own format are written by picture_file: the
    // picture's layout is not the memory raster's, which the format's
    // encoder reads (a window's picture). False: the encoder writes them,
    // as the other formats' encoders write theirs.
    bool own_format_by_picture_file = false;

    // ---- Transparency ---------------------------------------------------
    // Transparency groups (qqalpha): op 1 opens the transparency layer, 2
    // blends it into the picture, 3 and 4 switch per-pixel blending on and
    // off; *failure 1 when memory cannot be had.
    void (*alpha_layer)(PlotState *s, int op, int *failure) = nullptr;
    // The table that draws while the layer is open, when the layer is a
    // memory raster's buffer in front of a picture of another layout (a
    // window's): its routines paint into the layer, and the kernel takes
    // it for the device's own (vx_ops) until the layer closes. Null: the
    // layer has the picture's layout, and the device's table draws it.
    const DeviceOps *layer_ops = nullptr;
};

#endif
