// The colour-bar axis system (graf3), the colour bar and its stand-alone
// axes (zaxis, zaxlg), the mapping of z values to colours and the colour
// points of colour plots, with the settings of colour ranges and point
// sizes (colran, autres).
#include "charts/colour_bar.h"

#include <cmath>

#include "charts/axes.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"

namespace {

// Values of colour_bar_pos. In place_bar kFixe puts the bar to the right as kRigh does, but
// without adding the room of the axis labels.
enum { kFixe = 0, kLeft = 1, kRigh = 2, kBott = 3, kTop = 4 };
enum { kStar = 0, kCent = 1, kEnd = 2 };

double user_to_plot_x(const PlotState *s, double x)
{
    // On a log axis the scaling limits are exponents of ten, so the value must become one too
    // before the start is subtracted.
    if (s->axis_scale_log[0] == 1) x = std::log10(x);
    return (x - s->axis_scaling[0][0]) * s->coord_user_to_plot[0] + s->coord_user_to_plot[2];
}

double user_to_plot_y(const PlotState *s, double y)
{
    if (s->axis_scale_log[1] == 1) y = std::log10(y);
    // Subtracted from the offset because plot coordinates grow downwards: a larger y ends higher
    // on the page.
    return s->coord_user_to_plot[3] - (y - s->axis_scaling[1][0]) * s->coord_user_to_plot[1];
}

// The colour of a colour point, or -1 when the point is not drawn.
int point_colour(PlotState *s, double z)
{
    const int c = jqqclr(s, z);
    // Compares with the low index itself, so with nobgd the values that jqqclr puts at that index
    // for lying outside the scaling are left out as well.
    return (s->colour_skip_background == 1 && c == s->colour_index_low) ? -1 : c;
}

void box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    // Sorts the corners for dbox, so callers may pass them in any order, as happens on descending
    // axes.
    dbox(s, std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2), std::fmax(y1, y2), colour);
}

// Extra plot units at the ends of the colour boxes on pages whose
// renderers leave hairline gaps between adjacent fills.
int overlap(const PlotState *s) { return vx_ops(s)->fill_overlap; }

// The lower left corner, direction and label side of the colour bar of
// the current graf3 system.
void place_bar(PlotState *s, int *x, int *y, bool *horizontal, int *side)
{
    const int px = s->axis_pos[0], py = s->axis_pos[1];
    const int nx = s->axis_length[0], ny = s->axis_length[1], nz = s->axis_length[2];
    const int w = s->colour_bar_width, space = s->colour_bar_space;
    const int sx = s->colour_bar_shift[0], sy = s->colour_bar_shift[1];
    const int pos = s->colour_bar_pos, just = s->colour_bar_justify;
    *horizontal = pos == kBott || pos == kTop;
    // An axis system as long as the int range puts the bar beyond its end,
    // and the labels of the side the bar stands beside reach that end under
    // a huge character spacing: the places are added up in 64 bits. A bar
    // beyond labels that leave the page is off it too: their room is held
    // at the page's reach, so that the bar and its own axis stay far inside
    // the int range.
    const auto beside = [s](int side) { return static_cast<long long>(vx_held_spacing(s, jqqdist(s, side))); };
    using Place = long long;
    // y is the bottom edge of the bar, from which colbar fills w units upwards, so only the place
    // below the axes adds w. With py = 1800, space 50, w 80, 100 units of labels and no shift, y
    // is 2030 and the bar covers 1951 to 2030.
    if (*horizontal) {
        *side = pos == kTop ? 1 : 0;
        *y = vx_sat_sum(pos == kBott ? Place{py} - sy + space + w + beside(0)
                                     : Place{py} - ny - sy - space - beside(2));
        *x = vx_sat_sum(just == kEnd    ? Place{px} + nx - nz + sx
                        : just == kCent ? Place{px} + sx + (Place{nx} - nz) / 2
                                        : Place{px} + sx);
    } else {
        *side = pos == kLeft ? 1 : 0;
        // x is the left edge of the bar, so on the left side the width has to come off as well as
        // the labels and the space.
        if (pos == kLeft) *x = vx_sat_sum(Place{px} + sx - beside(3) - w - space);
        else if (pos == kRigh) *x = vx_sat_sum(Place{px} + nx + sx + space + beside(1));
        else *x = vx_sat_sum(Place{px} + nx + sx + space);
        *y = vx_sat_sum(just == kEnd    ? Place{py} - ny + nz - sy
                        : just == kCent ? Place{py} - sy - (Place{ny} - nz) / 2
                                        : Place{py} - sy);
    }
}

