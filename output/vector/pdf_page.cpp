// What a PDF page holds: the page operations (paths, fills, line
// attributes, new pages, placed images, clipping, the close of the
// document), colours, filled rectangles and characters of the standard
// fonts, written as content-stream operators through the document sink.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/hardware_fonts.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "base/path_numbers.h"
#include "kernel/path_runs.h"
#include "kernel/state.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

// Half the length of the stroke that stands for a dot (points).
constexpr float kDot = 0.354f;
constexpr double kDotWidth = 0.708;

// A backslash and the octal code of c.
void octal_escape(TextLine &out, unsigned char c)
{
    char text[4] = {'\\'};
    int n = 1;
    if (c >= 0100) text[n++] = static_cast<char>('0' + (c >> 6));
    if (c >= 010) text[n++] = static_cast<char>('0' + ((c >> 3) & 7));
    text[n++] = static_cast<char>('0' + (c & 7));
    out.add(text, n);
}

// Points of the path kept back when its buffer fills and runs are reduced
// instead of written while this much room is won.
constexpr int kPathRoom = 16;
constexpr int kPathPoints = static_cast<int>(sizeof(PdfWriter::path_x) / sizeof(int64_t));

// "x y m" or "x y l" from hundredths.
void put_hundredths(PdfWriter *w, int64_t x, int64_t y, char op)
{
    char line[2 * (VX_INT_TEXT_SIZE + 8) + 4];
    int n = vx_hundredths_text(x, line);
    line[n++] = ' ';
    n += vx_hundredths_text(y, line + n);
    line[n++] = ' ';
    line[n++] = op;
    vx_pdf_put_text(w, line, n);
}

// Write the buffered points of the path but the last keep, with the runs
// of a dense curve reduced; the kept ones begin the buffer.
void write_points(PdfWriter *w, int keep)
{
    int n = w->path_n;
    if (n >= 7) n = vx_compact_runs(w->path_x, w->path_y, n);
    if (keep > n) keep = n;
    for (int i = 0; i < n - keep; ++i) {
        put_hundredths(w, w->path_x[i], w->path_y[i], w->path_started ? 'l' : 'm');
        w->path_started = 1;
    }
    for (int i = 0; i < keep; ++i) {
        w->path_x[i] = w->path_x[n - keep + i];
        w->path_y[i] = w->path_y[n - keep + i];
    }
    w->path_n = keep;
}

void reset_path(PdfWriter *w)
{
    w->path_open = 0;
    w->path_state = 3;
    w->path_n = 0;
    w->path_started = 0;
}

void end_path(PdfWriter *w)
{
    if (!w->path_open) return;
    write_points(w, 0);
    vx_pdf_put(w, "S");
    reset_path(w);
}

void end_text(PdfWriter *w)
{
    if (!w->text_open) return;
    vx_pdf_put(w, "ET");
    w->text_open = 0;
}

// k of the page operations: the integer part of a + 0.5, kept in range.
int whole(double a)
{
    const double v = a + 0.5;
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(v);
}

