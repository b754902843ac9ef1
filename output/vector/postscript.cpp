// The PostScript writer: header, prolog and trailer of POST, PSCL, EPS and
// PS, the path writer, the attribute and page operators, and the public
// routines psmode and psmeta.
#include "output/vector/postscript.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/clock.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/page.h"
#include "kernel/path_runs.h"
#include "kernel/plot_life.h"
#include "kernel/plot_text.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/units.h"
#include "output/raster/memory_raster.h"
#include "output/vector/postscript_prolog.h"

namespace {

// Path buffer length in points.
constexpr int kPathPoints = 100;
// Default paper origin in cm units (7.5 mm, 10 mm).
constexpr int kOriginX = 150, kOriginY = 200;

void put_line(ByteSink &out, const char *text)
{
    out.put(text);
    out.put("\n");
}

// A landscape page is drawn turned by 90 degrees on upright paper.
bool turned(const PlotState *s) { return s->page_width > s->page_height && s->page_orientation != 2; }

bool single_page(const PlotState *s) { return s->ps_page_mode == 1; }

// Integer part of a coordinate, saturated so that widening a dot by two
// units cannot overflow.
int widen(int v, int d)
{
    const long long w = static_cast<long long>(v) + d;
    if (w > INT_MAX) return INT_MAX;
    if (w < INT_MIN) return INT_MIN;
    return static_cast<int>(w);
}

// ---- Header ------------------------------------------------------------------

// The paper origin in cm units: 150, 200, or twice the hworig values.
void paper_origin(const PlotState *s, int *ox, int *oy)
{
    *ox = kOriginX;
    *oy = kOriginY;
    if (s->page_hardware_origin_set == 1) {
        *ox = 2 * s->page_hardware_origin[0];
        *oy = 2 * s->page_hardware_origin[1];
    }
}

void bounding_box(const PlotState *s, ByteSink &out)
{
    int ox, oy;
    paper_origin(s, &ox, &oy);
    const double sc = s->dev_resolution * s->ps_hardware_scale;
    const double w = s->page_width, h = s->page_height;
    const double right = turned(s) ? h : w, top = turned(s) ? w : h;
    // The comment word keeps its own blank and the numbers follow after one
    // more: two blanks before the first number.
    TextLine line;
    line.add("%%BoundingBox: ")
        .add(" ")
        .num(sat_int(ox * kPointsPerTwentieth))
        .add(" ")
        .num(sat_int(oy * kPointsPerTwentieth))
        .add(" ")
        .num(sat_int((right * sc + ox) * kPointsPerTwentieth + 1.0))
        .add(" ")
        .num(sat_int((top * sc + oy) * kPointsPerTwentieth + 1.0))
        .add("\n");
    out.put(line);
}

void creator_and_date(const PlotState *s, ByteSink &out)
{
    TextLine creator;
    creator.add("%%Creator: VEXLAR ").add(" ").fix(getver(), 1, 4).add(turned(s) ? " L\n" : " P\n");
    out.put(creator);
    std::tm t{};
    vx_clock_now(&t);
    TextLine date;
    date.add("%%CreationDate: ")
        .num(t.tm_mday, 2, 1)
        .add(".")
        .num(t.tm_mon + 1, 2, 1)
        .add(".")
        .num(t.tm_year + 1900, 4, 1)
        .add(" , ")
        .num(t.tm_hour, 2, 1)
        .add(":")
        .num(t.tm_min, 2, 1)
        .add(":")
        .num(t.tm_sec, 2, 1)
        .add("\n");
    out.put(date);
}

// The origin and scale line: translate to the paper origin, then scale by
// the hardware scale factor (rounded to single precision).
void origin_and_scale(const PlotState *s, ByteSink &out)
{
    const double k = static_cast<float>(s->ps_hardware_scale);
    TextLine line;
    if (s->page_hardware_origin_set == 1) {
        int ox, oy;
        paper_origin(s, &ox, &oy);
        line.num(ox, 5).add(" cm ").num(oy, 5).add(" cm translate");
    } else {
        line.add("  150 cm   200 cm translate");
    }
    line.add(" ").fix(k, 6, 10).fix(k, 6, 10).add(" scale\n");
    out.put(line);
}

// The page filled in R, G, B by the prolog's "e" between the page's
// corners (on a turned page its sides are exchanged).
void page_fill(const PlotState *s, int red, int green, int blue, TextLine *line)
{
    const double r = s->dev_resolution;
    const int hr = sat_int(s->page_height * r + 0.5);
    const int wr = sat_int(s->page_width * r + 0.5);
    if (turned(s))
        line->add("0 0 ").num(hr).add(" ").num(wr);
    else
        line->add("0 ").num(hr).add(" ").num(wr).add(" 0");
    line->add(" ").num(red).add(" ").num(green).add(" ").num(blue).add(" e ");
}

// The page background: PSCL, EPS and PS fill the page black unless the
// background is white; otherwise every code but EPS erases the page.
void background(const PlotState *s, ByteSink &out)
{
    const int code = s->dev_code;
    if (psc_page_painted(s)) {
        TextLine line;
        page_fill(s, 0, 0, 0, &line);
        line.add("\n");
        out.put(line);
    } else if (code != DEV_EPS) {
        put_line(out, "erasepage");
    }
}

int write_header(PlotState *s, ByteSink &out)
{
    const bool eps = is_eps_device(s->dev_code);
    const bool multi = !single_page(s);
    put_line(out, eps ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-2.0");
    bounding_box(s, out);
    creator_and_date(s, out);
    if (s->ps_info_set == 1 && s->ps_info_text != nullptr) put_line(out, s->ps_info_text);
    if (!eps && multi) put_line(out, "%%Pages: (atend)");
    put_line(out, "%%EndComments");
    if (multi) {
        put_line(out, "%%BeginProlog");
    } else {
        put_line(out, "%%Page: 1 1");
        put_line(out, "2 setlinecap 2 setlinejoin");
    }
    psc_write_prolog(out.file);
    if (multi && !eps) {
        put_line(out, "%%EndProlog");
        put_line(out, "%%Page: 1 1");
        put_line(out, "initgraphics");
    }
    origin_and_scale(s, out);
    if (multi && eps) {
        put_line(out, "%%EndProlog");
        put_line(out, "%%Page: 1 1");
    }
    background(s, out);
    if (multi) put_line(out, "2 setlinecap 2 setlinejoin");
    drwpsc(s, 0, 0, 0);
    return s->ps_path_x == nullptr ? -2 : 0;
}

// The text (and a number when number >= 0) through the packer, then the
// end of its line.
void record(PlotState *s, const char *text, int number = -1)
{
    TextLine line;
    line.add(text);
    if (number >= 0) line.num(number).add(" ");
    vx_plot_pack(s, line);
    qpsbuf(s, "", -1);
}

void write_trailer(PlotState *s)
{
    drwpsc(s, 0, 0, 999);
    if (single_page(s)) {
        qpsbuf(s, "showpage ", 9);
        return;
    }
    qpsbuf(s, "gsave showpage grestore ", 24);
    if (is_eps_device(s->dev_code)) return;
    qpsbuf(s, "", -1);
    record(s, "%%Trailer ");
    record(s, "%%Pages: ", s->page_number);
    qpsbuf(s, "%%EOF ", 6);
}

// ---- Path buffer -------------------------------------------------------------

void free_path(PlotState *s)
{
    std::free(s->ps_path_x);
    s->ps_path_x = nullptr;
    s->ps_path_y = nullptr;
    s->ps_path_n = 0;
}

// Points kept back for the path when its buffer fills: runs of a dense
// curve are reduced instead of written while this much room is won.
constexpr int kPathRoom = 16;

// Reduce the runs of the pending points on one device column or row (a
// curve of more points than units); short paths, a dot among them, stay.
void compact_path(PlotState *s)
{
    if (s->ps_path_n >= 7) s->ps_path_n = vx_compact_runs(s->ps_path_x, s->ps_path_y, s->ps_path_n);
}

// "x y u", "x y d" ..., "p"; a path of two equal points is a dot, widened
// to a 4-unit horizontal stroke.
void write_path(PlotState *s)
{
    compact_path(s);
    int n = s->ps_path_n;
    int *x = s->ps_path_x, *y = s->ps_path_y;
    const bool dot = n == 2 && x[0] == x[1] && y[0] == y[1];
    for (int i = 0; i < n; ++i) {
        int u = x[i];
        if (dot) u = widen(u, i == 0 ? -2 : 2);
        vx_pack_point(s, u, y[i], i == 0 ? "u" : "d", 1);
    }
    qpsbuf(s, "p ", 2);
}

void release_postscript(PlotState *s)
{
    free_path(s);
    vx_free_ps_info(s);
}

const bool g_release_registered = vx_register_release_hook(release_postscript);

} // namespace

// ---- Entries -----------------------------------------------------------------

int inipsc(PlotState *s, FILE *file, int mode)
{
    if (mode == 0) {
        if (file == nullptr) return -1;
        ByteSink out = vx_file_sink(file);
        return write_header(s, out);
    }
    write_trailer(s);
    return 0;
}

void drwpsc(PlotState *s, double x, double y, int op)
{
    if (op == 0) {
        free_path(s);
        s->ps_path_x = static_cast<int32_t *>(std::calloc(2 * kPathPoints, sizeof(int32_t)));
        if (s->ps_path_x != nullptr) s->ps_path_y = s->ps_path_x + kPathPoints;
        s->ps_path_last_x = 0;
        s->ps_path_last_y = 0;
        return;
    }
    if (s->ps_path_x == nullptr) return; // no plot, or the buffer is gone
    int32_t *px = s->ps_path_x, *py = s->ps_path_y;
    int &n = s->ps_path_n;
    if (n < 0 || n > kPathPoints) n = 0;
    if (op == 2) {
        if (n == 0) {
            px[0] = s->ps_path_last_x;
            py[0] = s->ps_path_last_y;
            n = 1;
        }
        const int u = vx_device_int(x), v = vx_device_int(y);
        if (n > 1 && u == px[n - 1] && v == py[n - 1]) return;
        px[n] = u;
        py[n] = v;
        n += 1;
        if (n == kPathPoints) {
            compact_path(s);
            if (n <= kPathPoints - kPathRoom) return;
            write_path(s);
            px[0] = px[n - 1];
            py[0] = py[n - 1];
            n = 1;
        }
        return;
    }
    if (op == 9) {
        if (n > 0) {
            write_path(s);
            s->ps_path_last_x = px[n - 1];
            s->ps_path_last_y = py[n - 1];
        }
        n = 0;
        return;
    }
    if (op == 999) {
        if (n > 0) write_path(s);
        free_path(s);
        return;
    }
    if (n > 0) write_path(s);
    px[0] = vx_device_int(x);
    py[0] = vx_device_int(y);
    n = 1;
}

void psc_line_width(PlotState *s, double v)
{
    drwpsc(s, 0, 0, 9);
    TextLine line;
    line.fix(s->page_scale_factor * v, 2).add(" cm setlinewidth ");
    vx_plot_pack(s, line);
    s->ps_pen_width = s->page_scale_factor * v;
}

void psc_line_cap(PlotState *s, int cap)
{
    drwpsc(s, 0, 0, 9);
    TextLine line;
    line.num(cap).add(" setlinecap ");
    vx_plot_pack(s, line);
}

void psc_line_join(PlotState *s, int join)
{
    drwpsc(s, 0, 0, 9);
    TextLine line;
    line.num(join).add(" setlinejoin ");
    vx_plot_pack(s, line);
}

void psc_miter_limit(PlotState *s, double f)
{
    // The interpreter refuses a miter limit below 1: 8 units are the least
    // that stay above it (1.13).
    constexpr int kLeast = 8;
    int m = kLeast;
    if (f >= static_cast<double>(INT_MAX))
        m = INT_MAX;
    else if (f > kLeast)
        m = static_cast<int>(std::lround(f));
    TextLine line;
    line.num(m).add(" cm setmiterlimit ");
    vx_plot_pack(s, line);
}

bool psc_page_painted(const PlotState *s)
{
    const int code = s->dev_code;
    return (code == DEV_PSCL || code == DEV_EPS || code == DEV_PS) && s->dev_background_mode != 2;
}

void psc_new_page(PlotState *s, int w)
{
    const int code = s->dev_code;
    if (is_eps_device(code)) return;
    drwpsc(s, 0, 0, 9);
    record(s, "copypage ");
    record(s, "%%Page: 1 ", s->page_number);
    if (psc_page_painted(s)) {
        const DeviceColour c = vx_resolve_colour(s, 0);
        TextLine fill;
        page_fill(s, c.red, c.green, c.blue, &fill);
        vx_plot_pack(s, fill);
    } else {
        qpsbuf(s, "erasepage ", 10);
    }
    qpsbuf(s, "", -1);
    TextLine attrs;
    attrs.num(s->line_cap)
        .add(" setlinecap ")
        .num(s->line_join)
        .add(" setlinejoin ")
        .num(w)
        .add(" cm setlinewidth ");
    vx_plot_pack(s, attrs);
    s->ps_pen_width = w;
    qpsbuf(s, "", -1);
}

void psc_char(PlotState *s, int code, double x, double y, double angle)
{
    if (code < 0 || code > 255) return;
    double u, v;
    vx_map_point(s, DeviceMapping::Paper, x, y, &u, &v);
    if (turned(s)) angle += 90.0;
    TextLine token;
    token.num(code)
        .add(" ")
        .num(vx_device_int(u))
        .add(" ")
        .num(vx_device_int(v))
        .add(" ")
        .num(vx_device_int(angle))
        .add(" c ");
    vx_plot_pack(s, token);
}

void psc_triangle(PlotState *s, const double u[3], const double v[3])
{
    TextLine token;
    for (int i = 0; i < 3; ++i) token.num(vx_device_int(u[i])).add(" ").num(vx_device_int(v[i])).add(" ");
    token.add("tri ");
    vx_plot_pack(s, token);
}

// ---- Public routines -----------------------------------------------------------

extern "C" {

VXL_API void psmode(const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "psmode");
    if (s == nullptr) return;
    const int k = jqqind(s, "NONE+GREE+ITAL+BOTH+MULT+SING", 6, keyword);
    if (k == 0) return;
    if (k <= 4) {
        s->font_ps_mode = static_cast<uint8_t>(k - 1);
        return;
    }
    // The page structure is fixed by the header: level 0 only.
    if (jqqlev(0, 0, "psmode") == nullptr) return;
    s->ps_page_mode = k - 5;
}

VXL_API void psmeta(const char *text, const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "psmeta");
    if (s == nullptr) return;
    if (jqqind(s, "INFO", 1, keyword) == 0) return;
    vx_free_ps_info(s);
    if (text == nullptr) text = "";
    const std::size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    std::memcpy(copy, text, n + 1);
    s->ps_info_text = copy;
    s->ps_info_set = 1;
}

} // extern "C"

