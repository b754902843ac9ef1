// The SVG writer: the document, its groups, polylines, rectangles,
// polygons and characters, and the device's table; its filled symbols are
// in svg_figures.cpp.
#include "output/vector/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "base/path_numbers.h"
#include "include/vexlar.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/hardware_fonts.h"
#include "kernel/line_styles.h"
#include "kernel/plot_text.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "output/vector/postscript.h"
#include "output/vector/svg_figures.h"

// "#rrggbb" in lower-case hex digits.
void svg_add_colour(TextLine &line, int r, int g, int b)
{
    static const char hex[] = "0123456789abcdef";
    char text[8] = {'#'};
    const int c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        const int v = c[i] & 255;
        text[1 + 2 * i] = hex[v >> 4];
        text[2 + 2 * i] = hex[v & 15];
    }
    line.add(text, 7);
}

namespace {

// ---- Small pieces ------------------------------------------------------------------

// x="..." with two decimals.
void add_attribute(TextLine &line, const char *name, double v)
{
    line.add(" ").add(name).add("=\"").fix(v, 2).add("\"");
}

// A coordinate of a line or polyline: two decimals in the shortest form
// ("12.5", ".25", "3").
TextLine &add_coordinate(TextLine &line, double v)
{
    char text[VX_FIXED_TEXT_SIZE];
    const int n = vx_short_text(v, 2, text);
    return n >= 0 ? line.add(text, n) : line.fix(v, 2);
}

// x="..." of a line's end.
void add_end(TextLine &line, const char *name, double v)
{
    add_coordinate(line.add(" ").add(name).add("=\""), v).add("\"");
}

// The points as " x, y" pairs, five to a line, then the closing quote.
void add_points(TextLine &line, const double *x, const double *y, int n)
{
    for (int i = 0; i < n; ++i) {
        add_coordinate(add_coordinate(line.add(" "), x[i]).add(", "), y[i]);
        if ((i + 1) % 5 == 0 && i + 1 < n) line.add("\n");
    }
    line.add("\"/>\n");
}

// The point buffer and, behind it, the document's table of filled symbols:
// both live from the head to the end of the document.
struct SvgPathBlock {
    double x[kSvgPathPoints];
    double y[kSvgPathPoints];
    double clips;  // the clip paths written, behind the points (clip_count)
    SvgFigures *figures;
};

SvgPathBlock *path_block(PlotState *s) { return reinterpret_cast<SvgPathBlock *>(s->svg_path_x); }

} // namespace

SvgFigures *&svg_figures_of(PlotState *s) { return path_block(s)->figures; }

namespace {

// The family, weight and style of the 35 standard fonts.
struct SvgFont {
    const char *family, *weight, *style;
};

SvgFont svg_font(int index)
{
    static const SvgFont kTimes[4] = {
        {"Times", "normal", "normal"}, {"Times", "bold", "normal"},
        {"Times", "normal", "italic"}, {"Times", "bold", "italic"}};
    static const SvgFont kSans[4] = {
        {"Helvetica", "normal", "normal"}, {"Helvetica", "bold", "normal"},
        {"Helvetica", "normal", "oblique"}, {"Helvetica", "bold", "oblique"}};
    static const SvgFont kMono[4] = {
        {"Courier", "normal", "normal"}, {"Courier", "bold", "normal"},
        {"Courier", "normal", "oblique"}, {"Courier", "bold", "oblique"}};
    if (index >= 0 && index <= 3) return kTimes[index];
    if (index >= 4 && index <= 11) return kSans[(index - 4) % 4];
    if (index >= 18 && index <= 21) return kMono[index - 18];
    if (index == 34) return {"Symbol", "normal", "normal"};
    return kTimes[0];
}

void start_stroke_group(PlotState *s)
{
    TextLine line("<g fill=\"none\" stroke=\"");
    svg_add_colour(line, s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2]);
    line.add("\" stroke-width=\"").fix(s->svg_pen_width, 3).add("\">\n");
    vx_plot_write(s, line);
}

