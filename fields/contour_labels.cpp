// Contour labels: while a line streams through the sink, the sink looks
// for a stretch that is far enough from the previous label, long and
// straight enough, holds its points back, cuts a gap of the label's length
// centred in it and writes the level or the conlab text into the gap,
// along the line or across it. concrv labels any curve as a contour line;
// conlab, congap and conmod set the text and the spacing.
#include "fields/contours.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "charts/legend.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

namespace {

// kGapsOnly cuts the gap but writes nothing; concrv switches to it after the first stroke of a
// thick line.
enum LabelKind { kNoLabels = 0, kLevel = 1, kText = 2, kGapsOnly = 3 };
constexpr double kFirstLabelRun = 100.0; // line length before the first label of a line
constexpr double kMinStep = 0.5;         // shorter steps are ignored
constexpr int kLabelTextSize = 41;

// The text a label shows: the conlab text, or the whole level with the
// label digits (-2: as many as the level needs), which the labels draw and
// measure inside a WholeTexts scope.
std::string label_string(PlotState *s)
{
    if (s->contour_label_kind == kText) {
        char out[kLabelTextSize];
        qqscpy(out, s->contour_label_text, kLabelTextSize - 1);
        return out;
    }
    const double level = s->contour_level;
    // With -2 the digits come from the level itself through jqqdig; other settings are passed on
    // as they are.
    const int digits = s->contour_label_digits == -2 ? jqqdig(level) : s->contour_label_digits;
    return vx_real_text(level, digits);
}

// Connect the held points to the line and empty the buffer.
void connect_held(PlotState *s)
{
    const double *hx = s->contour_label_buffers[0], *hy = s->contour_label_buffers[1];
    for (int k = 0; k < s->contour_label_point_count; ++k) connqq(s, hx[k], hy[k]);
    s->contour_label_point_count = 0;
}

// Writes the label between (sx, sy) and (ex, ey), the ends of the chord that holds the gap. The
// text angle stays set afterwards, so concrv puts it back to 0; the colour is restored here.
void write_label(PlotState *s, double sx, double sy, double ex, double ey)
{
    const WholeTexts whole(s);
    const std::string label = label_string(s);
    const char *text = label.c_str();
    int angle, tx, ty;
    contour_label_position(s, sx, sy, ex, ey, text_measure(s, text), &angle, &tx, &ty);
    const int saved_colour = s->colour_current;
    const bool own_colour = s->contour_label_colour != -1;
    if (own_colour) qqsclr(s, s->contour_label_colour);
    s->contour_label_in_progress = 1;
    text_set_angle(s, angle);
    qqmess(s, text, tx, ty);
    s->contour_label_in_progress = 0;
    if (own_colour) qqsclr(s, saved_colour);
}

// The held points make a stretch long enough: cut the gap into it, write
// the label and go on with the line after the gap.
void place_label(PlotState *s)
{
    // Distances are straight ones from the start of the stretch. With f = 0.5 and L = 100, points
    // nearer than 50 are connected at once and the first point at 150 or more ends the chord. The
    // caller waits for a distance of (2f + 1) L, here 200, so such a point exists for f >= 0.
    const double *hx = s->contour_label_buffers[0], *hy = s->contour_label_buffers[1];
    const int held = s->contour_label_point_count;
    const double L = s->contour_label_len, f = s->contour_label_space_factor;
    const double x0 = s->contour_label_start[0], y0 = s->contour_label_start[1];

    double sx = x0, sy = y0;
    int e = held - 1;
    for (int k = 0; k < held; ++k) {
        const double dist = std::hypot(hx[k] - x0, hy[k] - y0);
        if (dist < f * L) {
            connqq(s, hx[k], hy[k]);
            sx = hx[k], sy = hy[k];
        } else if (dist >= (f + 1) * L) {
            e = k;
            break;
        }
    }
    const double ex = hx[e], ey = hy[e];
    // The chord is at least L long, because it runs from within f L to (f + 1) L or beyond, so g1
    // is not negative. With d = 160 and L = 100 the pen stops at 30 and starts again at 130. The
    // minus in phi and the one before each sine cancel, which keeps both points on the chord.
    const double phi = -std::atan2(ey - sy, ex - sx), d = std::hypot(ex - sx, ey - sy);
    const double g1 = (d - L) / 2, g2 = (d + L) / 2;
    connqq(s, sx + g1 * std::cos(phi), sy - g1 * std::sin(phi));
    if (s->contour_label_kind != kGapsOnly) write_label(s, sx, sy, ex, ey);
    strtqq(s, sx + g2 * std::cos(phi), sy - g2 * std::sin(phi));
    // Points passed over between the two chord ends are dropped, as the chord replaces them; the
    // line resumes with point e.
    for (int k = e; k < held; ++k) connqq(s, hx[k], hy[k]);
    // The run starts again at 0 and must reach contour_label_next, by now the regular label
    // distance, before another stretch is tried. The count is cleared because these points are
    // already drawn.
    s->contour_label_collecting = 0;
    s->contour_label_run = 0;
    s->contour_label_point_count = 0;
}

// Draw the n user points as one line through the sink.
void pass_points(PlotState *s, const double *x, const double *y, int n)
{
    // In contour_label_point state 3 starts a new line at the next point and state 4 only flushes
    // the held points, so the coordinates 0, 0 sent with it are not used there.
    s->contour_trace_state = 3;
    for (int k = 0; k < n; ++k) contu4(s, x[k], y[k]);
    s->contour_trace_state = 4;
    contu4(s, 0.0, 0.0);
}

} // namespace