// ---- The device tables -----------------------------------------------------------

namespace {

// Device units per plot unit: the page on the paper (DOWN: at most 2 x S).
double postscript_resolution(const PlotState *s)
{
    double p, q;
    vx_paper_sides(s, &p, &q);
    return vx_paper_resolution(s, p, q, 2.0 * vx_page_scale(s));
}

// The header; -2 (no path buffer) gives warning 53, -1 (no file) 36.
int postscript_begin(PlotState *s)
{
    const int status = inipsc(s, s->file_plot_stream, 0);
    if (status == 0) return 0;
    return status == -2 ? static_cast<int>(Warning::NoMemory) : static_cast<int>(Warning::FileError);
}

int postscript_end(PlotState *s)
{
    inipsc(s, s->file_plot_stream, 1);
    return 1;
}

// EPS has one page only: a new page only counts.
void postscript_new_page(PlotState *s)
{
    if (is_eps_device(s->dev_code)) return;
    // The page is prepared in device coordinates of its own.
    s->coord_internal_flag = 1;
    psc_new_page(s, vx_new_page_line_width(s));
    s->coord_internal_flag = 0;
    qqsclr(s, s->colour_current);
}

void postscript_point(PlotState *s, double u, double v, int op) { drwpsc(s, u, v, op); }

// "R G B f", after the pending path.
void postscript_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    drwpsc(s, 0, 0, PATH_FLUSH);
    TextLine token;
    token.num(c.red).add(" ").num(c.green).add(" ").num(c.blue).add(" f ");
    vx_plot_pack(s, token);
}

