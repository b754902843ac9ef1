// Shaded surfaces over grids: the frame shared by every shaded surface
// (hidden-surface method, colour range, side passes), the painter of one
// cell, and surshd and surshc with their cell drawers.
#include "plot3d/shaded_surfaces.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "charts/colour_bar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"
#include "plot3d/zbuffer.h"

namespace {

// The solid pattern of the fills.
constexpr int64_t kSolidPattern = 16;

// True while drawing ends in pixels, either through an active z-buffer or in image mode.
// CellPainter::draw gives corners their own unlit colours only then.
bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

} // namespace

int vx_surface_visible_sides(const PlotState *s) { return s->surface_visible_sides; }

int64_t shaded_capacity(const PlotState *s, int64_t polygons)
{
    // Automatic (0) and both sides (3) may store each polygon once per pass. A grid of 50 x 40
    // points asks for 2000, so the room becomes 4000.
    const int sides = s->surface_visible_sides;
    return sides == 0 || sides == 3 ? 2 * polygons : polygons;
}

bool shaded_begin(PlotState *s, int64_t polygons, double za, double ze, ShadedFrame *f)
{
    // The 3D checks come first, so a failed check leaves the colour scaling untouched and nothing
    // opened.
    if (qqini3d(s, 0) != 0) return false;
    // A range fixed by the user wins over the za..ze that the caller worked out from its data.
    if (s->shade_zscale_on == 1) setzpa(s, s->shade_z_range[0], s->shade_z_range[1]);
    else setzpa(s, za, ze);
    return hidden_surface_begin(s, polygons, f);
}

bool hidden_surface_begin(PlotState *s, int64_t polygons, ShadedFrame *f, int mesh_limit)
{
    // Recorded before any return, because shaded_end compares the current pattern with it
    // whichever hidden-surface method was chosen.
    f->pattern = s->pattern_current;
    int status = 0;
    // Smooth shading depends entirely on the z-buffer: if none can be had, the surface is not
    // drawn. The fill pattern is not touched on this way.
    if (s->shade_surface_mode == 1) return zbuffer_for_drawing(s, &f->own_zbuffer);
    // Nothing is opened here, so both own flags stay false and shaded_end closes nothing.
    if (s->zbuf_active == 1 || s->image_mode_on == 1 || s->surface_mesh_mode > mesh_limit) return true;
    // A depth sort that is already active is shared: it collects these polygons too, and
    // own_depth_sort stays false so that it outlives this surface.
    if (s->depth_sort_active != 1) {
        // Compared as a 64-bit count before the cast to int below. 1.2e9 polygons with both sides
        // need 2.4e9 places, which an int cannot hold.
        const int64_t capacity = shaded_capacity(s, polygons);
        if (capacity > kDepthSortLimit) {
            warnin(s, Warning::NoMemory);
            return false;
        }
        qqzdbf(s, 0, static_cast<int>(capacity), &status);
        if (status != 0) return false;
        f->own_depth_sort = true;
    }
    qqshdpat(s, kSolidPattern);
    return true;
}

bool zbuffer_for_drawing(PlotState *s, bool *own)
{
    *own = false;
    if (s->zbuf_active == 1) return true;
    int status = 0;
    // A nonzero status can still leave the z-buffer active, so the failure branch looks at
    // zbuf_active and closes it before giving up.
    qqzzbf(s, 0, &status);
    if (status != 0) {
        // Started without depths, or not at all: nothing is drawn.
        if (s->zbuf_active == 1) qqzzbf(s, 1, &status);
        return false;
    }
    *own = true;
    return true;
}

void shaded_end(PlotState *s, const ShadedFrame &f)
{
    // Only what this surface opened is closed. The old pattern comes back last, so both closings
    // still run with the pattern the surface was drawn with.
    int status = 0;
    if (f.own_zbuffer) qqzzbf(s, 1, &status);
    if (f.own_depth_sort) qqzdbf(s, 1, 0, &status);
    if (s->pattern_current != f.pattern) qqshdpat(s, f.pattern);
}

// ---- The cell painter ----------------------------------------------------------