bool contour_label_buffers_alloc(PlotState *s)
{
    contour_label_buffers_free(s);
    // One block serves both arrays, x in the first half and y in the second, so only the first
    // pointer may be freed.
    double *p = static_cast<double *>(std::malloc(2 * kContourHeldPoints * sizeof(double)));
    if (p == nullptr) {
        warnin(s, Warning::NoMemory);
        return false;
    }
    s->contour_label_buffers[0] = p;
    s->contour_label_buffers[1] = p + kContourHeldPoints;
    s->contour_label_point_count = 0;
    return true;
}

void contour_label_buffers_free(PlotState *s)
{
    std::free(s->contour_label_buffers[0]);
    s->contour_label_buffers[0] = s->contour_label_buffers[1] = nullptr;
    s->contour_label_point_count = 0;
}

void contour_label_lengths(PlotState *s)
{
    // Later strokes keep the lengths measured for the first one, so their gaps get the same size
    // as the gap around the text.
    if (s->contour_label_kind == kGapsOnly) return;
    // The gap factor counts for each side of the text. With a factor of 0.5, a height of 36 and a
    // text 100 long, gap is 36 and the label length 136; across the line it is 36 + 36 = 72.
    const double gap = 2 * s->contour_label_gap * s->text_height;
    s->contour_label_gap_len = gap;
    if (s->contour_label_orient == 1) {
        s->contour_label_len = gap + s->text_height;
        return;
    }
    const WholeTexts whole(s);
    s->contour_label_len = gap + text_measure(s, label_string(s).c_str());
}

// Takes the next plot point of a line. Outside a stretch it is connected at once and adds to the
// run; while collecting it is held until place_label can cut the gap or the stretch proves too
// curved.
void contour_label_point(PlotState *s, double px, double py)
{
    const int state = s->contour_trace_state;
    if (state == 4) {
        connect_held(s);
        return;
    }
    double *last = s->contour_last_point;
    if (state == 3) {
        // Points still held belong to the previous line and must be drawn before strtqq moves the
        // pen.
        connect_held(s);
        s->contour_label_run = 0;
        s->contour_label_collecting = 0;
        s->contour_label_next = kFirstLabelRun;
        last[0] = px, last[1] = py;
        strtqq(s, px, py);
        s->contour_trace_state = 2;
        return;
    }

    const double dx = px - last[0], dy = py - last[1];
    const double d = std::hypot(dx, dy);
    // The last point stays as it is, so a series of tiny steps counts once it has moved far enough
    // from there.
    if (d < kMinStep) return;
    if (s->contour_label_collecting == 0) {
        s->contour_segment_angle =
            std::fabs(dx) <= s->coord_epsilon ? 90.0 : 180.0 / s->coord_pi * -std::atan(dy / dx);
        s->contour_label_run += d;
        // A stretch begins only when the run is long enough and the line hardly turns at this
        // segment.
        if (s->contour_label_run < s->contour_label_next ||
            std::fabs(s->contour_segment_angle - s->contour_prev_angle) > s->contour_label_angle_limit) {
            connqq(s, px, py);
        } else {
            // The stretch starts at the previous point, which is already drawn; the current one is
            // held further down.
            s->contour_label_collecting = 1;
            s->contour_label_start[0] = last[0];
            s->contour_label_start[1] = last[1];
            s->contour_label_arc = 0;
            s->contour_label_next = s->contour_label_distance;
        }
    }
    s->contour_prev_angle = s->contour_segment_angle;
    last[0] = px, last[1] = py;
    if (s->contour_label_collecting == 0) return;

    const double *start = s->contour_label_start;
    // While collecting, the run is the straight distance from the start, no longer the length
    // along the line.
    s->contour_label_run = std::hypot(px - start[0], py - start[1]);
    int &held = s->contour_label_point_count;
    // When the buffer is full the newest point replaces the last one, so the end of the stretch is
    // still right.
    if (held < kContourHeldPoints) held += 1;
    s->contour_label_buffers[0][held - 1] = px;
    s->contour_label_buffers[1][held - 1] = py;

    const double L = s->contour_label_len;
    // The stretch needs f L before the gap, L for it and f L after it. Until then the arc is
    // compared with the chord: with a limit of 1.1, an arc of 120 over a distance of 100 is too
    // curved, so the held points are drawn and the search restarts here.
    if (s->contour_label_run < (2 * s->contour_label_space_factor + 1) * L) {
        s->contour_label_arc += d;
        if (s->contour_label_arc > s->contour_label_curvature_limit * s->contour_label_run) {
            connect_held(s);
            s->contour_label_start[0] = px, s->contour_label_start[1] = py;
            s->contour_label_arc = 0;
        }
        return;
    }
    // A single step that spans the whole stretch is drawn without a label, and the search goes on
    // from its end.
    if (held == 1) {
        connect_held(s);
        s->contour_label_start[0] = px, s->contour_label_start[1] = py;
        s->contour_label_arc = 0;
        return;
    }
    place_label(s);
}

