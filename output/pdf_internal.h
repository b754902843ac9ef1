// What the PDF writer's own files share: the line builder of the document
// layout, the writer of the thread, and the string escapes.
#ifndef VEXLAR_OUTPUT_PDF_INTERNAL_H
#define VEXLAR_OUTPUT_PDF_INTERNAL_H

#include "kernel/numfmt.h"
#include "kernel/strings.h"
#include "output/pdf.h"

// One line of the document. Every line ends with one line feed. A number
// that follows text gets one blank before it; num0/fix0 append a number
// directly, without the blank. Numbers come from the locale-independent
// formatters.
class PdfLine {
public:
    static constexpr int kLimit = 400;

    PdfLine() { buf_[0] = '\0'; }
    explicit PdfLine(const char *text) : PdfLine() { add(text); }
    PdfLine &add(const char *text)
    {
        qqscat(buf_, text, kLimit);
        return *this;
    }
    PdfLine &num(int v)
    {
        qqicat(buf_, v, kLimit);
        return *this;
    }
    PdfLine &fix(double v, int ndig)
    {
        qqfcat(buf_, v, ndig, kLimit);
        return *this;
    }
    PdfLine &num0(int v)
    {
        char text[16];
        qqicha(v, text, sizeof text, 0, 0);
        return add(text);
    }
    PdfLine &fix0(double v, int ndig)
    {
        char text[64];
        qqfcha(v, ndig, text, sizeof text, 0);
        return add(text);
    }
    // A reference to object n: "n 0 R" (with the blank rule of num).
    PdfLine &ref(int n) { return num(n).add(" 0 R"); }
    // The text so far, for appending helpers (kLimit characters at most).
    char *buffer() { return buf_; }
    // Write the line and its line feed through the sink.
    void put(PdfWriter *w) const;

private:
    char buf_[kLimit + 2];
};

// Write text and a line feed through the sink.
void vx_pdf_put(PdfWriter *w, const char *text);

// The writer of the thread when it holds an open document, else null.
PdfWriter *vx_pdf_open_writer(PlotState *s);

// Append c to a PDF literal string of at most limit characters in out:
// "(", ")" and "\" become a backslash and their octal code (\50, \51,
// \134), every other byte stays.
void vx_pdf_escape_byte(char *out, unsigned char c, int limit);

// Write the graphics state that "Q" or a new page took back: the stroke
// and fill colours and the line attributes as last set.
void vx_pdf_restore_state(PdfWriter *w);

// Write a colour: each component 0 as "0 ", 255 as "1 ", any other as
// v / 255 with three decimals and a blank; then "rg" (fill) or "RG".
void vx_pdf_colour(PdfWriter *w, const int32_t rgb[3], bool fill);

// Close the document: the clip state, the content stream, fonts, page and
// document end; the file, the bookmarks and the object table go. The
// returned warning number (0, 36 or 53) tells how writing went.
int vx_pdf_close(PdfWriter *w);

// An image stream is open (between page operations 10 and 11).
bool vx_pdf_image_open(const PdfWriter *w);
// End an image whose data the caller did not finish and continue the page
// in a new content stream; the image is not painted.
void vx_pdf_finish_image(PdfWriter *w);

// Initialise an allocated writer for a new document (the fields that
// qqpdf1 and the raster page set alike) and create its object table;
// nonzero when memory fails.
int vx_pdf_start_document(PdfWriter *w, int width, int height, int mode, int rotate);
// Write the head of the document: "%PDF-1.3", the first content stream and
// the initial graphics state.
void vx_pdf_write_head(PdfWriter *w);
// Free the bookmarks (titles and array).
void vx_pdf_free_bookmarks(PdfWriter *w);

#endif