// The clip paths written in the document so far: kept after the point
// pairs of the buffer, which lives as long as the document.
double &clip_count(PlotState *s) { return path_block(s)->clips; }

// The clip path of the window w (plot units), numbered in the document;
// returns its number.
int write_text_clip(PlotState *s, const int32_t w[4])
{
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Pixel, w[0], w[1], &u1, &v1);
    vx_map_point(s, DeviceMapping::Pixel, w[2], w[3], &u2, &v2);
    const double left = std::min(u1, u2), top = std::min(v1, v2);
    const int id = static_cast<int>(clip_count(s) += 1);
    TextLine line("<clipPath id=\"vxclip");
    line.num(id).add("\">\n<rect");
    add_attribute(line, "x", left);
    add_attribute(line, "y", top);
    add_attribute(line, "width", std::max(u1, u2) - left + 1);
    add_attribute(line, "height", std::max(v1, v2) - top + 1);
    vx_plot_write(s, line.add("/>\n</clipPath>\n"));
    return id;
}

// The text group. Under a clipping window narrower than the page it takes
// that window as its clip path, so that text is cut where lines are; a new
// window ends the group (svg_clip).
void start_text_group(PlotState *s)
{
    int32_t w[4];
    const int clip = s->svg_path_x != nullptr && svg_text_clip(s, w) ? write_text_clip(s, w) : 0;
    const SvgFont f = svg_font(s->font_ps_index);
    TextLine line("<g font-family=\"");
    line.add(f.family).add("\" font-weight=\"").add(f.weight).add("\" font-style=\"").add(f.style).add("\"\n");
    const double size = s->text_height * 22.0 * s->dev_resolution / 15.0 + 0.5;
    line.add("font-size=\"").num(static_cast<int>(size)).add("\" stroke=\"none\" fill=\"");
    svg_add_colour(line, s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2]);
    line.add("\"");
    if (clip != 0) line.add(" clip-path=\"url(#vxclip").num(clip).add(")\"");
    vx_plot_write(s, line.add(">\n"));
}

// The pending points: a line for two, a polyline for more; a single point
// writes nothing but the group.
void write_polyline(PlotState *s)
{
    const int n = s->svg_path_n;
    if (n < 1) return;
    qqsvg1(s, 1);
    const double *x = s->svg_path_x, *y = s->svg_path_y;
    if (n == 1) return;
    TextLine line;
    if (n == 2) {
        line.add("<line");
        add_end(line, "x1", x[0]);
        add_end(line, "y1", y[0]);
        add_end(line, "x2", x[1]);
        add_end(line, "y2", y[1]);
        line.add("/>\n");
    } else {
        line.add("<polyline points=\"\n");
        add_points(line, x, y, n);
    }
    vx_plot_write(s, line);
}

// The head of the document for a canvas of a x b pixels.
void write_head(PlotState *s, double a, double b)
{
    TextLine head("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n");
    head.add("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n");
    head.add("  \"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n");
    head.add("<!-- Created by VEXLAR (Vexlar plotting library)\n");
    head.add("Version: ").fix(getver(), 1, 4).add("\n");
    head.add("Date   : ").add(dddate()).add(" ").add(ddtime()).add("\n");
    head.add("-->\n");
    head.add("<svg width=\"").num(static_cast<int>(a + 1.5)).add("\" height=\"").num(static_cast<int>(b + 1.5));
    head.add("\"\n  xmlns=\"http://www.w3.org/2000/svg\"\n");
    head.add("  xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n\n");
    vx_plot_write(s, head);
}

// A character as the document's Latin-1 text: the markup characters as
// entities, the library's accented letters by the table, the rest (codes
// the fonts lack, control codes) as a blank.
void add_svg_char(TextLine &line, int code)
{
    if (code == '&')
        line.add("&amp;");
    else if (code == '<')
        line.add("&lt;");
    else if (code == '>')
        line.add("&gt;");
    else if (code >= 32 && code <= 126) {
        const char c = static_cast<char>(code);
        line.add(&c, 1);
    } else if (code >= 127 && code <= 186) {
        const char c = static_cast<char>(kIcriso[code - 127]);
        line.add(&c, 1);
    } else
        line.add(" ");
}

