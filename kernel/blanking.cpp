// Blanking regions: the packed region list, the routines that define,
// delete and switch regions, and the automatic regions of texts, symbols
// and legends. The cutting of segments is in blanking_cut.cpp.
#include "kernel/blanking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/blanking_list.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/figures.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_features.h"
#include "kernel/thick_lines.h"

namespace {

constexpr double kDegToRadRegion = 0.01745329277777778;

// Whether anything stored remains: a list whose counters say empty starts
// again from id 1.
bool list_empty(const PlotState *s) { return s->shield_region_count <= 0 || s->shield_words_used <= 0; }

// Count the regions, the user regions and the words again from the list
// itself, after entries were removed.
void recount(PlotState *s)
{
    int regions = 0, users = 0, end = 0;
    for (ShieldWalk w(s); w.next();) {
        ++regions;
        if (w.entry.region_class == SHIELD_CLASS_USER) ++users;
        end = w.entry.at + w.entry.words;
    }
    s->shield_region_count = regions;
    s->shield_user_count = users;
    s->shield_words_used = end;
}

// Remove the entries for which drop(entry, user position) holds (the user
// position counts user regions 1, 2, ... in list order, 0 for the others),
// compact the list and count again.
template <class Drop>
void remove_regions(PlotState *s, Drop drop)
{
    // qqstrk runs before the list changes, here as in set_visibility and the routines that store
    // regions; qqbl07 does not call it, so its callers must.
    qqstrk(s);
    int16_t *list = s->shield_list;
    int to = 0, user = 0;
    for (ShieldWalk w(s); w.next();) {
        const ShieldEntry &e = w.entry;
        const int position = e.region_class == SHIELD_CLASS_USER ? ++user : 0;
        if (drop(e, position)) continue;
        // The target always lies before the source, so a forward copy is right even when the two
        // overlap. With entries of 6, 5 and 6 words and the second dropped, the third moves from
        // word 11 to word 6.
        if (to != e.at) std::copy(list + e.at, list + e.at + e.words, list + to);
        to += e.words;
    }
    // The words from here on are leftovers of moved or dropped entries, so the new end must be set
    // before recount walks the list.
    s->shield_words_used = to;
    recount(s);
}

// Set the visibility digit (0 active, 1 inactive) of the entries chosen.
template <class Pick>
void set_visibility(PlotState *s, int visibility, Pick pick)
{
    qqstrk(s);
    for (ShieldWalk w(s); w.next();) {
        if (!pick(w.entry)) continue;
        int16_t &head = s->shield_list[w.entry.at];
        // Only the last digit of the head word changes: 210 becomes 211 when switched off. Kind
        // and class stay readable.
        head = static_cast<int16_t>(head - head % 10 + visibility);
    }
}

// Frames of user regions are drawn between qqbl09 mode 1 and 2, as
// outlines only: the figure routine that draws the round ones would also
// fill them with the current pattern, or leave them out after noarln.
class FrameScope {
public:
    // qqbl09 keeps what it saves in single fields of the record, so two scopes must not overlap:
    // the second would save the values already switched off, and the outer one could no longer
    // restore the real ones.
    explicit FrameScope(PlotState *s) : s_(s), kind_(s->pattern_kind), outline_(s->pattern_outline)
    {
        qqbl09(s, 1);
        s->pattern_kind = 0;
        s->pattern_outline = 1;
    }
    ~FrameScope()
    {
        s_->pattern_kind = kind_;
        s_->pattern_outline = outline_;
        qqbl09(s_, 2);
    }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

private:
    PlotState *s_;
    int kind_, outline_;
};

bool frame_wanted(const PlotState *s) { return s->axis_frame_width != 0 && s->shield_object_class == 0; }

// The offsets of the frame strokes: 0, 1, ... outside the region for a
// positive frame width, 0, -1, ... inside for a negative one.
int frame_strokes(const PlotState *s) { return std::abs(s->axis_frame_width); }
int frame_offset(const PlotState *s, int i) { return s->axis_frame_width > 0 ? i : -i; }

// The rectangle (x, y) .. (x + w - 1, y + h - 1) (plot, without origin),
// turned by angle degrees about (x, y) when |angle| is at least 0.001.
void store_rectangle(PlotState *s, int x, int y, int w, int h, double angle)
{
    const double ox = s->origin_x, oy = s->origin_y;
    const double x1 = x + ox, y1 = y + oy;
    const double x2 = static_cast<double>(x) + w - 1 + ox, y2 = static_cast<double>(y) + h - 1 + oy;
    if (std::fabs(angle) < 0.001) {
        const double v[4] = {x1, y1, x2, y2};
        qqbl07(s, SHIELD_RECTANGLE, v, nullptr, 4);
        return;
    }
    // Angles go into the 16-bit list as thousandths of a radian; 30 degrees become 524.
    const double v[5] = {x1, y1, x2, y2, qqang2(angle * kDegToRadRegion) * 1000.0};
    qqbl07(s, SHIELD_ROTATED, v, nullptr, 5);
}

bool finite_angle(PlotState *s, double a)
{
    if (std::isfinite(a)) return true;
    warnin(s, Warning::BadParameter);
    return false;
}

} // namespace

