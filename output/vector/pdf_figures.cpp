// Filled symbols drawn once as a form XObject and painted at each place
// where the same symbol (shape, size and line) comes again: a marker of a
// scatter plot costs one short "Do" line instead of its whole path.
//
// The first drawing of a figure is an ordinary path; the second makes the
// form. Forms are written with the fonts after the content of the page
// where they were first wanted, and every later page lists them too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <libdeflate.h>

#include "base/byte_sink.h"
#include "base/path_numbers.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

// Figures remembered per document: markers come in few shapes; a curve
// whose symbol changes all the time gains nothing from more.
constexpr std::size_t kMaxFigures = 64;

struct Figure {
    std::vector<int32_t> rel;  // x, y pairs in hundredths of a point
    double line_width;
    int32_t line_join;
    double miter_limit;
    int32_t number = 0;  // form number once wanted (1, 2, ...), 0: seen once
    int32_t object = 0;  // object number once written
};

} // namespace

struct PdfFigureTable {
    std::vector<Figure> figures;
    int32_t forms = 0;    // forms numbered so far
    bool pending = false; // a numbered form is not written yet
};

namespace {

bool same_line(const Figure &f, const PdfWriter *w)
{
    return f.line_width == w->line_width && f.line_join == w->line_join &&
           (w->line_join != 0 || f.miter_limit == w->miter_limit);
}

// A number of hundredths in its shortest form, with a blank before it.
void add_hundredths(TextLine &line, int64_t v)
{
    char text[VX_FIXED_TEXT_SIZE];
    const int n = vx_short_text(static_cast<double>(v) / 100.0, 2, text);
    if (!line.empty()) line.add(" ");
    if (n >= 0) line.add(text, n);
    else line.fix(static_cast<double>(v) / 100.0, 2);
}

void write_form(PdfWriter *w, Figure &f)
{
    TextLine body;
    const std::size_t n = f.rel.size() / 2;
    int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN};
    for (std::size_t i = 0; i < n; ++i) {
        TextLine point;
        for (int k = 0; k < 2; ++k) {
            const int64_t v = f.rel[2 * i + k];
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
            add_hundredths(point, v);
        }
        body.add(point.text(), point.length()).add(i == 0 ? " m\n" : " l\n");
    }
    body.add("B*\n");
    // The box holds the stroke: half the width beyond the path, or the
    // miter limit's reach for miter joins; generously rounded up.
    const double reach = (f.line_join == 0 ? std::max(f.miter_limit, 10.0) : 2.0) * f.line_width + 2.0;
    const int64_t margin = static_cast<int64_t>(std::ceil(std::min(reach, 1.0e6) * 100.0));
    TextLine head("<< /Type /XObject /Subtype /Form /BBox [");
    TextLine box;
    add_hundredths(box, lo[0] - margin);
    add_hundredths(box, lo[1] - margin);
    add_hundredths(box, hi[0] + margin);
    add_hundredths(box, hi[1] + margin);
    head.add(box.text(), box.length()).add("]");
    if (body.failed()) w->sink.fail(SINK_NO_MEMORY);
    // Deflated like the content when the document is, where it can be.
    const char *data = body.text();
    std::size_t size = static_cast<std::size_t>(body.length());
    std::vector<char> packed;
    if (w->compress_wanted) {
        libdeflate_compressor *c = libdeflate_alloc_compressor(6);
        if (c != nullptr) {
            try {
                packed.resize(libdeflate_zlib_compress_bound(c, size));
                const std::size_t n = libdeflate_zlib_compress(c, data, size, packed.data(), packed.size());
                if (n > 0) {
                    data = packed.data();
                    size = n;
                    head.add(" /Filter /FlateDecode");
                }
            } catch (const std::bad_alloc &) {
            }
            libdeflate_free_compressor(c);
        }
    }
    head.add(" /Length").word(static_cast<int>(size)).add(" >>");
    f.object = w->object_count;
    qqpdfobj(w, w->object_count, PDF_OBJ_FORM);
    vx_pdf_put(w, head);
    vx_pdf_put(w, "stream");
    qqpdfbuf(w, data, static_cast<int>(size));
    vx_pdf_put(w, "endstream");
    vx_pdf_put(w, "endobj");
}

} // namespace

int vx_pdf_figure_form(PdfWriter *w, const int32_t *rel, int n)
{
    if (w->figures == nullptr) {
        w->figures = new (std::nothrow) PdfFigureTable;
        if (w->figures == nullptr) return 0;
    }
    PdfFigureTable &t = *w->figures;
    const std::size_t size = 2 * static_cast<std::size_t>(n);
    for (Figure &f : t.figures) {
        if (f.rel.size() != size || !same_line(f, w) || !std::equal(rel, rel + size, f.rel.begin())) continue;
        if (f.number == 0) {
            f.number = ++t.forms;
            t.pending = true;
        }
        return f.number;
    }
    if (t.figures.size() >= kMaxFigures) return 0;
    try {
        Figure f;
        f.rel.assign(rel, rel + size);
        f.line_width = w->line_width;
        f.line_join = w->line_join;
        f.miter_limit = w->miter_limit;
        t.figures.push_back(std::move(f));
    } catch (const std::bad_alloc &) {
    }
    return 0;
}

void vx_pdf_write_forms(PdfWriter *w)
{
    if (w->figures == nullptr || !w->figures->pending) return;
    // In the order of their numbers, so that the file reads in order.
    std::vector<Figure *> wanted;
    for (Figure &f : w->figures->figures)
        if (f.number > 0 && f.object == 0) wanted.push_back(&f);
    std::sort(wanted.begin(), wanted.end(), [](const Figure *a, const Figure *b) { return a->number < b->number; });
    for (Figure *f : wanted) write_form(w, *f);
    w->figures->pending = false;
}

bool vx_pdf_has_forms(const PdfWriter *w)
{
    if (w->figures == nullptr) return false;
    for (const Figure &f : w->figures->figures)
        if (f.object > 0) return true;
    return false;
}

void vx_pdf_form_resources(PdfWriter *w)
{
    if (w->figures == nullptr) return;
    std::vector<const Figure *> written;
    for (const Figure &f : w->figures->figures)
        if (f.object > 0) written.push_back(&f);
    std::sort(written.begin(), written.end(), [](const Figure *a, const Figure *b) { return a->number < b->number; });
    for (const Figure *f : written) vx_pdf_put(w, TextLine("/S").num(f->number).word(f->object).add(" 0 R"));
}

void vx_pdf_free_figures(PdfWriter *w)
{
    delete w->figures;
    w->figures = nullptr;
}
