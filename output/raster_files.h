// Raster file output: the picture of a raster device (or, once the screen
// driver reads its windows, of a screen window) written as an image file
// at vxlfin or on request (expimg, rpng, rppm, rbfpng).
//
// qqrfil is the single entry: it takes the export region, calls the writer
// of the file type and turns the writer's status into warnings. Every
// writer reads its pixels through qqprdr (or a DevicePicture port over it),
// never from the raster directly, so the same writers serve every device
// that has a picture.
//
// A writer of a raster file type has this shape: it writes the region x, y,
// width x height of the picture of device code to the open file f (name is
// the file's name, for writers that need it) and returns 0 on success, -1
// for a file error (reported as warning 36 "File error") or -2 when memory
// runs out (warning 53 "Not enough memory"). It checks its own writes
// (flush and ferror) before returning 0. A writer is plugged in by adding
// its call to qqrfil's switch and its type to vx_raster_writer_built
// (raster_files.cpp); the public routine of its format is then one line,
// vx_export_page(s, name, type), after the guard.
#ifndef VEXLAR_OUTPUT_RASTER_FILES_H
#define VEXLAR_OUTPUT_RASTER_FILES_H

#include <cstdint>
#include <cstdio>

#include "output/loaded_image.h"

struct PlotState;

// Raster file types (vxlfin passes dev_code - 600).
enum : int {
    RASTER_FILE_TIFF = 1,
    RASTER_FILE_IMAGE = 2,  // the library's own image format
    RASTER_FILE_NONE = 3,   // VIRT: no writer
    RASTER_FILE_PNG = 4,
    RASTER_FILE_PPM = 5,
    RASTER_FILE_BMP = 6,
    RASTER_FILE_GIF = 7,
    RASTER_FILE_PS = 8,     // PostScript raster page
    RASTER_FILE_PDF = 9,    // PDF raster page
};

// Read |rows| rows of count pixels from (x, y) of device code's picture
// (rows < 0 walks upwards): R, G, B bytes when rgb is 1, else index bytes;
// rows packed without gaps. Codes above 100 read the memory raster
// (qqvrdr); screens read nothing yet (the buffer is zeroed) until the
// screen driver supplies its window reader. Pixels outside the picture
// read as zeros.
void qqprdr(PlotState *s, int code, uint8_t *buffer, int x, int y, int count, int rows, int rgb);

// The picture of a device as the image codecs see it: reads through
// qqprdr, RGB rows written with qqvrow (codes above 100). Keep the object
// alive while its port is in use.
struct DevicePicture {
    PlotState *s = nullptr;
    int32_t code = 0;
    RasterPort port();
};

// Draw one decoded image row at (x, y) into device code's picture, limited
// to target_width x target_height; with an alpha row the row is blended
// with the pixels already there (work holds 3 x count bytes).
void qqRowPlot(PlotState *s, const uint8_t *rgb, const uint8_t *alpha, uint8_t *work, int x, int y, int count,
               int target_width, int target_height, int code);

// The export region: image_clip_rect when image_clip_set is 1, else
// 0, 0, win_width, win_height.
void vx_export_region(const PlotState *s, int *x, int *y, int *width, int *height);

// Write the export region in the given file type to f and report the
// writer's status (-1: warning 36; -2: warning 53; another non-zero status
// of the PNG writer: message 126 "ZLIB error"). The pending lines are
// drawn first. Returns the writer's status (0 for a type without writer).
int qqrfil(PlotState *s, std::FILE *f, const char *name, int type);
// Whether this build has the writer of a file type.
bool vx_raster_writer_built(int type);

// The export routines' body (after the guard): device check (screen or
// raster, else warning 40), a new file by the plot-file naming rules
// (binary, text for PS), qqrfil, close. Types whose writer is not built
// give warning 40 and create no file.
void vx_export_page(PlotState *s, const char *name, int type);

// The writers of this file. pw, ph, ox, oy: paper size and origin in
// 1/20 mm, used when size_set / origin_set is 1 (else 3900 x 5600 at
// 150, 200).
int qqpppm(PlotState *s, std::FILE *f, const char *name, int code, int x, int y, int width, int height);
int qqpps(PlotState *s, std::FILE *f, const char *name, int code, int x, int y, int width, int height, int size_set,
          int pw, int ph, int origin_set, int ox, int oy);

#endif
