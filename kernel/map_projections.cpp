// The map projections on the unit sphere: the family steps, the horizon of
// azimuthal maps and the map branch of qqpos2.
//
// Formulas of our own choice (spherical, in the units of their sister
// projections; see the comment of projct in charts/map_scaling.cpp):
// equidistant cylindrical (EXAC), Miller (CORR), transverse Mercator about
// the map centre (UTM), oblique Mercator (OBLI), Mollweide (MOLL),
// Eckert IV (ELLI) and polyconic (POLY).
#include "kernel/map_projections.h"

#include <cmath>

#include "kernel/state.h"
#include "kernel/user_code.h"
#include "kernel/window_record.h"

namespace {

// Mercator and its kin stop at the single-precision 89.99 degrees.
constexpr double kMercatorLimit = static_cast<double>(89.99f);
// The conformal cone stops short of the opposite pole (single-precision
// 179.99 degrees of polar distance).
constexpr double kConeLimit = static_cast<double>(179.99f);
// Gnomonic points at or beyond the horizon are placed at this distance.
constexpr double kGnomonicLimit = static_cast<double>(89.99f);
// The central line of the oblique Mercator projection runs through the map
// centre at this azimuth (degrees from north).
constexpr double kObliqueAzimuth = 45.0;
constexpr double kPi = 3.141592653589793;  // where a formula names the exact pi

double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The projected y of the Mercator projection; the poles and latitudes
// beyond them give the value of 89.99 degrees.
double mercator_y(double lat, double k)
{
    if (lat >= 90.0) lat = kMercatorLimit;
    if (lat <= -90.0) lat = -kMercatorLimit;
    const double t = std::tan((lat * 0.5 + 45.0) * k);
    // Just below 90 the single-precision degree factor carries the angle
    // past a right angle.
    if (!(t > 0.0) || !std::isfinite(t)) return std::log(std::tan((kMercatorLimit * 0.5 + 45.0) * k));
    return std::log(t);
}

// atanh limited to the value of a Mercator latitude of 89.99 degrees.
double limited_atanh(double w, double k)
{
    const double limit = std::sin(kMercatorLimit * k);
    return std::atanh(clamp(w, -limit, limit));
}

// Transverse Mercator with the central meridian through the map centre and
// the scale 1 along it: x across, y along the meridian (lam, phi radians).
void transverse_mercator(double lam, double phi, double k, double *x, double *y)
{
    const double c = std::cos(phi);
    *x = limited_atanh(c * std::sin(lam), k);
    *y = std::atan2(std::sin(phi), c * std::cos(lam));
}

// Oblique Mercator: the sphere is turned so that the great circle through
// the map centre (longitude 0 relative to it, latitude phic) at the
// azimuth kObliqueAzimuth becomes the equator of a Mercator projection; the
// result is turned back so that north points up at the centre, which lands
// on (0, 0).
void oblique_mercator(double lam, double phi, double phic, double k, double *x, double *y)
{
    const double az = kObliqueAzimuth * k;
    const double sa = std::sin(az), ca = std::cos(az);
    const double sc = std::sin(phic), cc = std::cos(phic);
    // Unit vectors at the centre: c (the centre), n (north), e (east); the
    // central line runs along t = ca n + sa e, its pole is q = c x t.
    const double cvec[3] = {cc, 0.0, sc};
    const double t[3] = {-sc * ca, sa, cc * ca};
    const double q[3] = {cvec[1] * t[2] - cvec[2] * t[1], cvec[2] * t[0] - cvec[0] * t[2],
                         cvec[0] * t[1] - cvec[1] * t[0]};
    const double cp = std::cos(phi);
    const double p[3] = {cp * std::cos(lam), cp * std::sin(lam), std::sin(phi)};
    const double along = p[0] * t[0] + p[1] * t[1] + p[2] * t[2];
    const double centre = p[0] * cvec[0] + p[1] * cvec[1] + p[2] * cvec[2];
    const double across = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
    const double u = std::atan2(along, centre);
    const double v = limited_atanh(across, k);
    *x = u * sa - v * ca;
    *y = u * ca + v * sa;
}

// The root of g(t) = target on [lo, hi] for an increasing g: Newton steps,
// with a halving of the bracket wherever a step would leave it (near the
// poles the derivative vanishes). f(t, &g, &dg) gives g and its
// derivative.
template <class F>
double solve_increasing(F f, double target, double start, double lo, double hi)
{
    double t = start;
    for (int i = 0; i < 100; ++i) {
        double g, d;
        f(t, &g, &d);
        const double r = g - target;
        if (r == 0.0) return t;
        if (r > 0.0) hi = t;
        else lo = t;
        double next = d > 0.0 ? t - r / d : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        // Steps shrink quadratically: the next one would be far below this.
        if (std::fabs(next - t) < 1e-12) return next;
        t = next;
    }
    return t;
}

// Mollweide on the unit sphere: 2 th + sin 2 th = pi sin phi.
void mollweide(double lam, double phi, double pi, double *x, double *y)
{
    double u = std::copysign(pi, phi);  // the poles: a triple root no iteration reaches
    if (std::fabs(phi) < pi / 2.0) {
        const double target = pi * std::sin(phi);
        // Near the poles u + sin u = pi - e^3 / 6 with e = pi - |u|, which
        // gives the start there; elsewhere u + sin u is close to 2 u.
        const double e = std::cbrt(6.0 * (pi - std::fabs(target)));
        const double start = std::fabs(target) > 2.5 ? std::copysign(pi - e, target) : target * 0.5;
        const auto g = [](double v, double *value, double *slope) {
            *value = v + std::sin(v);
            *slope = 1.0 + std::cos(v);
        };
        u = solve_increasing(g, target, start, -pi, pi);
    }
    const double th = u * 0.5;
    *x = 2.0 * std::sqrt(2.0) / pi * lam * std::cos(th);
    *y = std::sqrt(2.0) * std::sin(th);
}

// Eckert IV on the unit sphere: th + sin th cos th + 2 sin th =
// (2 + pi / 2) sin phi.
void eckert4(double lam, double phi, double pi, double *x, double *y)
{
    double th = std::copysign(pi / 2.0, phi);  // the poles: a double root
    if (std::fabs(phi) < pi / 2.0) {
        const double target = (2.0 + pi * 0.5) * std::sin(phi);
        // The left side is close to 4 th near the equator.
        const double start = clamp(target * 0.25, -pi * 0.5, pi * 0.5);
        const auto g = [](double v, double *value, double *slope) {
            const double sv = std::sin(v), cv = std::cos(v);
            *value = v + sv * cv + 2.0 * sv;
            *slope = 2.0 * cv * (cv + 1.0);
        };
        th = solve_increasing(g, target, start, -pi * 0.5, pi * 0.5);
    }
    *x = 2.0 / std::sqrt(pi * (4.0 + pi)) * lam * (1.0 + std::cos(th));
    *y = 2.0 * std::sqrt(pi / (4.0 + pi)) * std::sin(th);
}

// The polyconic projection with the equator as its reference parallel.
void polyconic(double lam, double phi, double *x, double *y)
{
    if (std::fabs(phi) < 1e-10) {
        *x = lam;
        *y = phi;
        return;
    }
    const double e = lam * std::sin(phi);
    const double cot = std::cos(phi) / std::sin(phi);
    *x = cot * std::sin(e);
    *y = phi + cot * (1.0 - std::cos(e));
}

// The cone constants of the standard parallels (polar distances p1, p2 in
// radians) into c[0..6]; returns the state, 1 or 2.
int cone_constants(double p1, double p2, double c[7])
{
    if (p1 == p2) {
        c[0] = std::cos(p1);
        c[3] = std::tan(p1);
        const double h = std::cos(p1 / 2.0);
        c[1] = h * h;
        c[4] = 2.0 / h;
        c[5] = std::tan(p1) / std::pow(std::tan(p1 / 2.0), c[0]);
        return 1;
    }
    const double m = (p1 + p2) / 2.0, h = (p2 - p1) / 2.0;
    c[6] = m;
    c[0] = std::cos(m) * std::sin(h) / h;
    c[3] = h * std::tan(m) / std::tan(h);
    c[1] = (std::cos(p1) + std::cos(p2)) / 2.0;
    const double s1 = std::sin(p1), s2 = std::sin(p2);
    // The squared radius of the equal-area cone at the pole: both standard
    // parallels then keep their length.
    const double q = 2.0 * std::sin(p1 / 2.0) * std::sin(p2 / 2.0) / c[1];
    c[4] = q * q;
    c[2] = (std::log10(s2) - std::log10(s1)) / (std::log10(std::tan(p2 / 2.0)) - std::log10(std::tan(p1 / 2.0)));
    c[5] = s2 / (c[2] * std::pow(std::tan(p2 / 2.0), c[2]));
    return 2;
}

} // namespace

