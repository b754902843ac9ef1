// Plot symbols: the shape table, the user symbol, the curve-symbol settings
// and the drawing of a symbol from strokes and solid areas.
#include "kernel/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "include/vexlar.h"
#include "kernel/blanking.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/release_hooks.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"
#include "kernel/text_features.h"

namespace {

struct Pt {
    signed char x, y;
};

// The strokes of the shapes, in grid units of 1/100 of the symbol size
// around the centre, y downwards.
constexpr Pt kSquare[] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
constexpr Pt kOctagon[] = {{-20, -50}, {-50, -20}, {-50, 20}, {-20, 50}, {20, 50},
                           {50, 20},   {50, -20},  {20, -50}, {-20, -50}};
constexpr Pt kUp[] = {{0, -50}, {50, 50}, {-50, 50}, {0, -50}};
constexpr Pt kHorizontal[] = {{-50, 0}, {50, 0}};
constexpr Pt kVertical[] = {{0, -50}, {0, 50}};
constexpr Pt kDiagonal1[] = {{-50, -50}, {50, 50}};
constexpr Pt kDiagonal2[] = {{50, -50}, {-50, 50}};
constexpr Pt kDiamond[] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}, {0, -50}};
constexpr Pt kDown[] = {{-50, -50}, {0, 50}, {50, -50}, {-50, -50}};
constexpr Pt kCircle[] = {{49, 0},   {49, -9},  {42, -27}, {27, -42}, {9, -49},  {-9, -49}, {-27, -42},
                          {-42, -27}, {-49, -9}, {-49, 0},  {-49, 9},  {-42, 27}, {-27, 42}, {-9, 49},
                          {9, 49},   {27, 42},  {42, 27},  {49, 9},   {49, -9}};
// The upper half circle; symbols 22 and 23 close it with its first point.
constexpr Pt kHalf[] = {{49, 0},   {49, -9},  {42, -27}, {27, -42}, {9, -49},
                        {-9, -49}, {-27, -42}, {-42, -27}, {-49, -9}, {-49, 0}};

struct Stroke {
    const Pt *points;
    int n;
};
#define VX_STROKE(a) Stroke{a, static_cast<int>(sizeof a / sizeof a[0])}

struct Shape {
    Stroke strokes[4];
    int count;
};

const Shape kShapes[24] = {
    {{VX_STROKE(kSquare)}, 1},
    {{VX_STROKE(kOctagon)}, 1},
    {{VX_STROKE(kUp)}, 1},
    {{VX_STROKE(kHorizontal), VX_STROKE(kVertical)}, 2},
    {{VX_STROKE(kDiagonal1), VX_STROKE(kDiagonal2)}, 2},
    {{VX_STROKE(kDiamond)}, 1},
    {{VX_STROKE(kDown)}, 1},
    {{VX_STROKE(kSquare), VX_STROKE(kDiagonal1), VX_STROKE(kDiagonal2)}, 3},
    {{VX_STROKE(kHorizontal), VX_STROKE(kVertical), VX_STROKE(kDiagonal1), VX_STROKE(kDiagonal2)}, 4},
    {{VX_STROKE(kDiamond), VX_STROKE(kHorizontal), VX_STROKE(kVertical)}, 3},
    {{VX_STROKE(kOctagon), VX_STROKE(kHorizontal), VX_STROKE(kVertical)}, 3},
    {{VX_STROKE(kDown), VX_STROKE(kUp)}, 2},
    {{VX_STROKE(kSquare), VX_STROKE(kHorizontal), VX_STROKE(kVertical)}, 3},
    {{VX_STROKE(kOctagon), VX_STROKE(kDiagonal1), VX_STROKE(kDiagonal2)}, 3},
    {{VX_STROKE(kSquare), VX_STROKE(kUp)}, 2},
    {{VX_STROKE(kCircle)}, 1},
    {{VX_STROKE(kSquare)}, 1},
    {{VX_STROKE(kOctagon)}, 1},
    {{VX_STROKE(kUp)}, 1},
    {{VX_STROKE(kDiamond)}, 1},
    {{VX_STROKE(kDown)}, 1},
    {{VX_STROKE(kCircle)}, 1},
    {{VX_STROKE(kHalf)}, 1},
    {{VX_STROKE(kHalf)}, 1},
};
#undef VX_STROKE

constexpr int64_t kSolidPattern = 16;

bool filled_symbol(int n) { return (n >= 16 && n <= 21) || n == 23; }

bool user_symbol(const PlotState *s, int n) { return s->symbol_user_n > 0 && s->symbol_user_number == n; }

