// GIF files: the writer of a picture's region (one 256-colour image, LZW)
// and the reader of the first image of image files (interlace, local
// colour tables, extension blocks).
//
// Both work over the shared codec pieces (output/codecs/image_codec.h) and never
// touch the device state.
#ifndef VEXLAR_OUTPUT_GIF_H
#define VEXLAR_OUTPUT_GIF_H

#include <cstdint>

#include "base/byte_sink.h"
#include "output/codecs/image_codec.h"

struct PlotState;

// Write the region as GIF87a, or GIF89a with a graphic control extension
// marking the background transparent when spec.transparency is 1. The
// palette is the colour table, or the quantiser's on a true-colour picture;
// the background index is the low byte of spec.background, or on a
// quantised picture the palette index of that colour. Returns CODEC_OK,
// CODEC_FILE_ERROR or CODEC_NO_MEMORY (also for sides beyond 65535).
int qqpgif(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// The bit packer of the writer: put code with bits bits (bits -1: flush the
// last sub-block) into buffer, least significant bit first. free_bits
// counts the unused bits of the current byte buffer[fill]; complete
// sub-blocks of 255 bytes go to the sink with their size byte. Returns the
// new fill. The buffer holds 260 bytes.
int qqgifbuf(int code, int bits, int *free_bits, uint8_t *buffer, int fill, ByteSink &sink);

// Decode the first image (the ImageDecodeFn shape): the picture has the
// logical screen's size and the image is placed at its origin.
// CODEC_MALFORMED for damaged or truncated data, a minimum code size
// outside 2..11, codes beyond the table, or no colour table.
int vx_gif_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                  LoadedImage **loaded);
int vx_gif_size(ImageSource &src, int32_t *width, int32_t *height);

// The reader of the image routines and its size query (ImageReader).
int qqpigif(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y);
int vx_gif_size_file(const char *path, int32_t *width, int32_t *height);

#endif
