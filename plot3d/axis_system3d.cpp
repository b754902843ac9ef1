// The 3D axis system: graf3d with its axis ranges, the camera in absolute
// coordinates and the view matrix; the box lengths and label settings; the
// edges of the box; and the check that every 3D drawer makes first.
#include <cmath>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "plot3d/plot3d.h"

namespace {

enum EyeMode { kEyeAuto = 0, kEyeAbs = 1, kEyeUser = 2, kEyeAngle = 3 };

// The linear map of the box without logarithms: how view points, focus
// points and lights given in USER form are placed.
struct BoxMap {
    double a[3], e[3], l[3];
    double at(int i, double v) const { return l[i] * (v - a[i]) / (e[i] - a[i]) - l[i] / 2; }
};

// Azimuth and elevation in degrees and a distance, as a point.
void from_angles(const PlotState *s, const double in[3], double out[3])
{
    const double a = in[0] * s->coord_deg_to_rad, b = in[1] * s->coord_deg_to_rad, r = in[2];
    out[0] = r * std::cos(b) * std::sin(a);
    out[1] = r * std::cos(b) * std::cos(a);
    out[2] = r * std::sin(b);
}

// Light k's position in absolute coordinates of the box map, mode ABS.
void convert_light(PlotState *s, const BoxMap &map, int k)
{
    const int m = s->light_pos_mode[k];
    if (m != kEyeUser && m != kEyeAngle) return;
    double p[3] = {s->light_pos[0][k], s->light_pos[1][k], s->light_pos[2][k]};
    if (m == kEyeUser) {
        for (int i = 0; i < 3; ++i) p[i] = map.at(i, p[i]);
    } else {
        const double in[3] = {p[0], p[1], p[2]};
        from_angles(s, in, p);
    }
    for (int i = 0; i < 3; ++i) s->light_pos[i][k] = p[i];
    s->light_pos_mode[k] = kEyeAbs;
}

bool inside_box(const PlotState *s, const double p[3])
{
    for (int i = 0; i < 3; ++i) {
        const double h = s->axis3d_box_len[i] / 2;
        if (!(p[i] >= -h && p[i] <= h)) return false;
    }
    return true;
}

// The axes of the box at the end of graf3d. The standard labels are drawn
// half as large again as the 2D ones.
void draw_axes(PlotState *s, const double v[12])
{
    if (s->axis3d_label_mode != 0) {
        grflab2(s, v);
        return;
    }
    const int text = s->text_height, name = s->name_height;
    text_set_height(s, sat_int(1.5 * text));
    s->name_height = sat_int(1.5 * name);
    grflab(s, v);
    text_set_height(s, text);
    s->name_height = name;
}

} // namespace

void setpa3(PlotState *s, double xa, double xe, double ya, double ye, double za, double ze)
{
    const double a[3] = {xa, ya, za}, e[3] = {xe, ye, ze};
    for (int i = 0; i < 3; ++i) {
        s->axis3d_scaling[i][0] = a[i];
        s->axis3d_scaling[i][1] = e[i];
        double lo = a[i], hi = e[i];
        if (s->axis_scale_log[i] == 1) {
            if (s->axis_data_scaling[i] == 1) {
                lo = s->axis_data_min[i];
                hi = s->axis_data_max[i];
            } else {
                lo = std::pow(10.0, a[i]);
                hi = std::pow(10.0, e[i]);
            }
        }
        if (hi < lo) fswapq(&lo, &hi);
        s->axis3d_true_range[i][0] = lo;
        s->axis3d_true_range[i][1] = hi;
    }
}

void svuabs(PlotState *s, double xa, double xe, double ya, double ye, double za, double ze)
{
    const double *l = s->axis3d_box_len;
    const BoxMap map = {{xa, ya, za}, {xe, ye, ze}, {l[0], l[1], l[2]}};

    double *f = s->view3d_focus;
    const double *given = s->view3d_focus_given;
    for (int i = 0; i < 3; ++i) {
        if (s->view3d_focus_mode == 0) f[i] = 0;
        else if (s->view3d_focus_mode == kEyeUser) f[i] = map.at(i, given[i]);
        else f[i] = given[i];
    }

    double *eye = s->view3d_eye;
    const int mode = s->view3d_eye_mode;
    if (mode == kEyeUser) {
        for (int i = 0; i < 3; ++i) eye[i] = map.at(i, eye[i]);
    } else if (mode == kEyeAngle) {
        const double in[3] = {eye[0], eye[1], eye[2]};
        from_angles(s, in, eye);
    }
    bool fallback = mode == kEyeAuto;
    if (mode >= kEyeAbs && mode <= kEyeAngle) {
        s->view3d_eye_mode = kEyeAbs;
        if (inside_box(s, eye)) {
            warnin(s, Warning::BadViewpoint);
            fallback = true;
        }
    }
    if (fallback) {
        eye[0] = 2 * l[0];
        eye[1] = -2.5 * l[1];
        eye[2] = 2 * l[2];
    }

    for (int k = 0; k < 8; ++k) convert_light(s, map, k);
}

void light_to_absolute(PlotState *s, int k)
{
    const double(*sc)[4] = s->axis3d_scaling;
    const double *l = s->axis3d_box_len;
    const BoxMap map = {{sc[0][0], sc[1][0], sc[2][0]}, {sc[0][1], sc[1][1], sc[2][1]}, {l[0], l[1], l[2]}};
    convert_light(s, map, k);
}

