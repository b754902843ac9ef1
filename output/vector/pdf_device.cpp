// The PDF device's table: how the seam, the start and end of a plot, new
// pages and the line attributes reach the page layer (qqpdf2, qqpdf3,
// qqpdf4) and the document layer (qqpdf1).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/page.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/units.h"
#include "output/raster/memory_raster.h"
#include "output/vector/pdf.h"

namespace {

// Points per unit: the page on the paper, in points (DOWN: at most S
// points per tenth of a millimetre).
double pdf_resolution(const PlotState *s)
{
    double p, q;
    vx_paper_sides(s, &p, &q);
    return vx_paper_resolution(s, p * 0.5 * kPointsPerTenth, q * 0.5 * kPointsPerTenth,
                               vx_page_scale(s) * kPointsPerTenth);
}

// The writer creates the document with the page size in points. A
// document kept in memory has no file, so no file name is looked for: a
// file of that name is neither deleted nor a reason to refuse the plot.
int pdf_begin(PlotState *s)
{
    const double res = s->dev_resolution;
    int width, height, rotated;
    vx_pdf_page_size(s, res, &width, &height, &rotated);
    const bool memory = (s->pdf_mode_bits & 2) != 0;
    if (!memory && !vx_open_plot_file(s, "wb")) return -1;
    int status = 0;
    qqpdf1(s, memory ? nullptr : s->file_plot_stream, width, height, s->pdf_mode_bits, rotated, &status);
    if (status != 0) return status == -2 ? static_cast<int>(Warning::NoMemory) : static_cast<int>(Warning::FileError);
    if (s->dev_background_mode != 2) {
        const double w = rotated ? s->page_height : s->page_width;
        const double h = rotated ? s->page_width : s->page_height;
        qqpdf3(s, 0, 0, 0, 1);
        qqpdf4(s, 0, 0, w * res + 1.0, h * res + 1.0);
    }
    return 0;
}

// The writer finishes the document and reports a file that could not be
// written. A PDF kept in memory has no file to name.
int pdf_end(PlotState *s)
{
    qqpdf2(s, 0, 0, PDF_CLOSE);
    return (s->pdf_mode_bits == 2 || s->pdf_mode_bits == 3) ? 0 : 1;
}

// A length in tenths of a millimetre as points, taken through plot units
// and back by the resolution like every length the seam maps for the page.
double points(const PlotState *s, double tenths)
{
    const double r = s->dev_resolution;
    return tenths * 0.5 * kPointsPerInch / (kTenthsPerInch * r) * r;
}

void pdf_line_join_value(PlotState *s, int join) { qqpdf2(s, join, join, PDF_LINE_JOIN); }
void pdf_line_cap_value(PlotState *s, int cap) { qqpdf2(s, cap, cap, PDF_LINE_CAP); }
void pdf_width(PlotState *s, double tenths) { qqpdf2(s, points(s, tenths), 0, PDF_LINE_WIDTH); }

// The page in device coordinates of its own: the new page, its background
// unless it is white, then join, cap and width again.
void pdf_new_page(PlotState *s)
{
    s->coord_internal_flag = 1;
    qqpdf2(s, 0, 0, PDF_NEW_PAGE);
    if (s->dev_background_mode != 2) vx_fill_page(s, 0);
    pdf_line_join_value(s, s->line_join);
    pdf_line_cap_value(s, s->line_cap);
    pdf_width(s, vx_new_page_line_width(s));
    s->coord_internal_flag = 0;
    qqsclr(s, s->colour_current);
}

void pdf_point(PlotState *s, double u, double v, int op) { qqpdf2(s, u, v, op); }

// Fill and stroke colour.
void pdf_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqpdf3(s, c.red, c.green, c.blue, 0);
    qqpdf3(s, c.red, c.green, c.blue, 1);
}

// The pen of the page's strokes: the width last set, in points, and the cap.
bool pdf_stroke_pen(const PlotState *s, double *width, int *cap)
{
    const PdfWriter *w = s->pdf_writer;
    if (w == nullptr) return false;
    *width = w->line_width;
    *cap = w->line_cap;
    return true;
}

// The path of the vertices (origin added in place), filled.
bool pdf_polygon(PlotState *s, double *x, double *y, int n)
{
    for (int i = 0; i < n; ++i) {
        x[i] += s->origin_x;
        y[i] += s->origin_y;
        double u, v;
        vx_map_point(s, DeviceMapping::Paper, x[i], y[i], &u, &v);
        qqpdf2(s, u, v, i == 0 ? PDF_MOVE_TO : PDF_LINE_TO);
    }
    qqpdf2(s, 0, 0, PDF_FILL);
    return true;
}

// A filled symbol as one path, mapped onto the paper.
bool pdf_figure(PlotState *s, const double *u, const double *v, int n, double cx, double cy)
{
    constexpr int kMost = 200;
    if (n > kMost) return false;
    double a[kMost], b[kMost], ca, cb;
    for (int i = 0; i < n; ++i) vx_map_point(s, DeviceMapping::Paper, cx + u[i], cy + v[i], &a[i], &b[i]);
    vx_map_point(s, DeviceMapping::Paper, cx, cy, &ca, &cb);
    return vx_pdf_figure(s, a, b, n, ca, cb);
}

void pdf_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double e[4];
    vx_paper_edges(s, x1, y1, x2, y2, e);
    const double r = s->dev_resolution;
    qqstrk(s);
    qqpdf3(s, c.red, c.green, c.blue, 1);
    qqpdf4(s, e[0] * r, e[1] * r, (e[2] - e[0]) * r, (e[3] - e[1]) * r);
}

