// The PDF device (511): a PDF 1.3 document written to a file or kept in
// memory, and the one-page raster PDF of the raster file output.
//
// Two layers share one output sink. The document layer (pdf_document.cpp,
// pdf_streams.cpp, pdf_outline.cpp) owns the object table and the
// cross-reference table, the content and image streams (deflated through
// zlib when the COMP option is on), the fonts, pages, page tree, outlines, catalog,
// information dictionary and trailer. The page layer (pdf_page.cpp) writes
// what a page holds: paths, fills, line attributes, colours, rectangles,
// characters of the standard fonts, clipping and placed images.
//
// Coordinates reaching the page layer are points with the origin at the
// lower-left corner of the MediaBox; a landscape page is drawn turned on a
// portrait MediaBox that carries "/Rotate 90".
//
// The writer keeps no state of its own: everything lives in the PdfWriter
// that the thread's PlotState owns (pdf_writer), created by the first PDF
// plot of the thread, reused by the later ones and freed by qqpfree (a
// release hook runs it when the state record goes).
#ifndef VEXLAR_OUTPUT_PDF_H
#define VEXLAR_OUTPUT_PDF_H

#include <cstdint>
#include <cstdio>

#include "base/byte_sink.h"
#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"

struct PlotState;

// Object kinds of the object table.
enum : int {
    PDF_OBJ_OTHER = 0,    // catalog, page tree, information, stream length
    PDF_OBJ_CONTENT = 1,  // content stream
    PDF_OBJ_PAGE = 2,
    PDF_OBJ_IMAGE = 3,
    PDF_OBJ_FORM = 4,     // a filled symbol drawn at many places
    PDF_OBJ_OUTLINE = 5,
    PDF_OBJ_FONT = 10,    // + standard-font index
};

constexpr int PDF_FONT_COUNT = 35;

// BaseFont name of standard font i (0..34, the PostScript font index);
// null outside the range.
const char *vx_pdf_font_name(int index);

struct PdfBookmark {
    int32_t level;  // 0 CHAP, 1 SECT, 2 SUBS, 3 PARA, 4 SUBP
    int32_t page;   // page number current when it was made
    char *title;    // own copy
};

struct PdfWriter {
    // The document's bytes: the file, or in memory mode a block that grows
    // in steps of 512000 bytes and stays after the document is closed until
    // pdfbuf reads it out. Its error is the first failure: a write to the
    // file, memory that could not grow (SINK_NO_MEMORY), or a document that
    // outgrew the offsets (SINK_TOO_LONG); it is reported when the document
    // is closed or read out.
    ByteSink sink;
    int32_t page_first_object;   // first object of the current page
    int32_t page_stream_count;   // content streams of the current page
    int32_t page_last_stream;    // object number of the latest content stream
    int32_t offset;              // bytes of the document so far
    int32_t object_count;        // next free object number
    int32_t object_capacity;     // entries of the object table
    int32_t media_width, media_height;  // MediaBox in points
    int32_t font_index;          // font of the open text object
    int32_t font_size;           // its size in tenths of a point
    int32_t stream_fill;         // bytes in stream_buffer
    int32_t stream_capacity;     // size of stream_buffer
    int32_t fill_rgb[3];         // last fill colour (-1: none yet)
    int32_t stroke_rgb[3];       // last stroke colour (-1: none yet)
    int32_t image_count;         // image objects of the document
    int32_t image_width, image_height;  // image being written (0: none)
    int32_t page_number;         // current page, from 1
    int32_t bookmark_count;
    int32_t stream_start;        // offset where the open stream's data began
    int32_t *object_offsets;     // by object number
    int32_t image_mask;          // 1: the next image masks white
    float clip_rect[4];          // clip corners x1, y1, x2, y2
    float last_point[2];         // current point
    uint8_t *object_kinds;       // by object number
    uint8_t font_state[PDF_FONT_COUNT];  // 0 unused, 1 used, 2 written
    uint8_t path_open;           // a stroked path is under construction
    uint8_t in_stream;           // a content or image stream is open
    uint8_t text_used;           // characters were drawn in the document
    uint8_t compress;            // the open stream is collected for deflate
    uint8_t compress_wanted;     // the COMP option of this document
    uint8_t text_open;           // a text object (BT) is open
    uint8_t memory_mode;         // the document goes to memory (sink.block)
    uint8_t rotate;              // every page gets "/Rotate 90"
    uint8_t clip_on;             // a clip is active inside "q" ... "Q"
    char *stream_buffer;         // the open compressed stream
    uint8_t path_state;          // 2 drawing, 3 after a move
    PdfBookmark *bookmarks;