int byte_value(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// ---- Paths -----------------------------------------------------------------------

// "x y m" or "x y l": the two numbers to two decimals in their shortest
// form. Markers and long curves are millions of these lines, built here
// without a TextLine; the numbers the fixed-decimals path does not take go
// the general way.
void put_point(PdfWriter *w, double x, double y, char op)
{
    char line[2 * VX_FIXED_TEXT_SIZE + 4];
    const int nx = vx_short_text(x, 2, line);
    if (nx >= 0) {
        line[nx] = ' ';
        const int ny = vx_short_text(y, 2, line + nx + 1);
        if (ny >= 0) {
            int n = nx + 1 + ny;
            line[n++] = ' ';
            line[n++] = op;
            vx_pdf_put_text(w, line, n);
            return;
        }
    }
    const char text[3] = {' ', op, '\0'};
    vx_pdf_put(w, TextLine().word(x, 2).word(y, 2).add(text));
}

// A coordinate in hundredths; one beyond any page is held at 10^10 points,
// so that it never gives a broken number.
int64_t to_hundredths(double v)
{
    int64_t h;
    if (vx_to_hundredths(v, &h)) return h;
    return v < 0 ? -1000000000000 : 1000000000000;
}

void set_current(PdfWriter *w, double a, double b)
{
    w->last_point[0] = static_cast<float>(a);
    w->last_point[1] = static_cast<float>(b);
    w->last_h[0] = to_hundredths(a);
    w->last_h[1] = to_hundredths(b);
}

// A point that rounds to the current one draws nothing, except right after
// a move, where it is a dot.
void draw_to(PdfWriter *w, double a, double b)
{
    const int64_t ha = to_hundredths(a), hb = to_hundredths(b);
    if (ha == w->last_h[0] && hb == w->last_h[1]) {
        if (w->path_state == 2) return;  // a repeated point
        put_point(w, w->last_point[0] - kDot, w->last_point[1], 'm');
        put_point(w, a + kDot, b, 'l');
        w->path_started = 1;
    } else {
        if (w->path_state == 3) {
            w->path_x[0] = w->last_h[0];
            w->path_y[0] = w->last_h[1];
            w->path_n = 1;
        }
        int &n = w->path_n;
        w->path_x[n] = ha;
        w->path_y[n] = hb;
        n += 1;
        if (n == kPathPoints) {
            n = vx_compact_runs(w->path_x, w->path_y, n);
            if (n > kPathPoints - kPathRoom) write_points(w, 2);
        }
    }
    w->path_open = 1;
    set_current(w, a, b);
    w->path_state = 2;
}

void move_to(PdfWriter *w, double a, double b)
{
    set_current(w, a, b);
    w->path_state = 3;
}

void fill_path(PdfWriter *w)
{
    // A fill without a segment has no path to close.
    if (w->path_open) {
        write_points(w, 0);
        vx_pdf_put(w, "h");
        vx_pdf_put(w, "f*");
    }
    reset_path(w);
}

// ---- Filled symbols --------------------------------------------------------------

// The longest figure taken as one element; longer user symbols are drawn
// as outline and polygon.
constexpr int kMaxFigure = 200;

// Hundredths of a point, rounded half away from zero, for the form table.
int32_t hundredths(double v)
{
    const double h = std::round(v * 100.0);
    return h > 1e9 ? 1000000000 : h < -1e9 ? -1000000000 : static_cast<int32_t>(h);
}

// "q 1 0 0 1 x y cm /S<k> Do Q": the form painted with its centre at (x, y).
void paint_form(PdfWriter *w, int form, double x, double y)
{
    char line[2 * VX_FIXED_TEXT_SIZE + 40];
    int n = 0;
    for (const char c : {'q', ' ', '1', ' ', '0', ' ', '0', ' ', '1', ' '}) line[n++] = c;
    const int nx = vx_short_text(x, 2, line + n);
    if (nx >= 0) {
        n += nx;
        line[n++] = ' ';
        const int ny = vx_short_text(y, 2, line + n);
        if (ny >= 0) {
            n += ny;
            TextLine tail(" cm /S");
            tail.num(form).add(" Do Q");
            vx_pdf_put(w, TextLine().add(line, n).add(tail.text(), tail.length()));
            return;
        }
    }
    vx_pdf_put(w, TextLine("q 1 0 0 1").word(x, 2).word(y, 2).add(" cm /S").num(form).add(" Do Q"));
}

// ---- Pages, images and clipping ----------------------------------------------------

void write_clip(PdfWriter *w)
{
    const float *r = w->clip_rect;
    vx_pdf_put(w, "q");
    vx_pdf_put(w, TextLine().word(r[0], 2).word(r[1], 2).add(" m"));
    vx_pdf_put(w, TextLine().word(r[2], 2).word(r[1], 2).add(" l"));
    vx_pdf_put(w, TextLine().word(r[2], 2).word(r[3], 2).add(" l"));
    vx_pdf_put(w, TextLine().word(r[0], 2).word(r[3], 2).add(" l"));
    vx_pdf_put(w, "h W n");
}

// A new page keeps the drawing state: the clip is closed on the old page
// and opened again on the new one, and colours and line attributes are
// written again, since every page starts from the default state.
void new_page(PdfWriter *w)
{
    vx_pdf_finish_image(w);
    if (w->clip_on) vx_pdf_put(w, "Q");
    qqpdfadd(w, 1, 2);
    qqpdfadd(w, 2, 0);
    qqpdfadd(w, 3, 0);
    w->page_number += 1;
    w->page_stream_count = 0;
    w->page_first_object = w->object_count;
    qqpdfadd(w, 1, 1);
    vx_pdf_restore_state(w);
    if (w->clip_on) write_clip(w);
}

void begin_image(PdfWriter *w, double a, double b)
{
    w->image_width = 0;
    w->image_height = 0;
    // Sizes that cannot be held give no image: nothing is written until
    // the next one.
    if (!(a >= 1 && b >= 1 && a < 2147483648.0 && b < 2147483648.0)) return;
    const int64_t width = static_cast<int64_t>(a), height = static_cast<int64_t>(b);
    if (width * height * 3 > INT32_MAX) return;
    w->image_width = static_cast<int32_t>(width);
    w->image_height = static_cast<int32_t>(height);
    qqpdfadd(w, 1, 2);
    qqpdfadd(w, 5, 1);
}

void end_image(PdfWriter *w)
{
    if (!vx_pdf_image_open(w)) return;
    qqpdfadd(w, 5, 2);
    qqpdfadd(w, 1, 1);
    vx_pdf_put(w, "q");
}

// The placement of the image just written (operations 12 to 14 follow its
// data); nothing when the image was refused.
bool image_placed(const PdfWriter *w) { return w->image_width > 0; }

void paint_image(PdfWriter *w, double a, double b)
{
    vx_pdf_put(w, TextLine().word(a, 2).add(" 0 0").word(b, 2).add(" 0 0 cm"));
    vx_pdf_put(w, TextLine("/Image").num(w->image_count).add(" Do"));
    vx_pdf_put(w, "Q");
    w->image_width = 0;
    w->image_height = 0;
}

// Clip on (on) or off. Every "Q" takes back the state of its "q": colours
// and line attributes set inside the clipped section are written again.
void clip(PdfWriter *w, bool on)
{
    if (w->clip_on) {
        vx_pdf_put(w, "Q");
        vx_pdf_restore_state(w);
    }
    w->clip_on = 0;
    if (!on) return;
    write_clip(w);
    w->clip_on = 1;
}

void page_operation(PlotState *s, PdfWriter *w, double a, double b, int op)
{
    switch (op) {
    case PDF_CLOSE: {
        const bool to_file = w->sink.file != nullptr;
        const Warning warning = vx_pdf_close(w);
        if (warning != Warning::None) {
            warnin(s, warning);
            // An incomplete document is not kept.
            if (to_file) vx_plot_file_failed(s);
        }
        return;
    }
    case PDF_LINE_TO:
        if (std::isfinite(a) && std::isfinite(b)) draw_to(w, a, b);
        return;
    case PDF_MOVE_TO:
        if (std::isfinite(a) && std::isfinite(b)) move_to(w, a, b);
        return;
    case PDF_NEW_PAGE:
        new_page(w);
        return;
    case PDF_FILL:
        fill_path(w);
        return;
    case PDF_LINE_WIDTH:
        w->line_width = a;
        vx_pdf_put(w, TextLine().word(a, 3).add(" w"));
        return;
    case PDF_LINE_JOIN:
        w->line_join = whole(a);
        vx_pdf_put(w, TextLine().word(w->line_join).add(" j"));
        return;
    case PDF_LINE_CAP:
        w->line_cap = whole(a);
        vx_pdf_put(w, TextLine().word(w->line_cap).add(" J"));
        return;
    case PDF_MITER_LIMIT:
        w->miter_limit = a;
        w->miter_set = 1;
        vx_pdf_put(w, TextLine().word(a, 3).add(" M"));
        return;
    case PDF_IMAGE_BEGIN:
        begin_image(w, a, b);
        return;
    case PDF_IMAGE_END:
        end_image(w);
        return;
    case PDF_TRANSLATE:
        if (image_placed(w)) vx_pdf_put(w, TextLine("1 0 0 1").word(a, 2).word(b, 2).add(" cm"));
        return;
    case PDF_ROTATE:
        if (image_placed(w)) vx_pdf_put(w, "0 1 -1 0 0 0 cm");
        return;
    case PDF_PAINT_IMAGE:
        if (image_placed(w)) paint_image(w, a, b);
        return;
    case PDF_IMAGE_MASK:
        w->image_mask = whole(a);
        return;
    case PDF_CLIP_CORNER1:
        w->clip_rect[0] = static_cast<float>(a);
        w->clip_rect[1] = static_cast<float>(b);
        return;
    case PDF_CLIP_CORNER2:
        w->clip_rect[2] = static_cast<float>(a);
        w->clip_rect[3] = static_cast<float>(b);
        return;
    case PDF_CLIP:
        clip(w, whole(a) == 0);
        return;
    default:
        return;
    }
}

// While an image's data is being written only its end, the mask and the
// clip corners (which write nothing) are taken; the close and a new page
// end the image first.
bool allowed_during_image(int op)
{
    return op == PDF_CLOSE || op == PDF_NEW_PAGE || op == PDF_IMAGE_END || op == PDF_IMAGE_MASK ||
           op == PDF_CLIP_CORNER1 || op == PDF_CLIP_CORNER2;
}

// The open document of the thread, unless image data is being written.
PdfWriter *drawing_writer(PlotState *s)
{
    PdfWriter *w = vx_pdf_open_writer(s);
    return (w != nullptr && !vx_pdf_image_open(w)) ? w : nullptr;
}

} // namespace