// Shared by zaxis and zaxlg, which differ only in log. It draws a bar without calling setzpa or
// setzsc, so the z scaling of a graf3 system is not set from these limits.
void stand_alone_bar(const char *routine, double a, double b, double org, double step, int nl, const char *name,
                     int it, int ndir, int nx, int ny, int log)
{
    PlotState *s = jqqlev(1, 3, routine);
    if (s == nullptr) return;
    // The position is converted before the check, so that erraxs and colbar both work with the
    // same y.
    const int y = jqqyvl(s, ny);
    if (erraxs(s, a, b, org, step, nl, nx, y) != 0) return;
    colbar(s, a, b, org, step, nl, log, ndir != 0 ? 1 : 0, name != nullptr ? name : "", it, nx, y);
}

} // namespace

// Entry check for colour plot routines: they need the level graf3 sets at its end and no axis
// system of type 3. Callers have to return at once on null.
PlotState *colour_plot_guard(const char *routine)
{
    PlotState *s = jqqlev(3, 3, routine);
    if (s == nullptr) return nullptr;
    if (s->axis_system_type == 3) {
        warnin(s, Warning::Graf3dConfusion);
        return nullptr;
    }
    return s;
}

// ---- The z scaling and its colours --------------------------------------------------

void setzpa(PlotState *s, double za, double ze)
{
    // Stores the scaling and derives from it what jqqclr needs: the ordered value range and the
    // colours per unit of z. The factor takes the colour range as it stands at this call.
    s->axis_scaling[2][0] = za;
    s->axis_scaling[2][1] = ze;
    double lo = za, hi = ze;
    // With log scaling za and ze are exponents, but jqqclr tests z before taking its logarithm.
    // The range is therefore kept in plain values: the data limits under data scaling, powers of
    // ten otherwise.
    if (s->axis_scale_log[2] == 1) {
        if (s->axis_data_scaling[2] != 0) {
            lo = s->axis_data_min[2];
            hi = s->axis_data_max[2];
        } else {
            lo = std::pow(10.0, za);
            hi = std::pow(10.0, ze);
        }
    }
    s->axis_true_range[2][0] = std::fmin(lo, hi);
    s->axis_true_range[2][1] = std::fmax(lo, hi);
    const int colours = s->colour_range[1] - s->colour_range[0] + 1;
    // Colours 1 to 254 over z from 0 to 127 give 254 / 127 = 2. A descending scaling makes the
    // factor negative, and a range of no length gets 0 instead of a division by zero.
    s->colour_z_factor = std::fabs(ze - za) < s->coord_epsilon ? 0.0 : colours / (ze - za);
}

void setzsc(PlotState *s, double zor, double zstep)
{
    s->axis_scaling[2][2] = zor;
    s->axis_scaling[2][3] = zstep;
}

int jqqclr(PlotState *s, double z)
{
    const double *sc = s->axis_scaling[2];
    const bool ascending = sc[1] > sc[0];
    const int low = s->colour_index_low, high = s->colour_index_high;
    // Written as a negation so that NaN ends here too. On a descending scaling the small values
    // lie past its end, hence the high index.
    if (!(z >= s->axis_true_range[2][0])) return ascending ? low : high;
    if (z > s->axis_true_range[2][1]) return ascending ? high : low;
    const int c1 = s->colour_range[0], c2 = s->colour_range[1];
    const double t = s->axis_scale_log[2] == 1 ? std::log10(z) : z;
    // With colours 1 to 254 over 0 to 127, z = 10 gives 10 * 2 + 1 = 21. The upper limit z = 127
    // gives 255, one too many, which the correction below brings back to 254.
    int c = sat_int((t - sc[0]) * s->colour_z_factor + c1);
    // Rounding at the lower end, for instance in log10, can fall one index short of the first
    // colour.
    if (c == c1 - 1) c = c1;
    if (c == c2 + 1) c = c2;
    return c;
}