// ---- The device's slots ------------------------------------------------------------

// The head on a canvas of win_width - 1 x win_height - 1, and the page
// painted black unless it is white.
int svg_begin(PlotState *s)
{
    const double w = s->win_width - 1, h = s->win_height - 1;
    qqsvg2(s, w, h, PATH_HEAD);
    if (s->svg_path_x == nullptr) return 53;
    if (s->dev_background_mode != 2) qqsvg4(s, 0, 0, w, h, 0, 0, 0);
    return 0;
}

int svg_end(PlotState *s)
{
    qqsvg2(s, 0, 0, PATH_END);
    return 1;
}

void svg_point(PlotState *s, double u, double v, int op) { qqsvg2(s, u, v, op); }

void svg_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    qqsvg3(s, c.red, c.green, c.blue);
}

// The polygon element in svg_colour_rgb, after the writer's pending
// polyline so that it follows the lines drawn before it. A vertex beyond
// the clipping window's edge leaves the polygon to the outline and hatch
// fill (the projected boxes of a 3D plane are not checked). The outline is
// stroked in the group's colour and width.
bool svg_polygon_element(PlotState *s, double *x, double *y, int n, bool stroked)
{
    if (stroked && !vx_polygon_in_window(s, x, y, n)) return false;
    qqsvg2(s, 0, 0, PATH_FLUSH);
    qqsvg1(s, 1);
    TextLine line("<polygon fill=\"");
    svg_add_colour(line, s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2]);
    if (!stroked) line.add("\" stroke=\"none");
    line.add("\" points=\"\n");
    for (int i = 0; i < n; ++i) {
        double u, v;
        vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &u, &v);
        x[i] = u;
        y[i] = v;
    }
    add_points(line, x, y, n);
    vx_plot_write(s, line);
    return true;
}

bool svg_polygon(PlotState *s, double *x, double *y, int n) { return svg_polygon_element(s, x, y, n, true); }

// What crowded strokes paint together is filled alone: the stroke of the
// group around it would widen it by half the pen. It reaches half a pen
// beyond the clipping window, as their strokes do.
bool svg_band(PlotState *s, double *x, double *y, int n) { return svg_polygon_element(s, x, y, n, false); }

void svg_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Pixel, x1, y1, &u1, &v1);
    vx_map_point(s, DeviceMapping::Pixel, x2, y2, &u2, &v2);
    const double left = u1 < u2 ? u1 : u2, top = v1 < v2 ? v1 : v2;
    const double right = u1 < u2 ? u2 : u1, bottom = v1 < v2 ? v2 : v1;
    qqstrk(s);
    qqsvg4(s, left, top, right - left + 1, bottom - top + 1, c.red, c.green, c.blue);
}

// The stroke width where the device draws widths: the width in plot units
// converted to user units like every coordinate, and never thinner than the
// one user unit (a pixel of the canvas) drawn for the widths the line
// pipeline emulates.
void svg_stroke(PlotState *s, double width, int mark)
{
    if (s->line_hardware_width == 1) {
        s->line_width = mark;
        qqsvg2(s, std::max(1.0, width * s->dev_resolution), 0, PATH_WIDTH);
    } else {
        qqsvg2(s, 1.0, 0, PATH_WIDTH);
    }
}

void svg_line_width(PlotState *s, int n) { svg_stroke(s, n, -n); }

void svg_pen_width(PlotState *s, double x) { svg_stroke(s, x, vx_device_width_mark(x)); }

// A new text height ends the open text group: its font size is the old one.
void svg_font_height(PlotState *s) { qqsvg1(s, 0); }