// ---- Storing -------------------------------------------------------------------

int qqbl07(PlotState *s, int kind, const double *values1, const double *values2, int count)
{
    // Malformed arguments return 1 without a warning, while a full list or a value that does not
    // fit also warns. The test and the table kShieldEntryWords rely on the numbering of the kinds,
    // with the polygon last.
    if (kind < SHIELD_RECTANGLE || kind > SHIELD_POLYGON || values1 == nullptr) return 1;
    if (kind == SHIELD_POLYGON && (values2 == nullptr || count < 3)) return 1;
    // Two head words come before the data. A polygon adds its count and two words per vertex, so a
    // triangle takes 2 x 3 + 3 = 9 words.
    const long words = kind == SHIELD_POLYGON ? 2L * count + 3 : kShieldEntryWords[kind];
    if (kind != SHIELD_POLYGON && count < words - 2) return 1;
    if (list_empty(s)) {
        s->shield_id_counter = 0;
        s->shield_words_used = 0;
        s->shield_user_count = 0;
        s->shield_region_count = 0;
    }
    if (s->shield_words_used + words > kShieldWords) {
        warnin(s, Warning::BlankingOverflow);
        return 1;
    }
    // The data words, checked before anything is written: a value beyond
    // 16 bits (a page larger than 32767 units) would wrap around.
    int16_t data[kShieldWords];
    int n = 0;
    auto put = [&](double v) {
        const int r = nintqq(v);
        if (r < INT16_MIN || r > INT16_MAX || !std::isfinite(v)) {
            warni1(s, Warning::BadParameter, r);
            return false;
        }
        data[n++] = static_cast<int16_t>(r);
        return true;
    };
    if (kind == SHIELD_POLYGON) {
        data[n++] = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i)
            if (!put(values1[i]) || !put(values2[i])) return 1;
    } else {
        for (int i = 0; i < words - 2; ++i)
            if (!put(values1[i])) return 1;
    }
    int16_t *at = s->shield_list + s->shield_words_used;
    const int region_class = s->shield_object_class;
    // The head word has the kind in the hundreds, the class in the tens and the visibility in the
    // units. A new entry of kind 2 and class 1 gets 210 and starts active.
    at[0] = static_cast<int16_t>(kind * 100 + region_class * 10);
    // Ids rise in storing order and are not reset while the list holds anything, so an id still
    // means the same region after others are deleted.
    at[1] = static_cast<int16_t>(++s->shield_id_counter);
    std::copy(data, data + n, at + 2);
    s->shield_words_used += static_cast<int>(words);
    s->shield_region_count += 1;
    if (region_class == SHIELD_CLASS_USER) s->shield_user_count += 1;
    return 0;
}

void shield_store_box(PlotState *s, int x, int y, int w, int h, double angle)
{
    // Empty boxes and angles that are not finite are skipped without a warning, unlike in shlrct.
    // The entry takes its class from shield_object_class, which must be set before the call.
    if (w < 1 || h < 1 || !std::isfinite(angle)) return;
    qqstrk(s);
    store_rectangle(s, x, y, w, h, angle);
}

void shield_delete_class(PlotState *s, int region_class)
{
    remove_regions(s, [&](const ShieldEntry &e, int) { return e.region_class == region_class; });
}

// The text engine's hand-over: the box arrives in the record's own
// coordinates, also when the page origin is at the bottom.
void text_shield_box(PlotState *s, int x, int y, int w, int h, double angle) { shield_store_box(s, x, y, w, h, angle); }

// ---- Frames ------------------------------------------------------------------------

void qqbl09(PlotState *s, int mode)
{
    qqstrk(s);
    if (mode == 1) {
        s->shield_saved_transform = s->coord_transform_on;
        s->shield_saved_plane3d = s->plot3d_plane_state;
        s->coord_transform_on = 0;
        s->plot3d_plane_state = 0;
    } else if (mode == 2) {
        s->coord_transform_on = s->shield_saved_transform;
        s->plot3d_plane_state = s->shield_saved_plane3d;
    }
}

