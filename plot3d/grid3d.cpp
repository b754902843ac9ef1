// Grid lines on the faces of the 3D box behind the data: the bottom and the
// two walls that face away from the view point. Each face is a 2D axis
// system on a plane of the box that draws nothing but its grid.
#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "charts/axes.h"
#include "plot3d/plot3d.h"

namespace {

enum { kAll = 1, kBack = 2, kBottom = 3 };

// One face: the corners P1, P2, P3 and the 3D axes (0 X, 1 Y, 2 Z) along
// its first and second direction.
struct Face {
    double p[3][3];
    int first, second;
};

void draw_face(PlotState *s, const Face &f, int nx, int ny)
{
    open_box_plane(s, f.p[0], f.p[1], f.p[2]);
    // The 2D slots take the switches of the two axes of the face, so that
    // a logarithmic or date axis keeps its grid; the values are the final
    // ones of the 3D system, which no automatic scaling replaces.
    if (f.first == 1) swapxy(s, 2, 1);
    if (f.second == 2) swapxy(s, 3, 2);
    const int data[2] = {s->axis_data_scaling[0], s->axis_data_scaling[1]};
    s->axis_data_scaling[0] = s->axis_data_scaling[1] = 0;
    const double *a = s->axis3d_scaling[f.first], *b = s->axis3d_scaling[f.second];
    graf(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
    if (s->plot_level == 2) grid(nx, ny);
    s->axis_data_scaling[0] = data[0];
    s->axis_data_scaling[1] = data[1];
    if (f.second == 2) swapxy(s, 3, 2);
    if (f.first == 1) swapxy(s, 2, 1);
    close_box_plane(s);
}

} // namespace

extern "C" VXL_API void grid3d(int nx, int ny, const char *option)
{
    PlotState *s = guard_axis3d("grid3d");
    if (s == nullptr) return;
    int which = jqqind(s, "ALL +BACK+BOTT", 3, option);
    if (which == 0) which = kAll;
    if (nx < 0) {
        warni1(s, Warning::BadParameter, nx);
        nx = 0;
    }
    if (ny < 0) {
        warni1(s, Warning::BadParameter, ny);
        ny = 0;
    }
    const int no_draw = s->axis_no_draw;
    s->axis_no_draw = 1;
    const double hx = s->axis3d_box_len[0] / 2, hy = s->axis3d_box_len[1] / 2, hz = s->axis3d_box_len[2] / 2;
    if (which != kBack) {
        const Face bottom = {{{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}}, 0, 1};
        draw_face(s, bottom, nx, ny);
    }
    const double ex = s->view3d_eye[0], ey = s->view3d_eye[1];
    if (which != kBottom && ex != 0 && ey != 0) {
        // The walls that face away from the eye.
        const double y = ey > 0 ? -hy : hy, x = ex > 0 ? -hx : hx;
        const Face xz = {{{-hx, y, -hz}, {hx, y, -hz}, {hx, y, hz}}, 0, 2};
        const Face yz = {{{x, -hy, -hz}, {x, hy, -hz}, {x, hy, hz}}, 1, 2};
        if (ex > 0 && ey < 0) {
            draw_face(s, yz, nx, ny);
            draw_face(s, xz, nx, ny);
        } else {
            draw_face(s, xz, nx, ny);
            draw_face(s, yz, nx, ny);
        }
    }
    s->axis_no_draw = no_draw;
}
