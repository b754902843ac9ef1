// The PDF document layer: the object table, fonts, pages, the document end
// with its cross-reference table, opening and closing a document, the
// memory document and the release of the writer. The streams and the bytes
// of the document are pdf_streams.cpp's.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/numfmt.h"
#include "kernel/clock.h"
#include "kernel/files.h"
#include "kernel/hardware_fonts.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

// Both object tables start with this many entries and grow by as many again: numbers 0 to 99 fit
// at first, and object 100 raises the capacity to 200.
constexpr int kTableStep = 100;
constexpr int kMemoryStep = 512000;

constexpr int kZapfDingbats = 17;
constexpr int kSymbol = 34;

} // namespace

// The kind of an object, or -1 for a number the table does not hold.
int vx_pdf_object_kind(const PdfWriter *w, int n)
{
    // Two limits are tested because object_count keeps rising even when the table could not grow,
    // so it can pass object_capacity. The -1 equals no kind, so the loops that search by kind
    // simply pass over such objects.
    if (w->object_kinds == nullptr || n < 0 || n >= w->object_capacity || n >= w->object_count) return -1;
    return w->object_kinds[n];
}

// The table entry of object n (its kind and the page's content streams);
// its offset is taken when its first line is written (object_header).
int vx_pdf_enter_object(PdfWriter *w, int n, int kind)
{
    int failed = 0;
    if (n >= w->object_capacity && w->object_capacity <= INT_MAX - kTableStep) {
        const int capacity = w->object_capacity + kTableStep;
        int32_t *offsets = static_cast<int32_t *>(std::realloc(w->object_offsets, capacity * sizeof(int32_t)));
        // A successful realloc has already released the old block, so the new pointer is kept even
        // if the second realloc then fails. object_capacity rises only when both arrays have
        // grown, and so is a valid length for either.
        if (offsets != nullptr) w->object_offsets = offsets;
        uint8_t *kinds = offsets != nullptr ? static_cast<uint8_t *>(std::realloc(w->object_kinds, capacity)) : nullptr;
        if (kinds != nullptr) {
            w->object_kinds = kinds;
            w->object_capacity = capacity;
        }
    }
    if (n < w->object_capacity) {
        w->object_kinds[n] = static_cast<uint8_t>(kind);
    } else {
        // The flag stays set until the next document starts, and vx_pdf_close turns it into the
        // NoMemory warning. The object itself is still written.
        w->table_failed = 1;
        failed = 1;
    }
    // write_page uses these two values to choose between a single /Contents reference and an
    // array.
    if (kind == PDF_OBJ_CONTENT) {
        w->page_stream_count += 1;
        w->page_last_stream = n;
    }
    // The count is also the next free object number. It rises after a failure too, so that no
    // later object gets the same number.
    w->object_count += 1;
    return failed;
}

