// PNG files: the writer of the page raster, the reader of image files, the
// CRC-32 of the format and the byte-order helpers of the binary writers.
//
// The writer is a small encoder over a byte sink, so the same code fills a
// file or a caller's memory buffer; it reads its pixels through a
// RasterPort (output/codecs/loaded_image.h) and never touches the device state.
// The reader decodes into a LoadedImage or straight through a RasterPort.
// zlib does the deflate and inflate work.
#ifndef VEXLAR_OUTPUT_PNG_H
#define VEXLAR_OUTPUT_PNG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/byte_sink.h"
#include "kernel/numeric.h"
#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"

struct PlotState;

// ---- Status codes ---------------------------------------------------------
// The PNG codec reports the statuses of the codec family (CODEC_OK,
// CODEC_FILE_ERROR, CODEC_NO_MEMORY, CODEC_MALFORMED for damaged or
// truncated data, CODEC_BAD_SIZE for a region the writer cannot write) and
// these of its own. The page writer reports CODEC_FILE_ERROR as warning 36,
// CODEC_NO_MEMORY and CODEC_BAD_SIZE as warning 53 and any other non-zero
// status as message 126 "ZLIB error"; the image routines report
// CODEC_FILE_ERROR as warning 36, CODEC_NO_MEMORY as warning 53 and other
// negative values as message 123 "Syntax error in image file".
constexpr int PNG_ZLIB_INIT = -21;       // deflateInit / inflateInit failed
constexpr int PNG_DEFLATE_FAILED = -22;  // writer: deflate did not finish
constexpr int PNG_DEFLATE_END = -23;     // writer: deflateEnd failed
constexpr int PNG_INFLATE_END = -24;     // reader: inflateEnd failed
constexpr int PNG_BAD_INDEX = -25;       // reader: a palette index beyond PLTE

// The reader refuses pictures larger than this (either side, and in total);
// such sizes give CODEC_NO_MEMORY before anything is allocated.
constexpr int32_t PNG_MAX_SIDE = 1 << 24;
constexpr std::size_t PNG_MAX_PIXELS = std::size_t{1} << 28;

// ---- Writer ---------------------------------------------------------------
// The writer puts its bytes into a ByteSink (base/byte_sink.h): a file, or
// a caller's buffer (capacity 0 only counts). The sink remembers its first
// failure; later puts do nothing. Of the ImageWriteSpec it reads the region,
// image_format (1 RGB: truecolour; 0 IND, 2 BIL: palette), bits_per_pixel
// (8 or less: the picture holds colour indexes), transparency (1: tRNS,
// white or palette entry 0), colour_table and palette_count.
// Write the region as a PNG into the sink (signature, IHDR, PLTE for
// palette images, tRNS when asked, one IDAT, IEND): the RasterEncoder
// shape. Returns CODEC_OK or a negative status: CODEC_BAD_SIZE (before
// anything is written) for an empty region or a palette_count outside
// 1..256, and after the header for rows beyond what zlib and a PNG chunk
// hold; a sink failure stops the write early and is left in the sink (a
// failed write gives CODEC_FILE_ERROR).
int qqppng(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// Buffer mode as rbfpng needs it: the PNG length; with capacity 0 (or a
// null buffer) nothing is written and the length needed is returned; 0 when
// the PNG does not fit (negative capacities too), nothing being written past
// the capacity; a negative status on failure (an empty region gives
// CODEC_BAD_SIZE, a palette image without a colour table to take its
// palette from CODEC_NO_MEMORY).
int32_t vx_png_to_buffer(uint8_t *buffer, int32_t capacity, const ImageWriteSpec &spec, const RasterPort &pixels);
// The same, reporting failures as rbfpng does: message 125 "Buffer too small
// for PNG file", warning 53 (no memory or a bad size), warning 36, or
// message 126 "ZLIB error"; returns 0 then.
int32_t vx_png_to_buffer_report(PlotState *s, uint8_t *buffer, int32_t capacity, const ImageWriteSpec &spec,
                                const RasterPort &pixels);

// ---- Reader ---------------------------------------------------------------
// Decode a PNG held in memory. plot null: load mode, *loaded receives a new
// LoadedImage (target sizes stored in it) when the status is CODEC_OK. plot
// set: each row is drawn at (x, y + row) through vx_row_plot, limited to the
// target size (alpha blended unless the file has a background colour).
// Returns CODEC_OK or a negative status; a failed load leaves *loaded null.
int vx_png_decode(const uint8_t *data, std::size_t size, const RasterPort *plot, int target_width,
                  int target_height, int x, int y, LoadedImage **loaded);
// The same for a file: CODEC_FILE_ERROR when it cannot be opened or read.
int vx_png_decode_file(const char *path, const RasterPort *plot, int target_width, int target_height, int x,
                       int y, LoadedImage **loaded);
// The picture size from the file's signature and IHDR: CODEC_OK, or
// CODEC_FILE_ERROR, CODEC_MALFORMED (no PNG, a damaged header, or image data
// too short to fill the picture, as the decoder judges it) or
// CODEC_NO_MEMORY (sizes the reader refuses); 0 x 0 unless CODEC_OK.
int vx_png_size_file(const char *path, int32_t *width, int32_t *height);
// The reader of the image routines. plot null loads into image_loaded
// (replacing any image there; on failure image_loaded is left null).
int qqpipng(PlotState *s, const char *path, const RasterPort *plot, int target_width, int target_height, int x,
            int y);

// ---- CRC and byte order ---------------------------------------------------
// CRC-32 of the PNG format over n bytes; 0 for n 0; n -1 is the end-of-write
// call of the writers, which releases nothing (the table is a constant).
uint32_t qqpcrc(const uint8_t *bytes, int32_t n);
// Continue a CRC: crc is the running value before the final complement
// (start with 0xFFFFFFFF, complement at the end).
uint32_t vx_crc_update(uint32_t crc, const uint8_t *bytes, std::size_t n);
// The byte swaps qqpswp and qqpswp2 live with the numeric helpers
// (kernel/numeric.h).
// Exchange the first and third byte of n RGB triples in place.
void qqswprgb(uint8_t *rgb, int32_t n);

#endif