CellPainter::CellPainter(PlotState *s, int side, bool follow_z) : s_(s), side_(side)
{
    // The destructor puts back the colour, mesh colour and diffuse material saved here, so a
    // painter must live exactly as long as the pass of its side.
    saved_colour_ = s->colour_current;
    saved_mesh_ = s->surface_mesh_colour[0];
    for (int j = 0; j < 3; ++j) saved_diffuse_[j] = s->light_material_diffuse[j];
    // A mesh colour of -1 stands for the current colour. It is resolved once, before any cell is
    // drawn, so outlines and points get a real colour number.
    if (s->surface_mesh_colour[0] == -1) s->surface_mesh_colour[0] = s->colour_current;
    const int mode = s->surface_mesh_mode;
    // Mode 2 fills with the base colour and modes 3 and 4 draw outlines and points, so light
    // counts only up to mode 1.
    lit_ = s->light_on != 0 && mode <= 1;
    follow_z_ = follow_z && s->surface_zscale_off == 0;
    smooth_ = s->shade_surface_mode == 1;
    base_colour_ = s->colour_current;
    base_rgb_[0] = base_rgb_[1] = base_rgb_[2] = 0;
    // These are the cases in which draw may read base_rgb_. With lit cells the fractions stay 0
    // and are not used.
    if (mode == 2 || (s->light_on == 0 && mode <= 1)) {
        double r[1], g[1], b[1];
        // The colour goes in by address and may come back changed, so the fractions are read from
        // base_colour_ afterwards.
        qqclr3d(s, &base_colour_, r, g, b, 1);
        qqgrgb(s, base_colour_, &base_rgb_[0], &base_rgb_[1], &base_rgb_[2]);
    }
}

CellPainter::~CellPainter()
{
    for (int j = 0; j < 3; ++j) s_->light_material_diffuse[j] = saved_diffuse_[j];
    qqsclr(s_, saved_colour_);
    s_->surface_mesh_colour[0] = saved_mesh_;
}

void CellPainter::light_corner(double x, double y, double z, double nx, double ny, double nz, double w,
                               double rgb[3])
{
    // The light calculation gets its material from the state, so the colour of w is written there
    // first. It stays until the next corner overwrites it or the destructor restores it.
    if (follow_z_) {
        double *d = s_->light_material_diffuse;
        qqgrgb(s_, jqqclr(s_, w), &d[0], &d[1], &d[2]);
    }
    qqglit(s_, x, y, z, nx, ny, nz, &rgb[0], &rgb[1], &rgb[2]);
}

void CellPainter::light_corner_normals(double x, double y, double z, const double *normals, int count, double w,
                                       double rgb[3])
{
    if (follow_z_) {
        double *d = s_->light_material_diffuse;
        qqgrgb(s_, jqqclr(s_, w), &d[0], &d[1], &d[2]);
    }
    // The colours are averaged, not the normals: two normals that give a red of 0.2 and 0.6 make
    // 0.4.
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
        double c[3];
        qqglit(s_, x, y, z, normals[3 * k], normals[3 * k + 1], normals[3 * k + 2], &c[0], &c[1], &c[2]);
        for (int j = 0; j < 3; ++j) sum[j] += c[j];
    }
    // A point with no usable cell around it is lit with a zero normal, which also keeps the
    // division by count away from 0.
    if (count == 0) {
        qqglit(s_, x, y, z, 0, 0, 0, &rgb[0], &rgb[1], &rgb[2]);
        return;
    }
    for (int j = 0; j < 3; ++j) rgb[j] = sum[j] / count;
}

void CellPainter::cell(double *x, double *y, double *z, const double *w, const double *rgb, int n)
{
    // Tested before culling, so that the back-face test only sees finite corners.
    for (int k = 0; k < n; ++k)
        if (!finite3(x[k], y[k], z[k])) return;
    const int cull = s_->surface_cull_mode;
    if (cull != 0 && jqqbfc(s_, x, y, z, side_) == cull) return;
    draw(x, y, z, w, rgb, n);
}