void newzsc(PlotState *, double *za, double *ze, double *zor, int mode)
{
    // Read before *za changes, as both ends must be rounded for the same direction. Outwards means
    // down for the start of an ascending range and up for that of a descending one.
    const bool ascending = *ze > *za;
    *za = ascending ? std::floor(*za) : std::ceil(*za);
    // Mode 2 makes both ends whole, 0.3 to 2.6 becoming 0 to 3; in the other modes the end stays
    // at 2.6.
    if (mode == 2) *ze = ascending ? std::ceil(*ze) : std::floor(*ze);
    *zor = *za;
}

// Fills the bar with one box per colour, then draws the frame and lets daxis draw the z axis in
// place of an X or Y axis. x and y are the lower left corner, nz the length; the boxes run to the
// right or upwards from there.
void colbar(PlotState *s, double za, double ze, double zor, double zstep, int nz, int log, int horizontal,
            const char *name, int side, int x, int y)
{
    const int c1 = s->colour_range[0], c2 = s->colour_range[1];
    const int n = c2 - c1 + 1;
    // A colour range whose first index lies above its last has no colours
    // to spread over the bar.
    if (n < 1) return;
    // Copies, because newzsc may widen the axis while za and ze are still needed to place the
    // colours on it.
    double a = za, e = ze, org = zor;
    // nz counts both end points, so nz - 1 units are shared out: 1017 units and 254 colours give
    // boxes of 4.
    double step = (nz - 1) / static_cast<double>(n);
    double p0 = horizontal ? x : y;
    if (log == 1 && s->label_colour_bar_exp != 0) {
        // The axis runs over whole decades; the colours cover za..ze of it.
        newzsc(s, &a, &e, &org, s->label_colour_bar_exp);
        const double r = e - a;
        // The boxes get only the share of za to ze in the whole decades. For 0.5 to 2 on an axis
        // from 0 to 2 with nz = 1001, they share 1.5 * 1001 / 2 - 1 = 749.75 units and start at
        // shift 250.
        step = ((ze - za) * nz / r - 1) / n;
        const int shift = nintqq((nz - 1) * (za - a) / r);
        p0 = horizontal ? static_cast<double>(x) + shift : static_cast<double>(y) - shift;
    }
    const int colour = s->colour_current, crossed = s->axis_crossed;
    // Cleared only while the bar is drawn. The saved value goes back at the end, so no return may
    // be added in between.
    s->axis_crossed = 0;
    const int w = s->colour_bar_width, more = overlap(s);
    // A bar beside an axis system as long as the int range lies at its
    // end: its edges are held there.
    if (horizontal) {
        // The extra units go to the two outer ends only: here before the first box and below after
        // the last one.
        double prev = p0 - more;
        for (int i = 1; i <= n; ++i) {
            // Each edge is worked out from p0 and not from the edge before, so rounding errors do
            // not add up along the bar, and neighbouring boxes share their edge.
            const double cur = p0 + i * step + (i == n ? more : 0);
            // When the colours cover less than one unit of a decade axis, step is negative and the
            // edges run backwards; such a box is skipped.
            if (cur >= prev) box(s, prev, static_cast<double>(y) - w + 1, cur, y, c1 + i - 1);
            prev = cur;
        }
        // Frame and axis take the colour that was current on entry, not that of the last box.
        qqsclr(s, colour);
        if (s->colour_bar_frame != 0) dframe(s, sat_int(p0), vx_sat_add(y, 1 - w), nz, w, s->colour_bar_frame, 0.0);
        // daxis is asked for axis 1 but should work with the settings of Z, so the two are
        // exchanged around the call. The same swap afterwards undoes it and must not be skipped.
        swapxy(s, 1, 3);
        // Label side 1 puts the axis on the upper edge of the bar, side 0 on the lower one.
        daxis(s, a, e, org, zstep, nz, name, side, x, side == 1 ? vx_sat_add(y, 1 - w) : y, log, 1);
        swapxy(s, 1, 3);
    } else {
        // The same walk upwards: the edges get smaller from box to box, so the extra units and the
        // comparison change sign.
        double prev = p0 + more;
        for (int i = 1; i <= n; ++i) {
            const double cur = p0 - i * step - (i == n ? more : 0);
            if (prev >= cur) box(s, x, cur, static_cast<double>(x) + w - 1, prev, c1 + i - 1);
            prev = cur;
        }
        qqsclr(s, colour);
        if (s->colour_bar_frame != 0) dframe(s, x, vx_sat_add(sat_int(p0), 1 - nz), w, nz, s->colour_bar_frame, 0.0);
        swapxy(s, 2, 3);
        // Label side 0 puts the axis on the right edge of the bar, side 1 on the left.
        daxis(s, a, e, org, zstep, nz, name, side, side == 0 ? vx_sat_add(x, w - 1) : x, y, log, 2);
        swapxy(s, 2, 3);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    s->axis_crossed = crossed;
}

void gautrs(PlotState *s, int *w, int *h, int nxp, int nyp, int nx, int ny)
{
    // Rounds the distance between neighbouring points up, so that their boxes leave no gap: 101
    // points on a length of 1000 give 999 / 100, rounded up to 10. Fewer than two points would
    // divide by zero and get 1.
    auto spacing = [](int points, int len) {
        if (points < 2) return 1;
        const long long room = static_cast<long long>(len) - 1;
        long long q = room / (points - 1);
        if (room % (points - 1) != 0) q += 1;
        return q < 1 ? 1 : static_cast<int>(q);
    };
    // One unit more lets neighbouring points overlap on devices that are not screens; without a
    // device nothing is added.
    const int more = s->dev_code != DEV_NONE && !vx_ops(s)->screen ? 1 : 0;
    *w = spacing(nxp, nx) + more;
    *h = spacing(nyp, ny) + more;
}

// ---- Colour points ------------------------------------------------------------------

void rpoint(PlotState *s, double x, double y, double z, int w, int h)
{
    // Only a NaN position is counted and dropped here. A NaN z is still drawn, in the end colour
    // jqqclr gives it, while rpoint2 drops it.
    if (std::isnan(x) || std::isnan(y)) {
        s->msg_nan_count += 1;
        return;
    }
    // Comes before the conversion to plot coordinates, which takes the logarithm on log axes.
    if (ckpkt2(s, x, y) != 0) return;
    const int c = point_colour(s, z);
    if (c < 0) return;
    const double px = user_to_plot_x(s, x), py = user_to_plot_y(s, y);
    // Draws a single pixel and ignores w and h.
    if (s->shade_curve_mode == 2 && vx_ops(s)->own_pixels) {
        dpixel(s, px, py, c);
        return;
    }
    // The halves are integer divisions: a width of 5 puts 2 units to the left of the point and 3
    // to the right.
    const double x1 = px - w / 2, y1 = py - h / 2;
    box(s, x1, y1, x1 + w, y1 + h, c);
}

void rpoint2(PlotState *s, double x1, double y1, double x2, double y2, double z)
{
    if (std::isnan(z)) {
        s->msg_nan_count += 1;
        return;
    }
    const int c = point_colour(s, z);
    if (c < 0) return;
    // The corners need no order, as box sorts them after the conversion.
    box(s, user_to_plot_x(s, x1), user_to_plot_y(s, y1), user_to_plot_x(s, x2), user_to_plot_y(s, y2), c);
}

// ---- Public routines ---------------------------------------------------------------------

extern "C" {

VXL_API void graf3(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep,
                   double za, double ze, double zor, double zstep)
{
    PlotState *s = jqqlev(1, 1, "graf3");
    if (s == nullptr) return;
    const int mode = s->colour_point_size_mode;
    // Modes 1 and 3 to 5 come from autres and derive the point size from the grid, which has to
    // wait for the axis lengths used here. Modes 0 and 2 keep the size as it is.
    if (mode == 1 || mode > 2)
        gautrs(s, &s->colour_point_size[0], &s->colour_point_size[1], s->colour_point_grid_n[0],
               s->colour_point_grid_n[1], s->axis_length[0], s->axis_length[1]);
    // Receives pointers and so may change the limits; the check, the stored scaling and the bar
    // all use what it leaves.
    gscale(s, &za, &ze, &zor, &zstep, 3);
    // Checks the z scaling before it is stored. The bar has no place yet, so a fixed length and a
    // position taken from the origin are passed instead.
    if (erraxs(s, za, ze, zor, zstep, 2, 1 - s->origin_x, 1 - s->origin_y) != 0) return;
    setzpa(s, za, ze);
    setzsc(s, zor, zstep);
    // Set before graf, whose centring makes room for the bar.
    s->axis_colour_bar_present = 1;
    graf(xa, xe, xor_, xstep, ya, ye, yor, ystep);
    // Messages from here on should name graf3 again and not graf.
    qqscpy(s->msg_routine_name, "graf3", 8);
    // A level other than 2 means that graf did not set up the axes, so the flag set for its
    // centring is taken back.
    if (s->plot_level != 2) {
        s->axis_colour_bar_present = 0;
        return;
    }
    if (s->axis_colour_bar_on == 1 && s->axis_no_draw == 0) {
        int x, y, side;
        bool horizontal;
        place_bar(s, &x, &y, &horizontal, &side);
        colbar(s, za, ze, zor, zstep, s->axis_length[2], s->axis_scale_log[2], horizontal ? 1 : 0,
               s->name_axis_text[2], side, x, y);
    }
    // Comes last: this level is what colour_plot_guard asks for.
    s->plot_level = 3;
}

VXL_API void zaxis(double a, double b, double org, double step, int nl, const char *name, int it, int ndir, int nx,
                   int ny)
{
    stand_alone_bar("zaxis", a, b, org, step, nl, name, it, ndir, nx, ny, 0);
}

// a and b are exponents of ten here; colbar may widen the axis to whole decades while the colours
// keep to a and b.
VXL_API void zaxlg(double a, double b, double org, double step, int nl, const char *name, int it, int ndir, int nx,
                   int ny)
{
    stand_alone_bar("zaxlg", a, b, org, step, nl, name, it, ndir, nx, ny, 1);
}

VXL_API void rpoint(double x, double y, double z, int nw, int nh)
{
    PlotState *s = jqqlev(2, 3, "rpoint");
    // Calls the overload that takes the record. The size comes from the caller, not from the
    // setting of setres or autres.
    if (s != nullptr) rpoint(s, x, y, z, nw, nh);
}

VXL_API void colran(int first, int last)
{
    PlotState *s = chkini("colran");
    // Both values are tested before either is stored, so each bad one is reported and the range is
    // never half changed. A first index above the last is accepted, and colbar then draws nothing.
    const int bad_first = jqqval(s, first, 0, 255);
    const int bad_last = jqqval(s, last, 0, 255);
    if (bad_first != 0 || bad_last != 0) return;
    s->colour_range[0] = first;
    s->colour_range[1] = last;
}

VXL_API void autres(int nx, int ny)
{
    PlotState *s = jqqlev(1, 3, "autres");
    if (s == nullptr) return;
    if (nx == 0 && ny == 0) {
        s->colour_point_size_mode = 2;
        return;
    }
    // Widened before the sign changes, because the negative of the smallest int does not fit into
    // an int.
    const long long ax = nx < 0 ? -static_cast<long long>(nx) : nx;
    const long long ay = ny < 0 ? -static_cast<long long>(ny) : ny;
    bool ok = true;
    if (ax < 2 || ax > 10000) {
        warni1(s, Warning::BadParameter, nx);
        ok = false;
    }
    if (ay < 2 || ay > 10000) {
        warni1(s, Warning::BadParameter, ny);
        ok = false;
    }
    if (!ok) return;
    // The signs select the mode: 1 for both positive, 5 for only ny negative, 4 for only nx
    // negative, 3 for both. graf3 recomputes the point size in all four.
    s->colour_point_size_mode = nx > 0 ? (ny > 0 ? 1 : 5) : (ny > 0 ? 4 : 3);
    s->colour_point_grid_n[0] = static_cast<int>(ax);
    s->colour_point_grid_n[1] = static_cast<int>(ay);
    // With an axis system in place the size is computed at once; before that, graf3 does it.
    if (s->plot_level >= 2)
        gautrs(s, &s->colour_point_size[0], &s->colour_point_size[1], s->colour_point_grid_n[0],
               s->colour_point_grid_n[1], s->axis_length[0], s->axis_length[1]);
}

VXL_API void setres(int nx, int ny)
{
    PlotState *s = chkini("setres");
    // Each size is judged on its own: a negative one is reported and keeps its old value, while
    // the other is still stored.
    if (nx < 0) warni1(s, Warning::NegativeParameter, nx);
    else s->colour_point_size[0] = nx;
    if (ny < 0) warni1(s, Warning::NegativeParameter, ny);
    else s->colour_point_size[1] = ny;
    // Mode 0 stops graf3 from replacing these sizes by ones computed from a grid.
    s->colour_point_size_mode = 0;
}

VXL_API void getres(int *nx, int *ny)
{
    PlotState *s = jqqlev(1, 3, "getres");
    // On a refusal the outputs are not written.
    if (s == nullptr) return;
    *nx = s->colour_point_size[0];
    *ny = s->colour_point_size[1];
}

VXL_API void getran(int *first, int *last)
{
    PlotState *s = jqqlev(1, 3, "getran");
    if (s == nullptr) return;
    *first = s->colour_range[0];
    *last = s->colour_range[1];
}

VXL_API void widbar(int n)
{
    PlotState *s = chkini("widbar");
    if (jqqval(s, n, 0, 10000) == 0) s->colour_bar_width = n;
}

VXL_API int getwid(void)
{
    PlotState *s = jqqlev(1, 3, "getwid");
    // 0 is also a width that widbar accepts, so it does not by itself show a refusal.
    return s == nullptr ? 0 : s->colour_bar_width;
}

// Takes effect in point_colour, and so for points and cells drawn after this call.
VXL_API void nobgd(void) { chkini("nobgd")->colour_skip_background = 1; }
VXL_API void vkxbar(int n) { chkini("vkxbar")->colour_bar_shift[0] = n; }
// place_bar subtracts this shift, so a positive n moves the bar up; the shift of vkxbar is added
// and moves it to the right.
VXL_API void vkybar(int n) { chkini("vkybar")->colour_bar_shift[1] = n; }

VXL_API void ax3len(int nx, int ny, int nz)
{
    PlotState *s = jqqlev(1, 1, "ax3len");
    if (s == nullptr) return;
    const int longest = s->page_width > s->page_height ? s->page_width : s->page_height;
    // A bad bar length rejects the whole call, whereas bad X or Y lengths below still let the bar
    // length through.
    if (jqqval(s, nz, 2, longest) != 0) return;
    // The X and Y lengths as axslen takes them; the bar length in any case.
    const int bad_x = jqqval(s, nx, 2, 1);
    // ny is tested only when nx is good, so at most one of the two is reported, and they are
    // stored together or not at all.
    const int bad_y = bad_x == 0 ? jqqval(s, ny, 2, 1) : 0;
    if (bad_x == 0 && bad_y == 0) {
        s->axis_length[0] = nx;
        s->axis_length[1] = ny;
    }
    s->axis_length[2] = nz;
}

} // extern "C"