// The clipping window changed (clpwin, clpbor, the axis system's clip): an
// open text group ends, so that the next text is cut by the new window.
void svg_clip(PlotState *s, int, int, int, int, int)
{
    if (s->svg_group_state == 2) qqsvg1(s, 0);
}

// The pen of the strokes: the stroke width of the group the lines go into,
// with the butt ends of a path that names none.
bool svg_stroke_pen(const PlotState *s, double *width, int *cap)
{
    *width = s->svg_pen_width;
    *cap = 0;
    return true;
}

// A record freed in the middle of a plot takes the point buffer with it.
void release_path(PlotState *s) { svg_path_free(s); }

constexpr DeviceOps kSvgOps{
    .family = DeviceFamily::Svg,
    .mapping = DeviceMapping::Pixel,
    .plot_file = PlotFile::Text,
    .bits_per_pixel = 24,
    .white_by_default = true,
    .colour_traits = COLOUR_WHITE_PAGE,
    .font_kinds = FONTS_POSTSCRIPT,
    .hardware_font = FONTS_POSTSCRIPT,
    // Pixels of the canvas with two decimals: a viewer renders finer.
    .grain = 1.0,
    .finer = true,
    .stroke_pen = svg_stroke_pen,
    .begin_plot = svg_begin,
    .end_plot = svg_end,
    .point = svg_point,
    .colour = svg_colour,
    .polygon = svg_polygon,
    .band = svg_band,
    .figure = svg_figure,
    .box = svg_box,
    .character = qqsvg5,
    .font_height = svg_font_height,
    .line_width = svg_line_width,
    .pen_width = svg_pen_width,
    .clip = svg_clip,
};

constexpr DeviceFormat kFormats[] = {{"SVG ", DEV_SVG, "svg"}, {}};

const bool g_release_registered = vx_register_release_hook(release_path);

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_svg_register()
{
    return vx_register_device(DEV_SVG, DEV_SVG, &kSvgOps) && vx_register_formats(kFormats);
}

// ---- The point buffer ------------------------------------------------------------------

bool svg_path_start(PlotState *s)
{
    svg_path_free(s);
    SvgPathBlock *block = static_cast<SvgPathBlock *>(std::calloc(1, sizeof(SvgPathBlock)));
    s->svg_path_x = block != nullptr ? block->x : nullptr;
    s->svg_path_y = block != nullptr ? block->y : nullptr;
    s->svg_path_n = 0;
    s->svg_path_last_x = 0;
    s->svg_path_last_y = 0;
    return block != nullptr;
}

bool svg_text_clip(const PlotState *s, int32_t w[4])
{
    for (int i = 0; i < 4; ++i) w[i] = s->clip_window[i];
    return w[0] > 0 || w[1] > 0 || w[2] < s->page_width || w[3] < s->page_height;
}

void svg_set_colour(PlotState *s, int r, int g, int b)
{
    s->svg_colour_rgb[0] = static_cast<uint8_t>(r);
    s->svg_colour_rgb[1] = static_cast<uint8_t>(g);
    s->svg_colour_rgb[2] = static_cast<uint8_t>(b);
}

void svg_path_free(PlotState *s)
{
    if (s->svg_path_x != nullptr) svg_figures_free(path_block(s)->figures);
    std::free(s->svg_path_x);
    s->svg_path_x = nullptr;
    s->svg_path_y = nullptr;
    s->svg_path_n = 0;
}

