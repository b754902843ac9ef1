// Lighting and materials: the eight lights and the two-sided material, the
// illumination of points and polygons, the base colour of 3D figures, the
// exchange of front and back settings, the back-face test and the normals,
// and the public light and material settings with the lighting query.
#include <cmath>
#include <utility>

#include "include/vexlar.h"
#include "kernel/colours.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "plot3d/lighting.h"
#include "plot3d/plot3d.h"

namespace {

// Light numbers 1..8 from the public calls become indexes 0..7. The same constant is the range
// limit in light_index and the loop bound in qqglit, so an index that passes the check is also one
// that gets lit.
constexpr int kLights = 8;

// Decides which result of a colouring call counts: the colours per vertex (true) or the single
// explicit colour (false).
bool raster_output(const PlotState *s) { return s->zbuf_active == 1 || s->image_mode_on == 1; }

double clamp_unit(double v)
{
    // Written as a negated test because a NaN fails v > 0 too and so ends up as 0; with v <= 0 it
    // would slip through.
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

// The light number n (1..8) as an index; -1 after warning 2.
int light_index(PlotState *s, int n) { return jqqval(s, n, 1, kLights) == 0 ? n - 1 : -1; }

// A setting value: warning 1 for a negative one, warning 2 for one that
// is not finite; true when it may be stored.
bool intensity_ok(PlotState *s, double v)
{
    // Minus infinity stops here with warning 1. A NaN compares false and falls through to the
    // isfinite test, which gives warning 2.
    if (v < 0) {
        warnin(s, Warning::NegativeParameter);
        return false;
    }
    if (!std::isfinite(v)) {
        warnin(s, Warning::BadParameter);
        return false;
    }
    return true;
}

bool intensities_ok(PlotState *s, double r, double g, double b)
{
    // The && chain stops at the first bad component, so one call gives at most one warning.
    return intensity_ok(s, r) && intensity_ok(s, g) && intensity_ok(s, b);
}

void set3(double *v, double r, double g, double b)
{
    v[0] = r;
    v[1] = g;
    v[2] = b;
}

// The front (TOP, BOTH) and back (BOTT, BOTH) sides addressed by setfce.
bool front_addressed(const PlotState *s) { return s->light_face_side != 1; }
// light_face_side 0 means front only and 1 back only; with another value both tests hold and both
// sides are written.
bool back_addressed(const PlotState *s) { return s->light_face_side != 0; }

} // namespace

// Divides by n without a test, so n must be at least 1; qqlit3d and qqlitn3d return early to
// ensure that. Red values 0.2, 0.4 and 0.9, for example, give a mean of 0.5.
void finish_polygon(PlotState *s, double *r, double *g, double *b, int n, int *colour)
{
    double mr = 0, mg = 0, mb = 0;
    for (int i = 0; i < n; ++i) {
        mr += r[i];
        mg += g[i];
        mb += b[i];
    }
    mr /= n;
    mg /= n;
    mb /= n;
    if (!raster_output(s)) {
        *colour = lit_colour_value(mr, mg, mb);
        return;
    }
    if (s->shade_surface_mode == 1) return;
    for (int i = 0; i < n; ++i) {
        r[i] = mr;
        g[i] = mg;
        b[i] = mb;
    }
}


// Clamping comes before the conversion to components because qqglit caps its sums at 1 but sets no
// lower limit.
int lit_colour_value(double r, double g, double b)
{
    return explicit_colour(vx_colour_component(clamp_unit(r)), vx_colour_component(clamp_unit(g)),
                           vx_colour_component(clamp_unit(b)));
}

// Starts from the scene ambient, then adds each lit source in turn. Light positions are taken as
// absolute whatever light_pos_mode says, so they must have been converted before. light_on is not
// looked at either: whether lighting applies at all is the caller's decision.
void qqglit(PlotState *s, double px, double py, double pz, double nx, double ny, double nz, double *r, double *g,
            double *b)
{
    const double *amb = s->light_material_ambient, *dif = s->light_material_diffuse,
                 *spe = s->light_material_specular;
    const double e = s->light_material_exponent;
    double c[3];
    for (int j = 0; j < 3; ++j) c[j] = s->light_scene_ambient[j] * amb[j];

    double vx = s->view3d_eye[0] - px, vy = s->view3d_eye[1] - py, vz = s->view3d_eye[2] - pz;
    const double vl = std::sqrt(vx * vx + vy * vy + vz * vz);
    // With the eye exactly on the point the view vector stays zero. The reflection product is then
    // 0 and the highlight drops out, with no division by zero.
    if (vl > 0) {
        vx /= vl;
        vy /= vl;
        vz /= vl;
    }
    for (int i = 0; i < kLights; ++i) {
        if (s->light_source_on[i] != 1) continue;
        // light_pos is indexed by axis first and light second, the reverse of the colour arrays
        // light_ambient, light_diffuse and light_specular.
        const double lx = s->light_pos[0][i] - px, ly = s->light_pos[1][i] - py, lz = s->light_pos[2][i] - pz;
        const double d = std::sqrt(lx * lx + ly * ly + lz * lz);
        // Attenuation divisor. With constant 1, linear 0.5, quadratic 0.25 and d = 2 it is 1 + 1 +
        // 1 = 3, so the light counts for a third. It is computed before the distance test because
        // that branch divides by it too; at d = 0 only the constant term is left.
        const double q = d * s->light_attenuation_linear[i] + s->light_attenuation_const[i] +
                         d * d * s->light_attenuation_quad[i];
        if (!(d > 0)) {
            // A light on the point has no direction: its ambient term only.
            for (int j = 0; j < 3; ++j) c[j] += amb[j] * s->light_ambient[i][j] / q;
            continue;
        }
        const double ux = lx / d, uy = ly / d, uz = lz / d;
        // Cosine of the angle between the normal and the direction to the light, provided the
        // normal has unit length. A negative value means the light is behind the surface.
        const double k = ux * nx + uy * ny + uz * nz;
        // The light direction mirrored at the normal, 2(u.n)n - u. For n = (0, 0, 1) and u = (0.6,
        // 0, 0.8), k is 0.8 and the result (-0.6, 0, 0.8).
        const double rx = 2 * k * nx - ux, ry = 2 * k * ny - uy, rz = 2 * k * nz - uz;
        const double sv = rx * vx + ry * vy + rz * vz;
        for (int j = 0; j < 3; ++j) {
            // A light behind the surface gives no diffuse part but still adds its ambient part
            // below.
            const double diffuse = k >= 0 ? dif[j] * s->light_diffuse[i][j] * k : 0.0;
            const double base = spe[j] * s->light_specular[i][j];
            // sv > 0 keeps pow away from a negative base, which yields NaN for a fractional
            // exponent. The test on k stops highlights from lights behind the surface or grazing
            // it.
            const double specular = base > 1e-35 && k > 1e-7 && sv > 0 ? base * std::pow(sv, e) : 0.0;
            c[j] += (amb[j] * s->light_ambient[i][j] + diffuse + specular) / q;
        }
    }
    *r = c[0] > 1 ? 1 : c[0];
    *g = c[1] > 1 ? 1 : c[1];
    *b = c[2] > 1 ? 1 : c[2];
}

void qqlit3d(PlotState *s, const double *x, const double *y, const double *z, double *r, double *g, double *b,
             int n, int *colour, int flip)
{
    if (n < 1) return;
    // One or two vertices define no plane, so the normal stays zero: k is then 0 in qqglit and
    // only the ambient terms remain.
    double nx = 0, ny = 0, nz = 0;
    if (n >= 3) qqgnvc(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], &nx, &ny, &nz, flip != 0 ? 1 : 0);
    // The normal is shared, but the directions to the lights and the eye differ per vertex, so the
    // colours can still vary across a flat polygon.
    for (int i = 0; i < n; ++i) qqglit(s, x[i], y[i], z[i], nx, ny, nz, &r[i], &g[i], &b[i]);
    finish_polygon(s, r, g, b, n, colour);
}

