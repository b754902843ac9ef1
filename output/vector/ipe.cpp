// The IPE writer: the document, its paths, rectangles, polygons, labels and
// pages, and the device's table.
#include "output/vector/ipe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/clock.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/hardware_fonts.h"
#include "kernel/line_styles.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"
#include "kernel/units.h"
#include "output/vector/postscript.h"
#include "output/vector/svg.h"

namespace {

// ---- Small pieces ------------------------------------------------------------------

// Room for the longest colour text, "0.502 0.502 0.502", and its NUL.
constexpr int kColourText = 24;

void add_colour(TextLine &line, int r, int g, int b)
{
    char text[kColourText];
    qqipec(r, g, b, text, kColourText);
    line.add(text);
}

void add_current_colour(TextLine &line, const PlotState *s)
{
    add_colour(line, s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2]);
}

// "x y m" or "x y l" with one decimal.
void add_path_point(TextLine &line, double x, double y, const char *op)
{
    line.fix(x, 1).add(" ").fix(y, 1).add(" ").add(op).add("\n");
}

// The pending path, stroked, when it has two points or more.
void write_path(PlotState *s)
{
    const int n = s->svg_path_n;
    if (n < 2) return;
    TextLine line("<path layer=\"alpha\" stroke=\"");
    add_current_colour(line, s);
    line.add("\" pen=\"").fix(s->svg_pen_width, 3).add("\">\n");
    for (int i = 0; i < n; ++i) add_path_point(line, s->svg_path_x[i], s->svg_path_y[i], i == 0 ? "m" : "l");
    vx_plot_write(s, line.add("</path>\n"));
}

// The page in points; a portrait page (PORT) lies with its sides exchanged,
// as the coordinates do.
void page_size(const PlotState *s, int *w, int *h)
{
    double pw = s->page_width, ph = s->page_height;
    if (s->page_orientation == 1) std::swap(pw, ph);
    *w = sat_int(pw * s->dev_resolution + 0.5);
    *h = sat_int(ph * s->dev_resolution + 0.5);
}

void write_head(PlotState *s)
{
    TextLine head("<?xml version=\"1.0\"?>\n");
    head.add("<!DOCTYPE ipe SYSTEM \"ipe.dtd\">\n");
    head.add("<ipe version=\"70010\" creator=\"Vexlar ").fix(getver(), 1, 4).add("\">\n");
    std::tm t{};
    vx_clock_now(&t);
    TextLine stamp("D:");
    stamp.num(t.tm_year + 1900, 4, 1).num(t.tm_mon + 1, 2, 1).num(t.tm_mday, 2, 1);
    stamp.num(t.tm_hour, 2, 1).num(t.tm_min, 2, 1).num(t.tm_sec, 2, 1);
    head.add("<info created=\"").add(stamp.text()).add("\" modified=\"").add(stamp.text()).add("\"/>\n");
    head.add("<preamble>\\usepackage{times,graphicx}</preamble>\n");
    head.add("<ipestyle name=\"basic\">\n");
    int w, h;
    page_size(s, &w, &h);
    head.add("<layout paper=\"").num(w).add(" ").num(h).add("\" frame=\"").num(w).add(" ").num(h);
    head.add("\" origin=\"0 0\"/>\n");
    head.add("</ipestyle>\n<page>\n<layer name=\"alpha\"/>\n<view layers=\"alpha\" active=\"alpha\"/>\n");
    vx_plot_write(s, head);
}

// One byte of Latin-1 as UTF-8, the encoding of the document.
void add_utf8(TextLine &line, int latin1)
{
    if (latin1 < 128) {
        const char c = static_cast<char>(latin1);
        line.add(&c, 1);
        return;
    }
    const char two[2] = {static_cast<char>(0xC0 | (latin1 >> 6)), static_cast<char>(0x80 | (latin1 & 0x3F))};
    line.add(two, 2);
}

// A character as label text: the characters that TeX or the markup would
// take as commands escaped, the library's accented letters by the table,
// codes the fonts lack as a blank.
void add_label_char(TextLine &line, int code)
{
    switch (code) {
    case '<': line.add("\\textless"); return;
    case '>': line.add("\\textgreater"); return;
    case '\\': line.add("\\textbackslash"); return;
    case '~': line.add("\\textasciitilde"); return;
    case '^': line.add("\\textasciicircum"); return;
    case '&': line.add("\\&amp;"); return;
    case '{':
    case '}':
    case '$':
    case '%':
    case '#':
    case '_': {
        const char escaped[2] = {'\\', static_cast<char>(code)};
        line.add(escaped, 2);
        return;
    }
    default: break;
    }
    if (code >= 32 && code <= 126)
        add_utf8(line, code);
    else if (code >= 127 && code <= 186)
        add_utf8(line, kIcriso[code - 127]);
    else
        line.add(" ");
}

