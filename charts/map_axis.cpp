// Map axis systems: grafmp with its frame and the automatic X axis, the map
// axes xaxmap and yaxmap, whose ticks and labels sit where meridians and
// parallels cut the axis lines, the outlines and latitude labels of round
// maps, and the settings maplab and mapopt.
#include "charts/maps.h"

#include <cmath>
#include <cstdlib>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"

namespace {

constexpr int kMapSystem = 2;
constexpr int kSolidPattern = 16;
// Label types, the map label category, tick and label positions,
// justifications and the parts of an axis.
enum { kNone = 0, kExp = 2, kMyla = 12 };
constexpr int kMapCategory = 2;
enum { kTickLabe = 0, kTickReve = 1, kTickCent = 2 };
enum { kLabelTick = 0, kLabelCent = 1, kLabelShif = 2 };
enum { kJustAuto = 0, kJustLeft = 1, kJustRigh = 2, kJustOutw = 3, kJustInwa = 4 };
enum { kLine = 0, kTick = 1, kLabe = 2, kName = 3 };
enum { kLabelsNone = 0, kLabelsLeft = 1, kLabelsRight = 2, kLabelsBoth = 3 };

// Axes with more labels or ticks than this draw none of them.
constexpr double kMaxLabels = 10000;
constexpr double kMaxTicks = 1000000;
// Points of a circle outline (one per degree).
constexpr int kCirclePoints = 360;
constexpr float kStepSlack = 0.0001f;

// Degree symbols and exponents of map labels need the mixed alphabets, and
// no TeX, while the labels are measured and drawn; their numbers are drawn
// whole at any length.
class MapLabelText {
public:
    MapLabelText(PlotState *s, bool on)
        : s_(s), mixed_(s->text_mixed_alphabets), tex_(s->tex_mode), whole_(s)
    {
        if (!on) return;
        s->text_mixed_alphabets = 1;
        s->tex_mode = 0;
    }
    ~MapLabelText()
    {
        s_->text_mixed_alphabets = mixed_;
        s_->tex_mode = tex_;
    }
    MapLabelText(const MapLabelText &) = delete;
    MapLabelText &operator=(const MapLabelText &) = delete;

private:
    PlotState *s_;
    int32_t mixed_, tex_;
    WholeTexts whole_;
};

bool map_label_text(const PlotState *s, int i) { return s->label_type[i] == kExp || s->label_category[i] == kMapCategory; }

void part_colour(PlotState *s, int colour, int start_colour)
{
    const int c = colour == -1 ? start_colour : colour;
    if (c != s->colour_current) qqsclr(s, c);
}

// ---- Cutting points ---------------------------------------------------------------

bool within(double v, int lo, int hi)
{
    const int r = sat_int(v + 0.5);
    return r >= lo && r <= hi;
}

// The first place, walking the points (u(t), w(t)) for t = t0, t0 + 1, ...
// t1, where w passes the value c with u between lo and hi (rounded): u
// interpolated there. A crossing outside lo..hi does not cut the axis line
// and the walk goes on.
template <class F>
bool first_crossing(F point, int t0, int t1, double c, int lo, int hi, double *u)
{
    double pu = 0, pw = 0;
    bool have = false;
    for (int t = t0; t <= t1; ++t) {
        double cu, cw;
        point(t, &cu, &cw);
        if (!std::isfinite(cu) || !std::isfinite(cw)) {
            have = false;
            continue;
        }
        double x = cu;
        bool cut = cw == c;
        if (!cut && have && (pw - c) * (cw - c) < 0.0) {
            x = pu + (c - pw) * (cu - pu) / (cw - pw);
            cut = true;
        }
        if (cut && within(x, lo, hi)) {
            *u = x;
            return true;
        }
        pu = cu;
        pw = cw;
        have = true;
    }
    return false;
}

// Where the meridian lon cuts the horizontal line at plot y of the axis
// system (between its left and right end): the plot x.
bool xcutmp(PlotState *s, double lon, double y, double *x)
{
    const int x0 = s->axis_pos[0], x1 = vx_sat_add(x0, s->axis_length[0] - 1);
    if (is_cylindrical_projection(s->proj_type)) {
        double py;
        qqpos2(s, lon, s->axis_scaling[1][0], x, &py);
        return within(*x, x0, x1);
    }
    const auto meridian = [&](int lat, double *u, double *w) { qqpos2(s, lon, lat, u, w); };
    return first_crossing(meridian, -90, 90, y, x0, x1, x);
}

// Where the parallel lat cuts the vertical line at plot x of the axis
// system (between its upper and lower end): the plot y.
bool ycutmp(PlotState *s, double lat, double x, double *y)
{
    const int y1 = s->axis_pos[1], y0 = vx_sat_add(y1, 1 - s->axis_length[1]);
    if (is_cylindrical_projection(s->proj_type)) {
        double px;
        qqpos2(s, s->axis_scaling[0][0], lat, &px, y);
        return within(*y, y0, y1);
    }
    const auto parallel = [&](int lon, double *u, double *w) { qqpos2(s, lon, lat, w, u); };
    return first_crossing(parallel, -180, 180, x, y0, y1, y);
}

// ---- One map axis -------------------------------------------------------------------

struct MapAxis {
    double a, b, org, step;
    int len, side, x, y, kind;
};

// The position of the value v along the axis: where its meridian (X) or
// parallel (Y) cuts the axis line on projected maps, else the linear
// position.
bool axis_position(PlotState *s, const MapAxis &ax, double v, double *p)
{
    if (s->proj_type != kProjLinear) {
        return ax.kind == 1 ? xcutmp(s, v, ax.y, p) : ycutmp(s, v, ax.x, p);
    }
    const double d = (v - ax.a) * (ax.len - 1) / (ax.b - ax.a);
    *p = ax.kind == 1 ? ax.x + d : ax.y - d;
    return true;
}

void tick(PlotState *s, const MapAxis &ax, int p, int base, int len)
{
    if (ax.kind == 1) rvline(s, p, base, p, vx_sat_add(base, len));
    else rvline(s, base, p, vx_sat_add(base, len), p);
}

void mrkxmp(PlotState *s, const MapAxis &ax)
{
    const int i = ax.kind - 1;
    const int nticks = s->tick_count[i];
    if (nticks < 1) return;
    const double d = ax.step / nticks;
    const double c0 = (ax.org - ax.a) / d + kStepSlack, c1 = (ax.b - ax.org) / d + kStepSlack;
    if (!(std::fabs(c0) + std::fabs(c1) < kMaxTicks)) return;
    const int base = ax.kind == 1 ? ax.y : ax.x;
    const int major = s->tick_len_major, minor = s->tick_len_minor;
    const bool centred = s->tick_pos[i] == kTickCent;
    for (int k = -sat_int(c0); k <= sat_int(c1); ++k) {
        double p;
        if (!axis_position(s, ax, ax.org + k * d, &p)) continue;
        const int len = k % nticks == 0 ? major : minor;
        tick(s, ax, sat_int(p + 0.5), centred ? vx_sat_add(base, -(len / 2)) : base, len);
    }
}

// The labels; returns their extent across the axis.
int labxmp(PlotState *s, const MapAxis &ax)
{
    const int i = ax.kind - 1;
    const int type = s->label_type[i];
    if (type == kNone) return 0;
    MapLabelText scope(s, map_label_text(s, i));
    int just = s->label_justification[i];
    if (type == kMyla) {
        if (just == kJustAuto) just = kJustLeft;
        if (s->label_right_justified == 1) just = kJustRigh;
    }
    int o = vx_sat_add((ax.kind == 1 ? ax.y : ax.x), s->label_distance[i]);
    if (s->tick_count[i] != 0) {
        if (s->tick_pos[i] == kTickLabe) o = vx_sat_add(o, s->tick_len_major);
        else if (s->tick_pos[i] == kTickCent) o = vx_sat_add(o, s->tick_len_major / 2);
    }
    const double steps = (ax.b - ax.org) / ax.step + kStepSlack;
    if (!(steps < kMaxLabels)) return 0;
    int n = sat_int(steps);
    if (s->label_pos[i] == kLabelCent) n -= 1;
    int first, last, inc;
    endpar(n, s->label_ends[i], &first, &last, &inc);
    if (s->label_digits_auto[i] == 1 && s->axis_data_scaling[i] == 0) {
        const int d1 = jqqdig(ax.org), d2 = jqqdig(ax.step);
        s->label_digits[i] = d1 > d2 ? d1 : d2;
    }
    const int h = s->text_height;
    const bool horizontal = s->label_orientation[i] == 0;
    int E, angle = 0, tx = 0, ty = 0, W = 0;
    if (ax.kind == 1 && horizontal) {
        ty = ax.side == 1 ? o - h : o;
        E = h;
    } else if (ax.kind == 1) {
        angle = 90;
        E = W = maxnuy(s, ax.b, ax.org, ax.step, 1);
    } else if (horizontal) {
        E = W = maxnuy(s, ax.b, ax.org, ax.step, 2);
    } else {
        E = h;
        if (ax.side == 1) {
            angle = 90;
            tx = o - h;
        } else if (s->name_y_rotated == 0) {
            angle = 270;
            tx = o + h;
        } else {
            angle = 90;
            tx = o;
        }
    }
    for (int j = first; j <= last; j += inc) {
        double v = ax.org + j * ax.step;
        const std::string label = vx_label_text(s, v, j, 0, ax.kind);
        const char *text = label.c_str();
        if (s->label_pos[i] == kLabelCent) v += ax.step / 2;
        double pos;
        if (!axis_position(s, ax, v, &pos)) continue;
        const int G = text_measure(s, text);
        int extent = h;  // of the label along the axis
        if (ax.kind == 1 && horizontal) {
            tx = sat_int(pos - G / 2.0);
            extent = G;
        } else if (ax.kind == 1) {
            tx = sat_int(pos - h / 2.0);
            if (ax.side == 1) ty = (just == kJustInwa || just == kJustLeft) ? o : o + G - W;
            else ty = (just == kJustLeft || just == kJustOutw) ? o + W : o + G;
        } else if (horizontal) {
            ty = sat_int(pos - h / 2.0);
            if (ax.side == 1) tx = (just == kJustLeft || just == kJustOutw) ? o - W : o - G;
            else tx = (just == kJustInwa || just == kJustLeft) ? o : o + W - G;
        } else {
            ty = sat_int(pos - 1 + G / 2.0);
            if (angle == 270) ty -= G;
            extent = G;
        }
        if (s->label_pos[i] == kLabelShif) {
            if (ax.kind == 1) {
                if (tx < ax.x) tx = ax.x;
                if (tx + extent > ax.x + ax.len) tx = ax.x + ax.len - extent;
            } else if (angle == 90) {
                if (ty > ax.y) ty = ax.y;
                if (ty - G < ax.y - ax.len) ty = ax.y - ax.len + G;
            } else {
                if (ty + extent > ax.y) ty = ax.y - extent;
                if (ty < ax.y - ax.len) ty = ax.y - ax.len;
            }
        }
        dtext(s, text, tx, ty, angle, h);
    }
    return E;
}

// One map axis: line, ticks, labels and name. kind 1 runs along X at plot
// y, kind 2 along Y at plot x; side 1 puts ticks, labels and name above
// (left of) the axis, 0 below (right of) it.
void daxmap(PlotState *s, const MapAxis &ax, const char *name)
{
    const int i = ax.kind - 1;
    const int label_distance = s->label_distance[i], name_distance = s->name_distance[i];
    if (ax.side == 1) {
        s->label_distance[i] = vx_sat_neg(label_distance);
        s->name_distance[i] = vx_sat_neg(name_distance);
    }
    const int32_t *colours = s->axis_part_colour[i];
    const int start_colour = s->colour_current;
    settic(s, ax.side, s->tick_pos[i]);
    if (s->axis_line_on[i] != 0 && !map_is_round(s)) {
        part_colour(s, colours[kLine], start_colour);
        if (ax.kind == 1) lineqq(s, ax.x, ax.y, vx_sat_add(ax.x, ax.len - 1), ax.y);
        else lineqq(s, ax.x, ax.y, ax.x, vx_sat_add(ax.y, 1 - ax.len));
    }
    part_colour(s, colours[kTick], start_colour);
    mrkxmp(s, ax);
    part_colour(s, colours[kLabe], start_colour);
    const int extent = labxmp(s, ax);
    part_colour(s, colours[kName], start_colour);
    namex(s, name, ax.len, ax.side, ax.x, ax.y, extent, ax.kind);
    part_colour(s, -1, start_colour);
    settic(s, 0, 0);
    s->label_distance[i] = label_distance;
    s->name_distance[i] = name_distance;
}

void map_x_axis(PlotState *s, double a, double b, double org, double step, const char *name, int side, int y)
{
    const MapAxis ax{a, b, org, step, s->axis_length[0], side == 1 ? 1 : 0, s->axis_pos[0], y, 1};
    daxmap(s, ax, name);
}

void map_y_axis(PlotState *s, double a, double b, double org, double step, const char *name, int side, int x)
{
    const MapAxis ax{a, b, org, step, s->axis_length[1], side == 1 ? 1 : 0, x, s->axis_pos[1], 2};
    daxmap(s, ax, name);
}

// ---- Outlines of round maps ---------------------------------------------------------

// The points of a round outline in plot coordinates (without origin);
// freed with it.
struct Outline {
    double *x = nullptr, *y = nullptr;
    int n = 0;
    Outline() = default;
    Outline(const Outline &) = delete;
    Outline &operator=(const Outline &) = delete;
    ~Outline()
    {
        std::free(x);
        std::free(y);
    }
    bool allocate(int count)
    {
        x = static_cast<double *>(std::malloc(sizeof(double) * count));
        y = static_cast<double *>(std::malloc(sizeof(double) * count));
        n = count;
        return x != nullptr && y != nullptr;
    }
};

// The outline of an elliptical map: its left meridian from the lower
// latitude up in steps of 1 degree, then its right meridian back down.
// False after warning 53 when the memory cannot be had.
bool elliptical_outline(PlotState *s, Outline *o)
{
    const double *sx = s->axis_scaling[0], *sy = s->axis_scaling[1];
    const int m = sat_int(sy[1] - sy[0] + 1.5);
    if (m < 1 || !o->allocate(2 * m)) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    for (int j = 0; j < m; ++j) {
        qqpos2(s, sx[0], sy[0] + j, &o->x[j], &o->y[j]);
        qqpos2(s, sx[1], sy[1] - j, &o->x[m + j], &o->y[m + j]);
    }
    return true;
}

// A circle of radius r about (cx, cy) as a polygon.
bool circle_outline(PlotState *s, double cx, double cy, double r, Outline *o)
{
    if (!o->allocate(kCirclePoints)) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    const double step = 2.0 * s->coord_pi / kCirclePoints;
    for (int j = 0; j < kCirclePoints; ++j) {
        o->x[j] = cx + r * std::cos(j * step);
        o->y[j] = cy - r * std::sin(j * step);
    }
    return true;
}

// The round outline, |axis_frame_width| times: circles growing outwards
// (inwards for a negative width) on azimuthal maps; on elliptical maps the
// outline offset by one unit more each time.
void frammp(PlotState *s)
{
    const int w = s->axis_frame_width;
    const int count = std::abs(w);
    if (count == 0) return;
    const int sign = w < 0 ? -1 : 1;
    const double *f = s->coord_user_to_plot;
    if (is_azimuthal_projection(s->proj_type)) {
        const int nx = s->axis_length[0], ny = s->axis_length[1];
        const double r0 = (nx < ny ? nx : ny) / 2.0;
        for (int i = 0; i < count; ++i) {
            Outline o;
            if (!circle_outline(s, f[2], f[3], r0 + sign * i, &o)) return;
            arealx(s, o.x, o.y, o.n);
        }
        return;
    }
    Outline o;
    if (!elliptical_outline(s, &o)) return;
    const double saved = s->line_parallel_offset;
    for (int i = 0; i < count; ++i) {
        s->line_parallel_offset = sign * i / s->page_unit_factor;
        arealx(s, o.x, o.y, o.n);
    }
    qqstrk(s);
    s->line_parallel_offset = saved;
}

// ---- Latitude labels of round maps ------------------------------------------------------

// The label offsets of Aitoff and Hammer maps and of round azimuthal maps:
// they follow the curve of the outline.
void curved_offsets(int h, double lat, int *dx, int *dy)
{
    *dx = sat_int(std::fabs(h * lat / 90.0));
    *dy = sat_int(-lat * h / 90.0);
}

// One latitude label beside the plot point (X, Y): left of it (side 1) or
// right of it.
void latitude_label(PlotState *s, const char *text, double X, double Y, int dx, int dy, int side)
{
    const int h = s->text_height;
    const int G = text_measure(s, text);
    const double gap = static_cast<double>(s->tick_len_major) + s->label_distance[1];
    const int tx = side == 1 ? sat_int(X - G - gap) + dx : sat_int(X + gap) - dx;
    const int ty = vx_sat_add(sat_int(Y - h / 2.0), dy);
    dtext(s, text, tx, ty, 0, h);
}

// Runs body(lat, j, text) for each latitude label of the Y axis.
template <class F>
void for_each_latitude_label(PlotState *s, F body)
{
    const double *sy = s->axis_scaling[1];
    const double steps = (sy[1] - sy[2]) / sy[3] + kStepSlack;
    if (!(steps < kMaxLabels)) return;
    int first, last, inc;
    endpar(sat_int(steps), s->label_ends[1], &first, &last, &inc);
    MapLabelText scope(s, map_label_text(s, 1));
    for (int j = first; j <= last; j += inc) {
        const double lat = sy[2] + j * sy[3];
        body(lat, vx_label_text(s, lat, j, 0, 2).c_str());
    }
}

bool left_labels(const PlotState *s) { return s->map_latitude_labels == kLabelsLeft || s->map_latitude_labels == kLabelsBoth; }
bool right_labels(const PlotState *s) { return s->map_latitude_labels == kLabelsRight || s->map_latitude_labels == kLabelsBoth; }

void qqelllb(PlotState *s)
{
    if (!is_elliptical_projection(s->proj_type) || s->map_latitude_labels == kLabelsNone) return;
    const int h = s->text_height;
    const bool curved = s->proj_type == kProjAitoff || s->proj_type == kProjHammer;
    const double xa = s->axis_scaling[0][0], xe = s->axis_scaling[0][1];
    for_each_latitude_label(s, [&](double lat, const char *text) {
        int dx = 0, dy = 0;
        if (curved) curved_offsets(h, lat, &dx, &dy);
        else if (lat >= 30) dy = -(h / 2);
        else if (lat <= -30) dy = h / 2;
        double X, Y;
        if (left_labels(s)) {
            qqpos2(s, xa, lat, &X, &Y);
            latitude_label(s, text, X, Y, dx, dy, 1);
        }
        if (right_labels(s)) {
            qqpos2(s, xe, lat, &X, &Y);
            latitude_label(s, text, X, Y, dx, dy, 0);
        }
    });
}

// The first longitude, stepping by dir degrees from the centre, at which
// the parallel lat passes the horizon; false when it does not within a
// full turn, or already at the centre.
bool horizon_longitude(PlotState *s, double lat, int dir, double *lon)
{
    const double v = map_visible_radius(s), lon0 = s->proj_centre[0];
    for (int n = 0; n <= 360; ++n) {
        double a = lon0 + dir * n, p = lat;
        azipxy(s, &a, &p);
        if (p > v) {
            *lon = lon0 + dir * n;
            return n != 0;
        }
    }
    return false;
}

void qqazilb(PlotState *s)
{
    if (!is_azimuthal_projection(s->proj_type) || s->map_latitude_labels == kLabelsNone) return;
    const int h = s->text_height;
    const double lon0 = s->proj_centre[0];
    const bool centred_on_origin = s->proj_centre[0] == 0.0 && s->proj_centre[1] == 0.0;
    for_each_latitude_label(s, [&](double lat, const char *text) {
        int dx, dy;
        curved_offsets(h, lat, &dx, &dy);
        const bool pole = std::fabs(lat) == 90.0 && centred_on_origin;
        for (const int side : {1, 0}) {
            if (side == 1 ? !left_labels(s) : !right_labels(s)) continue;
            double lon = lon0;
            if (!pole && !horizon_longitude(s, lat, side == 1 ? -1 : 1, &lon)) continue;
            double X, Y;
            qqpos2(s, lon, lat, &X, &Y);
            latitude_label(s, text, X, Y, dx, dy, side);
        }
    });
}

// ---- grafmp ----------------------------------------------------------------------------------

// The X axis fitted to the projected width of the map along its lower
// latitude, from the left to the right end of the map (both rounded), so
// that it stays centred on the axis it replaces and the meridians at both
// ends still cut it; message 168 when it would not fit the page.
void auto_x_axis(PlotState *s, double xa, double xe, double ya)
{
    double x1, x2, y;
    qqpos2(s, xa, ya, &x1, &y);
    qqpos2(s, xe, ya, &x2, &y);
    const double pos = std::floor(x1 + 0.5);
    const double len = std::floor(x2 + 0.5) - pos + 1.0;
    if (!(pos >= 0.0) || !(len <= s->page_width) || !(len >= 2.0)) {
        qqserr(s, "X-axis does not fit the page");
        warnin(s, Warning::XAxisOffPage);
        return;
    }
    s->axis_pos[0] = sat_int(pos);
    s->axis_length[0] = sat_int(len);
}

bool finite8(const double *v)
{
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

} // namespace

double map_visible_radius(const PlotState *s)
{
    const double v = s->proj_visible_radius;
    if (s->proj_type != kProjGnomonic) return v;
    return std::fmin(v, 85.0 * s->coord_deg_to_rad);
}

bool map_background(PlotState *s)
{
    const int code = s->proj_type;
    const double lat_range = s->axis_scaling[1][1] - s->axis_scaling[1][0];
    if (code < 10 || is_conical_projection(code) || (code >= 30 && lat_range <= 90)) return true;
    Outline o;
    if (is_elliptical_projection(code)) {
        if (!elliptical_outline(s, &o)) return false;
    } else if (is_azimuthal_projection(code)) {
        const int nx = s->axis_length[0], ny = s->axis_length[1];
        const double *f = s->coord_user_to_plot;
        const double cx = sat_int(f[2] + 0.5), cy = sat_int(f[3] + 0.5);
        if (!circle_outline(s, cx, cy, (nx < ny ? nx : ny) / 2.0, &o)) return false;
    } else {
        return false;
    }
    const int colour = s->colour_current;
    const int64_t pattern = s->pattern_current;
    qqsclr(s, s->axis_background_colour);
    if (pattern != kSolidPattern) qqshdpat(s, kSolidPattern);
    dareaf(s, o.x, o.y, o.n);
    if (pattern != kSolidPattern) qqshdpat(s, pattern);
    qqsclr(s, colour);
    return false;
}

extern "C" {

VXL_API void grafmp(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep)
{
    PlotState *s = jqqlev(1, 1, "grafmp");
    if (s == nullptr) return;
    gscale(s, &xa, &xe, &xor_, &xstep, 1);
    gscale(s, &ya, &ye, &yor, &ystep, 2);
    const double args[8] = {xa, xe, xor_, xstep, ya, ye, yor, ystep};
    if (!finite8(args)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (errmap(s, xa, xe, ya, ye) != 0) return;
    const int bad_x = erraxs(s, xa, xe, xor_, xstep, 2, 1 - s->origin_x, 1 - s->origin_y);
    const int bad_y = erraxs(s, ya, ye, yor, ystep, 2, 1 - s->origin_x, 1 - s->origin_y);
    if (bad_x != 0 || bad_y != 0) return;
    s->axis_system_type = kMapSystem;
    s->coord_internal_flag = 1;
    s->plot_level = 2;
    setxyp(s, xa, xe, xor_, xstep, ya, ye, yor, ystep);
    const bool round = map_is_round(s);
    if (s->map_x_axis_mode == 1 && s->proj_type != kProjLinear && !round) auto_x_axis(s, xa, xe, ya);
    const int no_draw = s->axis_no_draw;
    if (round) s->axis_no_draw = 1;
    if (s->axis_centre_request == 1 && s->plot3d_plane_state != 1) {
        newori(s);
        s->axis_centre_request = 2;
    }
    const int nx = s->axis_length[0], ny = s->axis_length[1];
    setclp(s, nx, ny);
    const int *p = s->axis_pos;
    if (s->axis_no_draw == 0) {
        if (s->axis_background_colour != -1) qqaxsbgd(s);
        sgrafp(s, 1, 0);
        map_x_axis(s, xa, xe, xor_, xstep, s->name_axis_text[0], 0, p[1]);
        sgrafp(s, 1, 1);
        sgrafp(s, 4, 0);
        map_y_axis(s, ya, ye, yor, ystep, s->name_axis_text[1], 1, p[0]);
        sgrafp(s, 4, 1);
        if (s->axis_two_sides == 0) {
            sgrafp(s, 3, 0);
            map_x_axis(s, xa, xe, xor_, xstep, s->name_axis_text[0], 1, vx_sat_add(p[1], 1 - ny));
            sgrafp(s, 3, 1);
            sgrafp(s, 2, 0);
            map_y_axis(s, ya, ye, yor, ystep, s->name_axis_text[1], 0, vx_sat_add(p[0], nx - 1));
            sgrafp(s, 2, 1);
        }
        if (s->axis_frame_width != 0) dframe(s, p[0], vx_sat_add(p[1], 1 - ny), nx, ny, s->axis_frame_width, 0.0);
    }
    if (round) {
        s->axis_no_draw = no_draw;
        if (no_draw == 0) {
            if (s->axis_background_colour != -1) qqaxsbgd(s);
            frammp(s);
            qqelllb(s);
            qqazilb(s);
        }
    }
    s->coord_internal_flag = 0;
}

VXL_API void xaxmap(double a, double b, double org, double step, const char *name, int side, int y)
{
    PlotState *s = jqqlev(2, 3, "xaxmap");
    if (s == nullptr) return;
    if (errmap(s, a, b, s->axis_scaling[1][0], s->axis_scaling[1][1]) != 0) return;
    const int py = jqqyvl(s, y);
    if (erraxs(s, a, b, org, step, s->axis_length[0], s->axis_pos[0], py) != 0) return;
    map_x_axis(s, a, b, org, step, name, side, py);
}

VXL_API void yaxmap(double a, double b, double org, double step, const char *name, int side, int x)
{
    PlotState *s = jqqlev(2, 3, "yaxmap");
    if (s == nullptr) return;
    if (errmap(s, s->axis_scaling[0][0], s->axis_scaling[0][1], a, b) != 0) return;
    if (erraxs(s, a, b, org, step, s->axis_length[1], x, s->axis_pos[1]) != 0) return;
    map_y_axis(s, a, b, org, step, name, side, x);
}

VXL_API void maplab(const char *value, const char *option)
{
    PlotState *s = chkini("maplab");
    if (jqqind(s, "LATI", 1, option) == 0) return;
    const int v = jqqind(s, "NONE+LEFT+RIGH+BOTH", 4, value);
    if (v != 0) s->map_latitude_labels = v - 1;
}

VXL_API void mapopt(const char *value, const char *option)
{
    PlotState *s = chkini("mapopt");
    const int k = jqqind(s, "XAXI+WORL", 2, option);
    if (k == 1) {
        const int v = jqqind(s, "STAN+AUTO", 2, value);
        if (v != 0) s->map_x_axis_mode = v - 1;
    } else if (k == 2) {
        const int v = jqqind(s, "COAS+BORD+BOTH", 3, value);
        if (v != 0) s->map_world_mode = v - 1;
    }
}

} // extern "C"