void cylprj(PlotState *s, double *x, double *y)
{
    const double k = s->coord_deg_to_rad;
    const int code = s->proj_type;
    const double lat = clamp(*y, -90.0, 90.0);
    *x = *x * k;
    switch (code) {
    case kProjMercator:
        *y = mercator_y(*y, k);
        break;
    case kProjEqualArea:
        *y = std::sin(*y * k);
        break;
    case kProjEquidistant:
        *y = lat * k;
        break;
    case kProjMiller:
        *y = 1.25 * std::log(std::tan(s->coord_pi / 4.0 + 0.4 * lat * k));
        break;
    case kProjTransverse:
        transverse_mercator(*x, lat * k, k, x, y);
        break;
    case kProjOblique: {
        const double phic = (s->axis_scaling[1][0] + s->axis_scaling[1][1]) / 2.0;
        oblique_mercator(*x, lat * k, clamp(phic, -90.0, 90.0) * k, k, x, y);
        break;
    }
    default:
        *y = *y * k;
        break;
    }
}

void ellprj(PlotState *s, double *x, double *y)
{
    const double k = s->coord_deg_to_rad;
    const int code = s->proj_type;
    if (code == kProjMollweide || code == kProjEckert) {
        // k is a little larger than pi / 180: the poles are clamped in
        // radians, so that they stay points.
        const double phi = clamp(*y * k, -kPi / 2.0, kPi / 2.0);
        // The auxiliary angle's equation takes the exact pi: near the poles
        // its root moves far with a pi of single precision.
        if (code == kProjMollweide) mollweide(*x * k, phi, kPi, x, y);
        else eckert4(*x * k, phi, kPi, x, y);
        return;
    }
    if (code == kProjSinusoidal) {
        *y = k * *y;
        *x = std::cos(*y) * k * *x;
        return;
    }
    if (code < kProjAitoff || code > kProjWinkel) return;
    const double c = std::cos(k * *x * 0.5) * std::cos(k * *y);
    double alpha;
    bool theta_zero = false;
    if (c > 1.0) {
        alpha = 0.0;
        theta_zero = true;
    } else if (c < -1.0) {
        alpha = kPi;
    } else {
        alpha = std::acos(c);
        theta_zero = alpha == 0.0;
    }
    // theta = acos(s), taken by its cosine s and its sine sqrt(1 - s^2).
    double cos_t = 1.0, sin_t = 0.0;
    if (!theta_zero) {
        const double sin_alpha = c < -1.0 ? std::sin(alpha) : std::sqrt(1.0 - c * c);
        cos_t = clamp(std::sin(k * *y) / sin_alpha, -1.0, 1.0);
        sin_t = std::sqrt(1.0 - cos_t * cos_t);
    }
    if (*x < 0.0) sin_t = -sin_t;
    switch (code) {
    case kProjAitoff:
        *y = alpha * cos_t;
        *x = 2.0 * alpha * sin_t;
        break;
    case kProjHammer: {
        const double h = std::sin(alpha * 0.5);
        *y = 2.0 * h * cos_t;
        *x = 4.0 * h * sin_t;
        break;
    }
    default:  // Winkel tripel, with the standard parallel of cosine 0.7660444
        *y = (k * *y + alpha * cos_t) * 0.5;
        *x = (k * *x * 0.7660444 + 2.0 * alpha * sin_t) * 0.5;
        break;
    }
}