void qqlitn3d(PlotState *s, const double *x, const double *y, const double *z, const double *cx, const double *cy,
              const double *cz, double *r, double *g, double *b, int n, int *colour, int flip)
{
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        double nx = x[i] - cx[i], ny = y[i] - cy[i], nz = z[i] - cz[i];
        if (flip == 1) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A vertex on its reference point has no direction. Its tiny vector stays unscaled, which
        // avoids dividing by zero and leaves practically ambient light only.
        if (len > 1e-30) {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        qqglit(s, x[i], y[i], z[i], nx, ny, nz, &r[i], &g[i], &b[i]);
    }
    finish_polygon(s, r, g, b, n, colour);
}

void qqclr3d(PlotState *s, int *colour, double *r, double *g, double *b, int n)
{
    int c;
    if (s->surface_mesh_mode == 2) {
        c = s->colour_background;
        // Only in this combination do the background indexes 0 and 255 trade places; other indexes
        // stay as they are.
        if (raster_output(s) && s->light_on != 0 && s->dev_background_mode == 2) {
            if (c == 255) c = 0;
            else if (c == 0) c = 255;
        }
    } else {
        c = s->colour_current;
        // -1 marks an entry without a colour. Only entry 0 is read, so the bottom colour comes
        // into use after qqmswp has moved it there.
        if (s->light_on == 0 && s->surface_colours_on == 1 && s->surface_colours[0] != -1) c = s->surface_colours[0];
    }
    *colour = c;
    // Outside raster output the arrays r, g and b are left unwritten, so a caller must not read
    // them then.
    if (!raster_output(s) || n < 1) return;
    qqgrgb(s, c, &r[0], &g[0], &b[0]);
    for (int i = 1; i < n; ++i) {
        r[i] = r[0];
        g[i] = g[0];
        b[i] = b[0];
    }
}

