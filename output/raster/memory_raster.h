// The memory raster: the pixel buffer behind the raster devices (codes 601
// to 700), the image raster of the PostScript family between imgini and
// imgfin, and the transparency layer. Everything lives in the thread's
// WindowRecord (PlotState::win_record).
//
// Pixel layout: rows top row first, pixel (x, y) at byte y * dev_bytes_per_row
// + x * bytes per pixel; x to the right, y downwards. A true-colour pixel is
// four bytes R, G, B, A (A is dev_alpha for drawn pixels, 0 for cleared
// ones); a palette pixel is one colour-table index.
//
// Colour values: an index 0..255 (taken modulo 256) or an explicit colour
// 0x01BBGGRR (top byte 1). On a palette raster an explicit colour becomes
// its nearest table index; on a true-colour raster an index becomes its
// table entry.
//
// Every routine taking a PlotState first draws what the device polyline
// holds, so that lines reach the buffer before anything drawn later. None
// reads or writes outside the buffer, whatever the coordinates; without a
// raster (before qqvini, after qqvfin) they do nothing (reads give zeros).
#ifndef VEXLAR_OUTPUT_MEMORY_RASTER_H
#define VEXLAR_OUTPUT_MEMORY_RASTER_H

#include <cstdint>

#include "kernel/device_ops.h"
#include "kernel/raster_target.h"
#include "kernel/window_record.h"

struct PlotState;

// The memory raster as a picture table (kernel/raster_target.h): the
// raster_target of the raster devices and the PostScript family.
extern const RasterTarget vx_memory_raster_target;

// The table that draws a transparency layer of the memory raster's layout
// in front of another picture (RasterTarget::layer_ops of a window's): the
// raster devices' drawing, without their plot file
// (output/raster/raster_device.cpp).
extern const DeviceOps vx_raster_layer_ops;

// ---- Life -----------------------------------------------------------------

// Create the raster. page_w, page_h: page size in plot units (only their
// ratio matters); width, height: raster size in pixels, replaced by the
// default 853 x 603 (603 x 853 for a portrait page) when place_mode is 0;
// background_mode 2 is a white page; format 1 gives 4 bytes a pixel
// (R, G, B, A), 0 and 2 one colour index. *failure is 1 when the buffer
// cannot be allocated (nothing is changed then), else 0. A raster that
// existed before is replaced; the clip rectangle becomes the whole raster
// and the device polyline starts empty.
void qqvini(PlotState *s, int page_w, int page_h, int *width, int *height, int place_mode, int background_mode,
            int format, int *failure);
// Release the raster buffer and the transparency layer. Drawing, reading
// and the polyline flush do nothing afterwards until the next qqvini.
void qqvfin(PlotState *s);
// Clear the current drawing buffer to the background: 255, 255, 255 with
// A = 0 on a white true-colour page, else zeros.
void qqvers(PlotState *s);
// The current drawing buffer (dev_image, or the layer while one is open);
// null without a raster.
uint8_t *qqvptr(PlotState *s);

// ---- Colours ----------------------------------------------------------------

// Select the current colour of lines, areas, symbols and triangles.
void qqvclr(PlotState *s, int colour);
// Load the colour table: kind (colour_table_id; 9 valid entries for 0,
// 16 for 7, else 256) and 256 packed 0xRRGGBB values.
void qqvvlt(PlotState *s, int table_kind, const int32_t *table);
// The nearest colour index of the record's table is qqGetIndex
// (kernel/window_record.h).

// The raster's colour table (shwvlt) as a device table's slot.
void vx_raster_colour_table(PlotState *s);

// ---- Device polyline --------------------------------------------------------

// Buffer a draw (op 2) or a move (any other op) to pixel (x, y). The
// buffer holds 100 points; a full buffer is drawn and continues from its
// last point. A draw without a preceding move is dropped; a move followed
// by a draw to the same pixel draws a dot.
void qqvdrw(PlotState *s, int x, int y, int op);
// The path slot: qqvdrw's move to the first of n pixels (with move) and
// draws to the others, in one call.
void vx_raster_path(PlotState *s, const int *x, const int *y, int n, bool move);
// Draw what the device polyline holds (mode 0, the raster) and restart it
// at its last point; mode 1 flushes the screen windows' own polyline.
void qqFlushBuffer(WindowRecord *r, int mode);

// ---- Rectangles, pixels and rows -------------------------------------------

// Fill x1..x2, y1..y2 (inclusive) with colour; clipped to the clip
// rectangle while clipping is on, and always to the raster.
void qqvfll(PlotState *s, int x1, int y1, int x2, int y2, int colour);
// Set one pixel inside the clip rectangle.
void qqvpix(PlotState *s, int x, int y, int colour);
// Set one image pixel inside the raster, unless it has the transparent
// colour of image writes (dev_pixel_colour_index not -1: an explicit colour
// is compared by R, G, B with dev_pixel_rgb, an index with the index).
void qqvwpx(PlotState *s, int x, int y, int colour);
// Write count image pixels from (x, y) to the right: three bytes R, G, B
// each when rgb is 1, else one index byte; pixels of the transparent colour
// are skipped and pixels outside the raster are left out.
void qqvrow(PlotState *s, const uint8_t *row, int x, int y, int count, int rgb);
// qqvrow on a record (the row writer of image rows and the blend).
void qqDrawRow(WindowRecord *r, const uint8_t *row, int x, int y, int count, int rgb);

// ---- Reading ------------------------------------------------------------------

// Read pixel (x, y): with rgb 1 the explicit colour 0x01BBGGRR (a palette
// pixel gives its table entry), else the index (a true-colour pixel its
// nearest index). 0 outside the raster.
void qqvrpx(PlotState *s, int x, int y, int *colour, int rgb);
// Read |rows| rows of count pixels from (x, y), walking upwards (y, y - 1,
// ...) when rows is negative: three bytes R, G, B per pixel when rgb is 1,
// else one index byte; rows packed without gaps (count x |rows| x 1 or 3
// bytes). Pixels outside the raster read as zeros.
void qqvrdr(PlotState *s, uint8_t *buffer, int x, int y, int count, int rows, int rgb);
// The painted bounding box: the smallest and largest x and y of the pixels
// that differ from the background (R = G = B = 255 on a white true-colour
// page, 0 on other true-colour rasters, index 0 on a palette raster; A is
// not compared). Without such a pixel: width, height, -1, -1.
void qqvcrp(PlotState *s, int *x1, int *y1, int *x2, int *y2);
// Cut the window x, y, w, h out of the raster: it becomes the whole raster
// (dev_image and dev_pixels), its size and clip rectangle. *status 0; -3
// when the window is not inside the raster (0 <= x, x + w <= width, the
// same for y, and w, h at least 1); -2 when the memory cannot be had (the
// raster is unchanged). An open transparency layer is dropped.
void qqvwin(PlotState *s, int x, int y, int w, int h, int *status);
// Turn count four-byte pixels into R, G, B triples. Pixel types 4 and 7
// store B, G, R (the destination takes bytes 2, 1, 0), types 5 and 6 R, G, B
// (bytes 0, 1, 2); the fourth byte is dropped.
void qqGetRowRGB(const uint8_t *src, uint8_t *dst, int count, int pixel_type);

#endif
