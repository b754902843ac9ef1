// The device seam: dispatch of moves, draws, colours, polygons, boxes,
// pixels, erases and colour tables to the writer of the device's family,
// with the family's device mapping.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_entries.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/numfmt.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"

// ---- Families and mappings ---------------------------------------------------

DeviceFamily vx_device_family(int32_t code)
{
    if (is_opengl_device(code)) return DeviceFamily::OpenGL;
    if (is_screen_device(code)) return DeviceFamily::Screen;
    if (is_vxmeta_device(code)) return DeviceFamily::VxMeta;
    if (is_cgm_device(code)) return DeviceFamily::Cgm;
    if (is_wmf_family(code)) return DeviceFamily::Wmf;
    if (is_hpgl_device(code)) return DeviceFamily::Hpgl;
    if (is_pdf_device(code)) return DeviceFamily::Pdf;
    if (is_postscript_family(code)) return DeviceFamily::PostScript;
    if (is_raster_device(code)) return DeviceFamily::Raster;
    if (is_java_device(code)) return DeviceFamily::Java;
    if (is_svg_device(code)) return DeviceFamily::Svg;
    if (is_ipe_device(code)) return DeviceFamily::Ipe;
    return DeviceFamily::None;
}

DeviceMapping vx_device_mapping(int32_t code)
{
    switch (vx_device_family(code)) {
    case DeviceFamily::VxMeta:
    case DeviceFamily::Cgm:
    case DeviceFamily::Ipe:
        return DeviceMapping::Upright;
    case DeviceFamily::Hpgl:
        return code == DEV_HPGL ? DeviceMapping::Upright : DeviceMapping::Plotter;
    case DeviceFamily::PostScript:
    case DeviceFamily::Pdf:
        return DeviceMapping::Paper;
    default:
        return DeviceMapping::Pixel;
    }
}

void vx_map_point(const PlotState *s, DeviceMapping m, double x, double y, double *u, double *v)
{
    const double r = s->dev_resolution;
    const double w = s->page_width;
    const double h = s->page_height;
    const int o = s->page_orientation;
    bool turned = false; // (Y, X)-like variants below
    switch (m) {
    case DeviceMapping::Pixel:
        if (o == 1) {
            *u = y * r;
            *v = (w - x) * r;
        } else {
            *u = x * r;
            *v = y * r;
        }
        return;
    case DeviceMapping::Upright:
        turned = o == 1;
        break;
    case DeviceMapping::Paper:
        turned = w > h && o != 2;
        break;
    case DeviceMapping::Plotter:
        if (w > h) {
            *u = x * r;
            *v = (h - y) * r;
        } else {
            *u = (h - y) * r;
            *v = (w - x) * r;
        }
        return;
    }
    if (turned) {
        *u = y * r;
        *v = x * r;
    } else {
        *u = x * r;
        *v = (h - y) * r;
    }
}

int vx_device_int(double value) { return sat_int(value + 0.5); }

namespace {

struct IntPoint {
    int u, v;
};

IntPoint map_int(const PlotState *s, DeviceMapping m, double x, double y)
{
    double u, v;
    vx_map_point(s, m, x, y, &u, &v);
    return {vx_device_int(u), vx_device_int(v)};
}

// The upper left and lower right pixel corners of the plot rectangle
// x1..x2, y1..y2 (origin included) under the pixel mapping.
void pixel_box(const PlotState *s, double x1, double y1, double x2, double y2, IntPoint *a, IntPoint *b)
{
    const IntPoint p = map_int(s, DeviceMapping::Pixel, x1, y1);
    const IntPoint q = map_int(s, DeviceMapping::Pixel, x2, y2);
    a->u = p.u < q.u ? p.u : q.u;
    a->v = p.v < q.v ? p.v : q.v;
    b->u = p.u < q.u ? q.u : p.u;
    b->v = p.v < q.v ? q.v : p.v;
}

// The polyline buffer is flushed before colours, areas and boxes act, so
// that the output keeps the order of the calls.
void flush(PlotState *s) { qqstrk(s); }

// Text through qpsbuf, built from integers and a closing operator.
void ps_integers(PlotState *s, const int *values, int count, const char *op)
{
    char text[160];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        n += qqicha(values[i], text + n, 12, 0, 0);
        text[n++] = ' ';
    }
    const int len = static_cast<int>(std::strlen(op));
    std::memcpy(text + n, op, static_cast<std::size_t>(len));
    qpsbuf(s, text, n + len);
}

