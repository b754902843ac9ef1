// What the image codecs share: the bytes of a file being read (from disk or
// from memory; PNG reads its files whole), the destination of decoded rows,
// the writers' settings and the reading of a region as palette indexes.
//
// A reader decodes from an ImageSource, so the same code reads a file or a
// buffer (the fuzz targets and the damaged-file tests feed buffers). Every
// read is checked against what is there; a reader never trusts a length or
// an offset of the file.
#ifndef VEXLAR_OUTPUT_IMAGE_CODEC_H
#define VEXLAR_OUTPUT_IMAGE_CODEC_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/byte_sink.h"
#include "output/codecs/loaded_image.h"

struct PlotState;
struct WindowRecord;

// Statuses common to the codecs, readers and writers alike (a codec may add
// its own: TIFF_* from -3 down to -12, PNG_* from -21 down).
constexpr int CODEC_OK = 0;
constexpr int CODEC_FILE_ERROR = -1;  // the file cannot be opened, read or written
constexpr int CODEC_NO_MEMORY = -2;   // no memory, or a picture beyond the readers' caps
constexpr int CODEC_MALFORMED = -3;   // damaged, truncated or unsupported content
constexpr int CODEC_BAD_SIZE = -4;    // writers: an empty region, or one or a palette
                                      // beyond what the format can hold

// Pictures larger than this (either side, or in total) are refused with
// CODEC_NO_MEMORY before anything is allocated.
constexpr int64_t CODEC_MAX_SIDE = int64_t{1} << 24;
constexpr int64_t CODEC_MAX_PIXELS = int64_t{1} << 28;
bool vx_image_size_allowed(int64_t width, int64_t height);

// ---- Input ------------------------------------------------------------------
struct ImageSource {
    std::FILE *file = nullptr;      // file mode
    const uint8_t *data = nullptr;  // memory mode
    uint64_t size = 0;              // bytes in the file or buffer
    uint64_t pos = 0;               // next byte to read

    // Copy n bytes from pos and advance; false (and pos at the end) when
    // fewer are there.
    bool read(void *out, std::size_t n);
    // Up to n bytes from pos; returns how many were copied.
    std::size_t read_some(void *out, std::size_t n);
    // The next byte, or -1 at the end.
    int byte();
    // Move to an absolute position; false when it lies beyond the end.
    bool seek(uint64_t at);
    uint64_t left() const { return pos < size ? size - pos : 0; }
};

ImageSource vx_memory_source(const uint8_t *data, std::size_t size);
// Open path for reading; false when it cannot be opened (or measured).
bool vx_open_source(ImageSource *src, const char *path);
void vx_close_source(ImageSource *src);

