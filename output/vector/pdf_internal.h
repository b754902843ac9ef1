// What the PDF writer's own files share: the line output of the document
// layout, the writer of the thread, and the string escapes.
#ifndef VEXLAR_OUTPUT_PDF_INTERNAL_H
#define VEXLAR_OUTPUT_PDF_INTERNAL_H

#include "base/byte_sink.h"
#include "kernel/messages.h"
#include "output/vector/pdf.h"

// Write text (or a line) and a line feed through the sink. The lines of
// the document put numbers as words (TextLine::word: one blank before each
// unless it starts the line).
void vx_pdf_put(PdfWriter *w, const char *text);
void vx_pdf_put(PdfWriter *w, const TextLine &line);
// The n bytes of text (no line feed among them) and a line feed.
void vx_pdf_put_text(PdfWriter *w, const char *text, int n);

// The writer of the thread when it holds an open document, else null.
PdfWriter *vx_pdf_open_writer(PlotState *s);

// Append c to a PDF literal string in out: "(", ")" and "\" become a
// backslash and their octal code (\50, \51, \134), every other byte stays.
void vx_pdf_escape_byte(TextLine &out, unsigned char c);

// Write the graphics state that "Q" or a new page took back: the stroke
// and fill colours and the line attributes as last set.
void vx_pdf_restore_state(PdfWriter *w);

// Write a colour: each component 0 as "0 ", 255 as "1 ", any other as
// v / 255 with three decimals and a blank; then "rg" (fill) or "RG".
void vx_pdf_colour(PdfWriter *w, const int32_t rgb[3], bool fill);

// Close the document: the clip state, the content stream, fonts, page and
// document end; the file, the bookmarks and the object table go. The
// returned warning (None, FileError or NoMemory) tells how writing went.
[[nodiscard]] Warning vx_pdf_close(PdfWriter *w);

// An image stream is open (between page operations 10 and 11).
bool vx_pdf_image_open(const PdfWriter *w);
// End an image whose data the caller did not finish and continue the page
// in a new content stream; the image is not painted.
void vx_pdf_finish_image(PdfWriter *w);

// Initialise an allocated writer for a new document (the fields that
// qqpdf1 and the raster page set alike) and create its object table;
// nonzero when memory fails.
[[nodiscard]] int vx_pdf_start_document(PdfWriter *w, int width, int height, int mode, int rotate);
// Write the head of the document: "%PDF-1.3", the first content stream and
// the initial graphics state.
void vx_pdf_write_head(PdfWriter *w);
// Free the stream buffers and the deflater of a document.
void vx_pdf_free_streams(PdfWriter *w);
// Free the bookmarks (titles and array).
void vx_pdf_free_bookmarks(PdfWriter *w);

// ---- Objects and streams (pdf_document.cpp, pdf_streams.cpp) -----------------

// The kind of object n, or -1 for a number the table does not hold.
int vx_pdf_object_kind(const PdfWriter *w, int n);
// The table entry of object n (its kind and the page's content streams);
// its offset is taken when its first line is written. Nonzero when the
// table could not take it (the document is then marked incomplete).
int vx_pdf_enter_object(PdfWriter *w, int n, int kind);
// The document's length so far, once the streams in flight are written.
int32_t vx_pdf_offset(PdfWriter *w);
// Begin and end a content stream or an image stream (qqpdfadd steps 1
// and 5).
void vx_pdf_begin_content(PdfWriter *w);
void vx_pdf_end_content(PdfWriter *w);
void vx_pdf_begin_image(PdfWriter *w);
void vx_pdf_end_image(PdfWriter *w);

// ---- Filled symbols drawn as forms (pdf_figures.cpp) ------------------------

// The form of a figure: its n points relative to its centre in hundredths
// of a point (x, y pairs, repeats already dropped) and the line that
// strokes it. Returns the form's number (1, 2, ...) when the same figure
// was drawn before, so that this one is painted with the form; 0 the first
// time (the figure is remembered and drawn as a path), or when the table is
// full or memory fails.
int vx_pdf_figure_form(PdfWriter *w, const int32_t *rel, int n);
// Write the form objects wanted since the last call (after a page's
// content streams, with its fonts).
void vx_pdf_write_forms(PdfWriter *w);
// Forms written so far: the page's XObject entries "/S<k> <object> 0 R".
bool vx_pdf_has_forms(const PdfWriter *w);
void vx_pdf_form_resources(PdfWriter *w);
// Free the table.
void vx_pdf_free_figures(PdfWriter *w);

// ---- Content streams deflated by worker threads (pdf_deflate.cpp) ----------

// A stream handed back in order: its zlib stream (packed_size bytes, -1
// when deflate failed), its collected bytes, and the content object that
// continues the page after it. The buffers stay until the next start.
struct PdfDeflated {
    const char *packed;
    int64_t packed_size;
    const char *raw;
    int32_t fill;
    int32_t next_object;
};

// Hand the collected content stream (stream_buffer, stream_fill) to a
// worker; the writer gets an empty buffer of capacity bytes for the
// content object next_object. False (nothing changed) when every slot is
// in flight, or memory or a thread cannot be had.
bool vx_pdf_deflate_start(PdfWriter *w, int next_object, int32_t capacity);
// Every slot is in flight: the oldest stream must be written out first.
bool vx_pdf_deflate_full(const PdfWriter *w);
// Streams in flight.
int vx_pdf_deflate_pending(const PdfWriter *w);
// Wait for the oldest stream in flight and hand it back; false when none.
bool vx_pdf_deflate_next(PdfWriter *w, PdfDeflated *out);
// Wait for every worker and free the slots (the streams are dropped).
void vx_pdf_deflate_release(PdfWriter *w);

#endif
