// The image-file readers by file kind, for the routines that take pictures
// from files into a plot (ldimg, mapimg, grfimg, the image branch of
// incfil).
//
// The kind comes from the file-type probe qqchkfil (kernel/files.h). Each
// kind with a reader has one row in the table of image_readers.cpp: a
// size query from the file's own header and a reader that either loads the
// picture into the thread's LoadedImage (image_loaded) or draws its rows
// into the device's picture. A new format adds its row there.
#ifndef VEXLAR_OUTPUT_IMAGE_READERS_H
#define VEXLAR_OUTPUT_IMAGE_READERS_H

#include <cstdint>

#include "output/codecs/loaded_image.h"

struct PlotState;

struct ImageReader {
    int kind;  // ProbeKind
    // The picture size from the file's header: 0, or a reader status, also
    // when the file's data plainly cannot fill that picture (the callers
    // size their arrays by it).
    int (*size)(const char *path, int32_t *width, int32_t *height);
    // plot null: load into image_loaded (nothing left there on failure);
    // else draw each row at (x, y + row) through plot, limited to the
    // target size. Returns 0 or a negative status.
    int (*read)(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
                int y);
};

// The reader of a probed kind, or null.
const ImageReader *vx_image_reader(int kind);

// Reader statuses as messages: -1 warning 36 "File error", -2 warning 53
// "Not enough memory", -11 message 123 "Not supported TIFF feature", any
// other negative value message 123 "Syntax error in image file".
void vx_report_image_status(PlotState *s, int status);

// Probe name and find its reader: warning 36 when the file cannot be
// opened, warning 56 for a kind without reader; null then. *kind receives
// the probed kind, and *width and *height (when not null) the size its
// header gives (0 when it gives none).
const ImageReader *vx_probe_image(PlotState *s, const char *name, int *kind, int *width = nullptr,
                                  int *height = nullptr);

// Load name into image_loaded with reader r (target size tw x th) and
// report a failure. Returns the loaded image, or null (reported).
LoadedImage *vx_load_image(PlotState *s, const ImageReader &r, const char *name, int tw, int th);

#endif