    // The graphics state that a "Q" or a new page takes back, written
    // again after them: line width, cap, join and miter limit as last set
    // (the miter limit only once set), and the horizontal scale (Tz) of
    // the open text object.
    double line_width;
    double miter_limit;
    int32_t line_cap, line_join;
    uint8_t miter_set;
    int32_t text_scale;
    // The object table could not grow: the document is incomplete. Reported
    // when it is closed.
    uint8_t table_failed;
    // Kept from stream to stream of a document and freed with it: the
    // allocated size of stream_buffer (stream_capacity is the part in use),
    // the deflater and the buffer of its output.
    int64_t stream_allocated;
    struct libdeflate_compressor *deflater;
    char *packed;
    int64_t packed_allocated;
    // Content streams being deflated by worker threads, written out in
    // order before any later byte of the document (pdf_deflate.cpp); the
    // writing-out is under way (draining).
    struct PdfDeflatePipeline *deflate_pipeline;
    uint8_t draining;
    // The path being drawn: its points not yet written, in hundredths of a
    // point (the resolution of the content), so that the runs of a dense
    // curve are reduced before they are written (kernel/path_runs.h); its
    // "m" is written (path_started); the current point in hundredths.
    int64_t path_x[128], path_y[128];
    int32_t path_n;
    uint8_t path_started;
    int64_t last_h[2];
    // The filled symbols seen in the document, and the forms of those drawn
    // more than once (pdf_figures.cpp); freed with the document.
    struct PdfFigureTable *figures;
};

// ---- Document layer --------------------------------------------------------

// Open a document: file (file mode: the plot file's stream, which the
// kernel closes at vxlfin), MediaBox width and height in points, mode the
// pdf_mode_bits (bit 0 compression, bit 1 kept in memory), rotate 1 for a
// landscape page. *status 0; -1 no file in file mode; -2 no memory for the
// writer, the object table or the memory document.
void qqpdf1(PlotState *s, std::FILE *file, int width, int height, int mode, int rotate, int *status);

// Read out the memory document: size 0 gives its length without changing
// anything; otherwise the document is copied into buffer, freed, and its
// length returned. *result -1 the document could not grow (incomplete), -2
// no memory document, -3 buffer too small.
void qqpdf6(PlotState *s, char *buffer, int size, int *result);

// Append a bookmark of level 0..4 on the current page. *status 0; 1 level
// above 4; 2 an earlier bookmark of some lower level is missing; 3 or 4 no
// memory (array, title); -1 no open document.
void qqpdf9(PlotState *s, const char *title, int level, int *status);

// Free the writer, any document still open and the memory document, and
// clear pdf_writer. Nothing for a null record or writer.
void qqpfree(PlotState *s);

// n -1 creates the object table, n -2 frees it; otherwise begins object n
// (always object_count) of the given kind: records its offset and kind and
// writes "n 0 obj". Returns nonzero when memory fails.
int qqpdfobj(PdfWriter *w, int n, int kind);

// Document steps: 1 content stream (phase 1 begin, 2 end), 2 fonts used and
// not yet written, 3 page object, 4 document end (page tree, outlines,
// catalog, information, cross-reference table, trailer), 5 image object
// (phase 1 begin with image_width x image_height, 2 end).
void qqpdfadd(PdfWriter *w, int step, int phase);

// The output sink: length -1 means a NUL-terminated string.
void qqpdfbuf(PdfWriter *w, const char *bytes, int length);

// Write the outline objects; returns the outline dictionary's number.
int qqpdfmrk(PdfWriter *w);

// Copy n bytes to dest at pos; returns pos + n. destsize 0 only counts
// (pos + n, nothing copied); 0 when pos + n exceeds destsize (or pos is
// negative); pos when n <= 0.
int qqpbuf(unsigned char *dest, int destsize, int pos, const unsigned char *src, int n);

// The next byte (0..255) of file through the 80-byte block: a new block is
// read when pos has reached 80 or refill is 1 (refill is then cleared and
// pos set to 0); of a short last block only the bytes read are served. -1
// when no byte is left.
int qqgbyt(FILE *file, int *refill, int *pos, unsigned char *block);