// ---- dareaf's device polygons ----------------------------------------------

// Every vertex, rounded with the origin added, lies inside clip_window.
bool inside_clip_window(const PlotState *s, const double *x, const double *y, int n)
{
    for (int i = 0; i < n; ++i) {
        const int px = vx_device_int(x[i] + s->origin_x);
        const int py = vx_device_int(y[i] + s->origin_y);
        if (px < s->clip_window[0] || px > s->clip_window[2] || py < s->clip_window[1] || py > s->clip_window[3])
            return false;
    }
    return true;
}

void put_text(PlotState *s, const char *text)
{
    if (s->file_plot_stream != nullptr) std::fputs(text, s->file_plot_stream);
}

// A number with the given decimals (the writers' "%.2f" and "%.1f").
void put_number(PlotState *s, double value, int decimals)
{
    char text[120];
    qqfcha(value, decimals, text, sizeof text, 0);
    put_text(s, text);
}

void svg_polygon(PlotState *s, const double *x, const double *y, int n)
{
    static const char hex[] = "0123456789abcdef";
    qqsvg2(s, 0, 0, 9);
    qqsvg1(s, 1);
    char head[64] = "<polygon fill=\"#";
    int k = static_cast<int>(std::strlen(head));
    for (int c = 0; c < 3; ++c) {
        head[k++] = hex[s->svg_colour_rgb[c] >> 4];
        head[k++] = hex[s->svg_colour_rgb[c] & 15];
    }
    std::memcpy(head + k, "\" points=\"\n", 12);
    put_text(s, head);
    for (int i = 0; i < n; ++i) {
        double u, v;
        vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &u, &v);
        put_text(s, " ");
        put_number(s, u, 2);
        put_text(s, ", ");
        put_number(s, v, 2);
        if ((i + 1) % 5 == 0 && i + 1 < n) put_text(s, "\n");
    }
    put_text(s, "\"/>\n");
}

void ipe_polygon(PlotState *s, const double *x, const double *y, int n)
{
    qqipe2(s, 0, 0, 9);
    char colour[64];
    qqipec(s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2], colour, sizeof colour);
    char head[200];
    std::snprintf(head, sizeof head, "<path layer=\"alpha\" fill=\"%s\" stroke=\"%s\">\n", colour, colour);
    put_text(s, head);
    for (int i = 0; i <= n; ++i) {
        const int k = i < n ? i : 0;
        double u, v;
        vx_map_point(s, DeviceMapping::Upright, x[k] + s->origin_x, y[k] + s->origin_y, &u, &v);
        put_number(s, u, 1);
        put_text(s, " ");
        put_number(s, v, 1);
        put_text(s, i == 0 ? " m\n" : " l\n");
    }
    put_text(s, "</path>\n");
}

// The device's own polygon fill; false sends the polygon to the software
// outline and hatch fill.
bool device_polygon(PlotState *s, double *x, double *y, int n)
{
    const int code = s->dev_code;
    const DeviceFamily family = vx_device_family(code);
    switch (family) {
    case DeviceFamily::Screen:
    case DeviceFamily::OpenGL:
    case DeviceFamily::Raster: {
        if (family != DeviceFamily::Raster && code > 99) return false;
        for (int i = 0; i < n; ++i) vx_map_point(s, DeviceMapping::Pixel, x[i] + s->origin_x, y[i] + s->origin_y, &x[i], &y[i]);
        int failed = 0;
        if (family == DeviceFamily::Raster) {
            qqvpol(s, x, y, n, &failed);
            if (failed != 0) warnin(s, 26);
        } else {
            qqwpol(s, x, y, n, &failed);
            if (failed != 0) warnin(s, 53);
        }
        return true;
    }
    case DeviceFamily::Wmf:
        xjpoly(s, x, y, n);
        return true;
    case DeviceFamily::Pdf:
        for (int i = 0; i < n; ++i) {
            x[i] += s->origin_x;
            y[i] += s->origin_y;
            double u, v;
            vx_map_point(s, DeviceMapping::Paper, x[i], y[i], &u, &v);
            qqpdf2(s, u, v, i == 0 ? 3 : 2);
        }
        qqpdf2(s, 0, 0, 5);
        return true;
    case DeviceFamily::PostScript: {
        for (int i = 0; i <= n; ++i) {
            const int k = i < n ? i : 0;
            const IntPoint p = map_int(s, DeviceMapping::Paper, x[k] + s->origin_x, y[k] + s->origin_y);
            const int values[2] = {p.u, p.v};
            ps_integers(s, values, 2, i == 0 ? "u " : "d ");
        }
        qpsbuf(s, "eofill ", 7);
        return true;
    }
    case DeviceFamily::Svg:
    case DeviceFamily::Ipe: {
        const bool projected = s->plot3d_plane_state == 2 || s->plot3d_plane_state == 3;
        if (!projected && !inside_clip_window(s, x, y, n)) return false;
        if (family == DeviceFamily::Svg)
            svg_polygon(s, x, y, n);
        else
            ipe_polygon(s, x, y, n);
        return true;
    }
    default:
        return false;
    }
}