namespace {

// The offset of object n and its first line.
void object_header(PdfWriter *w, int n)
{
    // Taken before the line is put, because the cross-reference entry has to point at the first
    // digit of the object number.
    const int32_t offset = vx_pdf_offset(w);
    if (n < w->object_capacity) w->object_offsets[n] = offset;
    vx_pdf_put(w, TextLine().word(n).add(" 0 obj"));
}

// ---- Fonts, pages and the document end -------------------------------------------

void write_fonts(PdfWriter *w)
{
    for (int i = 0; i < PDF_FONT_COUNT; ++i) {
        // State 1 is a font still to be written. Moving it to 2 keeps a later call from writing a
        // second object for the same font in this document.
        if (w->font_state[i] != 1) continue;
        // The kind carries the font's index, from which write_resources forms the /F name without
        // a further table.
        qqpdfobj(w, w->object_count, PDF_OBJ_FONT + i);
        vx_pdf_put(w, "<< /Type /Font");
        vx_pdf_put(w, "/Subtype /Type1");
        vx_pdf_put(w, TextLine("/BaseFont /").add(vx_pdf_font_name(i)));
        // These two fonts have symbol sets and encodings of their own; WinAnsiEncoding would
        // assign their codes to Latin characters they do not have.
        if (i != kZapfDingbats && i != kSymbol) vx_pdf_put(w, "/Encoding /WinAnsiEncoding");
        vx_pdf_put(w, ">>");
        vx_pdf_put(w, "endobj");
        w->font_state[i] = 2;
    }
}

bool page_has_images(const PdfWriter *w)
{
    for (int n = w->page_first_object; n < w->object_count; ++n)
        if (vx_pdf_object_kind(w, n) == PDF_OBJ_IMAGE) return true;
    return false;
}

// Writes the /Resources dictionary inside the page object that write_page has begun. Fonts and
// images are found by their kind in the object table, so their objects must have been entered
// before.
void write_resources(PdfWriter *w)
{
    const bool text = w->text_used != 0;
    const bool images = page_has_images(w);
    const char *procset = text ? (images ? "/Resources << /ProcSet [/PDF /Text /ImageC]" : "/Resources << /ProcSet [/PDF /Text]")
                               : (images ? "/Resources << /ProcSet [/PDF /ImageC]" : "/Resources << /ProcSet [/PDF]");
    vx_pdf_put(w, procset);
    if (text) {
        vx_pdf_put(w, "/Font <<");
        // The search begins at object 1 and not at the page's first object, since a font is
        // written once per document and may have come with an earlier page.
        for (int n = 1; n < w->object_count; ++n) {
            const int kind = vx_pdf_object_kind(w, n);
            if (kind >= PDF_OBJ_FONT) vx_pdf_put(w, TextLine("/F").num(kind - 9).word(n).add(" 0 R"));
        }
        vx_pdf_put(w, ">>");
    }
    const bool forms = vx_pdf_has_forms(w);
    if (images || forms) {
        vx_pdf_put(w, "/XObject <<");
        // Images are numbered through the whole document, but only those of this page are listed.
        // With two images on the first page and one on the second, the second page lists just
        // /Image3.
        int ordinal = 0;
        for (int n = 1; n < w->object_count; ++n) {
            if (vx_pdf_object_kind(w, n) != PDF_OBJ_IMAGE) continue;
            ordinal += 1;
            if (n >= w->page_first_object) vx_pdf_put(w, TextLine("/Image").num(ordinal).word(n).add(" 0 R"));
        }
        vx_pdf_form_resources(w);
        vx_pdf_put(w, ">>");
    }
    vx_pdf_put(w, ">>");
}

void write_page(PdfWriter *w)
{
    qqpdfobj(w, w->object_count, PDF_OBJ_PAGE);
    vx_pdf_put(w, "<<");
    vx_pdf_put(w, "/Type /Page");
    vx_pdf_put(w, TextLine("/MediaBox [0 0").word(w->media_width).word(w->media_height).add("]"));
    // Object 2 is written only at the document end. The forward reference works because readers
    // find objects through the cross-reference table.
    vx_pdf_put(w, "/Parent 2 0 R");
    if (w->rotate) vx_pdf_put(w, "/Rotate 90");
    write_resources(w);
    if (w->page_stream_count == 1) {
        vx_pdf_put(w, TextLine("/Contents").word(w->page_last_stream).add(" 0 R"));
    } else {
        // A page continued in several content streams lists them by rising object number; a reader
        // treats them as one stream joined in that order.
        vx_pdf_put(w, "/Contents [");
        for (int n = w->page_first_object; n < w->object_count; ++n)
            if (vx_pdf_object_kind(w, n) == PDF_OBJ_CONTENT) vx_pdf_put(w, TextLine().word(n).add(" 0 R"));
        vx_pdf_put(w, "]");
    }
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "endobj");
}

// Record the offset of a reserved object (1 or 2) and write its first line.
void begin_reserved(PdfWriter *w, int n)
{
    // Unlike qqpdfobj this does not enter the object: the count starts at 3 and so already
    // includes 1 and 2, and entering them would count them twice.
    const int32_t offset = vx_pdf_offset(w);
    if (w->object_offsets != nullptr && n < w->object_capacity) w->object_offsets[n] = offset;
    vx_pdf_put(w, TextLine().word(n).add(" 0 obj"));
}

// Must run after the last page object is written, because the /Kids list and its /Count come from
// the page kinds found in the table.
void write_page_tree(PdfWriter *w)
{
    begin_reserved(w, 2);
    vx_pdf_put(w, "<< /Type /Pages /Kids [");
    int pages = 0;
    for (int n = 1; n < w->object_count; ++n) {
        if (vx_pdf_object_kind(w, n) != PDF_OBJ_PAGE) continue;
        vx_pdf_put(w, TextLine().word(n).add(" 0 R"));
        pages += 1;
    }
    vx_pdf_put(w, TextLine("] /Count").word(pages));
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "endobj");
}