// Draw the points (relative to the centre, plot units) at the centre
// (X, Y) as one polyline, rotated when required, and fill them as a solid
// area for filled symbols.
void draw_points(PlotState *s, double *u, double *v, int n, double X, double Y, bool rotate, bool fill)
{
    if (rotate) {
        const double r = -s->symbol_angle * 3.1415927 / 180.0;
        trfro2(u, v, n, std::sin(r), std::cos(r));
    }
    // Outline and fill in one element where the device has one: the same
    // picture in half the file.
    if (fill && dfigure(s, u, v, n, X, Y)) return;
    qqmove(s, X + u[0], Y + v[0]);
    for (int i = 1; i < n; ++i) qqdraw(s, X + u[i], Y + v[i]);
    if (!fill) return;
    const int64_t pattern = s->pattern_current;
    qqshdpat(s, kSolidPattern);
    // dareaf takes plot coordinates without the origin.
    for (int i = 0; i < n; ++i) {
        u[i] += X - s->origin_x;
        v[i] += Y - s->origin_y;
    }
    dareaf(s, u, v, n);
    qqshdpat(s, pattern);
}

void release_user_symbol(PlotState *s)
{
    std::free(s->symbol_user_x);
    std::free(s->symbol_user_y);
    s->symbol_user_x = nullptr;
    s->symbol_user_y = nullptr;
    s->symbol_user_n = 0;
}

const bool g_release_registered = vx_register_release_hook(release_user_symbol);

// The window driver or the raster draws the symbol itself only where
// nothing bends the plane: no 3D plane, no coordinate transformation, no
// blanking regions (they need the strokes through the line pipeline).
bool plain_plane(const PlotState *s)
{
    return s->plot3d_plane_state == 0 && s->coord_transform_on == 0 && s->shield_region_count == 0;
}

// The symbol itself: natively where the device draws it, else from
// strokes and solid areas.
void draw_symbol(PlotState *s, int n, int x, int y)
{
    const double X = static_cast<double>(x) + s->origin_x, Y = static_cast<double>(y) + s->origin_y;
    const double size = s->curve_symbol_size;
    const bool rotate = std::fabs(s->symbol_angle) > 0.001;

    const DeviceOps *ops = vx_ops(s);
    if (!rotate && !user_symbol(s, n) && n <= 23 && plain_plane(s) && ((ops->device_symbols >> n) & 1u) != 0 &&
        ops->symbol != nullptr) {
        double u, v;
        vx_map_point(s, DeviceMapping::Pixel, X, Y, &u, &v);
        const int px = vx_device_int(u), py = vx_device_int(v);
        const int pixels = vx_device_int(size * s->dev_resolution);
        qqstrk(s); // lines drawn before the symbol stay below it
        ops->symbol(s, n, px, py, pixels);
        return;
    }

    if (user_symbol(s, n)) {
        const int count = s->symbol_user_n;
        double *u = static_cast<double *>(std::malloc(2 * static_cast<size_t>(count) * sizeof(double)));
        if (u == nullptr) {
            warnin(s, Warning::NoMemory);
            return;
        }
        double *v = u + count;
        const double half = static_cast<double>(0.5f) * size;
        for (int i = 0; i < count; ++i) {
            u[i] = s->symbol_user_x[i] * half;
            v[i] = -s->symbol_user_y[i] * half;
        }
        draw_points(s, u, v, count, X, Y, rotate, s->symbol_user_mode == 1);
        std::free(u);
        return;
    }
    if (n > 23) return;

    const double scale = static_cast<double>(static_cast<float>(size) / 100.0f);
    const Shape &shape = kShapes[n];
    double u[20], v[20];
    for (int k = 0; k < shape.count; ++k) {
        const Stroke &st = shape.strokes[k];
        int m = 0;
        for (; m < st.n; ++m) {
            u[m] = st.points[m].x * scale;
            v[m] = st.points[m].y * scale;
        }
        if (n == 22 || n == 23) {
            u[m] = u[0];
            v[m] = v[0];
            ++m;
        }
        draw_points(s, u, v, m, X, Y, rotate, filled_symbol(n));
    }
}

} // namespace

void dsymbl(PlotState *s, int n, int x, int y)
{
    if (n < 0) return;
    draw_symbol(s, n, x, y);
    if (s->shield_auto_on[SHIELD_CLASS_SYMBOL - 1] == 0) return;
    // The blanking square around the symbol, in the record's own
    // coordinates like the point itself.
    const int size = s->curve_symbol_size;
    const int a = sat_int(size * 0.6), side = sat_int(size * 1.2);
    s->shield_object_class = SHIELD_CLASS_SYMBOL;
    shield_store_box(s, x - a, y - a, side, side, 0.0);
    s->shield_object_class = SHIELD_CLASS_USER;
}