double poldis(const PlotState *s, double lat) { return s->proj_cone_south == 1 ? lat + 90.0 : 90.0 - lat; }

void conprj(PlotState *s, double *x, double *y)
{
    const double k = s->coord_deg_to_rad;
    double *c = s->proj_cone_constants;
    const double *par = s->proj_cone_parallels;
    if (s->proj_cone_state == 0) s->proj_cone_state = cone_constants(par[0], par[1], c);
    const int code = s->proj_type;
    if (code == kProjPolyconic) {
        polyconic(*x * k, clamp(*y, -90.0, 90.0) * k, x, y);
        return;
    }
    *x = *x * k;
    // Latitudes beyond the poles would leave the cone.
    double p = clamp(poldis(s, *y), 0.0, 180.0) * k;
    *y = p;
    const int state = s->proj_cone_state;
    if (state != 1 && state != 2) return;
    const double ce = state == 1 ? c[0] : c[2];  // the cone's exponent
    switch (code) {
    case kProjConformal:
        *x = *x * ce;
        if (p > kConeLimit * k) p = kConeLimit * k;
        // A cone opening the other way (parallels beyond the equator from
        // the map) has its infinite end at the near pole.
        if (ce < 0.0 && p < (180.0 - kConeLimit) * k) p = (180.0 - kConeLimit) * k;
        *y = c[5] * std::pow(std::tan(p / 2.0), ce);
        break;
    case kProjAlbers:
        *x = *x * c[1];
        // The equal-area radius: the area between two parallels is that of
        // the sphere's zone, whatever the parallels of the cone.
        if (state == 1) {
            *y = std::sin(p / 2.0) * c[4];
        } else {
            const double h = std::sin(p / 2.0);
            *y = std::sqrt(std::fmax(0.0, 4.0 * h * h / c[1] + c[4]));
        }
        break;
    case kProjConic:
        *x = *x * c[0];
        *y = c[3] + p - (state == 1 ? par[0] : c[6]);
        break;
    default:
        break;
    }
}