// Draws the closed outline with each corner where the two neighbouring edges, moved by offset,
// meet. For (0,0), (10,0), (10,10), (0,10) and offset 1 the corner (0,0) goes to (-1,-1), the
// meeting point of x = -1 and y = -1; offset 0 gives the polygon itself.
void qqbl08(PlotState *s, const double *x, const double *y, int n, double offset)
{
    if (n < 3) return;
    auto dir = [&](int a, int b) { return std::atan2(y[a] - y[b], x[b] - x[a]); };
    double fx = 0, fy = 0;
    for (int j = 0; j < n; ++j) {
        const int prev = (j + n - 1) % n, next = (j + 1) % n;
        // Each edge shifted to its left as seen on the page: for a
        // direction (dx, dy) with y downwards that is (dy, -dx).
        auto shifted = [&](int a, int b, double *sx, double *sy) {
            const double dx = x[b] - x[a], dy = y[b] - y[a];
            const double len = std::hypot(dx, dy);
            // An edge of no length has no direction; it is left unshifted instead of dividing by
            // zero.
            const double ux = len > 0 ? dy / len * offset : 0.0, uy = len > 0 ? -dx / len * offset : 0.0;
            sx[0] = x[a] + ux, sy[0] = y[a] + uy;
            sx[1] = x[b] + ux, sy[1] = y[b] + uy;
        };
        double ax[2], ay[2], bx[2], by[2];
        shifted(prev, j, ax, ay);
        shifted(j, next, bx, by);
        double d = std::fabs(dir(prev, j) - dir(j, next));
        d = std::fmod(d, 2.0 * 3.14159265358979);
        double px, py;
        // Directions near 180 and -180 degrees are nearly the same but differ by almost 2 pi,
        // hence the second test. Such edges run on in a line, so there is no proper crossing and
        // the end of the first shifted edge is taken.
        if (d < 0.001 || d > 2.0 * 3.14159265358979 - 0.001) {
            px = ax[1], py = ay[1];
        } else if (std::fabs(d - 3.14159265358979) < 0.001) {
            // The outline turns straight back here; its shifted edges run parallel on opposite
            // sides, so the vertex itself is used.
            px = x[j], py = y[j];
        } else if (qqcut2(ax, ay, bx, by, &px, &py) == 0) {
            px = ax[1], py = ay[1];
        }
        if (j == 0) {
            fx = px, fy = py;
            qqmove(s, px, py);
        } else {
            qqdraw(s, px, py);
        }
    }
    qqdraw(s, fx, fy);
}

// ---- Public routines -------------------------------------------------------------------