int qqini3d(PlotState *s, int mode)
{
    if (s->axis_system_type != kAxisSystem3d) {
        warnin(s, Warning::Graf3dConfusion);
        return 1;
    }
    if (mode >= 0 && s->shade_surface_mode == 1) {
        if (!vx_ops(s)->pixel_pictures) {
            warnin(s, Warning::IncompatibleFormat);
            return 1;
        }
        if (mode == 1 && s->zbuf_active != 1 && s->image_mode_on != 1) {
            qqserr(s, "No initialization of z-buffer");
            warnin(s, Warning::NoZBuffer);
            return 1;
        }
    }
    if (s->line_buffer_n > 0) qqstrk(s);
    return 0;
}

PlotState *guard_axis3d(const char *name)
{
    PlotState *s = jqqlev(3, 3, name);
    if (s == nullptr) return nullptr;
    if (s->axis_system_type != kAxisSystem3d) {
        warnin(s, Warning::Graf3dConfusion);
        return nullptr;
    }
    return s;
}

// ---- Public routines ----------------------------------------------------------------

extern "C" {

VXL_API void graf3d(double xa, double xe, double xor_, double xstp, double ya, double ye, double yor, double ystp,
                    double za, double ze, double zor, double zstp)
{
    PlotState *s = jqqlev(1, 1, "graf3d");
    if (s == nullptr) return;
    double v[12] = {xa, xe, xor_, xstp, ya, ye, yor, ystp, za, ze, zor, zstp};
    for (int i = 0; i < 3; ++i) gscale(s, &v[4 * i], &v[4 * i + 1], &v[4 * i + 2], &v[4 * i + 3], i + 1);
    // Every axis is checked (and reported) before the verdict; only the
    // ranges count, the length and position stand for ones that fit.
    int bad = 0;
    for (int i = 0; i < 3; ++i)
        bad += erraxs(s, v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3], 2, 1 - s->origin_x, 1 - s->origin_y);
    if (bad != 0) return;

    for (int i = 0; i < 3; ++i) {
        s->axis3d_scaling[i][2] = v[4 * i + 2];
        s->axis3d_scaling[i][3] = v[4 * i + 3];
        s->axis3d_log_scaling[i] = s->axis_scale_log[i];
    }
    s->plot_level = 3;
    s->axis_system_type = kAxisSystem3d;
    const int lx = s->axis_length[0], ly = s->axis_length[1];
    s->view3d_centre[0] = s->axis_pos[0] + 0.5 * lx;
    s->view3d_centre[1] = s->axis_pos[1] - 0.5 * ly;
    s->view3d_scale = 0.5 * (lx < ly ? lx : ly);
    setpa3(s, v[0], v[1], v[4], v[5], v[8], v[9]);
    if (s->axis_centre_request == 1) {
        // Centre the box alone: labels, names and titles do not count.
        const int no_draw = s->axis_no_draw;
        s->axis_no_draw = 2;
        newori(s);
        s->axis_centre_request = 2;
        s->axis_no_draw = no_draw;
    }
    svuabs(s, v[0], v[1], v[4], v[5], v[8], v[9]);
    const double *eye = s->view3d_eye, *f = s->view3d_focus;
    qqgmat(eye[0], eye[1], eye[2], f[0], f[1], f[2], s->view3d_up_angle, s->view3d_half_angle,
           s->view3d_near_clip, s->view3d_far_clip, s->view3d_orthographic_width, s->view3d_orthographic,
           s->view3d_matrix);
    setclp(s, lx, ly);
    if (s->axis_no_draw != 0) return;
    draw_axes(s, v);
}

VXL_API void axis3d(double x, double y, double z)
{
    PlotState *s = chkini("axis3d");
    if (!(x > 0 && y > 0 && z > 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->axis3d_box_len[0] = x;
    s->axis3d_box_len[1] = y;
    s->axis3d_box_len[2] = z;
}

VXL_API void labl3d(const char *mode)
{
    PlotState *s = chkini("labl3d");
    const int k = jqqind(s, "STAN+HORI+PARA+OTHE", 4, mode);
    if (k != 0) s->axis3d_label_mode = k - 1;
}

VXL_API void flab3d(void) { chkini("flab3d")->axis3d_origin_label = 0; }

// The twelve edges of the box, untransformed, in the current colour.
VXL_API void box3d(void)
{
    PlotState *s = guard_axis3d("box3d");
    if (s == nullptr) return;
    const uint8_t transformed = s->plot3d_user_matrix_on;
    const int colour = s->colour_current;
    s->plot3d_user_matrix_on = 0;
    const double hx = s->axis3d_box_len[0] / 2, hy = s->axis3d_box_len[1] / 2, hz = s->axis3d_box_len[2] / 2;
    // The bottom square, up to the top square round it, then the three
    // other vertical edges.
    static const int kLoop[10][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1}};
    qqst3d(s, kLoop[0][0] * hx, kLoop[0][1] * hy, kLoop[0][2] * hz);
    for (int k = 1; k < 10; ++k) qqcn3d(s, kLoop[k][0] * hx, kLoop[k][1] * hy, kLoop[k][2] * hz);
    static const int kPosts[3][2] = {{1, -1}, {1, 1}, {-1, 1}};
    for (const auto &p : kPosts) {
        qqst3d(s, p[0] * hx, p[1] * hy, -hz);
        qqcn3d(s, p[0] * hx, p[1] * hy, hz);
    }
    qqstrk(s);
    s->plot3d_user_matrix_on = transformed;
    if (s->colour_current != colour) qqsclr(s, colour);
}

} // extern "C"