// The outline of the polygon through the line pipeline (current line style
// and width), in the colour that was current before.
void software_outline(PlotState *s, const double *x, const double *y, int n)
{
    const int colour = s->colour_current;
    strtqq(s, x[0], y[0]);
    for (int i = 1; i < n; ++i) connqq(s, x[i], y[i]);
    connqq(s, x[0], y[0]);
    if (s->colour_current != colour) qqsclr(s, colour);
}

// ---- dbox by family ---------------------------------------------------------------

// Horizontal strokes 1.4 plot units apart (at unit factor 1), the last one
// on y2.
void stroked_box(PlotState *s, double x1, double y1, double x2, double y2)
{
    const double step = 1.4 / s->page_unit_factor;
    if (step > 0.0 && std::isfinite(step)) {
        for (long i = 0;; ++i) {
            const double y = y1 + static_cast<double>(i) * step;
            if (!(y <= y2)) break;
            xjdraw(s, x1, y, 3);
            xjdraw(s, x2, y, 2);
        }
    }
    xjdraw(s, x1, y2, 3);
    xjdraw(s, x2, y2, 2);
}

// PostScript and PDF: the rectangle's left, bottom, right and top edges in
// plot units on the paper (a turned landscape page exchanges the axes).
void paper_edges(const PlotState *s, double x1, double y1, double x2, double y2, double e[4])
{
    const bool turned = s->page_width > s->page_height && s->page_orientation != 2;
    if (turned) {
        e[0] = y1;
        e[1] = x1;
        e[2] = y2;
        e[3] = x2;
    } else {
        const double h = s->page_height;
        e[0] = x1;
        e[1] = h - y2;
        e[2] = x2;
        e[3] = h - y1;
    }
}

void ps_box(PlotState *s, const double e[4], const DeviceColour &c)
{
    const double r = s->dev_resolution;
    int d[4];
    for (int i = 0; i < 4; ++i) d[i] = vx_device_int(e[i] * r);
    // A rectangle thinner than a device unit is widened to 4 units.
    for (int i = 0; i < 2; ++i) {
        if (d[i] == d[i + 2]) {
            d[i] -= 2;
            d[i + 2] += 2;
        }
    }
    const int values[7] = {d[0], d[1], d[2], d[3], c.red, c.green, c.blue};
    ps_integers(s, values, 7, "e ");
}

} // namespace

// ---- Seam routines -------------------------------------------------------------

void xjdraw(PlotState *s, double x, double y, int op)
{
    if (op == 2) s->dev_vector_count += 1;
    const int code = s->dev_code;
    const DeviceMapping m = vx_device_mapping(code);
    double u, v;
    vx_map_point(s, m, x, y, &u, &v);
    const bool pen = op == 2 || op == 3;
    switch (vx_device_family(code)) {
    case DeviceFamily::OpenGL:
        if (op == 2) qqgllin(s, s->dev_gl_last_x, s->dev_gl_last_y, u, v);
        s->dev_gl_last_x = u;
        s->dev_gl_last_y = v;
        break;
    case DeviceFamily::Screen:
        qqwdrw(s, vx_device_int(u), vx_device_int(v), op);
        break;
    case DeviceFamily::Raster:
        qqvdrw(s, vx_device_int(u), vx_device_int(v), op);
        break;
    case DeviceFamily::VxMeta:
        if (pen) vxmeta_point(s, u, v, op);
        break;
    case DeviceFamily::Cgm:
        drwcgm(s, u, v, op);
        break;
    case DeviceFamily::Wmf:
        qqwmf4(s, vx_device_int(u), vx_device_int(v), op);
        break;
    case DeviceFamily::Hpgl:
        if (pen) hpgl_point(s, vx_device_int(u), vx_device_int(v), op);
        break;
    case DeviceFamily::Pdf:
        qqpdf2(s, u, v, op);
        break;
    case DeviceFamily::PostScript:
        drwpsc(s, u, v, op);
        break;
    case DeviceFamily::Java:
        if (pen) applet_point(s, vx_device_int(u), vx_device_int(v), op);
        break;
    case DeviceFamily::Svg:
        qqsvg2(s, u, v, op);
        break;
    case DeviceFamily::Ipe:
        qqipe2(s, u, v, op);
        break;
    case DeviceFamily::None:
        break;
    }
}

