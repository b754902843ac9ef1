// Contour lines of a matrix: contur on a rectangular grid, contur2 on a
// curvilinear one and conmat over the range of the axis system, each as
// parallel strokes of one trace per stroke; the visited mask; the point
// sink for plain lines and for the polygons of shaded contours.
#include "fields/contours.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "charts/axes.h"
#include "charts/legend.h"
#include "fields/contour_trace.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"

namespace {

// Traces one contour level and sends each crossing to drawing, labelling or polygon filling.
// trace_level stores the level and allocates the visited mask, then contour_scan hands every start
// edge to contu2 or contu22, whose walk returns grid segments that contu3 turns into points for
// contu4. The stages share their state through PlotState: contour_level must be set before the
// walk, the mask must exist during it, and contour_trace_state tells the sink whether a point
// starts, continues or ends. draw_contour repeats the whole trace for each parallel stroke, while
// contu1 and contu12 trace once.
constexpr int kFillPoints = 25000;

using vx::ContourGrid;

void trace_level(PlotState *s, const ContourGrid &g, double zlev)
{
    // Must come first: the label lengths and contu3 both read the level from the state.
    s->contour_level = zlev;
    if (s->contour_label_kind != 0) contour_label_lengths(s);
    if (g.n < 1 || g.m < 1) return;
    if (icrmsk(s, g.n, g.m, -1) != 0) {
        warnin(s, Warning::NoMemory);
        return;
    }
    s->contour_label_point_count = 0;
    vx::contour_scan(s, g, [&](int i1, int j1, int i2, int j2) {
        if (g.curvilinear)
            contu22(s, g.x, g.y, g.z, g.n, g.m, i1, j1, i2, j2);
        else
            contu2(s, g.x, g.n, g.y, g.m, g.z, i1, j1, i2, j2);
    });
    icrmsk(s, 0, 0, -2);
    // State 4 makes the sink finish what it still holds, the last polygon or the held label
    // points; the zero coordinates are never used.
    s->contour_trace_state = 4;
    contu4(s, 0.0, 0.0);
}

void follow(PlotState *s, const ContourGrid &g, int i1, int j1, int i2, int j2)
{
    vx::contour_follow(s, g, i1, j1, i2, j2, [s](double xa, double ya, double za, double xb, double yb, double zb) {
        contu3(s, xa, ya, za, xb, yb, zb);
    });
}

// contur and contur2 after their checks: the legend entry, the strokes and
// the settings restored.
void draw_contour(PlotState *s, const ContourGrid &g, double zlev)
{
    const bool labelled = s->contour_label_kind != 0;
    // Leaves before the legend count or any setting has changed, so a failed allocation needs no
    // restoring.
    if (labelled && !contour_label_buffers_alloc(s)) return;

    // Keeps contu4 from passing the points to fill_point.
    s->contour_fill_polygon_mode = 0;
    const int saved_step = s->curve_marker_step;
    s->curve_marker_step = 0;
    s->legend_curve_count += 1;
    slegnd(s, s->legend_curve_count);

    const int saved_colour = s->colour_current;
    const int saved_kind = s->contour_label_kind;
    const int saved_angle = s->text_angle;
    const int strokes = contour_stroke_count(s);
    sclpax(s, 0);
    if (labelled && s->clip_circle_on == 1) s->contour_labels_active = 1;
    for (int k = 1; k <= strokes; ++k) {
        contour_stroke_begin(s, k);
        trace_level(s, g, zlev);
        // The first stroke draws the label text; later strokes run with kind 3 and cut only the
        // gaps, so the text is not drawn once per stroke.
        if (labelled) s->contour_label_kind = 3;
    }

    // The last stroke leaves its own offset behind, which would shift lines drawn afterwards.
    s->line_parallel_offset = 0.0;
    s->contour_labels_active = 0;
    sclpax(s, 1);
    s->contour_label_kind = saved_kind;
    text_set_angle(s, saved_angle);
    s->curve_marker_step = saved_step;
    if (s->colour_current != saved_colour) qqsclr(s, saved_colour);
    contour_label_buffers_free(s);
}

// The fill sink: collect the points of one line in plot coordinates and
// fill the line when it closes.
void fill_point(PlotState *s, double x, double y)
{
    double *fx = s->contour_fill_buffers[0], *fy = s->contour_fill_buffers[1];
    int &count = s->contour_fill_point_count;
    const int state = s->contour_trace_state;
    if (state == 3 || state == 4) {
        // count is -1 for a line that met a missing value: never filled.
        if (count > 2 && std::fabs(fx[0] - fx[count - 1]) < 1.0 && std::fabs(fy[0] - fy[count - 1]) < 1.0)
            dareaf(s, fx, fy, count);
        count = 0;
        if (state == 4) return;
        s->contour_trace_state = 2;
    }
    // A line marked -1 ignores its remaining points until the next start resets the count; a full
    // buffer takes no more either.
    if (count < 0 || count >= kFillPoints) return;
    double px, py;
    qqpos2(s, x, y, &px, &py);
    if (!std::isfinite(px) || !std::isfinite(py)) {
        count = -1;
        return;
    }
    fx[count] = px;
    fy[count] = py;
    // The point is already written but counts only if it lies more than 0.5 from the last kept one
    // in x or y; otherwise the next point overwrites it. After 10.0, a point at 10.4 is dropped
    // and one at 10.8 kept, since the comparison stays with 10.0. The test for zero comes first so
    // that index -1 is never read.
    if (count == 0 || std::fabs(px - fx[count - 1]) > 0.5 || std::fabs(py - fy[count - 1]) > 0.5) count += 1;
}

} // namespace