// Each vertex in rounded device units with "u" (the first) or "d", the
// first again, then "eofill".
bool postscript_polygon(PlotState *s, double *x, double *y, int n)
{
    for (int i = 0; i <= n; ++i) {
        const int k = i < n ? i : 0;
        double u, v;
        vx_map_point(s, DeviceMapping::Paper, x[k] + s->origin_x, y[k] + s->origin_y, &u, &v);
        vx_pack_point(s, vx_device_int(u), vx_device_int(v), i == 0 ? "u" : "d", 1);
    }
    qpsbuf(s, "eofill ", 7);
    return true;
}

// A filled symbol: its outline as one path of rounded device units
// (repeated points dropped as the path writer drops them), filled and then
// stroked, "gsave eofill grestore p". Outline and fill share the colour, so
// the order of the two paints does not show. A figure that rounds to fewer
// than three points, or too long for one path, is left to the outline and
// the polygon.
bool postscript_figure(PlotState *s, const double *u, const double *v, int n, double cx, double cy)
{
    if (n >= kPathPoints || s->ps_path_x == nullptr) return false;
    int px[kPathPoints], py[kPathPoints];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        double a, b;
        vx_map_point(s, DeviceMapping::Paper, cx + u[i], cy + v[i], &a, &b);
        const int ia = vx_device_int(a), ib = vx_device_int(b);
        if (m > 0 && ia == px[m - 1] && ib == py[m - 1]) continue;
        px[m] = ia;
        py[m] = ib;
        ++m;
    }
    if (m < 3) return false;
    drwpsc(s, 0, 0, PATH_FLUSH);
    for (int i = 0; i < m; ++i) vx_pack_point(s, px[i], py[i], i == 0 ? "u" : "d", 1);
    qpsbuf(s, "gsave eofill grestore p ", 24);
    s->ps_path_last_x = px[m - 1];
    s->ps_path_last_y = py[m - 1];
    return true;
}