// ---- Page layer --------------------------------------------------------------
// qqpdf2 (page operations), qqpdf3 (colour) and qqpdf4 (filled rectangle)
// are what the PDF device's table (pdf_device.cpp) calls. Every call does
// nothing without an open document.

// The page operations of qqpdf2(s, a, b, op) (k = int(a + 0.5)).
enum PdfOp : int {
    PDF_CLOSE = 1,         // close the document
    PDF_LINE_TO = 2,       // line to (a, b)
    PDF_MOVE_TO = 3,       // move to (a, b)
    PDF_NEW_PAGE = 4,      // new page
    PDF_FILL = 5,          // close and fill the path (even-odd)
    PDF_LINE_WIDTH = 6,    // line width a (points)
    PDF_LINE_JOIN = 7,     // line join k
    PDF_LINE_CAP = 8,      // line cap k
    PDF_MITER_LIMIT = 9,   // miter limit a (points)
    PDF_IMAGE_BEGIN = 10,  // begin an image of a x b pixels
    PDF_IMAGE_END = 11,    // end the image data
    PDF_TRANSLATE = 12,    // translate by (a, b)
    PDF_ROTATE = 13,       // rotate by 90 degrees
    PDF_PAINT_IMAGE = 14,  // scale by (a, b) and paint the image
    PDF_IMAGE_MASK = 15,   // image_mask = k
    PDF_CLIP_CORNER1 = 16, // clip corner (a, b)
    PDF_CLIP_CORNER2 = 17, // the opposite clip corner
    PDF_CLIP = 18,         // clip on (k 0) or off
};
void qqpdf2(PlotState *s, double x, double y, int op);
// Colour: fill 1 sets the fill colour, 0 the stroke colour.
void qqpdf3(PlotState *s, int r, int g, int b, int fill);
// A filled rectangle: lower left corner (x, y), width and height in points.
void qqpdf4(PlotState *s, double x, double y, double width, double height);
// A filled symbol: the n points (a, b) in points stroked as an open path
// and filled as its closed polygon with one "B*", around the centre (ca,
// cb); a symbol drawn before in the same shape, size and line is painted
// with its form. False, having written nothing, when fill and stroke
// colour differ or the points round to fewer than three.
bool vx_pdf_figure(PlotState *s, const double *a, const double *b, int n, double ca, double cb);

// PDF page size in points for resolution res; rotated is 1 when the
// landscape page is turned onto portrait paper.
void vx_pdf_page_size(const PlotState *s, double res, int *width, int *height, int *rotated);

// One character of a standard font: code (32..126 itself, 127..187 the
// accented letters, others a blank), matrix the text-matrix entries cos,
// sin, -sin, cos, the position x, y in points and the width factor; angle
// in whole degrees; font 0..34; size in tenths of a point.
void qqpdf5(PlotState *s, int code, const double matrix[7], int angle, int font, int size);

// n raw bytes of the open image (rows of R, G, B between operations 10 and
// 11). Bytes beyond the image's width x height x 3 are dropped; outside an
// image nothing is written.
void qqpdf7(PlotState *s, const unsigned char *bytes, int n);

// ---- One-page raster PDF -----------------------------------------------------

// Write the region x, y, width x height (pixels) of a picture, read as RGB
// rows through pixels, as a one-page PDF into sink (a fresh one: the
// document's offsets count from its first byte): the picture fills
// paper_width x paper_height (twentieths of a millimetre), turned when it
// is wider than high. compress 1 deflates the streams. Returns 0; -1 a
// write failed (or the sink goes nowhere); -2 no memory (or a region that
// cannot be held).
int vx_pdf_raster_page(ByteSink &sink, const RasterPort &pixels, int x, int y, int width, int height,
                       int paper_width, int paper_height, int compress);

// The PDF raster file type (the RasterEncoder shape): the region of the
// picture as a one-page PDF on spec's paper (paper_width x paper_height),
// deflated when spec.compress is 1. Returns 0, -1 (a write failed) or -2
// (no memory).
int qqppdf(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels);

// One character of a standard PostScript font as text of the page (the
// character slot of the PDF table): at plot point (x, y), width w.
void vx_pdf_char(PlotState *s, int code, double x, double y, double width);

#endif