void contu1(PlotState *s, const double *x, int n, const double *y, int m, const double *z, double zlev)
{
    trace_level(s, ContourGrid{x, y, z, n, m, false}, zlev);
}

void contu12(PlotState *s, const double *x, const double *y, const double *z, int n, int m, double zlev)
{
    trace_level(s, ContourGrid{x, y, z, n, m, true}, zlev);
}

void contu2(PlotState *s, const double *x, int n, const double *y, int m, const double *z, int i1, int j1, int i2,
            int j2)
{
    follow(s, ContourGrid{x, y, z, n, m, false}, i1, j1, i2, j2);
}

void contu22(PlotState *s, const double *x, const double *y, const double *z, int n, int m, int i1, int j1, int i2,
             int j2)
{
    follow(s, ContourGrid{x, y, z, n, m, true}, i1, j1, i2, j2);
}

// Interpolates linearly from a towards b. With za = 6, zb = 2 and level 5, t is 0.25, so xa = 10
// and xb = 14 give 11.
void contu3(PlotState *s, double xa, double ya, double za, double xb, double yb, double zb)
{
    const double zlev = s->contour_level;
    // Equal values would divide by zero, and a level equal to za needs no interpolation; both
    // yield point a.
    if (std::fabs(za - zb) < 1e-35 || std::fabs(za - zlev) < 1e-35) {
        contu4(s, xa, ya);
        return;
    }
    const double t = (za - zlev) / (za - zb);
    contu4(s, xa - t * (xa - xb), ya - t * (ya - yb));
}

// Modes 0 and 1 need an allocated mask and indices inside the grid, as neither is checked. With a
// row length of 40, point (3, 2) is bit 83, which is bit 19 of word 2.
int icrmsk(PlotState *s, int i, int j, int mode)
{
    if (mode == -1) {
        std::free(s->contour_cell_mask);
        const uint64_t bits = static_cast<uint64_t>(i < 0 ? 0 : i) * static_cast<uint64_t>(j < 0 ? 0 : j);
        // Rounds up to whole words: 120 bits take 4. An empty grid still gets one word below,
        // because calloc of zero size may return null and would look like a failure.
        const uint64_t words = (bits + 31) / 32;
        s->contour_cell_mask = static_cast<uint32_t *>(std::calloc(words == 0 ? 1 : words, sizeof(uint32_t)));
        s->contour_mask_row_len = i;
        return s->contour_cell_mask == nullptr ? 1 : 0;
    }
    if (mode == -2) {
        std::free(s->contour_cell_mask);
        s->contour_cell_mask = nullptr;
        return 0;
    }
    const uint64_t bit = static_cast<uint64_t>(j) * static_cast<uint64_t>(s->contour_mask_row_len) + i;
    uint32_t &word = s->contour_cell_mask[bit / 32];
    const uint32_t flag = uint32_t{1} << (bit % 32);
    const int was = (word & flag) != 0 ? 1 : 0;
    if (mode == 1) word |= flag;
    return was;
}

void contu4(PlotState *s, double x, double y)
{
    if (s->contour_fill_polygon_mode == 1) {
        fill_point(s, x, y);
        return;
    }
    const int state = s->contour_trace_state;
    double px = 0, py = 0;
    // At state 4 there is no point to convert.
    if (state != 4) qqpos2(s, x, y, &px, &py);
    // A label kind without buffers falls through to plain drawing.
    if (s->contour_label_kind != 0 && s->contour_label_buffers[0] != nullptr) {
        contour_label_point(s, px, py);
        return;
    }
    if (state == 3) {
        strtqq(s, px, py);
        s->contour_trace_state = 2;
    } else if (state == 2) {
        connqq(s, px, py);
    }
}