// A value of outlines above 0 is the object number of the bookmark tree; 0 leaves the outline
// entries out.
void write_catalog(PdfWriter *w, int outlines)
{
    begin_reserved(w, 1);
    vx_pdf_put(w, "<< /Type /Catalog /Pages 2 0 R");
    if (outlines > 0) {
        vx_pdf_put(w, TextLine("   /Outlines").word(outlines).add(" 0 R"));
        vx_pdf_put(w, "   /PageMode /UseOutlines");
    }
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "endobj");
}

// "D:" and the local time as fourteen digits.
void creation_date(char *out, int size)
{
    std::tm t{};
    vx_clock_now(&t);
    // tm_year counts from 1900 and tm_mon from 0, so March, held as 2, is written as 03. Each
    // qqicha result moves the write position on.
    const int fields[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    int n = qqicha(fields[0], out, size, 4, 1);
    for (int i = 1; i < 6; ++i) n += qqicha(fields[i], out + n, size - n, 2, 1);
}

int write_information(PdfWriter *w)
{
    // The number is read before qqpdfobj raises the count; the trailer needs it for /Info.
    const int n = w->object_count;
    qqpdfobj(w, n, PDF_OBJ_OTHER);
    char date[32];
    creation_date(date, sizeof date);
    vx_pdf_put(w, TextLine("<< /CreationDate (D:").add(date).add(")"));
    vx_pdf_put(w, "/Producer (VEXLAR 10.5)");
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "endobj");
    return n;
}

// Must come last, when the object count is final and every offset is recorded. The count includes
// object 0, the head of the free list: a count of 8 gives the line "0 8", eight entries and /Size
// 8.
void write_xref_and_trailer(PdfWriter *w, int information)
{
    const int start = vx_pdf_offset(w);
    const int count = w->object_count;
    vx_pdf_put(w, "xref");
    vx_pdf_put(w, TextLine("0").word(count));
    // Cross-reference entries have a fixed length of 20 bytes. The text is 19 with its trailing
    // blank, which must stay, and a one-byte line end completes it.
    vx_pdf_put(w, "0000000000 65535 f ");
    for (int n = 1; n < count; ++n) {
        // An object the table could not take is listed as free.
        if (n >= w->object_capacity || w->object_offsets == nullptr) {
            vx_pdf_put(w, "0000000000 65535 f ");
            continue;
        }
        char digits[16];
        qqicha(w->object_offsets[n], digits, sizeof digits, 10, 1);
        vx_pdf_put(w, TextLine(digits).add(" 00000 n "));
    }
    vx_pdf_put(w, "trailer");
    vx_pdf_put(w, TextLine("<< /Size").word(count).add(" /Root 1 0 R /Info").word(information).add(" 0 R"));
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "startxref");
    vx_pdf_put(w, TextLine().word(start));
    vx_pdf_put(w, "%%EOF");
}

// The order matters: the bookmarks come before the catalog, which names their object, and the
// information object before the trailer, which refers to it.
void write_document_end(PdfWriter *w)
{
    write_page_tree(w);
    const int outlines = w->bookmark_count > 0 ? qqpdfmrk(w) : 0;
    write_catalog(w, outlines);
    const int information = write_information(w);
    write_xref_and_trailer(w, information);
}

// ---- Release ---------------------------------------------------------------------

// Drop an open document without finishing it (the writer is being freed).
// Its file is the plot file, which the kernel removes.
void discard_document(PdfWriter *w)
{
    // The file is only forgotten here, not closed. A memory document's block is not released
    // either, so both callers follow with vx_sink_free. qqpdf1 also comes here with a newly zeroed
    // writer, where there is nothing to free.
    w->sink.file = nullptr;
    vx_pdf_free_streams(w);
    w->in_stream = 0;
    vx_pdf_free_bookmarks(w);
    vx_pdf_free_figures(w);
    qqpdfobj(w, -2, 0);
}

// Initialising this constant is what registers qqpfree as a release hook.
const bool g_release_registered = vx_register_release_hook(qqpfree);

} // namespace

// ---- Shared helpers ------------------------------------------------------------

PdfWriter *vx_pdf_open_writer(PlotState *s)
{
    // The writer outlives its documents, so a non-null writer alone does not mean an open one. The
    // object table exists just while a document is open and serves as the sign.
    PdfWriter *w = s != nullptr ? s->pdf_writer : nullptr;
    return (w != nullptr && w->object_offsets != nullptr) ? w : nullptr;
}

// The standard fonts are the PostScript fonts of the kernel's table.
const char *vx_pdf_font_name(int index)
{
    const PsFontInfo *f = index < PDF_FONT_COUNT ? ps_font_info(index) : nullptr;
    return f != nullptr ? f->name : nullptr;
}