DeviceColour vx_resolve_colour(PlotState *s, int colour)
{
    DeviceColour c{0, 0, 0, 0};
    if ((colour >> 24) == 1) {
        c.red = colour & 255;
        c.green = (colour >> 8) & 255;
        c.blue = (colour >> 16) & 255;
        if (s->dev_bits_per_pixel <= 8) c.index = qqgidx(s, c.red, c.green, c.blue);
        return c;
    }
    c.index = ((colour % 256) + 256) % 256;
    if (s->dev_bits_per_pixel > 8) gbyt03(s->colour_table[c.index], &c.red, &c.green, &c.blue);
    return c;
}

void qqsclr(PlotState *s, int colour)
{
    if (!s->line_flush_active) flush(s);
    s->colour_current = colour;
    const DeviceFamily family = vx_device_family(s->dev_code);
    if (family == DeviceFamily::Screen || family == DeviceFamily::OpenGL) {
        qqwclr(s, colour);
        return;
    }
    if (family == DeviceFamily::Raster) {
        qqvclr(s, colour);
        return;
    }
    const DeviceColour c = vx_resolve_colour(s, colour);
    switch (family) {
    case DeviceFamily::VxMeta:
        vxmeta_colour(s, c.index);
        break;
    case DeviceFamily::Cgm: {
        drwcgm(s, 0, 0, 9);
        const char element[6] = {'P', static_cast<char>(0x83), static_cast<char>(c.red), static_cast<char>(c.green),
                                 static_cast<char>(c.blue), 0};
        qqsbuf(s, element, 6);
        break;
    }
    case DeviceFamily::Wmf:
        qqwmf3(s, c.red, c.green, c.blue, s->wmf_pen_width);
        break;
    case DeviceFamily::Hpgl:
        hpgl_colour(s, c.index);
        break;
    case DeviceFamily::PostScript: {
        drwpsc(s, 0, 0, 9);
        const int values[3] = {c.red, c.green, c.blue};
        ps_integers(s, values, 3, "f ");
        break;
    }
    case DeviceFamily::Pdf:
        qqpdf3(s, c.red, c.green, c.blue, 0);
        qqpdf3(s, c.red, c.green, c.blue, 1);
        break;
    case DeviceFamily::Java:
        applet_colour(s, c.red, c.green, c.blue);
        break;
    case DeviceFamily::Svg:
        qqsvg3(s, c.red, c.green, c.blue);
        break;
    case DeviceFamily::Ipe:
        qqipe3(s, c.red, c.green, c.blue);
        break;
    default:
        break;
    }
}

void dareaf(PlotState *s, double *x, double *y, int n)
{
    if (n < 1 || x == nullptr || y == nullptr) return;
    flush(s);
    const bool solid = s->pattern_current == 16;
    bool outline = solid;
    if (s->shade_hardware_fill && solid) {
        const bool software_only = s->shield_region_count != 0 || s->plot3d_plane_state == 1 || s->proj_type > 29;
        if (!software_only && device_polygon(s, x, y, n)) return;
    }
    if (outline) software_outline(s, x, y, n);
    dareaf_hatch(s, x, y, n);
}

