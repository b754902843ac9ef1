// The library's own image format: an 80-byte text header and the raw pixel
// rows of a picture, top row first.
//
// Header: "!Bitmap VEXLAR " (15 bytes), a window-system tag of 5 bytes
// ("GL   ", "WIN  ", "VIRT ", "X11  ", "OSX  "), then nine integers, each
// right-aligned in 5 characters and followed by one blank (the ninth
// without), blanks up to byte 80:
//   width, height, colour depth, bytes per row, bits per stored pixel,
//   32, 0, pixel type, palette offset.
// Pixel types: 5 and 6 R, G, B (24-bit rows, or the first three bytes of
// 32-bit pixels); 4 and 7 32-bit pixels B, G, R and a fourth byte; 1 colour
// indexes; 0 screen palette slots (slot o = the palette offset is index 0,
// slot s index 2 (s - o) - 1).
//
// The memory raster writes and loads it with qqvfil, the screen driver a
// window's picture with qqwfil (gui/screen/screen_pixels.cpp).
#ifndef VEXLAR_OUTPUT_IMAGE_FILE_H
#define VEXLAR_OUTPUT_IMAGE_FILE_H

#include <cstdint>
#include <cstdio>

struct ByteSink;
struct ImageWriteSpec;
struct PlotState;
struct RasterPort;

// Status values of qqvfil and the loader.
enum : int {
    IMAGE_FILE_OK = 0,
    IMAGE_FILE_ERROR = 1,     // cannot open, read or write the file
    IMAGE_FILE_NO_MEMORY = 2, // no memory for the row buffers
    IMAGE_FILE_FORMAT = 3,    // wrong magic, unusable header, unsupported bits
    IMAGE_FILE_DEPTH = 4,     // a depth the window cannot take (screens)
};

// Window-system tags of the header.
enum : int { IMAGE_TAG_GL = 0, IMAGE_TAG_WIN = 1, IMAGE_TAG_VIRT = 2, IMAGE_TAG_X11 = 3, IMAGE_TAG_OSX = 4 };

constexpr int kImageHeaderBytes = 80;
constexpr char kImageMagic[] = "!Bitmap VEXLAR ";
// The loader refuses headers beyond these: rows longer than this many bytes,
// or pictures of more rows.
constexpr int32_t kImageFileMaxRowBytes = 1 << 26;
constexpr int32_t kImageFileMaxSide = 1 << 24;

// Write the 80 header bytes with the nine values and the tag (0..4; others
// write "VIRT "). A value too wide for its five characters pushes the rest
// on; 1 when the header does not fit 80 bytes or the write fails, else 0.
int qqWriteImageHeader(std::FILE *f, const int32_t values[9], int tag);
// Read the 80 header bytes: 1 when fewer than 80 bytes can be read or the
// first 14 are not "!Bitmap VEXLAR" (the tag is not compared); 2 when the
// magic is right but nine blank-separated numbers do not follow from byte
// 20 on; else 0 with the nine values.
int qqReadImageHeader(std::FILE *f, int32_t values[9]);

// A picture as the loader sees it: a buffer of height rows of
// bytes_per_row bytes (4 bytes R, G, B, A a pixel when true_colour, else a
// colour index), and the row writer for rows that must be converted (the
// raster's qqDrawRow: rgb 1 R, G, B triples, else indexes; it skips the
// transparent colour and clips to the picture).
struct ImageFileTarget {
    uint8_t *pixels = nullptr;
    int32_t width = 0, height = 0, bytes_per_row = 0;
    bool true_colour = false;
    uint8_t alpha = 255;  // A of the pixels copied in directly
    void *ctx = nullptr;
    void (*draw_row)(void *ctx, const uint8_t *row, int x, int y, int count, int rgb) = nullptr;
    // Every row goes through draw_row: the picture has a layout of its own
    // (a window's pixel copy), pixels is only its presence.
    bool rows_only = false;
};

// Load an own-format file from the open stream f into the picture: the
// smaller of both heights and widths are taken. Returns an IMAGE_FILE_*
// status; a load stops at the first problem and the rows already loaded
// stay (a truncated file gives IMAGE_FILE_ERROR).
int vx_image_file_load(std::FILE *f, const ImageFileTarget &t);

// The memory raster side: mode 0 writes the raster to the open stream f
// (name unused); any other mode opens the file name and loads it into the
// raster. *status receives an IMAGE_FILE_* value.
void qqvfil(PlotState *s, std::FILE *f, const char *name, int mode, int *status);

// The own image format as a raster file writer (the RasterEncoder shape):
// the picture of spec.held written whole, rows as they are held (the region
// and pixels are not used). CODEC_OK without writing when held is null (a
// screen's picture is written by the screen driver), CODEC_FILE_ERROR when
// the raster holds no picture or a write fails, CODEC_NO_MEMORY.
int vx_encode_image_file(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

#endif