// "left bottom right top R G B e"; a rectangle thinner than a device unit
// is widened to 4 units.
void postscript_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    double e[4];
    vx_paper_edges(s, x1, y1, x2, y2, e);
    qqstrk(s);
    // The box has a colour of its own: the lines drawn before it are
    // written first, so that the box covers them as on every device.
    drwpsc(s, 0, 0, PATH_FLUSH);
    const double r = s->dev_resolution;
    int d[4];
    for (int i = 0; i < 4; ++i) d[i] = vx_device_int(e[i] * r);
    for (int i = 0; i < 2; ++i) {
        if (d[i] == d[i + 2]) {
            d[i] -= 2;
            d[i + 2] += 2;
        }
    }
    TextLine token;
    for (int i = 0; i < 4; ++i) token.num(d[i]).add(" ");
    token.num(c.red).add(" ").num(c.green).add(" ").num(c.blue).add(" e ");
    vx_plot_pack(s, token);
}

void postscript_triangle(PlotState *s, const double x[3], const double y[3])
{
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) vx_map_point(s, DeviceMapping::Paper, x[i], y[i], &u[i], &v[i]);
    psc_triangle(s, u, v);
}

// "initclip", then the clip rectangle by two opposite corners.
void postscript_clip(PlotState *s, int x1, int y1, int x2, int y2, int reset)
{
    drwpsc(s, 0, 0, PATH_FLUSH);
    qpsbuf(s, "initclip ", 9);
    if (reset != 0) return;
    double u1, v1, u2, v2;
    vx_map_point(s, DeviceMapping::Paper, x1, y1, &u1, &v1);
    vx_map_point(s, DeviceMapping::Paper, x2, y2, &u2, &v2);
    TextLine token;
    token.num(vx_device_int(u1 < u2 ? u1 : u2))
        .add(" ")
        .num(vx_device_int(v1 < v2 ? v1 : v2))
        .add(" ")
        .num(vx_device_int(u1 < u2 ? u2 : u1))
        .add(" ")
        .num(vx_device_int(v1 < v2 ? v2 : v1))
        .add(" clp ");
    vx_plot_pack(s, token);
}