void CellPainter::draw(double *x, double *y, double *z, const double *w, const double *rgb, int n)
{
    // Repeated because drawers with their own culling call draw directly, without passing through
    // cell.
    for (int k = 0; k < n; ++k)
        if (!finite3(x[k], y[k], z[k])) return;
    const int mode = s_->surface_mesh_mode;
    const int mesh = s_->surface_mesh_colour[0];
    if (mode == 3) {
        qqdl3d(s_, x, y, z, n, mesh);
        return;
    }
    if (mode == 4) {
        const int colours[4] = {mesh, mesh, mesh, mesh};
        qqdp3d(s_, x, y, z, colours, n);
        return;
    }
    // Room for four corners, so n must not exceed 4.
    double r[4], g[4], b[4];
    int flat = base_colour_;
    if (lit_) {
        // The mean of the corner colours fills a flat cell: reds of 0.2, 0.4, 0.6 and 0.8 give
        // 0.5. Smooth shading keeps the corner colours and uses the mean only for the single
        // colour value.
        double m[3] = {0, 0, 0};
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < 3; ++j) m[j] += rgb[3 * k + j] / n;
        for (int k = 0; k < n; ++k) {
            r[k] = smooth_ ? rgb[3 * k] : m[0];
            g[k] = smooth_ ? rgb[3 * k + 1] : m[1];
            b[k] = smooth_ ? rgb[3 * k + 2] : m[2];
        }
        flat = lit_colour_value(m[0], m[1], m[2]);
    } else if (mode == 2 || !follow_z_) {
        for (int k = 0; k < n; ++k) {
            r[k] = base_rgb_[0];
            g[k] = base_rgb_[1];
            b[k] = base_rgb_[2];
        }
    } else {
        // Unlit cells take the colour of their mean value: corners of 1, 2, 3 and 6 are coloured
        // as 3. Only smooth shading on raster output looks up every corner by itself.
        double mean = 0;
        for (int k = 0; k < n; ++k) mean += w[k];
        flat = jqqclr(s_, mean / n);
        if (smooth_ && raster_output(s_)) {
            for (int k = 0; k < n; ++k) qqgrgb(s_, jqqclr(s_, w[k]), &r[k], &g[k], &b[k]);
        } else {
            qqgrgb(s_, flat, &r[0], &g[0], &b[0]);
            for (int k = 1; k < n; ++k) {
                r[k] = r[0];
                g[k] = g[0];
                b[k] = b[0];
            }
        }
    }
    qqds3d(s_, x, y, z, r, g, b, n, flat);
}

// ---- Grids --------------------------------------------------------------------

namespace {

// One side of a grid surface: corner values from values (zmat or cmat).
void draw_grid(PlotState *s, const double *xray, int nx, const double *yray, int ny, const double *zmat,
               const double *values, int side)
{
    // Multiplied as size_t, since a grid of 46341 x 46341 points already exceeds an int.
    const std::size_t points = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    std::vector<double> ax(points), ay(points), az(points);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const std::size_t k = static_cast<std::size_t>(i) * ny + j;
            // All points are converted once up front, as neighbouring cells share them. The index
            // runs fastest along y: with ny = 5, point (2, 3) is number 13.
            qqbas3(s, xray[i], yray[j], zmat[k], &ax[k], &ay[k], &az[k]);
        }
    // One painter serves the whole side and restores the state when this function returns.
    CellPainter painter(s, side);
    auto at = [ny](int i, int j) { return static_cast<std::size_t>(i) * ny + j; };
    // The normal of the cell with lower corner (i, j), from its corners
    // (i, j), (i + 1, j), (i + 1, j + 1).
    auto cell_normal = [&](int i, int j, double n[3]) {
        // Three corners define the normal and the fourth is ignored, even if the cell is not
        // plane. The side goes along to qqgnvc.
        const std::size_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1);
        qqgnvc(ax[a], ay[a], az[a], ax[b], ay[b], az[b], ax[c], ay[c], az[c], &n[0], &n[1], &n[2], side);
    };

    // Smooth lighting: every grid point's colour once, averaged over the
    // cells around it.
    std::vector<double> point_rgb;
    const bool smooth_lit = painter.lit() && s->shade_surface_mode == 1;
    if (smooth_lit) {
        const std::size_t cells = static_cast<std::size_t>(nx - 1) * (ny - 1);
        std::vector<double> normals(cells * 3);
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < ny; ++j) cell_normal(i, j, &normals[(static_cast<std::size_t>(i) * (ny - 1) + j) * 3]);
        // Points that are not finite are skipped below and keep the colour 0. It never shows,
        // because cell drops every cell that touches such a point.
        point_rgb.resize(points * 3);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const std::size_t k = at(i, j);
                if (!finite3(ax[k], ay[k], az[k])) continue;
                // The cells with lower corner (i-1, j), (i-1, j-1), (i, j-1), (i, j).
                const int around[4][2] = {{i - 1, j}, {i - 1, j - 1}, {i, j - 1}, {i, j}};
                double found[12];
                int count = 0;
                for (const auto &c : around) {
                    // Drops the neighbours beyond the border: a corner point of the grid keeps one
                    // cell, an edge point two and an inner point four.
                    if (c[0] < 0 || c[1] < 0 || c[0] > nx - 2 || c[1] > ny - 2) continue;
                    const double *n = &normals[(static_cast<std::size_t>(c[0]) * (ny - 1) + c[1]) * 3];
                    // A cell spoiled by a missing point does not count, so the average is taken
                    // over the remaining cells only.
                    if (!finite3(n[0], n[1], n[2])) continue;
                    for (int d = 0; d < 3; ++d) found[3 * count + d] = n[d];
                    ++count;
                }
                painter.light_corner_normals(ax[k], ay[k], az[k], found, count, values[k], &point_rgb[3 * k]);
            }
    }

    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            // The corners run around the cell, not row by row, so the polygon does not cross
            // itself.
            const std::size_t k[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            double x[4], y[4], z[4], w[4], rgb[12];
            for (int c = 0; c < 4; ++c) {
                x[c] = ax[k[c]];
                y[c] = ay[k[c]];
                z[c] = az[k[c]];
                w[c] = values[k[c]];
            }
            if (smooth_lit) {
                for (int c = 0; c < 4; ++c)
                    for (int d = 0; d < 3; ++d) rgb[3 * c + d] = point_rgb[3 * k[c] + d];
            } else if (painter.lit()) {
                // One normal serves the whole cell, yet every corner is lit separately because
                // position and value differ. The painter then averages the four colours.
                double n[3];
                cell_normal(i, j, n);
                for (int c = 0; c < 4; ++c) painter.light_corner(x[c], y[c], z[c], n[0], n[1], n[2], w[c], &rgb[3 * c]);
            }
            painter.cell(x, y, z, w, rgb, 4);
        }
}