extern "C" {

VXL_API void shield(const char *object, const char *option)
{
    PlotState *s = jqqlev(1, 3, "shield");
    if (s == nullptr) return;
    qqstrk(s);
    // The position of the keyword is the class number compared with the entries, so the order of
    // this list must match the region classes.
    const int cls = jqqind(s, "MESS+SYMB+BARS+PIE +LEGE", 5, object);
    const int op = jqqind(s, "ON  +OFF +VIS +NOVI+DELE+RESE", 6, option);
    if (cls == 0 || op == 0) return;
    auto of_class = [cls](const ShieldEntry &e) { return e.region_class == cls; };
    // ON and OFF only set the flag of the class and leave stored regions alone; VIS and NOVI
    // change the stored ones, and RESE is OFF followed by DELE.
    switch (op) {
    case 1: s->shield_auto_on[cls - 1] = 1; break;
    case 2: s->shield_auto_on[cls - 1] = 0; break;
    case 3: set_visibility(s, 0, of_class); break;
    case 4: set_visibility(s, 1, of_class); break;
    case 5: shield_delete_class(s, cls); break;
    case 6:
        s->shield_auto_on[cls - 1] = 0;
        shield_delete_class(s, cls);
        break;
    }
}

VXL_API void shlrec(int nx, int ny, int nw, int nh)
{
    PlotState *s = jqqlev(1, 3, "shlrec");
    if (s == nullptr) return;
    if (nw < 1 || nh < 1) {
        warni1(s, Warning::BadParameter, std::min(nw, nh));
        return;
    }
    qqstrk(s);
    // The frame comes first: once stored, the region would cut strokes that lie inside it. The
    // scope's block ends before the storing, so the settings it switched off are back by then.
    if (frame_wanted(s)) {
        FrameScope frame(s);
        dframe(s, nx, ny, nw, nh, s->axis_frame_width, 0.0);
    }
    store_rectangle(s, nx, ny, nw, nh, 0.0);
}

VXL_API void shlrct(int nx, int ny, int nw, int nh, double angle)
{
    PlotState *s = jqqlev(1, 3, "shlrct");
    if (s == nullptr) return;
    if (nw < 1 || nh < 1) {
        warni1(s, Warning::BadParameter, std::min(nw, nh));
        return;
    }
    if (!finite_angle(s, angle)) return;
    if (std::fabs(angle) < 0.001) {
        shlrec(nx, ny, nw, nh);
        return;
    }
    qqstrk(s);
    ny = jqqyvl(s, ny);
    if (frame_wanted(s)) {
        FrameScope frame(s);
        dframe(s, nx, ny, nw, nh, s->axis_frame_width, angle);
    }
    store_rectangle(s, nx, ny, nw, nh, angle);
}

VXL_API void shlcir(int nx, int ny, int nr)
{
    PlotState *s = jqqlev(1, 3, "shlcir");
    if (s == nullptr || jqqval(s, nr, 1, 10000) != 0) return;
    qqstrk(s);
    ny = jqqyvl(s, ny);
    if (frame_wanted(s)) {
        FrameScope frame(s);
        for (int i = 0; i < frame_strokes(s); ++i) {
            const int r = nr + frame_offset(s, i);
            elpsln(s, nx, ny, r, r, 0.0, 360.0, 0.0, 0, 0);
        }
    }
    const double v[3] = {static_cast<double>(nx) + s->origin_x, static_cast<double>(ny) + s->origin_y,
                         static_cast<double>(nr)};
    qqbl07(s, SHIELD_CIRCLE, v, nullptr, 3);
}

VXL_API void shlell(int nx, int ny, int na, int nb, double angle)
{
    PlotState *s = jqqlev(1, 3, "shlell");
    if (s == nullptr) return;
    qqstrk(s);
    if (na < 1 || nb < 1) {
        warni1(s, Warning::BadParameter, std::min(na, nb));
        return;
    }
    if (!finite_angle(s, angle)) return;
    ny = jqqyvl(s, ny);
    if (frame_wanted(s)) {
        FrameScope frame(s);
        for (int i = 0; i < frame_strokes(s); ++i) {
            const int d = frame_offset(s, i);
            elpsln(s, nx, ny, na + d, nb + d, 0.0, 360.0, angle, 0, 0);
        }
    }
    const double v[5] = {static_cast<double>(nx) + s->origin_x, static_cast<double>(ny) + s->origin_y,
                         static_cast<double>(na), static_cast<double>(nb), qqang2(qqang1(angle)) * 1000.0};
    qqbl07(s, SHIELD_ELLIPSE, v, nullptr, 5);
}

VXL_API void shlpie(int nx, int ny, int nr, double alpha, double beta)
{
    PlotState *s = jqqlev(1, 3, "shlpie");
    if (s == nullptr || jqqval(s, nr, 1, 10000) != 0) return;
    if (!finite_angle(s, alpha) || !finite_angle(s, beta)) return;
    qqstrk(s);
    // A full turn would give the same start and end angle after reduction, a pie without width, so
    // it becomes a circle.
    if (std::fabs(alpha - beta) > 360.0 - s->coord_epsilon) {
        shlcir(nx, ny, nr);
        return;
    }
    ny = jqqyvl(s, ny);
    const double a1 = qqang2(qqang1(alpha));
    double a2 = qqang2(qqang1(beta));
    // The end angle must not be below the start: a pie from 300 to 30 degrees is stored as 5236
    // and 6807, the second being 0.524 + 6.283 radians.
    if (a1 > a2) a2 += 2.0 * s->coord_pi;
    const double cx = static_cast<double>(nx) + s->origin_x, cy = static_cast<double>(ny) + s->origin_y;
    if (frame_wanted(s)) {
        FrameScope frame(s);
        for (int i = 0; i < frame_strokes(s); ++i) {
            const int k = frame_offset(s, i);
            const double r = nr + k;
            // The arc grows by the stroke's offset at both ends, so that
            // the strokes along the radii stay parallel to them.
            const double delta = k * 180.0 / (s->coord_pi * nr);
            elpsln(s, nx, ny, sat_int(r), sat_int(r), alpha - delta, beta + delta, 0.0, 0, 0);
            const double e1 = a1 - delta * s->coord_deg_to_rad, e2 = a2 + delta * s->coord_deg_to_rad;
            const double p1x = cx + r * std::cos(e1), p1y = cy - r * std::sin(e1);
            const double p2x = cx + r * std::cos(e2), p2y = cy - r * std::sin(e2);
            double ax, ay;
            // The tip of this stroke is where the lines through both arc ends along the pie's own
            // angles meet. When no cut is found, as with the parallel radii of a half circle, the
            // middle between the ends is taken.
            if (qqcut1(p1x, p1y, p2x, p2y, a1, a2, &ax, &ay) == 0) {
                ax = (p1x + p2x) / 2.0;
                ay = (p1y + p2y) / 2.0;
            }
            // These two lines go on from the end of the arc to the tip and back to its start,
            // closing the stroke.
            qqdraw(s, ax, ay);
            qqdraw(s, p1x, p1y);
        }
    }
    const double v[5] = {cx, cy, static_cast<double>(nr), a1 * 1000.0, a2 * 1000.0};
    qqbl07(s, SHIELD_PIE, v, nullptr, 5);
}

VXL_API void shlpol(const int *nx, const int *ny, int n)
{
    PlotState *s = jqqlev(1, 3, "shlpol");
    if (s == nullptr) return;
    if (n < 3 || n > 2000 || nx == nullptr || ny == nullptr) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    // One block holds all x and then all y, so a single free at the end releases both; the paths
    // below must all reach it.
    double *x = static_cast<double *>(std::malloc(2 * static_cast<size_t>(n) * sizeof(double)));
    if (x == nullptr) {
        warnin(s, Warning::NoMemory);
        return;
    }
    double *y = x + n;
    qqstrk(s);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && nx[i] == nx[i - 1] && ny[i] == ny[i - 1]) continue;
        x[m] = static_cast<double>(nx[i]) + s->origin_x;
        y[m] = static_cast<double>(jqqyvl(s, ny[i])) + s->origin_y;
        ++m;
    }
    // Outlines are closed implicitly, so a last point equal to the first goes: five points of a
    // closed square become four.
    if (m > 1 && x[m - 1] == x[0] && y[m - 1] == y[0]) --m;
    if (m < 3) {
        warni1(s, Warning::BadPointCount, m);
    } else {
        if (frame_wanted(s)) {
            FrameScope frame(s);
            // The frame of a polygon follows the 3D plane it lies in.
            s->plot3d_plane_state = s->shield_saved_plane3d;
            for (int i = 0; i < frame_strokes(s); ++i) qqbl08(s, x, y, m, frame_offset(s, i));
        }
        // The projection overwrites the points and so has to wait for the frame, which is drawn in
        // the plane from the unprojected ones.
        if (s->plot3d_plane_state == 1)
            for (int i = 0; i < m; ++i) qqprj3d(s, &x[i], &y[i]);
        qqbl07(s, SHIELD_POLYGON, x, y, m);
    }
    std::free(x);
}