// Calls must come in pairs, with surface_colours_on and light_on unchanged in between; otherwise
// the second call exchanges a different set of fields and some settings stay swapped.
void qqmswp(PlotState *s)
{
    std::swap(s->surface_mesh_colour[0], s->surface_mesh_colour[1]);
    if (s->surface_colours_on == 1) std::swap(s->surface_colours[0], s->surface_colours[1]);
    if (s->light_on == 0) return;
    for (int j = 0; j < 3; ++j) {
        std::swap(s->light_material_ambient[j], s->light_material_ambient_back[j]);
        std::swap(s->light_material_diffuse[j], s->light_material_diffuse_back[j]);
        std::swap(s->light_material_specular[j], s->light_material_specular_back[j]);
    }
    std::swap(s->light_material_exponent, s->light_material_exponent_back);
}

namespace {

// The two edge vectors of a side: side 0 P1 - P0 and P2 - P1, side 1 the
// same edges walked backwards, P1 - P2 and P0 - P1.
void side_edges(double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2, double z2,
                int side, double u[3], double w[3])
{
    // For P0 = (0,0,0), P1 = (1,0,0), P2 = (1,1,0), side 0 gives the edges (1,0,0) and (0,1,0)
    // with cross product (0,0,1). Side 1 gives (0,-1,0) and (-1,0,0) with (0,0,-1).
    if (side == 1) {
        set3(u, x1 - x2, y1 - y2, z1 - z2);
        set3(w, x0 - x1, y0 - y1, z0 - z1);
    } else {
        set3(u, x1 - x0, y1 - y0, z1 - z0);
        set3(w, x2 - x1, y2 - y1, z2 - z1);
    }
}

void cross(const double u[3], const double w[3], double n[3])
{
    n[0] = u[1] * w[2] - u[2] * w[1];
    n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
}

} // namespace

// Only the sign of the product matters, so the normal is not scaled to unit length here.
int jqqbfc(const PlotState *s, const double *x, const double *y, const double *z, int side)
{
    double u[3], w[3], n[3];
    side_edges(x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2], side, u, w);
    cross(u, w, n);
    double m[3];
    // An orthographic view has one direction for all polygons, from the eye to the focus. In
    // perspective the direction runs from the eye to the midpoint of the first and third vertex.
    if (s->view3d_orthographic == 1) set3(m, s->view3d_focus[0], s->view3d_focus[1], s->view3d_focus[2]);
    else set3(m, (x[0] + x[2]) / 2, (y[0] + y[2]) / 2, (z[0] + z[2]) / 2);
    const double *e = s->view3d_eye;
    // Positive when the normal points along the line of sight. With normal (0,0,1), a triangle at
    // z = 0 and the eye at (0,0,5) it is 1 * (0 - 5) = -5, so side 0 faces the viewer.
    const double dot = n[0] * (m[0] - e[0]) + n[1] * (m[1] - e[1]) + n[2] * (m[2] - e[2]);
    return dot > 0 ? 1 : 2;
}

void qqgnvc(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double *nx, double *ny, double *nz, int side)
{
    double u[3], w[3], n[3];
    side_edges(x1, y1, z1, x2, y2, z2, x3, y3, z3, side, u, w);
    cross(u, w, n);
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 1e-35) {
        n[0] /= len;
        n[1] /= len;
        n[2] /= len;
    }
    *nx = n[0];
    *ny = n[1];
    *nz = n[2];
}

extern "C" {

VXL_API void light(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "light");
    if (s == nullptr) return;
    // jqqind gives the position of the keyword in the list, counted from 1, and 0 when there is
    // nothing to store; ON is 2 and becomes the flag 1.
    const int k = jqqind(s, "OFF +ON  ", 2, keyword);
    if (k == 0) return;
    s->light_on = k - 1;
    qqwext(s, WIN_ATTR_ZBUF_SPAN, s->light_on);
}