// Little- and big-endian fields of a byte array.
inline uint32_t vx_le16(const uint8_t *p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
inline uint32_t vx_le32(const uint8_t *p) { return vx_le16(p) | vx_le16(p + 2) << 16; }
inline uint32_t vx_be16(const uint8_t *p) { return uint32_t{p[0]} << 8 | uint32_t{p[1]}; }
inline uint32_t vx_be32(const uint8_t *p) { return vx_be16(p) << 16 | vx_be16(p + 2); }

// ---- Decoded rows -------------------------------------------------------------
// Where a reader puts its rows: plot null loads a new LoadedImage (target
// sizes stored in it); plot set draws each row at (x + column, y + row)
// through vx_row_plot, limited to the target size.
//
// A header alone can declare a picture of hundreds of megabytes that a
// short or damaged file never fills. So the picture of load mode, and a
// plot picture made on demand (RasterPort::make), is not made at begin:
// the rows are held as they arrive (what the picture would drop is not
// held), and the picture is made once they come to an eighth of it, or
// when the decode ends well (finish). A decode that fails costs about what
// it decoded.
struct ImageRows {
    const RasterPort *plot = nullptr;
    int target_width = 0, target_height = 0, x = 0, y = 0;

    ImageRows(const RasterPort *p, int tw, int th, int px, int py)
        : plot(p), target_width(tw), target_height(th), x(px), y(py)
    {
    }
    ~ImageRows();
    ImageRows(const ImageRows &) = delete;
    ImageRows &operator=(const ImageRows &) = delete;

    // Prepare for a picture of width x height, with an alpha channel (load
    // mode keeps it; alpha_ignored as LoadedImage's, plot mode then draws
    // the rows unblended): CODEC_OK or CODEC_NO_MEMORY. Nothing of the
    // picture's size is allocated here.
    int begin(int32_t width, int32_t height, bool with_alpha = false, bool alpha_ignored = false);
    // count RGB pixels (and their alpha bytes, or null) at column col of
    // picture row row.
    void put(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count);
    void put(const uint8_t *rgb, int col, int row, int count) { put(rgb, nullptr, col, row, count); }
    // The decode ended with status: CODEC_OK makes the picture if it is not
    // made yet and hands it the rows held; any other status drops them.
    // Returns the status, or CODEC_NO_MEMORY when the picture or the rows
    // could not be had.
    int finish(int status);
    // Load mode, after finish(CODEC_OK): hand the image out (the caller
    // owns it then).
    LoadedImage *take();

private:
    bool holding() const;
    bool make();
    void hold(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count);
    void write(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count);

    int32_t width_ = 0, height_ = 0;
    bool with_alpha_ = false, alpha_ignored_ = false;
    bool made_ = false, no_memory_ = false;
    LoadedImage *image_ = nullptr;  // load mode, once made
    uint8_t *work_ = nullptr;       // plot mode: 3 x width bytes for blending
    uint8_t *held_ = nullptr;       // the rows held: records of a HeldRun and its bytes
    std::size_t held_size_ = 0, held_room_ = 0;
};

// A decoder over a source, in the shape every codec gives it: plot null
// loads into *loaded (left null on failure).
using ImageDecodeFn = int (*)(ImageSource &src, const RasterPort *plot, int target_width, int target_height, int x,
                              int y, LoadedImage **loaded);
using ImageSizeFn = int (*)(ImageSource &src, int32_t *width, int32_t *height);

// The reader of the image routines (ImageReader's read): open path, decode
// it, and in load mode put the picture into image_loaded (replacing one
// there; left null on failure).
int vx_decode_image_file(ImageDecodeFn decode, PlotState *s, const char *path, const RasterPort *plot,
                         int target_width, int target_height, int x, int y);
// The picture size from the file's header (ImageReader's size).
int vx_image_file_size(ImageSizeFn size, const char *path, int32_t *width, int32_t *height);

// ---- Writers ------------------------------------------------------------------
// Every raster file writer (PNG, BMP, GIF, TIFF, PPM, the PostScript and PDF
// raster pages, the own image format) has one shape, RasterEncoder: it writes
// the region of the picture that pixels reads, with the settings of spec,
// into the sink, and returns CODEC_OK, CODEC_FILE_ERROR after a failed
// write (the file sink is flushed first), CODEC_NO_MEMORY, CODEC_BAD_SIZE
// or a status of its own codec. The raster file output (output/raster/raster_files.cpp)
// fills these settings from the plot; each writer reads the fields of its format.
struct ImageWriteSpec {
    int32_t x = 0, y = 0, width = 0, height = 0;  // region of the picture
    int32_t image_format = 0;    // 0 IND (palette), 1 RGB, 2 BIL (bilevel)
    int32_t bits_per_pixel = 8;  // 8 or less: the picture holds colour indexes
    const int32_t *colour_table = nullptr;  // palette_count packed 0xRRGGBB entries
    int32_t palette_count = 256; // PNG: entries of the palette written (1..256)
    int32_t resolution = 0;      // BMP: pixels per metre; TIFF: per unit
    int32_t resolution_unit = 2; // TIFF: 2 inch, 3 centimetre
    int32_t background = 0;      // colour_background (an index of the table)
    int32_t transparency = 0;    // GIF: 1 marks the background transparent;
                                 // PNG: 1 writes tRNS
    int32_t background_mode = 0; // TIFF bilevel: 2 white page, else black
    // PostScript and PDF raster pages: the paper and its origin on the page,
    // in twentieths of a millimetre (3900 x 5600 at 150, 200 unless the plot
    // sets its hardware page), and PDF stream deflation (1 on).
    int32_t paper_width = 3900, paper_height = 5600, paper_x = 150, paper_y = 200;
    int32_t compress = 0;
    // The own image format writes the picture whole, rows as the memory
    // raster holds them; null for a picture that is not held in memory.
    WindowRecord *held = nullptr;
};

using RasterEncoder = int (*)(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// The region as one palette index per pixel (rows top first) and a palette
// of 256 entries: the picture's own indexes and the colour table when it
// holds indexes (bits_per_pixel 8 or less), else its RGB pixels quantised.
// rgb_out, when not null, receives the RGB pixels read for quantising (null
// when none were read; the caller frees it). Returns CODEC_OK or
// CODEC_NO_MEMORY; *quantised tells which way was taken.
int vx_read_indexed(const ImageWriteSpec &spec, const RasterPort &pixels, uint8_t *index, uint8_t *red,
                    uint8_t *green, uint8_t *blue, bool *quantised, uint8_t **rgb_out);

// Writer statuses: CODEC_OK, CODEC_FILE_ERROR after a failed write (the
// sink is flushed first), CODEC_NO_MEMORY.
int vx_finish_write(ByteSink &sink, int status);

#endif