// ---- Entries ---------------------------------------------------------------------

int qqpdfobj(PdfWriter *w, int n, int kind)
{
    if (w == nullptr) return 1;
    // -1 replaces the table with a fresh one and -2 only frees it. Numbers from 0 enter an object
    // and write its first line, even when the table has no room and 1 is returned.
    if (n == -1 || n == -2) {
        std::free(w->object_offsets);
        std::free(w->object_kinds);
        w->object_offsets = nullptr;
        w->object_kinds = nullptr;
        w->object_capacity = 0;
        if (n == -2) return 0;
        w->object_offsets = static_cast<int32_t *>(std::calloc(kTableStep, sizeof(int32_t)));
        w->object_kinds = static_cast<uint8_t *>(std::calloc(kTableStep, 1));
        if (w->object_offsets == nullptr || w->object_kinds == nullptr) {
            // One of the two allocations may have succeeded; this call frees it.
            qqpdfobj(w, -2, 0);
            return 1;
        }
        w->object_capacity = kTableStep;
        // Object 0 heads the free list, 1 is kept for the catalog and 2 for the page tree, so
        // ordinary objects begin at 3.
        w->object_count = 3;
        return 0;
    }
    if (w->object_offsets == nullptr || n < 0) return 1;
    const int failed = vx_pdf_enter_object(w, n, kind);
    object_header(w, n);
    return failed;
}

// Runs one step of the document and does nothing when none is open. To finish a page, the content
// stream is ended first (step 1), then fonts and forms are written (2), then the page object (3),
// which refers to them by number. The phase counts only for steps 1 and 5, where 1 begins and any
// other value ends.
void qqpdfadd(PdfWriter *w, int step, int phase)
{
    if (w == nullptr || w->object_offsets == nullptr) return;
    switch (step) {
    case 1:
        if (phase == 1)
            vx_pdf_begin_content(w);
        else
            vx_pdf_end_content(w);
        break;
    case 2:
        write_fonts(w);
        vx_pdf_write_forms(w);
        break;
    case 3:
        write_page(w);
        break;
    case 4:
        write_document_end(w);
        break;
    case 5:
        if (phase == 1)
            vx_pdf_begin_image(w);
        else
            vx_pdf_end_image(w);
        break;
    default:
        break;
    }
}

// Resets the writer for a new document and returns 1 if the object table cannot be allocated. The
// sink is overwritten without being freed, so the caller must have released it.
int vx_pdf_start_document(PdfWriter *w, int width, int height, int mode, int rotate)
{
    w->sink = ByteSink{};
    w->clip_on = 0;
    // Bit 0 of mode asks for compression and bit 1 for a document in memory; mode 3 is both.
    w->compress_wanted = (mode & 1) != 0;
    w->compress = w->compress_wanted;
    w->memory_mode = (mode & 2) != 0;
    w->rotate = rotate != 0;
    for (int i = 0; i < 3; ++i) {
        // No colour component is negative, so -1 matches no real colour.
        w->fill_rgb[i] = -1;
        w->stroke_rgb[i] = -1;
    }
    w->image_count = 0;
    w->image_width = 0;
    w->image_height = 0;
    w->image_mask = 0;
    w->page_number = 1;
    w->stream_fill = 0;
    w->stream_start = 0;
    w->in_stream = 0;
    w->table_failed = 0;
    if (qqpdfobj(w, -1, 0) != 0) return 1;
    w->media_width = width;
    w->media_height = height;
    w->offset = 0;
    w->page_first_object = 1;
    w->page_stream_count = 0;
    w->path_open = 0;
    w->text_used = 0;
    w->text_open = 0;
    w->path_state = 3;
    w->last_point[0] = 0;
    w->last_point[1] = 0;
    w->last_h[0] = 0;
    w->last_h[1] = 0;
    w->path_n = 0;
    w->path_started = 0;
    std::memset(w->font_state, 0, sizeof w->font_state);
    // Width, cap and join must agree with the operators vx_pdf_write_head puts into the first
    // stream. pdf_stroke_pen reports the width and cap from here.
    w->line_width = 0.709;
    w->line_cap = 2;
    w->line_join = 2;
    w->miter_limit = 0;
    w->miter_set = 0;
    w->text_scale = 100;
    return 0;
}