// ---- The device's slots ------------------------------------------------------------

// Points per plot unit at scale S.
double ipe_resolution(const PlotState *s) { return vx_page_scale(s) * kPointsPerTenth; }

int ipe_begin(PlotState *s)
{
    qqipe2(s, 0, 0, PATH_HEAD);
    return s->svg_path_x == nullptr ? 53 : 0;
}

int ipe_end(PlotState *s)
{
    qqipe2(s, 0, 0, PATH_END);
    return 1;
}

// The pending path, then the next page element.
void ipe_new_page(PlotState *s)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    vx_plot_write(s, "</page>\n<page>\n");
}

void ipe_point(PlotState *s, double u, double v, int op) { qqipe2(s, u, v, op); }

void ipe_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqipe3(s, c.red, c.green, c.blue);
}

// A path element filled (and with `stroked` also outlined) in
// svg_colour_rgb, after the writer's pending path; the vertices as the
// polygon of SVG, the first again at the end.
bool ipe_path(PlotState *s, double *x, double *y, int n, bool stroked)
{
    if (stroked && !vx_polygon_in_window(s, x, y, n)) return false;
    qqipe2(s, 0, 0, PATH_FLUSH);
    TextLine line("<path layer=\"alpha\" fill=\"");
    add_current_colour(line, s);
    if (stroked) {
        line.add("\" stroke=\"");
        add_current_colour(line, s);
    }
    line.add("\">\n");
    for (int i = 0; i <= n; ++i) {
        const int k = i < n ? i : 0;
        double u, v;
        vx_map_point(s, DeviceMapping::Upright, x[k] + s->origin_x, y[k] + s->origin_y, &u, &v);
        add_path_point(line, u, v, i == 0 ? "m" : "l");
    }
    vx_plot_write(s, line.add("</path>\n"));
    return true;
}

bool ipe_polygon(PlotState *s, double *x, double *y, int n) { return ipe_path(s, x, y, n, true); }

// What crowded strokes paint together is filled alone: an outline would
// widen it by half the pen. It reaches half a pen beyond the clipping
// window, as their strokes do.
bool ipe_band(PlotState *s, double *x, double *y, int n) { return ipe_path(s, x, y, n, false); }

// The lower left and upper right corners on the upright page.
void ipe_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Upright, x1, y2, &u1, &v1);
    vx_map_point(s, DeviceMapping::Upright, x2, y1, &u2, &v2);
    qqstrk(s);
    qqipe4(s, u1 < u2 ? u1 : u2, v1 < v2 ? v1 : v2, u1 < u2 ? u2 : u1, v1 < v2 ? v2 : v1, c.red, c.green, c.blue);
}

bool hardware_widths(const PlotState *s) { return s->line_hardware_width == 1; }

// The pen width in points (svg_pen_width): 2.5 units of a tenth of a
// millimetre, or n x r where the device draws widths.
void ipe_line_width(PlotState *s, int n)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    const double f = s->dev_resolution / s->page_unit_factor;
    if (n != 1 && hardware_widths(s)) {
        s->line_width = -n;
        s->svg_pen_width = std::max(2.5 * f, n * s->dev_resolution);
    } else {
        s->svg_pen_width = 2.5 * f;
    }
}

void ipe_pen_width(PlotState *s, double x)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    const double f = s->dev_resolution / s->page_unit_factor;
    if (std::fabs(x - 1.0) < 0.001) {
        s->line_width = 1;
        s->svg_pen_width = 2.5 * f;
        return;
    }
    if (!hardware_widths(s)) {
        s->svg_pen_width = 2.5 * f;
        return;
    }
    s->line_width = vx_device_width_mark(x);
    s->svg_pen_width = x < 0.99 ? f * 2.5 * x : std::max(2.5 * f, x * s->dev_resolution);
}

// The pen of the paths: their width in points, and the butt ends of a path
// that names none.
bool ipe_stroke_pen(const PlotState *s, double *width, int *cap)
{
    *width = s->svg_pen_width;
    *cap = 0;
    return true;
}

constexpr DeviceOps kIpeOps{
    .family = DeviceFamily::Ipe,
    .mapping = DeviceMapping::Upright,
    .plot_file = PlotFile::Text,
    .bits_per_pixel = 24,
    .white_by_default = true,
    .colour_traits = COLOUR_WHITE_PAGE,
    .font_kinds = FONTS_POSTSCRIPT,
    .hardware_font = FONTS_POSTSCRIPT,
    .times_fonts_only = true,  // the document's preamble loads the Times fonts only
    // Points with a decimal: a viewer renders finer than a point.
    .grain = 1.0,
    .finer = true,
    .stroke_pen = ipe_stroke_pen,
    .resolution = ipe_resolution,
    .begin_plot = ipe_begin,
    .end_plot = ipe_end,
    .new_page = ipe_new_page,
    .point = ipe_point,
    .colour = ipe_colour,
    .polygon = ipe_polygon,
    .band = ipe_band,
    .box = ipe_box,
    .character = qqipe5,
    .line_width = ipe_line_width,
    .pen_width = ipe_pen_width,
};