// The strokes first..count-1 of a frame that can reach the page. The
// stroke at offset d lies at Chebyshev distance d from the rectangle (in
// its own turned frame), give or take the rectangle's size for inward
// strokes; the page covers a band of such distances no wider than its
// diagonal twice, so a thick frame costs no more than the page.
static void frame_strokes_on_page(const PlotState *s, double X, double Y, int w, int h, double a, double uf,
                                  int *first, int *count)
{
    double px[4] = {-X, s->page_width - X, s->page_width - X, -X};
    double py[4] = {-Y, -Y, s->page_height - Y, s->page_height - Y};
    trfro2(px, py, 4, std::sin(a), std::cos(a));
    const double x0 = std::min(0.0, w - 1.0), x1 = std::max(0.0, w - 1.0);
    const double y0 = std::min(0.0, h - 1.0), y1 = std::max(0.0, h - 1.0);
    double lo = 0.0, hi = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double cx = std::max({x0 - px[k], px[k] - x1, 0.0});
        const double cy = std::max({y0 - py[k], py[k] - y1, 0.0});
        hi = std::max(hi, std::max(cx, cy));
    }
    const double bx0 = std::min({px[0], px[1], px[2], px[3]}), bx1 = std::max({px[0], px[1], px[2], px[3]});
    const double by0 = std::min({py[0], py[1], py[2], py[3]}), by1 = std::max({py[0], py[1], py[2], py[3]});
    lo = std::max({x0 - bx1, bx0 - x1, y0 - by1, by0 - y1, 0.0});
    const double size = std::fabs(static_cast<double>(w)) + std::fabs(static_cast<double>(h)) + 2.0;
    const double from = std::floor((lo - 1.0) * uf), to = std::ceil((hi + size) * uf) + 1.0;
    if (!(from < *count)) {
        *count = 0;
        return;
    }
    if (from > 0) *first = static_cast<int>(from);
    if (to < *count) *count = static_cast<int>(std::max(to, 0.0));
}