// ---- Shared helpers ------------------------------------------------------------

void vx_pdf_escape_byte(TextLine &out, unsigned char c)
{
    if (c == '(' || c == ')' || c == '\\') {
        octal_escape(out, c);
        return;
    }
    const char text[1] = {static_cast<char>(c)};
    out.add(text, 1);
}

void vx_pdf_colour(PdfWriter *w, const int32_t rgb[3], bool fill)
{
    TextLine line;
    for (int i = 0; i < 3; ++i) {
        const int v = byte_value(rgb[i]);
        if (v == 0)
            line.add("0 ");
        else if (v == 255)
            line.add("1 ");
        else
            line.fix(v / 255.0, 3).add(" ");
    }
    vx_pdf_put(w, line.add(fill ? "rg" : "RG"));
}

void vx_pdf_restore_state(PdfWriter *w)
{
    if (w->stroke_rgb[0] >= 0) vx_pdf_colour(w, w->stroke_rgb, false);
    if (w->fill_rgb[0] >= 0) vx_pdf_colour(w, w->fill_rgb, true);
    vx_pdf_put(w, TextLine().word(w->line_width, 3).add(" w"));
    vx_pdf_put(w, TextLine().word(w->line_cap).add(" J"));
    vx_pdf_put(w, TextLine().word(w->line_join).add(" j"));
    if (w->miter_set) vx_pdf_put(w, TextLine().word(w->miter_limit, 3).add(" M"));
}

