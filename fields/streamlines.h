// The streamline integrator shared by the grid, triangulation and 3D
// fields, and the grid field it walks most often.
#ifndef VEXLAR_FIELDS_STREAMLINES_H
#define VEXLAR_FIELDS_STREAMLINES_H

#include <vector>

struct PlotState;

namespace vx {

// A field the integrator follows: the unit direction at a point (false
// where the field vanishes, is undefined or the point lies outside), and
// whether a new point may join the streamline.
class StreamField {
public:
    explicit StreamField(int dimension) : dimension_(dimension) {}
    virtual ~StreamField() = default;
    int dimension() const { return dimension_; }
    virtual bool direction(const double *p, double *d) = 0;
    virtual bool accepts(const double *p) = 0;

private:
    int dimension_;
};

// Normalise d (n values) to unit length; false when it is shorter than
// 1e-35 or not a number.
bool unit_direction(double *d, int n);

struct TraceSettings {
    int method = 1;               // 0 Euler, 1 midpoint, 2 classical fourth order
    int max_points = 1000;        // per part, the start point included
    bool closure = false;
    int closure_min_points = 10;  // forward points, the new one included
    double closure_distance = 0;  // user units
};

TraceSettings trace_settings(const PlotState *s, double closure_distance);

// One streamline from start with step h, forward then backward, into out[0
// .. dimension - 1] (each of capacity 2 max_points): the forward part at
// 0 .. nfwd - 1, the backward part after it, each with the start point
// first; a part that holds the start point alone counts 0.
void trace_streamline(StreamField &f, const double *start, double h, const TraceSettings &t, double *const *out,
                      int *nfwd, int *nbwd);

// The work arrays of one streamline (2 max_points points per coordinate;
// z only in 3D) and the counts of its parts.
struct TraceArrays {
    std::vector<double> x, y, z;
    double *out[3];
    int nfwd = 0, nbwd = 0;
    explicit TraceArrays(int max_points, int dimension = 2)
        : x(2 * static_cast<std::size_t>(max_points)), y(2 * static_cast<std::size_t>(max_points)),
          z(dimension == 3 ? 2 * static_cast<std::size_t>(max_points) : 0), out{x.data(), y.data(), z.data()}
    {
    }
    TraceArrays(const TraceArrays &) = delete;
    TraceArrays &operator=(const TraceArrays &) = delete;
    void trace(StreamField &f, const double *start, double h, const TraceSettings &t)
    {
        trace_streamline(f, start, h, t, out, &nfwd, &nbwd);
    }
};

// A field on a grid: monotone coordinates xv (nx) and yv (ny), components
// u and v with element (i, j) at i ny + j. The cell found last is tried
// first; evenly spaced coordinates are located by arithmetic.
class GridField : public StreamField {
public:
    GridField(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv);
    bool direction(const double *p, double *d) override;
    bool accepts(const double *p) override { return inside(p[0], p[1]); }
    bool inside(double x, double y) const;
    double x_extent() const;

private:
    bool locate(const double *a, int n, bool even, double x, int *last) const;
    const double *u_, *v_, *xv_, *yv_;
    int nx_, ny_;
    bool even_x_, even_y_;
    int ci_ = 0, cj_ = 0;
};

// A field on a 3D grid (qqstm13d): monotone coordinates xv (nx), yv (ny),
// zv (nz), components u, v, w with element (i, j, k) at (i ny + j) nz + k,
// interpolated trilinearly. The cell found last is tried first.
class GridField3 : public StreamField {
public:
    GridField3(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xv,
               const double *yv, const double *zv);
    bool direction(const double *p, double *d) override;
    bool accepts(const double *p) override { return inside(p); }
    bool inside(const double *p) const;
    // The box of the first and last coordinates: x_min, x_max, y_min, y_max,
    // z_min, z_max.
    void bounds(double *box) const;

private:
    const double *c_[3], *a_[3];
    int n_[3];
    bool even_[3];
    int cell_[3] = {0, 0, 0};
};

// A field at the points of a triangulation: components u, v per point,
// triangles i1, i2, i3 of point numbers from 1 (checked by the caller).
// The triangle found last is tried first, then the triangles in list order;
// the cache lives as long as the object, so one object serves every
// streamline of a call.
class TriangleField : public StreamField {
public:
    TriangleField(const double *u, const double *v, const double *x, const double *y, const int *i1, const int *i2,
                  const int *i3, int ntri);
    bool direction(const double *p, double *d) override;
    bool accepts(const double *p) override;
    // The bounding box of every triangle vertex: x_min, x_max, y_min, y_max.
    void bounds(double *box) const;

private:
    bool locate(double x, double y, double *wu, double *wv);
    const double *u_, *v_, *x_, *y_;
    const int *i1_, *i2_, *i3_;
    int ntri_;
    int last_ = -1;
};

// Keeps stream_max_points for the duration of a call that changes it.
class KeepMaxPoints {
public:
    explicit KeepMaxPoints(PlotState *s);
    ~KeepMaxPoints();
    KeepMaxPoints(const KeepMaxPoints &) = delete;
    KeepMaxPoints &operator=(const KeepMaxPoints &) = delete;

private:
    PlotState *s_;
    int saved_;
};

} // namespace vx

// Draw a traced streamline (user coordinates, parts as trace_streamline
// stores them) as two polylines, with arrows along the flow when they are
// switched on.
void qqstm2(PlotState *s, const double *xs, const double *ys, int nfwd, int nbwd);

// Barycentric test of (px, py) in the triangle (x1, y1), (x2, y2), (x3,
// y3): 1 when inside (edges included), with the weights wu of the third and
// wv of the second vertex; 0 outside or for a triangle without area.
int jqqbcc(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3, double *wu,
           double *wv);
// The index i of the first interval of a that holds x (a[i] <= x <=
// a[i + 1] ascending, a[i + 1] <= x <= a[i] descending); -1 when none.
int qqitrv(const double *a, int n, double x);
// The smaller and the larger of a and b, in a and b.
void qqextr(double *a, double *b);

#endif
