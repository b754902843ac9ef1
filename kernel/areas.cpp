// Shading patterns and the public area routines: polygon clipping against
// one edge, solid and colour-interpolated triangles, filled rectangles.
#include "kernel/areas.h"

#include <cmath>
#include <cstdio>

#include "include/vexlar.h"
#include "kernel/clipping.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// The built-in patterns 0..17 as codes.
constexpr int32_t kPatternCodes[18] = {0,     45150, 150450, 135150, 45450, 45151, 135210, 45451, 30140,
                                       45211, 151,   45310,  70470,  45311, 451,   45210, 100,    550};

constexpr int kSolidPattern = 16;

// Base spacing of the kinds whose lines are 5 x density + 1.9999 apart
// (single precision, as the pattern tables were made).
double density_spacing(const PlotState *s, int density)
{
    // Density 0 bypasses the formula and takes the device's own solid spacing; density 3 gives 5 x
    // 3 + 1.9999 = 16.9999.
    if (density == 0) return vx_ops(s)->solid_hatch_spacing;
    return static_cast<float>(5.0f * static_cast<float>(density) + 1.9999f);
}

// Warning 2 with a long value, in the layout of warni1.
void warn_long(PlotState *s, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, " %ld", value);
    warnc1(s, Warning::BadParameter, text);
}

const ZBufferServices *g_zbuffer = nullptr;

void zbuffer_control(PlotState *s, int mode, int *error)
{
    if (g_zbuffer == nullptr) {
        *error = 1;
        return;
    }
    g_zbuffer->control(s, mode, error);
}

} // namespace

bool vx_register_zbuffer(const ZBufferServices *services)
{
    g_zbuffer = services;
    return true;
}

bool vx_pattern_code_valid(int64_t code)
{
    // Negative codes go first: C++ remainders keep the sign, so -1 would give angle 0 and kind 0
    // and pass the test below.
    if (code < 0) return false;
    const int64_t angle = code / 1000;
    const int64_t kind = code % 1000 / 100;
    return angle <= 179 && kind <= 7;
}

// Both shdpat and mypat end here. Kinds 2 to 4 replace the density spacing by a fixed base and
// write a pair into pattern_def_work, where the density sets the second number; the other kinds
// keep the spacing from density_spacing and leave pattern_def_work as it was.
void qqmypat(PlotState *s, int angle, int kind, int density, int cross)
{
    s->pattern_angle = angle;
    s->pattern_cross = cross;
    s->pattern_kind = kind;
    s->pattern_density = density;
    s->pattern_current = static_cast<int64_t>(angle) * 1000 + kind * 100 + density * 10 + cross;
    double base = density_spacing(s, density);
    switch (kind) {
    case 2:
        base = 20.0;
        s->pattern_def_work[0] = 2;
        s->pattern_def_work[1] = density;
        break;
    case 3:
        base = 15.0;
        s->pattern_def_work[0] = 3;
        s->pattern_def_work[1] = density;
        break;
    case 4:
        base = 1.0;
        s->pattern_def_work[0] = 8;
        s->pattern_def_work[1] = 5 * density + 4;
        break;
    default:
        break;
    }
    // The factor enters the spacing at selection, so a value set by shdfac counts from the next
    // selection on; 2 doubles the distance between lines.
    s->pattern_hatch_spacing = s->pattern_density_factor * base / s->page_unit_factor;
}

void qqshdpat(PlotState *s, int64_t n)
{
    const int64_t code = n >= 0 && n <= 17 ? kPatternCodes[n] : n;
    // 45211 splits into angle 45, kind 2, density 1 and cross 1.
    qqmypat(s, static_cast<int>(code / 1000 % 1000), static_cast<int>(code % 1000 / 100),
            static_cast<int>(code % 100 / 10), static_cast<int>(code % 2));
    // qqmypat has just stored the code it built, 100 for n = 16; putting n back lets getpat return
    // the number that was asked for and trifll recognise the solid pattern.
    s->pattern_current = n;
}

bool interpolates_colours(PlotState *s)
{
    const DeviceOps *ops = vx_ops(s);
    return ops->plot_file == PlotFile::None || ops->pixel_pictures;
}

bool begin_call_zbuffer(PlotState *s, CallZBuffer *z)
{
    // The flag also tells end_call_zbuffer whether there is anything to end, so a z-buffer that
    // was active before the call stays running.
    z->temporary = s->zbuf_active != 1;
    z->saved_mode = s->zbuf_mode;
    if (!z->temporary) return true;
    s->zbuf_mode = 0;
    int error = 0;
    zbuffer_control(s, 0, &error);
    if (error == 0) return true;
    // A failed start puts the old mode back here, because the caller returns without calling
    // end_call_zbuffer.
    s->zbuf_mode = z->saved_mode;
    // What started is ended again.
    if (s->zbuf_active == 1) zbuffer_control(s, 1, &error);
    return false;
}

void end_call_zbuffer(PlotState *s, const CallZBuffer &z)
{
    if (!z.temporary) return;
    s->zbuf_mode = z.saved_mode;
    int error = 0;
    zbuffer_control(s, 1, &error);
}