void dbox(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    x1 += s->origin_x;
    y1 += s->origin_y;
    x2 += s->origin_x;
    y2 += s->origin_y;

    if (s->plot3d_plane_state == 1) {
        // On a 3D plane the box is a projected quadrilateral, filled solid.
        s->plot3d_plane_state = 2;
        double px[4] = {x1, x2, x2, x1};
        double py[4] = {y1, y1, y2, y2};
        for (int i = 0; i < 4; ++i) {
            qqprj3d(s, &px[i], &py[i]);
            if (px[i] < s->clip_window[0] || px[i] > s->clip_window[2] || py[i] < s->clip_window[1] ||
                py[i] > s->clip_window[3])
                s->plot3d_plane_state = 3;
            px[i] -= s->origin_x;
            py[i] -= s->origin_y;
        }
        const int64_t pattern = s->pattern_current;
        if (pattern != 16) qqshdpat(s, 16);
        qqsclr(s, colour);
        dareaf(s, px, py, 4);
        if (pattern != 16) qqshdpat(s, pattern);
        s->plot3d_plane_state = 1;
        return;
    }

    if (x1 < s->clip_window[0]) x1 = s->clip_window[0];
    if (y1 < s->clip_window[1]) y1 = s->clip_window[1];
    if (x2 > s->clip_window[2]) x2 = s->clip_window[2];
    if (y2 > s->clip_window[3]) y2 = s->clip_window[3];
    if (x1 > x2 || y1 > y2) return;

    const DeviceFamily family = vx_device_family(s->dev_code);
    IntPoint a, b;
    switch (family) {
    case DeviceFamily::Screen:
    case DeviceFamily::OpenGL:
        pixel_box(s, x1, y1, x2, y2, &a, &b);
        flush(s);
        qqwfll(s, a.u, a.v, b.u - a.u + 1, b.v - a.v + 1, colour);
        return;
    case DeviceFamily::Raster:
        pixel_box(s, x1, y1, x2, y2, &a, &b);
        flush(s);
        qqvfll(s, a.u, a.v, b.u, b.v, colour);
        return;
    case DeviceFamily::Java:
        pixel_box(s, x1, y1, x2, y2, &a, &b);
        qqsclr(s, colour);
        applet_fill_rect(s, a.u, a.v, b.u - a.u + 1, b.v - a.v + 1);
        return;
    case DeviceFamily::VxMeta:
    case DeviceFamily::Cgm:
    case DeviceFamily::Hpgl:
        qqsclr(s, colour);
        stroked_box(s, x1, y1, x2, y2);
        return;
    default:
        break;
    }

    const DeviceColour c = vx_resolve_colour(s, colour);
    switch (family) {
    case DeviceFamily::Wmf:
        pixel_box(s, x1, y1, x2, y2, &a, &b);
        flush(s);
        qqwmf5(s, a.u, a.v, b.u - a.u + 1, b.v - a.v + 1, c.red, c.green, c.blue);
        break;
    case DeviceFamily::Pdf: {
        double e[4];
        paper_edges(s, x1, y1, x2, y2, e);
        const double r = s->dev_resolution;
        flush(s);
        qqpdf3(s, c.red, c.green, c.blue, 1);
        qqpdf4(s, e[0] * r, e[1] * r, (e[2] - e[0]) * r, (e[3] - e[1]) * r);
        break;
    }
    case DeviceFamily::PostScript: {
        double e[4];
        paper_edges(s, x1, y1, x2, y2, e);
        flush(s);
        // The box has a colour of its own: the lines drawn before it are
        // written first, so that the box covers them as on every device.
        drwpsc(s, 0, 0, 9);
        ps_box(s, e, c);
        break;
    }
    case DeviceFamily::Svg: {
        double u1, v1, u2, v2;
        vx_map_point(s, DeviceMapping::Pixel, x1, y1, &u1, &v1);
        vx_map_point(s, DeviceMapping::Pixel, x2, y2, &u2, &v2);
        const double left = u1 < u2 ? u1 : u2, top = v1 < v2 ? v1 : v2;
        const double right = u1 < u2 ? u2 : u1, bottom = v1 < v2 ? v2 : v1;
        flush(s);
        qqsvg4(s, left, top, right - left + 1, bottom - top + 1, c.red, c.green, c.blue);
        break;
    }
    case DeviceFamily::Ipe: {
        double u1, v1, u2, v2;
        vx_map_point(s, DeviceMapping::Upright, x1, y2, &u1, &v1);
        vx_map_point(s, DeviceMapping::Upright, x2, y1, &u2, &v2);
        flush(s);
        qqipe4(s, u1 < u2 ? u1 : u2, v1 < v2 ? v1 : v2, u1 < u2 ? u2 : u1, v1 < v2 ? v2 : v1, c.red, c.green,
               c.blue);
        break;
    }
    default:
        break;
    }
}