void svg_path_op(PlotState *s, double x, double y, int op, void (*write_path)(PlotState *s))
{
    // Without a document (its head failed) there is nowhere to put points.
    if (s->svg_path_x == nullptr) {
        s->svg_path_n = 0;
        return;
    }
    double *px = s->svg_path_x, *py = s->svg_path_y;
    int &n = s->svg_path_n;
    if (n < 0 || n > kSvgPathPoints) n = 0;
    // A new path that begins at (u, v).
    const auto begin_at = [&](double u, double v) {
        px[0] = u;
        py[0] = v;
        n = 1;
    };
    switch (op) {
    case PATH_DRAW:
        if (n == 0) begin_at(s->svg_path_last_x, s->svg_path_last_y);
        px[n] = x;
        py[n] = y;
        n += 1;
        if (n == kSvgPathPoints) {
            write_path(s);
            begin_at(x, y);
        }
        break;
    case PATH_MOVE:
        write_path(s);
        begin_at(x, y);
        break;
    case PATH_FLUSH:
        write_path(s);
        if (n > 0) {
            s->svg_path_last_x = px[n - 1];
            s->svg_path_last_y = py[n - 1];
        }
        n = 0;
        break;
    default: break;
    }
}

// ---- The writer's entries -----------------------------------------------------------------

void qqsvg1(PlotState *s, int kind)
{
    const int open = s->svg_group_state;
    if (kind == 0) {
        if (open != 0) vx_plot_write(s, "</g>\n");
        s->svg_group_state = 0;
        return;
    }
    if (kind != 1 && kind != 2) return;
    if (open == kind) return;
    if (open != 0) qqsvg1(s, 0);
    if (kind == 1) {
        start_stroke_group(s);
    } else {
        start_text_group(s);
        s->svg_group_font = s->font_ps_index;
    }
    s->svg_group_state = static_cast<uint8_t>(kind);
}

void qqsvg2(PlotState *s, double x, double y, int op)
{
    switch (op) {
    case PATH_HEAD:
        write_head(s, x, y);
        s->svg_group_state = 0;
        s->svg_pen_width = 1.0;
        svg_path_start(s);
        break;
    case PATH_WIDTH:
        svg_path_op(s, 0, 0, PATH_FLUSH, write_polyline);
        qqsvg1(s, 0);
        s->svg_pen_width = x;
        break;
    case PATH_END:
        svg_path_op(s, 0, 0, PATH_FLUSH, write_polyline);
        qqsvg1(s, 0);
        vx_plot_write(s, "</svg>\n");
        svg_path_free(s);
        break;
    default: svg_path_op(s, x, y, op, write_polyline); break;
    }
}

void qqsvg3(PlotState *s, int r, int g, int b)
{
    qqsvg2(s, 0, 0, PATH_FLUSH);
    qqsvg1(s, 0);
    svg_set_colour(s, r, g, b);
}

void qqsvg4(PlotState *s, double x, double y, double width, double height, int r, int g, int b)
{
    qqsvg2(s, 0, 0, PATH_FLUSH);
    qqsvg1(s, 1);
    TextLine line("<rect");
    add_attribute(line, "x", x);
    add_attribute(line, "y", y);
    add_attribute(line, "width", width);
    add_attribute(line, "height", height);
    line.add("\n fill=\"");
    svg_add_colour(line, r, g, b);
    vx_plot_write(s, line.add("\" stroke=\"none\"/>\n"));
}

void qqsvg5(PlotState *s, int code, double x, double y, double width)
{
    qqsvg2(s, 0, 0, PATH_FLUSH);
    if (s->svg_group_state == 1) qqsvg1(s, 0);
    if (s->svg_group_state != 2 || s->svg_group_font != s->font_ps_index) {
        qqsvg1(s, 0);
        qqsvg1(s, 2);
    }
    double rx, ry, u, v;
    ps_char_reference(s, x, y, width, &rx, &ry);
    vx_map_point(s, DeviceMapping::Pixel, rx, ry, &u, &v);
    TextLine line("<text");
    add_attribute(line, "x", u);
    add_attribute(line, "y", v);
    // A turn about the reference point: the glyph stays where it was, and
    // every renderer turns it (some draw the per-glyph rotate upright).
    if (s->text_angle != 0) {
        line.add(" transform=\"rotate(").num(-s->text_angle).add(" ").fix(u, 2).add(" ").fix(v, 2).add(")\"");
    }
    line.add(">");
    add_svg_char(line, code);
    vx_plot_write(s, line.add("</text>\n"));
}