VXL_API void shldel(int id)
{
    PlotState *s = jqqlev(1, 3, "shldel");
    if (s == nullptr) return;
    if (id < 0) {
        warni1(s, Warning::BadParameter, id);
        return;
    }
    // Id 0 removes the user regions and keeps the automatic ones; any other id removes that entry
    // whatever its class, and an unknown id changes nothing.
    remove_regions(s, [id](const ShieldEntry &e, int) {
        return e.id == id || (id == 0 && e.region_class == SHIELD_CLASS_USER);
    });
}

VXL_API void shlres(int n)
{
    PlotState *s = jqqlev(1, 3, "shlres");
    if (s == nullptr) return;
    if (n < 1) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    // With 5 user regions and n = 2 the positions 4 and 5 go. An n beyond the count makes keep
    // negative and removes them all, where position > 0 still protects the automatic regions.
    const int keep = s->shield_user_count - n;
    remove_regions(s, [keep](const ShieldEntry &, int position) { return position > 0 && position > keep; });
}

VXL_API void shlvis(int id, const char *option)
{
    PlotState *s = jqqlev(1, 3, "shlvis");
    if (s == nullptr) return;
    qqstrk(s);
    const int op = jqqind(s, "ON  +OFF ", 2, option);
    if (op == 0) return;
    if (id < 0) {
        warni1(s, Warning::BadParameter, id);
        return;
    }
    // Id 0 means all regions here, the automatic ones included, unlike in shldel.
    set_visibility(s, op == 1 ? 0 : 1, [id](const ShieldEntry &e) { return id == 0 || e.id == id; });
}

VXL_API int shlind(void)
{
    PlotState *s = chkini("shlind");
    // Counts active and inactive regions of all classes. It is not the last id: after storing
    // three and deleting the second it returns 2.
    return s != nullptr ? s->shield_region_count : 0;
}

} // extern "C"