void azipxy(PlotState *s, double *lon, double *lat)
{
    const double k = s->coord_deg_to_rad;
    const double lon0 = s->proj_centre[0], lat0 = s->proj_centre[1];
    const double x = *lon, y = *lat;
    if (lat0 == 90.0) {
        *lat = (90.0 - y) * k;
        *lon = (x - 90.0 - lon0) * k;
        return;
    }
    if (lat0 == -90.0) {
        *lat = (90.0 + y) * k;
        *lon = -(x - 90.0 - lon0) * k;
        return;
    }
    const double sl0 = std::sin(lat0 * k), cl0 = std::cos(lat0 * k), sl = std::sin(y * k);
    const double c = cl0 * std::cos(y * k) * std::cos(std::fabs(lon0 - x) * k) + sl0 * sl;
    if (c > 1.0) {
        *lat = 0.0;
        *lon = (x - 90.0) * k;
        return;
    }
    // p = acos(c) (pi below -1) with its cosine and sine.
    const bool beyond = c < -1.0;
    const double p = beyond ? kPi : std::acos(c);
    const double cos_p = beyond ? -1.0 : c;
    const double sin_p = beyond ? std::sin(kPi) : std::sqrt(1.0 - c * c);
    *lat = p;
    if (p == 0.0) {
        *lon = (x - 90.0) * k;
        return;
    }
    const double num = sl - sl0 * cos_p;
    const double den = cl0 * sin_p;
    // At the antipode every azimuth is the same point.
    double m = den != 0.0 ? num / den : (num < 0.0 ? -1.0 : 1.0);
    if (std::isnan(m) && !std::isnan(num) && !std::isnan(den)) m = 1.0;
    double a = std::acos(clamp(m, -1.0, 1.0));
    const double d = x - lon0;
    if (lon0 >= 0.0) {
        if (d > 0.0 || d < -180.0) a = -a;
    } else if (d > 0.0 && d < 180.0) {
        a = -a;
    }
    *lon = s->coord_pi / 2.0 + a;
}

double aziprj(const PlotState *s, double p)
{
    switch (s->proj_type) {
    case kProjGnomonic: {
        const double limit = kGnomonicLimit * s->coord_deg_to_rad;
        return std::tan(p > limit ? limit : p);
    }
    case kProjOrthographic:
        return p > s->coord_pi / 2.0 ? 2.0 - std::sin(p) : std::sin(p);
    case kProjStereographic:
        return 2.0 * std::tan(p / 2.0);
    case kProjAzimuthal:
        return p;
    case kProjLambert:
        return 2.0 * std::sin(p / 2.0);
    default:
        return 0.0;
    }
}

