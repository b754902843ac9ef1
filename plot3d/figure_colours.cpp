// Colour plots of figures in the colour-bar axis system of graf3:
// quadrilaterals given corner by corner (crvqdr) and triangles given as
// point numbers (crvtri), each filled in the colour of the mean of its
// corner values (flat) or with the colours of its corners interpolated
// through a z-buffer raster (smooth), optionally outlined.
//
// Smooth figures need pixels to interpolate in: screens, the memory
// rasters and the page raster of the PostScript family. The raster covers
// the frame of the axis system, so the frame is drawn again afterwards.
#include <cmath>
#include <cstdint>

#include "charts/colour_bar.h"
#include "fields/triangle_data.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "plot3d/zbuffer.h"

namespace {

constexpr int64_t kSolidPattern = 16;
enum { kMeshOn = 1, kMeshOnly = 2, kMeshLine = 3 };

// One figure of three or four corners: user values and plot positions.
struct Figure {
    int n;
    double ux[4], uy[4], z[4];
    double px[4], py[4];
};

// Gives the corners of figure k; false when a corner has a missing
// coordinate or value, so that the figure is left out.
using Corners = bool (*)(const void *data, int k, Figure *f);

struct FigureList {
    const void *data;
    int count;
    Corners corners;
};

bool missing(const Figure &f)
{
    for (int i = 0; i < f.n; ++i)
        if (std::isnan(f.ux[i]) || std::isnan(f.uy[i]) || std::isnan(f.z[i])) return true;
    return false;
}

void to_plot(PlotState *s, Figure *f)
{
    for (int i = 0; i < f->n; ++i) qqpos2(s, f->ux[i], f->uy[i], &f->px[i], &f->py[i]);
}

struct Quadrilaterals {
    const double *x, *y, *z;
};

bool quadrilateral(const void *data, int k, Figure *f)
{
    const auto *q = static_cast<const Quadrilaterals *>(data);
    f->n = 4;
    for (int i = 0; i < 4; ++i) {
        const int64_t p = 4 * static_cast<int64_t>(k) + i;
        f->ux[i] = q->x[p], f->uy[i] = q->y[p], f->z[i] = q->z[p];
    }
    return !missing(*f);
}

bool triangle(const void *data, int k, Figure *f)
{
    const auto *d = static_cast<const vx::TriangleData *>(data);
    const int v[3] = {d->i1[k] - 1, d->i2[k] - 1, d->i3[k] - 1};
    f->n = 3;
    for (int i = 0; i < 3; ++i) f->ux[i] = d->x[v[i]], f->uy[i] = d->y[v[i]], f->z[i] = d->z[v[i]];
    return !missing(*f);
}

// A flat figure in the colour of its mean value: a quadrilateral 1, 2, 3, 4
// as the triangles (1, 2, 3) and (1, 4, 3).
void fill_flat(PlotState *s, const Figure &f)
{
    double mean = 0;
    for (int i = 0; i < f.n; ++i) mean += f.z[i];
    const int colour = jqqclr(s, mean / f.n);
    const double x1[3] = {f.px[0], f.px[1], f.px[2]}, y1[3] = {f.py[0], f.py[1], f.py[2]};
    qqftri(s, x1, y1, 0, colour);
    if (f.n == 4) {
        const double x2[3] = {f.px[0], f.px[3], f.px[2]}, y2[3] = {f.py[0], f.py[3], f.py[2]};
        qqftri(s, x2, y2, 0, colour);
    }
}

void fill_smooth(PlotState *s, const Figure &f)
{
    int colours[4];
    for (int i = 0; i < f.n; ++i) colours[i] = jqqclr(s, f.z[i]);
    if (f.n == 4) qquad2d(s, f.px, f.py, colours);
    else qqtr2d(s, f.px, f.py, colours);
}

void fill_figures(PlotState *s, const FigureList &list, bool smooth)
{
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    Figure f;
    for (int k = 0; k < list.count; ++k) {
        if (!list.corners(list.data, k, &f)) continue;
        to_plot(s, &f);
        if (smooth) fill_smooth(s, f);
        else fill_flat(s, f);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    if (s->pattern_current != pattern) qqshdpat(s, pattern);
}

void outline_figures(PlotState *s, const FigureList &list)
{
    const int colour = s->colour_current;
    if (s->surface_mesh_colour[0] != -1) qqsclr(s, s->surface_mesh_colour[0]);
    Figure f;
    for (int k = 0; k < list.count; ++k) {
        if (!list.corners(list.data, k, &f)) continue;
        to_plot(s, &f);
        arealx(s, f.px, f.py, f.n);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
}

// The steps that crvqdr and crvtri share once their input is checked.
void draw_figures(PlotState *s, const FigureList &list)
{
    const int mesh = s->surface_mesh_mode;
    const bool smooth = s->shade_surface_mode == 1 && mesh != kMeshOnly;
    CallZBuffer zbuffer{false, s->zbuf_mode};
    if (smooth) {
        if (!interpolates_colours(s)) {
            warnin(s, Warning::IncompatibleFormat);
            return;
        }
        if (!begin_call_zbuffer(s, &zbuffer)) return;
    }
    s->coord_internal_flag = 1;
    s->image_full_area_plot = 1;
    sclpax(s, 0);
    if (mesh != kMeshOnly) fill_figures(s, list, smooth);
    if (smooth) end_call_zbuffer(s, zbuffer);
    if (mesh == kMeshOn || mesh == kMeshOnly || mesh == kMeshLine) outline_figures(s, list);
    sclpax(s, 1);
    s->coord_internal_flag = 0;
    s->image_full_area_plot = 0;
    if (smooth && s->axis_frame_width != 0 && s->axis_no_draw == 0) {
        const int ny = s->axis_length[1];
        const int top = sat_int(static_cast<double>(s->axis_pos[1]) + 1 - ny);
        dframe(s, s->axis_pos[0], top, s->axis_length[0], ny, s->axis_frame_width, 0.0);
    }
}

} // namespace

extern "C" {

VXL_API void crvqdr(const double *x, const double *y, const double *z, int n)
{
    PlotState *s = colour_plot_guard("crvqdr");
    if (s == nullptr) return;
    // Fewer than four points make no quadrilateral.
    if (n < 4) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    const Quadrilaterals q{x, y, z};
    draw_figures(s, FigureList{&q, n / 4, quadrilateral});
}

VXL_API void crvtri(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri)
{
    PlotState *s = colour_plot_guard("crvtri");
    if (s == nullptr) return;
    if (ntri < 1) {
        warni1(s, Warning::BadParameter, ntri);
        return;
    }
    // A point number outside 1..n would read beyond the point arrays.
    const vx::TriangleData d{x, y, z, n, i1, i2, i3, ntri};
    if (!d.indices_valid(s)) return;
    draw_figures(s, FigureList{&d, ntri, triangle});
}

} // extern "C"