void postscript_line_width(PlotState *s, int n)
{
    psc_line_width(s, vx_paper_line_width(s, n));
    vx_resend_miter_limit(s);
}

void postscript_pen_width(PlotState *s, double x)
{
    psc_line_width(s, vx_paper_pen_width(s, x));
    vx_resend_miter_limit(s);
}

void postscript_line_join(PlotState *s, int join)
{
    psc_line_join(s, join);
    vx_resend_miter_limit(s);
}

// The limit as a length: x times the width in tenths of a millimetre.
void postscript_miter_limit(PlotState *s, double x)
{
    const double w = 2.0 * std::abs(s->line_width);
    psc_miter_limit(s, (w <= 4.0 ? 5.0 : w) * x);
}

// The pen of the strokes: the width last set, in the file's units, and the
// cap.
bool postscript_stroke_pen(const PlotState *s, double *width, int *cap)
{
    *width = s->ps_pen_width;
    *cap = s->line_cap;
    return true;
}

constexpr DeviceOps postscript_ops(uint8_t traits, bool white)
{
    return DeviceOps{
        .family = DeviceFamily::PostScript,
        .mapping = DeviceMapping::Paper,
        .plot_file = PlotFile::Text,
        .line_buffer = LineBuffer::Text,
        .bits_per_pixel = 24,
        .white_by_default = white,
        .colour_traits = traits,
        .pixel_pictures = true,
        .fill_overlap = 1,
        .lacks_glyph_264 = true,
        .font_kinds = FONTS_POSTSCRIPT,
        .hardware_font = FONTS_POSTSCRIPT,
        .grain = 1.0,
        .on_device_lines = true, // drwpsc rounds every point
        .finer = true,
        .stroke_pen = postscript_stroke_pen,
        .driver = "vxldrv",
        .driver_paper_options = true,
        .resolution = postscript_resolution,
        .begin_plot = postscript_begin,
        .end_plot = postscript_end,
        .new_page = postscript_new_page,
        .point = postscript_point,
        .colour = postscript_colour,
        .polygon = postscript_polygon,
        // Its polygons are filled without an outline: the union of crowded
        // strokes too.
        .band = postscript_polygon,
        .figure = postscript_figure,
        .box = postscript_box,
        .triangle = postscript_triangle,
        .pixel = qqvpix,
        // The raster behind the images of the family takes the colour
        // table; a changed table reaches the page as the colour again.
        .colour_table = vx_raster_colour_table,
        .table_changed = vx_reselect_colour,
        .raster_target = &vx_memory_raster_target,
        .image = &vx_postscript_images,
        .sector = vx_postscript_sector,
        .character = pschar,
        .select_font = psc_select_font,
        .font_height = psc_font_height,
        .line_width = postscript_line_width,
        .pen_width = postscript_pen_width,
        .line_cap = psc_line_cap,
        .line_join = postscript_line_join,
        .miter_limit = postscript_miter_limit,
        .clip = postscript_clip,
    };
}

