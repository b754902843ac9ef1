// The public routines of the PDF device: pdfmod (options of the next
// document), pdfbuf (read out a document kept in memory) and pdfmrk
// (bookmarks).
#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

extern "C" {

VXL_API void pdfmod(const char *value, const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "pdfmod");
    if (s == nullptr) return;
    const int k = jqqind(s, "COMP+BUFF", 2, keyword);
    if (k == 0) return;
    const int v = jqqind(s, "OFF +ON  ", 2, value);
    if (v == 0) return;
    const int bit = k == 1 ? 1 : 2;
    if (v == 2)
        s->pdf_mode_bits |= bit;
    else
        s->pdf_mode_bits &= ~bit;
}

VXL_API int pdfbuf(char *buffer, int size)
{
    PlotState *s = jqqlev(0, 0, "pdfbuf");
    if (s == nullptr) return 0;
    if (vx_ops(s)->family != DeviceFamily::Pdf) {
        qqerror(s, Warning::NotPdf, "Output format is not PDF");
        return 0;
    }
    if ((s->pdf_mode_bits & 2) == 0) {
        qqerror(s, Warning::PdfBufferOff, "Buffer output is not enabled for PDF");
        return 0;
    }
    int result = 0;
    qqpdf6(s, buffer, size, &result);
    switch (result) {
    case -1:
        // The document could not grow in memory: what is held is incomplete.
        warnin(s, Warning::NoMemory);
        return 0;
    case -2:
        qqerror(s, Warning::PdfBufferEmpty, "Internal PDF buffer is empty");
        return 0;
    case -3:
        qqerror(s, Warning::PdfBufferTooSmall, "Buffer too small for PDF file");
        return 0;
    default:
        return result;
    }
}

VXL_API void pdfmrk(const char *title, const char *level)
{
    PlotState *s = jqqlev(1, 3, "pdfmrk");
    if (s == nullptr) return;
    const int k = jqqind(s, "CHAP+SECT+SUBS+PARA+SUBP", 5, level);
    if (k == 0) return;
    // A bookmark belongs to the PDF document being drawn.
    if (vx_ops(s)->family != DeviceFamily::Pdf || vx_pdf_open_writer(s) == nullptr) {
        qqerror(s, Warning::NotPdf, "Output format is not PDF");
        return;
    }
    int status = 0;
    qqpdf9(s, title, k - 1, &status);
    if (status == 1) warnin(s, Warning::BadParameter);
    if (status == 2) qqerror(s, Warning::BadBookmarks, "Bad structure for bookmarks");
    if (status == 3 || status == 4) warnin(s, Warning::NoMemory);
}

} // extern "C"