constexpr DeviceFormat kFormats[] = {{"IPE ", DEV_IPE, "ipe"}, {}};

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_ipe_register()
{
    return vx_register_device(DEV_IPE, DEV_IPE, &kIpeOps) && vx_register_formats(kFormats);
}

// ---- The writer's entries -----------------------------------------------------------------

int qqipec(int r, int g, int b, char *text, int size)
{
    if (text == nullptr || size <= 0) return 0;
    TextLine line;
    const int c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) line.add(" ");
        if (c[i] == 0)
            line.add("0");
        else if (c[i] == 255)
            line.add("1");
        else
            line.fix(c[i] / 255.0, 3);
    }
    const int n = std::min(line.length(), size - 1);
    std::memcpy(text, line.text(), static_cast<std::size_t>(n));
    text[n] = '\0';
    return n;
}

void qqipe2(PlotState *s, double x, double y, int op)
{
    switch (op) {
    case PATH_HEAD:
        write_head(s);
        s->svg_group_state = 0;
        s->svg_pen_width = 2.5 * s->dev_resolution / s->page_unit_factor;
        svg_path_start(s);
        break;
    case PATH_WIDTH: svg_path_op(s, 0, 0, PATH_FLUSH, write_path); break;
    case PATH_END:
        svg_path_op(s, 0, 0, PATH_FLUSH, write_path);
        vx_plot_write(s, "</page>\n</ipe>\n");
        svg_path_free(s);
        break;
    default: svg_path_op(s, x, y, op, write_path); break;
    }
}

void qqipe3(PlotState *s, int r, int g, int b)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    svg_set_colour(s, r, g, b);
}

void qqipe4(PlotState *s, double x1, double y1, double x2, double y2, int r, int g, int b)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    TextLine line("<path layer=\"alpha\" fill=\"");
    add_colour(line, r, g, b);
    line.add("\">\n");
    add_path_point(line, x1, y1, "m");
    add_path_point(line, x1, y2, "l");
    add_path_point(line, x2, y2, "l");
    add_path_point(line, x2, y1, "l");
    add_path_point(line, x1, y1, "l");
    vx_plot_write(s, line.add("</path>\n"));
}

void qqipe5(PlotState *s, int code, double x, double y, double width)
{
    qqipe2(s, 0, 0, PATH_FLUSH);
    // Under a clipping window narrower than the page the label sits in a
    // group clipped to it, so that text is cut where lines are.
    int32_t w[4];
    const bool clipped = svg_text_clip(s, w);
    if (clipped) {
        double u1, v1, u2, v2;
        vx_map_point(s, DeviceMapping::Upright, w[0], w[1], &u1, &v1);
        vx_map_point(s, DeviceMapping::Upright, w[2], w[3], &u2, &v2);
        TextLine group("<group clip=\"");
        group.fix(u1, 1).add(" ").fix(v1, 1).add(" m ").fix(u2, 1).add(" ").fix(v1, 1).add(" l ");
        group.fix(u2, 1).add(" ").fix(v2, 1).add(" l ").fix(u1, 1).add(" ").fix(v2, 1).add(" l h\">\n");
        vx_plot_write(s, group);
    }
    double rx, ry, u, v;
    ps_char_reference(s, x, y, width, &rx, &ry);
    vx_map_point(s, DeviceMapping::Upright, rx, ry, &u, &v);
    TextLine line("<text pos=\"");
    line.fix(u, 1).add(" ").fix(v, 1).add("\" type=\"label\" valign=\"baseline\" ");
    const uint8_t *c = s->svg_colour_rgb;
    if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
        line.add("stroke=\"");
        add_current_colour(line, s);
        line.add("\" ");
    }
    const double ascender = s->font_ps_ascender > 0 ? s->font_ps_ascender : 1000;
    line.add("size=\"").fix(s->text_height * s->dev_resolution * (1000.0 / ascender), 1).add("\"");
    const int angle = s->text_angle;
    if (angle != 0) {
        line.add("\n");
        if (angle == 90 || angle == 180) line.add("halign=\"right\" ");
        // The character in braces: a blank or an escape would otherwise
        // leave the turn without its argument.
        line.add(">\\rotatebox{").num(angle).add("}{");
        add_label_char(line, code);
        line.add("}");
    } else {
        line.add(">");
        add_label_char(line, code);
    }
    vx_plot_write(s, line.add("</text>\n"));
    if (clipped) vx_plot_write(s, "</group>\n");
}
