// How the next 3D axis system is looked at: view point, focus, the turn
// about the line of sight, the view angle, the clipping distances, the
// projection and its scale; and the rotation of solid objects. graf3d
// reads the view settings once, when it builds the view matrix.
#include <cmath>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Degrees to radians as the view settings have always converted them.
constexpr double kPi = 3.1415927;

bool finite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// A point with the keyword of its form (one of n in list): stores it and
// returns the keyword's number, or 0 after warning 2.
int given_point(PlotState *s, const char *list, int n, const char *mode, double x, double y, double z,
                double out[3])
{
    const int k = jqqind(s, list, n, mode);
    if (k == 0) return 0;
    if (!finite3(x, y, z)) {
        warnin(s, Warning::BadParameter);
        return 0;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return k;
}

} // namespace

extern "C" {

VXL_API void view3d(double x, double y, double z, const char *mode)
{
    PlotState *s = chkini("view3d");
    const int k = given_point(s, "ABS +USER+ANGL", 3, mode, x, y, z, s->view3d_eye);
    if (k != 0) s->view3d_eye_mode = k;
}

VXL_API void vfoc3d(double x, double y, double z, const char *mode)
{
    PlotState *s = chkini("vfoc3d");
    const int k = given_point(s, "ABS +USER", 2, mode, x, y, z, s->view3d_focus_given);
    if (k != 0) s->view3d_focus_mode = k;
}

VXL_API void vup3d(double angle)
{
    PlotState *s = chkini("vup3d");
    if (!std::isfinite(angle)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->view3d_up_angle = angle * kPi / 180;
}

VXL_API void vang3d(double angle)
{
    PlotState *s = chkini("vang3d");
    if (!(angle > 0 && angle < 180)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->view3d_half_angle = angle * kPi / 360;
}

// The front distance, then the back one (<= 0: no back plane). A back
// plane must lie behind the front plane in force.
VXL_API void vclp3d(double front, double back)
{
    PlotState *s = chkini("vclp3d");
    if (front > 0 && std::isfinite(front)) s->view3d_near_clip = front;
    else warnin(s, Warning::BadParameter);
    if (back <= 0) {
        s->view3d_far_clip = -1;
    } else if (!(back > front && back > s->view3d_near_clip && std::isfinite(back))) {
        warnin(s, Warning::BadParameter);
    } else {
        s->view3d_far_clip = back;
    }
}

VXL_API void vscl3d(double factor)
{
    PlotState *s = jqqlev(1, 3, "vscl3d");
    if (s == nullptr) return;
    if (!(factor > 0 && std::isfinite(factor))) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->view3d_orthographic_width = factor;
}

VXL_API void proj3d(const char *mode)
{
    PlotState *s = jqqlev(1, 1, "proj3d");
    if (s == nullptr) return;
    const int k = jqqind(s, "PERS+ORTH", 2, mode);
    if (k != 0) s->view3d_orthographic = static_cast<uint8_t>(k - 1);
}

// Angles of at most 0.001 degrees switch their rotation off and keep the
// old sine and cosine.
VXL_API void rot3d(double xa, double ya, double za)
{
    PlotState *s = chkini("rot3d");
    if (!finite3(xa, ya, za)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const double a[3] = {xa, ya, za};
    for (int i = 0; i < 3; ++i) {
        s->view3d_rotation_angle[i] = a[i];
        if (std::fabs(a[i]) > 0.001) {
            s->view3d_rotation_sine[i] = std::sin(a[i] * kPi / 180);
            s->view3d_rotation_cosine[i] = std::cos(a[i] * kPi / 180);
            s->view3d_rotation_on[i] = 1;
        } else {
            s->view3d_rotation_on[i] = 0;
        }
    }
}

} // extern "C"