// ---- Entries ---------------------------------------------------------------------

void qqpdf2(PlotState *s, double a, double b, int op)
{
    PdfWriter *w = vx_pdf_open_writer(s);
    if (w == nullptr) return;
    if (vx_pdf_image_open(w) && !allowed_during_image(op)) return;
    end_text(w);
    if (op != PDF_LINE_TO && op != PDF_FILL) end_path(w);
    page_operation(s, w, a, b, op);
}

void qqpdf3(PlotState *s, int r, int g, int b, int which)
{
    PdfWriter *w = drawing_writer(s);
    if (w == nullptr) return;
    end_path(w);
    end_text(w);
    int32_t *rgb = which == 1 ? w->fill_rgb : w->stroke_rgb;
    rgb[0] = byte_value(r);
    rgb[1] = byte_value(g);
    rgb[2] = byte_value(b);
    vx_pdf_colour(w, rgb, which == 1);
}

void qqpdf4(PlotState *s, double x, double y, double width, double height)
{
    PdfWriter *w = drawing_writer(s);
    if (w == nullptr) return;
    // The callers have ended paths and text already; a rectangle added to
    // an open path would fill that path too.
    end_path(w);
    end_text(w);
    if (std::fabs(width) < 0.01) {
        x -= kDot;
        width = kDotWidth;
    }
    if (std::fabs(height) < 0.01) {
        y -= kDot;
        height = kDotWidth;
    }
    vx_pdf_put(w, TextLine().word(x, 2).word(y, 2).word(width, 2).word(height, 2).add(" re"));
    vx_pdf_put(w, "f");
}