// The clip corners on the paper, then the clip switch.
void pdf_clip(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    if (reset == 0) {
        double u, v;
        vx_map_point(s, DeviceMapping::Paper, x1, y1, &u, &v);
        qqpdf2(s, u, v, PDF_CLIP_CORNER1);
        vx_map_point(s, DeviceMapping::Paper, x2, y2, &u, &v);
        qqpdf2(s, u, v, PDF_CLIP_CORNER2);
    }
    qqpdf2(s, reset != 0 ? 1 : 0, 0, PDF_CLIP);
}

// The miter limit is not sent again with a width of linwid.
void pdf_line_width(PlotState *s, int n) { pdf_width(s, s->page_scale_factor * vx_paper_line_width(s, n)); }

void pdf_pen_width(PlotState *s, double x)
{
    pdf_width(s, s->page_scale_factor * vx_paper_pen_width(s, x));
    vx_resend_miter_limit(s);
}

void pdf_line_join(PlotState *s, int join)
{
    pdf_line_join_value(s, join);
    vx_resend_miter_limit(s);
}

// The limit as a length in points: x times the width.
void pdf_miter_limit(PlotState *s, double x)
{
    const double w = 2.0 * std::abs(s->line_width);
    qqpdf2(s, points(s, (w <= 4.0 ? 5.0 : w) * x), 0, PDF_MITER_LIMIT);
}

// PDF pages are white unless filled with colour 0.
bool white_page(const PlotState *s) { return s->dev_background_mode == 2; }

// The image raster painted onto the page as one image.
void place_image(PlotState *s, const PageImage &p)
{
    const double r = s->dev_resolution;
    const int w = p.x2 - p.x1 + 1, h = p.y2 - p.y1 + 1;
    const bool masked = s->image_transparent_colour != -1;
    if (masked) qqpdf2(s, 1, 0, PDF_IMAGE_MASK);
    qqpdf2(s, w + 0.5, h + 0.5, PDF_IMAGE_BEGIN);
    std::vector<uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = p.y1; y <= p.y2; ++y) {
        qqvrdr(s, row.data(), p.x1, y, w, 1, 1);
        qqpdf7(s, row.data(), w * 3);
    }
    qqpdf2(s, 0, 0, PDF_IMAGE_END);
    const double PH = s->page_height;
    if (p.rotated)
        qqpdf2(s, p.yb * r, p.x0 * r, PDF_TRANSLATE);
    else
        qqpdf2(s, p.x0 * r, (PH - p.yb) * r, PDF_TRANSLATE);
    if (p.rotated) qqpdf2(s, 0, 0, PDF_ROTATE);
    qqpdf2(s, p.wd * r, p.ht * r, PDF_PAINT_IMAGE);
    if (masked) qqpdf2(s, 0, 0, PDF_IMAGE_MASK);
}

void white_mask(PlotState *s, bool on) { qqpdf2(s, on ? 1 : 0, 0, PDF_IMAGE_MASK); }

// The page raster of the z-buffer is measured in the device's own units.
constexpr PageImageOps kPdfImages{
    .white_page = white_page,
    .place = place_image,
    .raster_scale = 1.0,
    .white_mask = white_mask,
};

constexpr DeviceOps kPdfOps{
    .family = DeviceFamily::Pdf,
    .mapping = DeviceMapping::Paper,
    .plot_file = PlotFile::Own,
    .bits_per_pixel = 24,
    .white_by_default = true,
    .colour_traits = COLOUR_WHITE_PAGE,
    .pixel_pictures = true,
    .fill_overlap = 1,
    .font_kinds = FONTS_POSTSCRIPT,
    .hardware_font = FONTS_POSTSCRIPT,
    // Points with two decimals: a viewer renders finer than a point.
    .grain = 1.0,
    .finer = true,
    .stroke_pen = pdf_stroke_pen,
    .driver = "vxldrv",
    .driver_paper_options = true,
    .resolution = pdf_resolution,
    .begin_plot = pdf_begin,
    .end_plot = pdf_end,
    .new_page = pdf_new_page,
    .point = pdf_point,
    .colour = pdf_colour,
    .polygon = pdf_polygon,
    .band = pdf_polygon,
    .figure = pdf_figure,
    .box = pdf_box,
    .pixel = qqvpix,
    // The raster behind the images of the PostScript family takes the
    // colour table; a changed table reaches the page as the colour again.
    .colour_table = vx_raster_colour_table,
    .table_changed = vx_reselect_colour,
    .raster_target = &vx_memory_raster_target,
    .image = &kPdfImages,
    .character = vx_pdf_char,
    .line_width = pdf_line_width,
    .pen_width = pdf_pen_width,
    .line_cap = pdf_line_cap_value,
    .line_join = pdf_line_join,
    .miter_limit = pdf_miter_limit,
    .clip = pdf_clip,
};

constexpr DeviceFormat kFormats[] = {{"PDF ", DEV_PDF, "pdf"}, {}};

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_pdf_device_register()
{
    return vx_register_device(DEV_PDF, DEV_PDF, &kPdfOps) && vx_register_formats(kFormats);
}

void vx_pdf_page_size(const PlotState *s, double res, int *width, int *height, int *rotated)
{
    const double w = s->page_width, h = s->page_height;
    *rotated = (w > h && s->page_orientation != 2) ? 1 : 0;
    *width = sat_int((*rotated ? h : w) * res + 1.0);
    *height = sat_int((*rotated ? w : h) * res + 1.0);
}
