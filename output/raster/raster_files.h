// Raster file output: the picture of a raster device or a screen window
// written as an image file at vxlfin or on request (expimg, rpng, rppm,
// rbfpng).
//
// qqrfil is the single entry: it takes the export region, calls the writer
// of the file type and turns the writer's status into warnings. Every
// writer reads its pixels through qqprdr (or a DevicePicture port over it),
// never from the raster directly, so the same writers serve every device
// that has a picture (only the own image format writes the picture as it
// is held: the memory raster's by its encoder, a window's by the window's
// picture_file).
//
// Every writer has the one shape of RasterEncoder (output/codecs/image_codec.h):
// it writes the region of the picture that its RasterPort reads, with the
// settings of an ImageWriteSpec, into a ByteSink, and returns a CODEC_*
// status (CODEC_FILE_ERROR is reported as warning 36 "File error",
// CODEC_NO_MEMORY and CODEC_BAD_SIZE as warning 53 "Not enough memory").
// A writer is plugged in by a line of the format table kRasterFormats
// (output/writers.cpp): its type, expimg keyword, file mode, encoder and the
// settings of the plot it reads; the public routine of its format is then
// one line, vx_export_page(s, name, type), after the guard.
#ifndef VEXLAR_OUTPUT_RASTER_FILES_H
#define VEXLAR_OUTPUT_RASTER_FILES_H

#include <cstdint>
#include <cstdio>

#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"

struct PlotState;

// Raster file types (the raster devices' formats name theirs, qqrfil and
// expimg take them).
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
// rows packed without gaps. The device must hold a picture (its table's
// raster_target, whose read_pixels this is). Pixels outside the picture
// read as zeros.
void qqprdr(PlotState *s, int code, uint8_t *buffer, int x, int y, int count, int rows, int rgb);

// The picture of a device as the image codecs see it: reads through
// qqprdr, RGB rows written with the picture's write_pixel_row. Keep the
// object alive while its port is in use.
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

// One raster file format of the table: its type, the keyword of expimg,
// whether its file is text (opened "w"), its writer, and the settings of
// the plot it reads beyond the common ones (region, image format, bits per
// pixel, colour table, background; null: none).
struct RasterFormat {
    int type;
    const char *keyword;
    bool text;
    RasterEncoder encode;
    void (*settings)(const PlotState *s, ImageWriteSpec &spec);
    bool zlib_failures;  // other non-zero statuses are message 126 "ZLIB error"
};
// The format table (output/writers.cpp registers it at start-up; its
// order is the order of expimg's keywords, of at most four characters).
// False, and nothing registered, for a table that cannot serve.
constexpr int kMaxRasterFormats = 16;
bool vx_register_raster_formats(const RasterFormat *formats, int count);
// The format of a file type, null for a type without writer (VIRT's).
const RasterFormat *vx_raster_format(int type);
// The whole table, in the order of expimg's keyword list.
const RasterFormat *vx_raster_formats(int *count);

// Write the export region in the given file type to f and report the
// writer's status (CODEC_FILE_ERROR: warning 36 with name and, when f
// failed to take the bytes, the system's reason; CODEC_NO_MEMORY or
// CODEC_BAD_SIZE: warning 53;
// another non-zero status of the PNG writer: message 126 "ZLIB error"). The
// pending lines are drawn first. Returns the writer's status (0 for a type
// without writer).
int qqrfil(PlotState *s, std::FILE *f, const char *name, int type);
// Whether this build has the writer of a file type.
bool vx_raster_writer_built(int type);

// The export routines' body (after the guard): device check (screen or
// raster, else warning 40), a new file by the plot-file naming rules
// (binary, text for PS) written whole or not at all (vx_open_new_file),
// qqrfil, close. Types whose writer is not built give warning 40 and
// create no file.
void vx_export_page(PlotState *s, const char *name, int type);

// The writers of this file (the RasterEncoder shape). qqpps reads the
// paper (paper_width x paper_height at paper_x, paper_y) of its settings.
int qqpppm(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);
int qqpps(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

#endif