// Finds the angle and the upper left corner of the text, seen in reading direction, from the
// chord. Plot y grows downwards, hence the minus in theta.
void contour_label_position(const PlotState *s, double sx, double sy, double ex, double ey, int textlen,
                            int *angle, int *tx, int *ty)
{
    const double eps = 1e-35, pi = s->coord_pi, h = s->text_height;
    const double dx = ex - sx, dy = ey - sy, d = std::hypot(dx, dy);
    const double theta = std::fabs(dx) <= eps ? pi / 2 : -std::atan(dy / dx);
    const double f = 180.0 * theta / pi;
    const bool across = s->contour_label_orient == 1;
    double k, j = 1, b = 0;
    if (!across) {
        *angle = nintqq(f);
        // Along the line, k is the text height, and half of it moves the corner off the chord so
        // that the text is centred on it.
        k = h;
    } else {
        *angle = std::fabs(dy) < eps ? 90 : f < 0 ? nintqq(f + 90) : nintqq(f - 90);
        // Across the line the angle is turned by 90 degrees towards the readable side: 30 gives
        // -60 and -30 gives 60. k is now the text length, while b and j choose the corner where
        // the text begins.
        k = textlen;
        if ((dx > 0 && dy < 0) || (dx <= 0 && dy > 0))
            b = h;
        else
            j = -1;
    }
    // Distance from the chord end to the text: with d = 200, L = 136 and a gap of 36 it is 50, so
    // a text 100 long ends 50 before the other end.
    const double m = (d - s->contour_label_len + s->contour_label_gap_len) / 2;
    double x, y;
    if (std::fabs(dx) < eps) {
        x = sx - k / 2;
        y = across ? m + (dy < 0 ? ey : sy) : (dy < 0 ? sy : ey) - m;
    } else if (across && std::fabs(dy) < eps) {
        y = sy + k / 2;
        x = m + (dx < 0 ? ex : sx);
    } else {
        // Measured from the left end, whichever way the line runs, so that the text is not upside
        // down.
        const double rx = dx > 0 ? sx : ex, ry = dx > 0 ? sy : ey, t = b + m;
        x = rx + t * std::cos(theta) - j * k * std::sin(theta) / 2;
        y = ry - t * std::sin(theta) - j * k * std::cos(theta) / 2;
    }
    *tx = sat_int(x);
    *ty = sat_int(y);
}

// The level must be stored first, since the label length is measured from its text.
void contu0(PlotState *s, const double *x, const double *y, int n, double zlev)
{
    s->contour_level = zlev;
    if (s->contour_label_kind != kNoLabels) contour_label_lengths(s);
    if (!contour_label_buffers_alloc(s)) return;
    pass_points(s, x, y, n);
    contour_label_buffers_free(s);
}

extern "C" {

VXL_API void concrv(const double *x, const double *y, int n, double zlev)
{
    PlotState *s = jqqlev(2, 3, "concrv");
    if (s == nullptr || jqqlog(s, x, y, n) != 0) return;

    const int saved_step = s->curve_marker_step;
    s->curve_marker_step = 0;
    const int saved_colour = s->colour_current;
    s->legend_curve_count += 1;
    slegnd(s, s->legend_curve_count);
    const int saved_kind = s->contour_label_kind;
    const bool labelled = saved_kind != kNoLabels;

    const int strokes = contour_stroke_count(s);
    sclpax(s, 0);
    if (labelled && s->clip_circle_on == 1) s->contour_labels_active = 1;
    for (int k = 1; k <= strokes; ++k) {
        contour_stroke_begin(s, k);
        contu0(s, x, y, n, zlev);
        // The text is written with the first stroke only; the others leave the gap open.
        if (labelled) s->contour_label_kind = kGapsOnly;
    }

    s->line_parallel_offset = 0.0;
    s->contour_labels_active = 0;
    sclpax(s, 1);
    s->contour_label_kind = saved_kind;
    text_set_angle(s, 0);
    s->curve_marker_step = saved_step;
    if (s->colour_current != saved_colour) qqsclr(s, saved_colour);
}

VXL_API void conlab(const char *text)
{
    PlotState *s = chkini("conlab");
    qqscpy(s->contour_label_text, text == nullptr ? "" : text, 20);
}

VXL_API void congap(double xfac)
{
    PlotState *s = chkini("congap");
    // Written as a negation so that NaN is rejected too.
    if (!(xfac >= 0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->contour_label_gap = xfac;
}

VXL_API void conmod(double xfac, double xquot)
{
    PlotState *s = chkini("conmod");
    // An arc is never shorter than its chord, so a quotient of 1 or less would turn down
    // practically every stretch.
    if (!(xfac >= 0) || !(xquot > 1)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->contour_label_space_factor = xfac;
    s->contour_label_curvature_limit = xquot;
}

} // extern "C"