void vx_pdf_write_head(PdfWriter *w)
{
    vx_pdf_put(w, "%PDF-1.3");
    // The content stream is opened before the pen operators, since they are valid only inside one.
    qqpdfadd(w, 1, 1);
    vx_pdf_put(w, "0.709 w");
    vx_pdf_put(w, "2 J");
    vx_pdf_put(w, "2 j");
}

void qqpdf1(PlotState *s, std::FILE *file, int width, int height, int mode, int rotate, int *status)
{
    *status = 0;
    PdfWriter *w = s->pdf_writer;
    if (w == nullptr) {
        // Zeroed memory, so every pointer starts null and discard_document can run on it. The
        // writer is then kept from plot to plot.
        w = static_cast<PdfWriter *>(std::calloc(1, sizeof(PdfWriter)));
        if (w == nullptr) {
            *status = -2;
            return;
        }
        s->pdf_writer = w;
    }
    // A document left open (a plot that never ended) is dropped; an unread
    // memory document goes with the next PDF plot of either mode, so that
    // pdfbuf never pairs it with another document's length.
    discard_document(w);
    vx_sink_free(&w->sink);
    if (vx_pdf_start_document(w, width, height, mode, rotate) != 0) {
        *status = -2;
        return;
    }
    if (w->memory_mode) {
        w->sink = vx_memory_sink(kMemoryStep, kMemoryStep);
        if (!w->sink.ok()) {
            // Dropping the table again marks the document as not open, so vx_pdf_open_writer
            // returns null after the failure.
            qqpdfobj(w, -2, 0);
            *status = -2;
            return;
        }
    } else {
        w->sink = vx_file_sink(file);
        if (w->sink.file == nullptr) {
            qqpdfobj(w, -2, 0);
            *status = -1;
            return;
        }
    }
    vx_pdf_write_head(w);
}

// Completes the last page and the document, then frees all but the sink's memory block, which
// qqpdf6 reads afterwards. A memory document whose sink failed gets no warning here; qqpdf6
// answers -1 for it.
Warning vx_pdf_close(PdfWriter *w)
{
    vx_pdf_finish_image(w);
    // Restores the graphics state saved for the clip. It has to be written before the content
    // stream ends.
    if (w->clip_on) vx_pdf_put(w, "Q");
    w->clip_on = 0;
    if (w->in_stream) qqpdfadd(w, 1, 2);
    qqpdfadd(w, 2, 0);
    qqpdfadd(w, 3, 0);
    qqpdfadd(w, 4, 0);
    Warning warning = Warning::None;
    if (w->sink.file != nullptr) {
        // The kernel closes the plot file and reports a failed write with
        // the file's name and the reason; a document left incomplete for
        // another reason is reported here.
        w->sink.flush();
        if (!w->sink.ok() && w->sink.error != SINK_WRITE_FAILED) warning = Warning::FileError;
        w->sink.file = nullptr;
    }
    // Tested last, so a full object table takes precedence over a file error.
    if (w->table_failed) warning = Warning::NoMemory;
    vx_pdf_free_bookmarks(w);
    vx_pdf_free_streams(w);
    vx_pdf_free_figures(w);
    qqpdfobj(w, -2, 0);
    return warning;
}

// Hands over the memory document. With 5000 bytes held, size 0 returns 5000 and size 4000 gives
// -3, and both keep the document; size 5000 copies it and releases the block. A failed memory sink
// gives -1, and no document gives -2.
void qqpdf6(PlotState *s, char *buffer, int size, int *result)
{
    const PdfWriter *w = s->pdf_writer;
    if (w != nullptr && w->memory_mode && !w->sink.ok()) {
        *result = -1;
        return;
    }
    if (w == nullptr || w->sink.block == nullptr || w->offset <= 0 ||
        static_cast<std::size_t>(w->offset) > w->sink.capacity) {
        *result = -2;
        return;
    }
    if (size == 0) {
        *result = w->offset;
        return;
    }
    if (buffer == nullptr || size < w->offset) {
        *result = -3;
        return;
    }
    std::memcpy(buffer, w->sink.block, static_cast<std::size_t>(w->offset));
    *result = w->offset;
    vx_sink_free(&s->pdf_writer->sink);
}

void qqpfree(PlotState *s)
{
    if (s == nullptr || s->pdf_writer == nullptr) return;
    PdfWriter *w = s->pdf_writer;
    discard_document(w);
    vx_sink_free(&w->sink);
    // The writer came from calloc and no destructor runs, so whatever it owns must be released
    // before this. Clearing the pointer makes a repeated call return at once.
    std::free(w);
    s->pdf_writer = nullptr;
}