int aziclp(const PlotState *s, double *p1, double *p2)
{
    if (s->proj_azimuthal_no_horizon_clip == 1) return 0;
    const double v = s->proj_visible_radius;
    if (*p1 <= v && *p2 <= v) return 0;
    if (*p1 <= v) {
        *p2 = v;
        return 1;
    }
    if (*p2 <= v) {
        *p1 = v;
        return 1;
    }
    return -1;
}

int qqchkmap(const double *x, const double *y, int n, double xa, double xe, double ya, double ye)
{
    if (n <= 0) return 0;
    int left = 0, right = 0, below = 0, above = 0, inside = 0;
    for (int i = 0; i < n; ++i) {
        const bool x_in = x[i] >= xa && x[i] <= xe, y_in = y[i] >= ya && y[i] <= ye;
        left += x[i] < xa;
        right += x[i] > xe;
        below += y[i] < ya;
        above += y[i] > ye;
        inside += x_in && y_in;
    }
    if (inside == n) return 0;
    if (left == n || right == n) return 1;
    if (below == n || above == n) return 1;
    return -1;
}

int qqchkazi(PlotState *s, const double *x, const double *y, int n)
{
    if (n <= 0) return 2;
    int visible = 0;
    for (int i = 0; i < n; ++i) {
        double a = x[i], p = y[i];
        azipxy(s, &a, &p);
        if (p <= s->proj_visible_radius) ++visible;
    }
    if (visible == n) return 0;
    return visible == 0 ? 1 : 2;
}

void pktprj(PlotState *s, double *x, double *y)
{
    const int code = s->proj_type;
    if (is_cylindrical_projection(code)) {
        cylprj(s, x, y);
    } else if (is_elliptical_projection(code)) {
        ellprj(s, x, y);
    } else if (is_conical_projection(code)) {
        conprj(s, x, y);
    } else if (is_azimuthal_projection(code)) {
        azipxy(s, x, y);
        *y = aziprj(s, *y);
    }
}

void azimuthal_plot_point(const PlotState *s, double a, double p, double *px, double *py)
{
    const double *f = s->coord_user_to_plot;
    const double r = aziprj(s, p) * f[1];
    *px = f[2] + r * std::cos(a);
    *py = f[3] - r * std::sin(a);
}

bool map_forward(PlotState *s, double lon, double lat, double *px, double *py)
{
    const double *f = s->coord_user_to_plot;  // the Y factor holds the map scale
    const int code = s->proj_type;
    if (is_azimuthal_projection(code)) {
        double a = lon, p = lat;
        azipxy(s, &a, &p);
        azimuthal_plot_point(s, a, p, px, py);
        return true;
    }
    if (code == kProjUser) {
        double x = lon, y = lat;
        const WindowRecord *w = s->win_record;
        if (w != nullptr && w->cb_projection != nullptr) {
            {
                const UserCodeScope in_user_code(s);
                w->cb_projection(&x, &y);
            }
            // An answer that is no point is taken as no answer.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                x = lon;
                y = lat;
            }
        }
        *px = x + f[2];
        *py = f[3] - y;
        return true;
    }
    if (code < 1 || code > 29) return false;
    double x = lon - (s->axis_scaling[0][0] + s->axis_scaling[0][1]) / 2.0;
    double y = lat;
    if (is_cylindrical_projection(code)) {
        cylprj(s, &x, &y);
    } else if (is_elliptical_projection(code)) {
        ellprj(s, &x, &y);
    } else {
        if (x < -180.0) x += 360.0;
        else if (x > 180.0) x -= 360.0;
        conprj(s, &x, &y);
        if (code == kProjPolyconic) {
            // Its own plane coordinates, centred like the radii of a cone.
            y -= s->proj_cone_centre_y;
        } else {
            const double t = x, r = y;
            x = r * std::sin(t);
            y = s->proj_cone_centre_y - r * std::cos(t);
            if (s->proj_cone_south == 1) y = -y;
        }
    }
    *px = x * f[1] + f[2];
    *py = f[3] - y * f[1];
    return true;
}
