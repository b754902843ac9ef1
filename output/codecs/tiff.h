// TIFF files: the writer of a picture's region (baseline, little-endian,
// uncompressed; RGB, palette or bilevel, one row per strip), the reader of
// image files (either byte order, strips or tiles, no compression, LZW or
// PackBits, horizontal predictor, 1 to 32 bits and float samples) and the
// raw access to five-sample 16-bit files.
//
// Both work over the shared codec pieces (output/codecs/image_codec.h) and never
// touch the device state.
#ifndef VEXLAR_OUTPUT_TIFF_H
#define VEXLAR_OUTPUT_TIFF_H

#include <cstddef>
#include <cstdint>

#include "base/byte_sink.h"
#include "output/codecs/image_codec.h"

struct PlotState;

// Reader statuses beyond the common ones.
constexpr int TIFF_FEW_BYTE_COUNTS = -3;  // fewer StripByteCounts than StripOffsets
constexpr int TIFF_BAD_INDEX = -5;        // a palette index beyond the colour map
constexpr int TIFF_UNSUPPORTED = -11;     // reported as "Not supported TIFF feature"
constexpr int TIFF_OVERFLOW = -12;        // a decoder overflow, damaged compressed data

// Write the region: image format 1 RGB, 2 bilevel (the background white
// when spec.background_mode is 2, else black), otherwise palette (the colour
// table, or the quantiser's palette on a true-colour picture). Resolution
// and unit from spec. A picture of one row keeps its strip offset and byte
// count in the directory entries. Returns CODEC_OK, CODEC_FILE_ERROR or
// CODEC_NO_MEMORY (also for files beyond 4 GiB).
int qqptif(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// Decode the first image (the ImageDecodeFn shape). A strip or tile that
// ends before its rows (the file cut inside it, or data decoding to fewer
// bytes) gives CODEC_MALFORMED, the rows decoded before it drawn.
int vx_tiff_decode(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x, int y,
                   LoadedImage **loaded);
// The size from the directory; CODEC_MALFORMED also when a strip or tile
// does not hold, within the file, bytes enough to decode to its rows.
int vx_tiff_size(ImageSource &src, int32_t *width, int32_t *height);

// The reader of the image routines and its size query (ImageReader).
int qqpitif(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y);
int vx_tiff_size_file(const char *path, int32_t *width, int32_t *height);

// Raw access to an uncompressed five-sample 16-bit file. With N the number
// of strips times the largest strip byte count / 10, the size needed is
// 5 N elements for component 0 (five planes), N for components 1 to 5 (that
// sample), ceil(3 N / 2) for component -1 (the high bytes of samples 3, 2
// and 1 of each pixel packed into the array's bytes). capacity 0 returns
// the size; a smaller capacity gives TIFF_OVERFLOW; otherwise the array is
// filled and the size returned. Negative: a reader status.
int qqpltif(PlotState *s, const char *path, int16_t *destination, int capacity, int component);
int vx_tiff_raw5(ImageSource &src, int16_t *destination, int capacity, int component);

// n pixels of a grey row (photometric 1 BlackIsZero, or 0 WhiteIsZero with
// black and white exchanged) of 1, 2, 4 or 8 bits per sample, most
// significant bits first, as RGB triples.
void vx_tiff_grey_row(const uint8_t *row, std::size_t n, uint32_t bits, int photometric, uint8_t *rgb);

// The decoders, exposed for their tests: bytes produced into destination
// (at most capacity); *status 0, TIFF_OVERFLOW or CODEC_NO_MEMORY.
std::size_t qqTiffLZW(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                      int *status);
std::size_t qqTiffPackBits(const uint8_t *source, std::size_t length, uint8_t *destination, std::size_t capacity,
                           int *status);

#endif