VXL_API void litmod(int n, const char *keyword)
{
    PlotState *s = chkini("litmod");
    const int i = light_index(s, n);
    if (i < 0) return;
    const int k = jqqind(s, "OFF +ON  ", 2, keyword);
    // Switches this one source; getlit still returns the unlit colour while light_on is 0.
    if (k != 0) s->light_source_on[i] = k - 1;
}

VXL_API void litpos(int n, double x, double y, double z, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "litpos");
    if (s == nullptr) return;
    const int i = light_index(s, n);
    if (i < 0) return;
    // Number and keyword are both checked before the first store, so a rejected call leaves the
    // light as it was.
    const int k = jqqind(s, "ABS +USER+ANGL", 3, keyword);
    if (k == 0) return;
    s->light_pos[0][i] = x;
    s->light_pos[1][i] = y;
    s->light_pos[2][i] = z;
    s->light_pos_mode[i] = k;
    // Inside a 3D axis system the lights light what is drawn in it now:
    // their positions become absolute at once.
    if (s->plot_level == 3 && s->axis_system_type == kAxisSystem3d) light_to_absolute(s, i);
}

VXL_API void litopt(int n, double value, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "litopt");
    if (s == nullptr) return;
    const int i = light_index(s, n);
    if (i < 0) return;
    const int k = jqqind(s, "AMBI+DIFF+SPEC+CONS+LINE+QUAD", 6, keyword);
    if (k == 0 || !intensity_ok(s, value)) return;
    // The cases follow the order of the keyword list above; a change to one must be made in the
    // other.
    switch (k) {
    case 1: set3(s->light_ambient[i], value, value, value); break;
    case 2: set3(s->light_diffuse[i], value, value, value); break;
    case 3: set3(s->light_specular[i], value, value, value); break;
    // A zero constant would make the divisor in qqglit 0 for a light on the point, so a tiny
    // positive value is stored instead.
    case 4: s->light_attenuation_const[i] = value == 0 ? 1e-10 : value; break;
    case 5: s->light_attenuation_linear[i] = value; break;
    default: s->light_attenuation_quad[i] = value; break;
    }
}

VXL_API void litop3(int n, double r, double g, double b, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "litop3");
    if (s == nullptr) return;
    const int i = light_index(s, n);
    if (i < 0) return;
    const int k = jqqind(s, "AMBI+DIFF+SPEC", 3, keyword);
    if (k == 0 || !intensities_ok(s, r, g, b)) return;
    // Points into the state itself, so set3 writes the setting directly.
    double *target = k == 1 ? s->light_ambient[i] : k == 2 ? s->light_diffuse[i] : s->light_specular[i];
    set3(target, r, g, b);
}

VXL_API void matopt(double value, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "matopt");
    if (s == nullptr) return;
    const int k = jqqind(s, "AMBI+DIFF+SPEC+EXPO", 4, keyword);
    if (k == 0 || !intensity_ok(s, value)) return;
    switch (k) {
    case 1: set3(s->light_material_ambient, value, value, value); break;
    case 2: set3(s->light_material_diffuse, value, value, value); break;
    case 3: set3(s->light_material_specular, value, value, value); break;
    default:
        // With exponent 0 pow gives 1, so the highlight has full strength wherever it is not cut
        // off.
        if (front_addressed(s)) s->light_material_exponent = value;
        if (back_addressed(s)) s->light_material_exponent_back = value;
        break;
    }
}

VXL_API void matop3(double r, double g, double b, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "matop3");
    if (s == nullptr) return;
    const int k = jqqind(s, "AMBI+DIFF+SPEC", 3, keyword);
    if (k == 0 || !intensities_ok(s, r, g, b)) return;
    double *front = k == 1 ? s->light_material_ambient : k == 2 ? s->light_material_diffuse
                                                                : s->light_material_specular;
    double *back = k == 1 ? s->light_material_ambient_back
                          : k == 2 ? s->light_material_diffuse_back : s->light_material_specular_back;
    // Front and back are tested separately, so one call can write both sides.
    if (front_addressed(s)) set3(front, r, g, b);
    if (back_addressed(s)) set3(back, r, g, b);
}

VXL_API int getlit(double xp, double yp, double zp, double xn, double yn, double zn)
{
    PlotState *s = jqqlev(1, 3, "getlit");
    if (s == nullptr) return 0;
    if (s->light_on == 0) return s->colour_current;
    double r, g, b;
    // The normal is used as given. One of length 2 would double k and with it the diffuse part, so
    // the caller has to pass unit length.
    qqglit(s, xp, yp, zp, xn, yn, zn, &r, &g, &b);
    return lit_colour_value(r, g, b);
}

} // extern "C"