// The frame of surshd and surshc: the grid's checks, then both sides.
void grid_surface(const char *name, const double *xray, int nx, const double *yray, int ny, const double *zmat,
                  const double *cmat)
{
    PlotState *s = jqqlev(3, 3, name);
    if (s == nullptr) return;
    if (nx < 2 || ny < 2) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // Missing arrays end the call without a warning, unlike a grid of fewer than 2 x 2 points.
    if (xray == nullptr || yray == nullptr || zmat == nullptr) return;
    // Without cmat the colours span the limits of the z axis.
    double za = s->axis3d_scaling[2][0], ze = s->axis3d_scaling[2][1];
    const std::size_t points = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    if (cmat != nullptr) {
        // The first finite value replaces both limits, so the axis range does not widen the
        // result: values of 3 to 7 on an axis of 0 to 10 give 3..7. With no finite value the axis
        // limits stay.
        bool any = false;
        for (std::size_t k = 0; k < points; ++k) {
            if (!std::isfinite(cmat[k])) continue;
            if (!any || cmat[k] < za) za = cmat[k];
            if (!any || cmat[k] > ze) ze = cmat[k];
            any = true;
        }
    }
    ShadedFrame frame;
    // The number of points serves as the polygon count. It is a little above the (nx - 1) * (ny -
    // 1) cells of a side, so the store has room for all of them.
    if (!shaded_begin(s, static_cast<int64_t>(points), za, ze, &frame)) return;
    shaded_passes(s, [&](int side) {
        if (cmat == nullptr) qqsurshd(s, xray, nx, yray, ny, zmat, side);
        else qqsurshc(s, xray, nx, yray, ny, zmat, cmat, side);
    });
    shaded_end(s, frame);
}

} // namespace

void qqsurshd(PlotState *s, const double *xray, int nx, const double *yray, int ny, const double *zmat, int side)
{
    // The heights are passed twice, as geometry and as the values that choose the colours.
    draw_grid(s, xray, nx, yray, ny, zmat, zmat, side);
}

void qqsurshc(PlotState *s, const double *xray, int nx, const double *yray, int ny, const double *zmat,
              const double *cmat, int side)
{
    draw_grid(s, xray, nx, yray, ny, zmat, cmat, side);
}

extern "C" {

VXL_API void surshd(const double *xray, int nx, const double *yray, int ny, const double *zmat)
{
    // The null colour matrix makes grid_surface take the z axis limits as colour range and
    // qqsurshd as drawer.
    grid_surface("surshd", xray, nx, yray, ny, zmat, nullptr);
}

VXL_API void surshc(const double *xray, int nx, const double *yray, int ny, const double *zmat, const double *cmat)
{
    grid_surface("surshc", xray, nx, yray, ny, zmat, cmat);
}

} // extern "C"
