// PNG files: the writer of the page raster, the reader of image files, the
// CRC-32 of the format and the byte-order helpers of the binary writers.
//
// The writer is a small encoder over a byte sink, so the same code fills a
// file or a caller's memory buffer; it reads its pixels through a
// RasterPort (output/loaded_image.h) and never touches the device state.
// The reader decodes into a LoadedImage or straight through a RasterPort.
// zlib does the deflate and inflate work.
#ifndef VEXLAR_OUTPUT_PNG_H
#define VEXLAR_OUTPUT_PNG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernel/numeric.h"
#include "kernel/byte_sink.h"
#include "output/loaded_image.h"

struct PlotState;

// ---- Status codes ---------------------------------------------------------
// The page writer reports -1 as warning 36, -2 as warning 53 and any other
// non-zero status as message 126 "ZLIB error"; the image routines report
// -1 as warning 36, -2 as warning 53 and other negative values as message
// 123 "Syntax error in image file".
constexpr int PNG_OK = 0;
constexpr int PNG_FILE_ERROR = -1;     // cannot open, read or write the file
constexpr int PNG_NO_MEMORY = -2;      // no memory, or sizes beyond what is held
constexpr int PNG_ZLIB_INIT = -3;      // deflateInit / inflateInit failed
constexpr int PNG_ZLIB_DATA = -4;      // deflate did not finish; damaged or
                                       // truncated data or header (reader)
constexpr int PNG_DEFLATE_END = -5;    // writer: deflateEnd failed
constexpr int PNG_INFLATE_END = -6;    // reader: inflateEnd failed
constexpr int PNG_BAD_INDEX = -7;      // reader: a palette index beyond PLTE

// The reader refuses pictures larger than this (either side, and in total);
// such sizes give PNG_NO_MEMORY before anything is allocated.
constexpr int32_t PNG_MAX_SIDE = 1 << 24;
constexpr std::size_t PNG_MAX_PIXELS = std::size_t{1} << 28;

// ---- Byte sink --------------------------------------------------------------
// The writer puts its bytes into a ByteSink (kernel/byte_sink.h): a file, or
// a caller's buffer (capacity 0 only counts). The sink remembers its first
// failure; later puts do nothing.
using PngSink = ByteSink;

// ---- Writer ---------------------------------------------------------------
struct PngWriteSpec {
    int32_t x = 0, y = 0, width = 0, height = 0;  // region of the picture
    int32_t image_format = 0;     // 1 RGB: truecolour; 0 IND, 2 BIL: palette
    int32_t bits_per_pixel = 8;   // 8 or less: the picture holds colour indexes
    int32_t transparency = 0;     // 1: write tRNS (white, or palette entry 0)
    const int32_t *colour_table = nullptr;  // packed 0xRRGGBB, palette_count entries
    int32_t palette_count = 256;
};

// Write the region as a PNG into the sink (signature, IHDR, PLTE for
// palette images, tRNS when asked, one IDAT, IEND). Returns PNG_OK or a
// negative status; a sink failure stops the write early and is left in the
// sink (a failed write gives PNG_FILE_ERROR).
int qqppng(PngSink &sink, const PngWriteSpec &spec, const RasterPort &pixels);

// Buffer mode as rbfpng needs it: the PNG length; with capacity 0 (or a
// null buffer) nothing is written and the length needed is returned; 0 when
// the PNG does not fit (negative capacities too), nothing being written past
// the capacity; a negative status on failure (an empty region, or a palette
// image without a colour table to take its palette from, gives
// PNG_NO_MEMORY).
int32_t vx_png_to_buffer(uint8_t *buffer, int32_t capacity, const PngWriteSpec &spec, const RasterPort &pixels);
// The same, reporting failures as rbfpng does: message 125 "Buffer too small
// for PNG file", warning 53, or message 126 "ZLIB error"; returns 0 then.
int32_t vx_png_to_buffer_report(PlotState *s, uint8_t *buffer, int32_t capacity, const PngWriteSpec &spec,
                                const RasterPort &pixels);

// ---- Reader ---------------------------------------------------------------
// Decode a PNG held in memory. plot null: load mode, *loaded receives a new
// LoadedImage (target sizes stored in it) when the status is PNG_OK. plot
// set: each row is drawn at (x, y + row) through vx_row_plot, limited to the
// target size (alpha blended unless the file has a background colour).
// Returns PNG_OK or a negative status; a failed load leaves *loaded null.
int vx_png_decode(const uint8_t *data, std::size_t size, const RasterPort *plot, int target_width,
                  int target_height, int x, int y, LoadedImage **loaded);
// The same for a file: PNG_FILE_ERROR when it cannot be opened or read.
int vx_png_decode_file(const char *path, const RasterPort *plot, int target_width, int target_height, int x,
                       int y, LoadedImage **loaded);
// The picture size from the file's signature and IHDR alone: PNG_OK, or
// PNG_FILE_ERROR, PNG_ZLIB_DATA (no PNG, a damaged header) or
// PNG_NO_MEMORY (sizes the reader refuses); 0 x 0 unless PNG_OK.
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
