// BMP files: the writer of a picture's region (8-bit palette or 24-bit) and
// the reader of image files (1, 4, 8 and 24 bits, RLE8 and RLE4).
//
// Both work over the shared codec pieces (output/codecs/image_codec.h): the writer
// puts bytes into a ByteSink and reads pixels through a RasterPort, the
// reader takes bytes from an ImageSource; neither touches the device state.
#ifndef VEXLAR_OUTPUT_BMP_H
#define VEXLAR_OUTPUT_BMP_H

#include <cstdint>

#include "base/byte_sink.h"
#include "output/codecs/image_codec.h"

struct PlotState;

// Write the region: 24 bits for image format RGB (1), else 8 bits with a
// palette (the colour table, or the quantiser's palette on a true-colour
// picture). spec.resolution is the resolution in pixels per metre. Returns
// CODEC_OK, CODEC_FILE_ERROR or CODEC_NO_MEMORY (then the header stays
// written).
int qqpbmp(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// Decode a BMP (the ImageDecodeFn shape). CODEC_MALFORMED for damaged or
// truncated data and for kinds the reader does not take (16 and 32 bits,
// bit fields, RLE with top-down rows, core headers).
int vx_bmp_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                  LoadedImage **loaded);
// The size from the header; CODEC_MALFORMED also when the uncompressed rows
// run past the end of the file.
int vx_bmp_size(ImageSource &src, int32_t *width, int32_t *height);

// The reader of the image routines and its size query (ImageReader).
int qqpibmp(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y);
int vx_bmp_size_file(const char *path, int32_t *width, int32_t *height);

#endif