void dpixel(PlotState *s, double x, double y, int colour)
{
    x += s->origin_x;
    y += s->origin_y;
    if (s->plot3d_plane_state == 1) qqprj3d(s, &x, &y);
    const IntPoint p = map_int(s, DeviceMapping::Pixel, x, y);
    const DeviceFamily family = vx_device_family(s->dev_code);
    if (family == DeviceFamily::Screen || family == DeviceFamily::OpenGL)
        qqwpix(s, p.u, p.v, colour);
    else
        qqvpix(s, p.u, p.v, colour);
}

void shwvlt(PlotState *s)
{
    switch (vx_device_family(s->dev_code)) {
    case DeviceFamily::Screen:
    case DeviceFamily::OpenGL:
        qqwvlt(s, s->colour_table_id, s->colour_table);
        break;
    case DeviceFamily::PostScript:
    case DeviceFamily::Pdf:
    case DeviceFamily::Raster:
        qqvvlt(s, s->colour_table_id, s->colour_table);
        break;
    default:
        break;
    }
}

void qqhwclp(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    switch (vx_device_family(s->dev_code)) {
    case DeviceFamily::Screen:
    case DeviceFamily::OpenGL:
    case DeviceFamily::Wmf:
    case DeviceFamily::Raster: {
        // The corners as upper left and lower right pixels: on a turned page
        // the mapping would otherwise exchange them into an empty rectangle.
        IntPoint a, b;
        pixel_box(s, x1, y1, x2, y2, &a, &b);
        qqwext(s, 11, a.u);
        qqwext(s, 12, a.v);
        qqwext(s, 13, b.u);
        qqwext(s, 14, b.v);
        qqwext(s, 33, reset);
        return;
    }
    case DeviceFamily::PostScript: {
        drwpsc(s, 0, 0, 9);
        qpsbuf(s, "initclip ", 9);
        if (reset != 0) return;
        double u1, v1, u2, v2;
        vx_map_point(s, DeviceMapping::Paper, x1, y1, &u1, &v1);
        vx_map_point(s, DeviceMapping::Paper, x2, y2, &u2, &v2);
        // The prolog's clp takes two opposite corners.
        const int values[4] = {vx_device_int(u1 < u2 ? u1 : u2), vx_device_int(v1 < v2 ? v1 : v2),
                               vx_device_int(u1 < u2 ? u2 : u1), vx_device_int(v1 < v2 ? v2 : v1)};
        ps_integers(s, values, 4, "clp ");
        return;
    }
    case DeviceFamily::Pdf:
        if (reset == 0) {
            xjdraw(s, x1, y1, 16);
            xjdraw(s, x2, y2, 17);
        }
        qqpdf2(s, reset != 0 ? 1 : 0, 0, 18);
        return;
    default:
        return;
    }
}

// ---- Public routines -----------------------------------------------------------

extern "C" {

VXL_API void erase(void)
{
    PlotState *s = jqqlev(1, 3, "erase");
    if (s == nullptr) return;
    flush(s);
    switch (vx_device_family(s->dev_code)) {
    case DeviceFamily::Screen:
    case DeviceFamily::OpenGL:
        qqwclr(s, 0);
        qqwers(s);
        qqwclr(s, s->colour_current);
        break;
    case DeviceFamily::Raster:
        qqvers(s);
        break;
    case DeviceFamily::Java:
        applet_clear(s);
        break;
    default:
        break;
    }
}

VXL_API void sendbf(void)
{
    PlotState *s = jqqlev(0, 3, "sendbf");
    if (s == nullptr) return;
    if (s->plot_level != 0) flush(s);
    const DeviceFamily family = vx_device_family(s->dev_code);
    if (family == DeviceFamily::Screen || family == DeviceFamily::OpenGL) qqwsbf(s);
}

VXL_API void winupd(void)
{
    PlotState *s = jqqlev(0, 3, "winupd");
    if (s == nullptr) return;
    const DeviceFamily family = vx_device_family(s->dev_code);
    if (family == DeviceFamily::Screen || family == DeviceFamily::OpenGL) qqwsbf(s);
}

} // extern "C"