bool contour_log_refused(PlotState *s, const double *v, int rows, int m, int axis)
{
    // Stops at the first refused row; the offset is computed in size_t so that a large grid cannot
    // overflow int.
    for (int i = 0; i < rows; ++i)
        if (jqqlgx(s, v + static_cast<std::size_t>(i) * static_cast<std::size_t>(m), m, axis) != 0) return true;
    return false;
}

int contour_stroke_count(const PlotState *s)
{
    // Adding one half rounds the width in strokes.
    const int strokes = sat_int(s->curve_thickness * s->page_unit_factor + 0.5);
    return strokes < 1 ? 1 : strokes;
}

void contour_stroke_begin(PlotState *s, int k)
{
    // Even k go to one side and odd k to the other: k = 4 gives 2 and k = 5 gives -2. Dividing by
    // page_unit_factor undoes the scaling used for the stroke count.
    const int o = k % 2 == 0 ? k / 2 : -(k / 2);
    s->line_parallel_offset = o / s->page_unit_factor;
    inityp(s);
}

extern "C" {

VXL_API void contur(const double *x, int n, const double *y, int m, const double *z, double zlev)
{
    PlotState *s = jqqlev(2, 3, "contur");
    if (s == nullptr) return;
    if (jqqlgx(s, x, n, 1) != 0 || jqqlgx(s, y, m, 2) != 0) return;
    draw_contour(s, ContourGrid{x, y, z, n, m, false}, zlev);
}

VXL_API void contur2(const double *x, const double *y, const double *z, int n, int m, double zlev)
{
    PlotState *s = jqqlev(2, 3, "contur2");
    if (s == nullptr) return;
    // The row check is skipped for m below 1; trace_level then returns before reading a
    // coordinate.
    if (m > 0 && (contour_log_refused(s, x, n, m, 1) || contour_log_refused(s, y, n, m, 2))) return;
    draw_contour(s, ContourGrid{x, y, z, n, m, true}, zlev);
}

VXL_API void conmat(const double *z, int n, int m, double zlev)
{
    PlotState *s = jqqlev(2, 3, "conmat");
    if (s == nullptr) return;
    // The spacing below divides by n - 1 and m - 1, so each direction needs two points.
    if (n < 2 || m < 2) {
        warni1(s, Warning::BadParameter, n < m ? n : m);
        return;
    }
    double xa, xe, ya, ye;
    if (s->surface_matrix_range_given == 1) {
        xa = s->surface_matrix_range[0], xe = s->surface_matrix_range[1];
        ya = s->surface_matrix_range[2], ye = s->surface_matrix_range[3];
    } else {
        xa = s->axis_scaling[0][0], xe = s->axis_scaling[0][1];
        ya = s->axis_scaling[1][0], ye = s->axis_scaling[1][1];
    }
    // On a logarithmic axis the limits are exponents, including those given to sursze: 0 and 3
    // become 1 and 1000.
    if (s->axis_scale_log[0] == 1) xa = std::pow(10.0, xa), xe = std::pow(10.0, xe);
    if (s->axis_scale_log[1] == 1) ya = std::pow(10.0, ya), ye = std::pow(10.0, ye);

    // One block holds both coordinate arrays, the n values of x followed by the m of y, so a
    // single free releases them.
    const std::size_t count = static_cast<std::size_t>(n) + static_cast<std::size_t>(m);
    double *grid = static_cast<double *>(std::malloc(count * sizeof(double)));
    if (grid == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    double *x = grid, *y = grid + n;
    // Equal steps that include both ends: 0 to 10 with n = 5 gives 0, 2.5, 5, 7.5, 10.
    for (int i = 0; i < n; ++i) x[i] = xa + i * (xe - xa) / (n - 1);
    for (int j = 0; j < m; ++j) y[j] = ya + j * (ye - ya) / (m - 1);
    contur(x, n, y, m, z, zlev);
    std::free(grid);
}

VXL_API void sursze(double xmin, double xmax, double ymin, double ymax)
{
    PlotState *s = chkini("sursze");
    // Equal ends would put all grid lines of a direction at one coordinate; the earlier range then
    // stays in force. Descending ends are accepted.
    if (xmin == xmax || ymin == ymax) {
        warnin(s, Warning::EqualScalingEnds);
        return;
    }
    s->surface_matrix_range[0] = xmin;
    s->surface_matrix_range[1] = xmax;
    s->surface_matrix_range[2] = ymin;
    s->surface_matrix_range[3] = ymax;
    s->surface_matrix_range_given = 1;
}

} // extern "C"