bool vx_pdf_figure(PlotState *s, const double *a, const double *b, int n, double ca, double cb)
{
    PdfWriter *w = drawing_writer(s);
    if (w == nullptr || n > kMaxFigure) return false;
    for (int i = 0; i < 3; ++i)
        if (w->fill_rgb[i] != w->stroke_rgb[i] || w->fill_rgb[i] < 0) return false;
    // The points the path writer keeps: repeats (in single precision, as
    // it compares them) dropped.
    int keep[kMaxFigure];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(a[i]) || !std::isfinite(b[i])) return false;
        if (m > 0 && static_cast<float>(a[i]) == static_cast<float>(a[keep[m - 1]]) &&
            static_cast<float>(b[i]) == static_cast<float>(b[keep[m - 1]]))
            continue;
        keep[m++] = i;
    }
    if (m < 3) return false;
    end_text(w);
    end_path(w);
    int32_t rel[2 * kMaxFigure];
    for (int i = 0; i < m; ++i) {
        rel[2 * i] = hundredths(a[keep[i]] - ca);
        rel[2 * i + 1] = hundredths(b[keep[i]] - cb);
    }
    const int form = vx_pdf_figure_form(w, rel, m);
    if (form > 0) {
        paint_form(w, form, ca, cb);
    } else {
        for (int i = 0; i < m; ++i) put_point(w, a[keep[i]], b[keep[i]], i == 0 ? 'm' : 'l');
        vx_pdf_put(w, "B*");
    }
    reset_path(w);
    set_current(w, a[keep[m - 1]], b[keep[m - 1]]);
    return true;
}

void qqpdf5(PlotState *s, int code, const double matrix[7], int angle, int font, int size)
{
    PdfWriter *w = drawing_writer(s);
    if (w == nullptr || matrix == nullptr || font < 0 || font >= PDF_FONT_COUNT) return;
    end_path(w);
    const double factor = 100.0 * matrix[6];
    const int scale = std::isfinite(factor) && std::fabs(factor) < 1e9 ? static_cast<int>(factor) : 100;
    // A text object keeps its font, size and horizontal scale.
    if (w->text_open && (font != w->font_index || size != w->font_size || scale != w->text_scale)) end_text(w);
    w->font_index = font;
    w->font_size = size;
    w->text_used = 1;
    if (w->font_state[font] == 0) w->font_state[font] = 1;
    if (!w->text_open) {
        vx_pdf_put(w, "BT");
        vx_pdf_put(w, TextLine("/F").num(font + 1).word(size / 10.0, 1).add(" Tf"));
        vx_pdf_put(w, TextLine().word(scale).add(" Tz"));
        w->text_scale = scale;
        w->text_open = 1;
    }
    TextLine tm;
    if (angle == 0)
        tm.add("1 0 0 1");
    else if (angle == 90)
        tm.add("0 1 -1 0");
    else
        tm.word(matrix[0], 2).word(matrix[1], 2).word(matrix[2], 2).word(matrix[3], 2);
    vx_pdf_put(w, tm.word(matrix[4], 2).word(matrix[5], 2).add(" Tm"));
    // Codes outside the font's printable range are written as a blank.
    TextLine text("(");
    if (code >= 127 && code <= 187)
        octal_escape(text, kIcriso[code - 127]);
    else if (code >= 32 && code <= 126)
        vx_pdf_escape_byte(text, static_cast<unsigned char>(code));
    else
        octal_escape(text, ' ');
    vx_pdf_put(w, text.add(") Tj"));
}

void qqpdf7(PlotState *s, const unsigned char *bytes, int n)
{
    PdfWriter *w = vx_pdf_open_writer(s);
    if (w == nullptr || bytes == nullptr || n <= 0 || !vx_pdf_image_open(w)) return;
    qqpdfbuf(w, reinterpret_cast<const char *>(bytes), n);
}