// POST draws on white paper in grey; PSCL, EPS and PS in colour, on a white
// page when the background asks for one (EPS and PS by default).
constexpr DeviceOps kPostOps =
    postscript_ops(COLOUR_PAPER | COLOUR_PAPER_ROLES | COLOUR_GREY_TABLE | COLOUR_FIXED_ROLES, false);
constexpr DeviceOps kPsclOps = postscript_ops(COLOUR_WHITE_PAGE, false);
constexpr DeviceOps kEpsOps = postscript_ops(COLOUR_WHITE_PAGE, true);
constexpr DeviceOps kPsOps = postscript_ops(COLOUR_WHITE_PAGE, true);
// The other codes of the family (no keyword selects them).
constexpr DeviceOps kFamilyOps = postscript_ops(0, false);

constexpr DeviceFormat kFormats[] = {
    {"POST", DEV_POST, "psc"}, {"PSCL", DEV_PSCL, "psc"}, {"EPS ", DEV_EPS, "eps"}, {"PS  ", DEV_PS, "ps"}, {},
};

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_postscript_register()
{
    return vx_register_device(501, 600, &kFamilyOps) &&
           vx_register_device(DEV_POST, DEV_POST, &kPostOps) &&
           vx_register_device(DEV_PSCL, DEV_PSCL, &kPsclOps) &&
           vx_register_device(DEV_EPS, DEV_EPS, &kEpsOps) &&
           vx_register_device(DEV_PS, DEV_PS, &kPsOps) &&
           vx_register_formats(kFormats);
}
