// Shaded surfaces: the frame that every shaded surface routine runs in
// (hidden-surface method, colour range, the two side passes) and the cell
// painter that colours, culls and draws one cell or triangle of a side.
#ifndef VEXLAR_PLOT3D_SHADED_SURFACES_H
#define VEXLAR_PLOT3D_SHADED_SURFACES_H

#include <cstdint>

#include "include/vexlar.h"

struct PlotState;

// What a surface routine opened for itself, and the pattern to restore.
struct ShadedFrame {
    bool own_zbuffer = false;
    bool own_depth_sort = false;
    int64_t pattern = 0;
};

// The start of a shaded surface: the 3D checks (warnings 35, 40), the
// colour range za..ze (zscale's range when set), then a z-buffer for
// smooth shading or, for flat shading without a z-buffer or image mode, a
// depth sort with room for polygons cells (twice that when both sides may
// show; warning 53 beyond the store's limit). False when nothing may be
// drawn; nothing is left open then.
bool shaded_begin(PlotState *s, int64_t polygons, double za, double ze, ShadedFrame *f);
// The same without the 3D checks and the colour range: only the
// hidden-surface method. Flat shading collects into a depth sort only
// while the mesh mode is at most mesh_limit (outlines and points of the
// higher modes need none).
bool hidden_surface_begin(PlotState *s, int64_t polygons, ShadedFrame *f, int mesh_limit = 2);
// The most polygons a depth sort holds.
constexpr int64_t kDepthSortLimit = 0x7FFFFFFF;
// The room a depth sort needs for a surface of that many polygons: twice
// that when both sides may show.
int64_t shaded_capacity(const PlotState *s, int64_t polygons);
// A z-buffer for one drawing when none is active: own tells whether this
// call started it. False when it could not be started; nothing is left
// open then.
bool zbuffer_for_drawing(PlotState *s, bool *own);
// Close what shaded_begin opened and select the pattern again.
void shaded_end(PlotState *s, const ShadedFrame &f);
// The passes of a surface: the bottom (side 1) between two exchanges of
// the top and bottom settings unless only the top shows, then the top
// (side 0) unless only the bottom shows.
template <class Pass>
void shaded_passes(PlotState *s, Pass pass);

// One side of a surface being drawn: remembers what it changes and colours
// the cells of the side as the mesh mode, lighting, shading and z scale
// say.
class CellPainter {
public:
    // Colours follow the values w unless follow_z is false or the z scale
    // is switched off.
    CellPainter(PlotState *s, int side, bool follow_z = true);
    ~CellPainter();
    CellPainter(const CellPainter &) = delete;
    CellPainter &operator=(const CellPainter &) = delete;

    // Whether corners need lit colours (lighting on and cells filled).
    bool lit() const { return lit_; }
    // The lit colour of an absolute point under the unit normal; the
    // material colour is first that of value w when colours follow z.
    void light_corner(double x, double y, double z, double nx, double ny, double nz, double w, double rgb[3]);
    // The same averaged over count normals (nx, ny, nz interleaved).
    void light_corner_normals(double x, double y, double z, const double *normals, int count, double w,
                              double rgb[3]);
    // A cell of n (3 or 4) absolute corners with their values w and, when
    // lit(), their lit colours rgb (3 per corner): culled, then drawn as an
    // outline, points or a filled polygon. Corners that are not finite make
    // the cell skipped.
    void cell(double *x, double *y, double *z, const double *w, const double *rgb, int n);
    // The same without the back-face test, for drawers that cull by a
    // test of their own.
    void draw(double *x, double *y, double *z, const double *w, const double *rgb, int n);

private:
    PlotState *s_;
    int side_;
    int saved_colour_, saved_mesh_;
    double saved_diffuse_[3];
    bool lit_, follow_z_, smooth_;
    int base_colour_;
    double base_rgb_[3];
};

// ---- Drawers of one side --------------------------------------------------

void qqsurshd(PlotState *s, const double *xray, int nx, const double *yray, int ny, const double *zmat, int side);
void qqsurshc(PlotState *s, const double *xray, int nx, const double *yray, int ny, const double *zmat,
              const double *cmat, int side);
void qqsurtri(PlotState *s, const double *xray, const double *yray, const double *zray, int n, const int *i1ray,
              const int *i2ray, const int *i3ray, int ntri, int side);
void qqsurfcp(PlotState *s, ParametricSurfaceFunction zfun, double pmin, double pmax, double pstep, double qmin,
              double qmax, double qstep, int side);
// The point of a torus of inner radius r1, outer radius r2 and height h at
// the angle u around its axis and v around its tube.
void qqzfun3d(double u, double v, double r1, double r2, double h, double *x, double *y, double *z);

// ---- Template definitions ------------------------------------------------------

void qqmswp(PlotState *s);
int vx_surface_visible_sides(const PlotState *s);

template <class Pass>
void shaded_passes(PlotState *s, Pass pass)
{
    const int sides = vx_surface_visible_sides(s);
    if (sides != 1) {
        qqmswp(s);
        pass(1);
        qqmswp(s);
    }
    if (sides != 2) pass(0);
}

#endif