extern "C" {

VXL_API void shdpat(long n)
{
    PlotState *s = chkini("shdpat");
    // A code is checked as mypat checks its digits, so that no kind beyond
    // the pattern table and no angle beyond 179 is ever selected.
    if (n < 0 || (n > 17 && !vx_pattern_code_valid(n))) {
        warn_long(s, n);
        return;
    }
    qqshdpat(s, n);
}

VXL_API void mypat(int angle, int kind, int density, int cross)
{
    PlotState *s = chkini("mypat");
    // Every bad digit is reported, in this order.
    const int bad_angle = jqqval(s, angle, 0, 179);
    const int bad_cross = jqqval(s, cross, 0, 1);
    const int bad_kind = jqqval(s, kind, 0, 7);
    const int bad_density = jqqval(s, density, 0, 9);
    if (bad_angle + bad_cross + bad_kind + bad_density != 0) return;
    qqmypat(s, angle, kind, density, cross);
}

VXL_API int getpat(void)
{
    PlotState *s = jqqlev(1, 3, "getpat");
    if (s == nullptr) return 0;
    // Codes that shdpat and mypat accept end at 179799, so the cast loses nothing; 0 can mean
    // pattern 0 or a call at the wrong level.
    return static_cast<int>(s->pattern_current);
}

VXL_API void shdfac(double factor)
{
    PlotState *s = chkini("shdfac");
    // The negated comparison also refuses NaN, for which factor <= 0.0 would be false.
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->pattern_density_factor = factor;
}

VXL_API void shdcha(void)
{
    PlotState *s = chkini("shdcha");
    s->text_shaded_chars = 1;
}

// Walks once round the polygon, writing the cut point wherever an edge crosses the limit and then
// each vertex that lies inside. The square (0,0), (10,0), (10,10), (0,10) cut at RIGHT 5 gives
// (0,0), (5,0), (5,10), (0,10). The output arrays must not be the input arrays, since one vertex
// read can write two points.
VXL_API int polclp(const double *xray, const double *yray, int n, double *xout, double *yout, int nmax, double value,
                   const char *edge)
{
    PlotState *s = jqqlev(0, 3, "polclp");
    if (s == nullptr) return 0;
    const int side = jqqind(s, "TOP +LEFT+BOTT+RIGH", 4, edge);
    if (side == 0) return 0;
    if (n <= 0 || nmax <= 0) {
        warnin(s, Warning::BadParameter);
        return 0;
    }
    const bool horizontal_edge = side == 1 || side == 3;
    // Points exactly on the limit count as inside, so an edge that comes from outside and ends on
    // it can write the same point twice, as cut and as vertex.
    auto inside = [side, value](double x, double y) {
        switch (side) {
        case 1: return y <= value;
        case 2: return x >= value;
        case 3: return y >= value;
        default: return x <= value;
        }
    };
    int count = 0;
    bool overflow = false;
    // Past nmax nothing is written; the flag ends the loop, and 0 is returned although the output
    // already holds nmax points.
    auto put = [&](double x, double y) {
        if (count >= nmax) {
            overflow = true;
            return;
        }
        xout[count] = x;
        yout[count] = y;
        ++count;
    };
    // Starting from the last vertex brings in the closing edge, so the caller need not repeat the
    // first point.
    double px = xray[n - 1], py = yray[n - 1];
    bool prev_in = inside(px, py);
    for (int i = 0; i < n && !overflow; ++i) {
        const double x = xray[i], y = yray[i];
        const bool in = inside(x, y);
        if (in != prev_in) {
            if (horizontal_edge)
                put(xcut(px, py, x, y, value), value);
            else
                put(value, ycut(px, py, x, y, value));
        }
        if (in) put(x, y);
        px = x;
        py = y;
        prev_in = in;
    }
    if (overflow) {
        qqserr(s, "Too many points");
        warnin(s, Warning::TooManyPoints);
        return 0;
    }
    return count;
}

VXL_API void trifll(const double *x, const double *y)
{
    PlotState *s = jqqlev(1, 3, "trifll");
    if (s == nullptr) return;
    const int64_t pattern = s->pattern_current;
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = x[i];
        // With the origin at the bottom, y = 100 on a page 2100 high becomes 2000;
        // coord_internal_flag 1 suppresses the turn.
        py[i] = s->page_origin_bottom == 1 && s->coord_internal_flag != 1 ? s->page_height - y[i] : y[i];
    }
    qqftri(s, px, py, 0, s->colour_current);
    if (pattern != kSolidPattern) qqshdpat(s, pattern);
}

VXL_API void triflc(const double *x, const double *y, const int *colours, int n)
{
    PlotState *s = chkini("triflc");
    if (!interpolates_colours(s)) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    CallZBuffer zbuffer;
    if (!begin_call_zbuffer(s, &zbuffer)) return;
    s->image_full_area_plot = 1;
    const int colour = s->colour_current;
    // Only whole triangles: a last one or two points are left over.
    for (int k = 0; k + 2 < n; k += 3) {
        const double tx[3] = {x[k], x[k + 1], x[k + 2]};
        const double ty[3] = {y[k], y[k + 1], y[k + 2]};
        const int tc[3] = {colours[k], colours[k + 1], colours[k + 2]};
        if (g_zbuffer != nullptr) g_zbuffer->triangle(s, tx, ty, tc);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    end_call_zbuffer(s, zbuffer);
    s->image_full_area_plot = 0;
}

VXL_API void recfll(int nx, int ny, int nw, int nh, int colour)
{
    PlotState *s = jqqlev(1, 3, "recfll");
    if (s == nullptr) return;
    const int y = jqqyvl(s, ny);
    const int current = s->colour_current;
    // Both corners belong to the box, hence the -1: nx = 100 and nw = 50 reach to 149. Adding as
    // double keeps large arguments from overflowing int.
    dbox(s, nx, y, static_cast<double>(nx) + nw - 1, static_cast<double>(y) + nh - 1, colour);
    if (s->colour_current != current) qqsclr(s, current);
}

} // extern "C"