void dframe(PlotState *s, int x, int y, int w, int h, int thickness, double angle)
{
    if (thickness == 0) return;
    const int colour = s->colour_current;
    if (s->axis_frame_colour != -1) qqsclr(s, s->axis_frame_colour);
    const double X = static_cast<double>(x) + s->origin_x, Y = static_cast<double>(y) + s->origin_y;
    const bool turned = std::fabs(angle) > 0.001;
    const DeviceOps *ops = vx_ops(s);

    if (!turned && plain_plane(s) && ops->device_frames && ops->point != nullptr) {
        // The rectangle as far as the frame reaches: widened by
        // thickness - 1 outwards, or narrowed inwards for a negative one.
        const double grow = thickness > 0 ? thickness - 1.0 : thickness + 1.0;
        const int32_t *c = s->clip_window;
        if (X - grow >= c[0] && Y - grow >= c[1] && X + w - 1 + grow <= c[2] && Y + h - 1 + grow <= c[3]) {
            const double r = s->dev_resolution;
            double u1, v1, u2, v2;
            vx_map_point(s, DeviceMapping::Pixel, X, Y, &u1, &v1);
            vx_map_point(s, DeviceMapping::Pixel, X + w - 1, Y + h - 1, &u2, &v2);
            int a1 = vx_device_int(u1), b1 = vx_device_int(v1);
            int a2 = vx_device_int(u2), b2 = vx_device_int(v2);
            // A turned page swaps the corners; each pixel rectangle grows
            // outwards on all four sides in either page mode.
            if (a1 > a2) std::swap(a1, a2);
            if (b1 > b2) std::swap(b1, b2);
            const double t = std::abs(static_cast<double>(thickness));
            const int pixels = vx_device_int((X + t - 1) * r) - vx_device_int(X * r);
            const int step = thickness > 0 ? 1 : -1;
            // Whole pixels straight to the device's points.
            const auto draw = [s, ops](int u, int v, int op) { ops->point(s, u, v, op); };
            qqstrk(s);
            for (int j = 0; j <= pixels; ++j) {
                const int d = j * step;
                draw(a1 - d, b1 - d, PATH_MOVE);
                draw(a2 + d, b1 - d, PATH_DRAW);
                draw(a2 + d, b2 + d, PATH_DRAW);
                draw(a1 - d, b2 + d, PATH_DRAW);
                draw(a1 - d, b1 - d, PATH_DRAW);
                s->dev_vector_count += 4;
            }
            if (s->colour_current != colour) qqsclr(s, colour);
            return;
        }
    }

    // Strokes one tenth of a millimetre apart through the line pipeline,
    // so that line width, style and clipping apply.
    const double uf = s->page_unit_factor;
    int count = static_cast<int>(std::min(std::fabs(static_cast<double>(thickness)) * uf + 0.5, 2147483647.0));
    if (count == 0) count = 1;
    const double a = angle * s->coord_deg_to_rad;
    int first = 0;
    frame_strokes_on_page(s, X, Y, w, h, turned ? a : 0.0, uf, &first, &count);
    for (int i = first; i < count; ++i) {
        const double d = (thickness < 0 ? -i : i) / uf;
        // In double: a box as wide as the int range has no int width - 1.
        double px[4] = {-d, w - 1.0 + d, w - 1.0 + d, -d};
        double py[4] = {-d, -d, h - 1.0 + d, h - 1.0 + d};
        if (turned) trfro2(px, py, 4, -std::sin(a), std::cos(a));
        qqmove(s, X + px[0], Y + py[0]);
        for (int k = 1; k <= 4; ++k) qqdraw(s, X + px[k % 4], Y + py[k % 4]);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
}

extern "C" {

VXL_API void symbol(int n, int x, int y)
{
    PlotState *s = jqqlev(1, 3, "symbol");
    if (s == nullptr) return;
    if (!user_symbol(s, n) && jqqval(s, n, 0, s->symbol_max) != 0) return;
    const int yy = jqqyvl(s, y);
    const long long px = static_cast<long long>(x) + s->origin_x, py = static_cast<long long>(yy) + s->origin_y;
    if ((px < 0 || px > s->page_width || py < 0 || py > s->page_height) && s->msg_output_on != 0 &&
        s->msg_warnings_on != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d/%d) out of page", x, y);
        qqerror(s, Warning::PointOutOfPage, text);
    }
    dsymbl(s, n, x, yy);
}

VXL_API void rlsymb(int n, double x, double y)
{
    PlotState *s = jqqlev(2, 3, "rlsymb");
    if (s == nullptr) return;
    int ix = 999, iy = 999;
    if (!(std::fabs(x - 999.0) < 0.1 && std::fabs(y - 999.0) < 0.1)) {
        if (jqqlog(s, &x, &y, 1) != 0) return;
        chkscl(s, &x, &y, 1);
        double px, py;
        qqpos2(s, x, y, &px, &py);
        ix = sat_int(px + 0.5);
        iy = sat_int(py + 0.5);
    }
    s->coord_internal_flag = 1;
    sclpax(s, 0);
    symbol(n, ix, iy);
    sclpax(s, 1);
    s->coord_internal_flag = 0;
}

VXL_API void marker(int n)
{
    PlotState *s = chkini("marker");
    if (!user_symbol(s, n) && jqqval(s, n, -1, s->symbol_max) != 0) return;
    s->curve_symbol = n;
}

VXL_API void hsymbl(int n)
{
    PlotState *s = chkini("hsymbl");
    if (jqqval(s, n, 1, 10000) == 0) s->curve_symbol_size = n;
}

VXL_API void mrkclr(int colour)
{
    PlotState *s = chkini("mrkclr");
    s->curve_marker_colour = colour;
}

VXL_API void symrot(double angle)
{
    PlotState *s = chkini("symrot");
    s->symbol_angle = angle;
}

VXL_API int getsym(int *n, int *size)
{
    PlotState *s = jqqlev(1, 3, "getsym");
    if (s == nullptr) return 0;
    if (n != nullptr) *n = s->curve_symbol;
    if (size != nullptr) *size = s->curve_symbol_size;
    return s->curve_symbol_size;
}

VXL_API void mysymb(const double *x, const double *y, int count, int n, int fill)
{
    PlotState *s = jqqlev(1, 3, "mysymb");
    if (s == nullptr) return;
    if (count < 1 || (fill != 0 && fill != 1) || n < 0 || x == nullptr || y == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const double limit = static_cast<double>(1.000001f);
    for (int i = 0; i < count; ++i)
        if (std::fabs(x[i]) > limit || std::fabs(y[i]) > limit) {
            qqerror(s, Warning::ValuesOutOfRange, "values out of range");
            break;
        }
    release_user_symbol(s);
    double *ux = static_cast<double *>(std::malloc(static_cast<size_t>(count) * sizeof(double)));
    double *uy = static_cast<double *>(std::malloc(static_cast<size_t>(count) * sizeof(double)));
    if (ux == nullptr || uy == nullptr) {
        std::free(ux);
        std::free(uy);
        warnin(s, Warning::NoMemory);
        return;
    }
    std::memcpy(ux, x, static_cast<size_t>(count) * sizeof(double));
    std::memcpy(uy, y, static_cast<size_t>(count) * sizeof(double));
    s->symbol_user_x = ux;
    s->symbol_user_y = uy;
    s->symbol_user_n = count;
    s->symbol_user_number = n;
    s->symbol_user_mode = fill;
}

} // extern "C"
