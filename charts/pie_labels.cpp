// Labels of pie segments: the box of caller texts and value lines, placed
// inside the segment when it fits, else outside with a connecting line.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/numfmt.h"
#include "charts/axes.h"
#include "charts/pie.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"
#include "kernel/vectors.h"

namespace {

enum LabelKind { KIND_NONE = 0, KIND_PERC, KIND_DATA, KIND_BOTH };
enum Placement { INTE = 0, EXTE, ALIG };
enum Align { CENTRE = 0, LEFT, RIGHT };
enum LineStyle { BROK = 0, STRA, NONE };
constexpr int kMaxChars = 256;

std::string trimmed(std::string t)
{
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// A value of a label line, whole: the lines are measured and drawn whole
// (WholeTexts).
std::string number(double v, int digits) { return vx_real_text(v, digits == -2 ? jqqdig(v) : digits); }

// The middle angle in 0..360, for the tests of side and half.
double reduced(double a)
{
    double m = std::fmod(a, 360.0);
    if (m < 0) m += 360.0;
    return m;
}

bool right_half(double m) { return m <= 90.0 || m > 270.0; }

int text_align(const PlotState *s, double m)
{
    switch (s->pie_label_align) {
    case 1: return LEFT;
    case 2: return RIGHT;
    case 4: return right_half(m) ? RIGHT : LEFT; // outwards
    case 5: return right_half(m) ? LEFT : RIGHT; // inwards
    default: return CENTRE;
    }
}

// The lines of a box with its upper left corner (bx, by) and width w.
void draw_texts(PlotState *s, const PieSegment &seg, int align, double bx, double by, int w)
{
    const int h = s->text_height;
    const double sp = s->text_line_spacing;
    const int t = s->axis_frame_width;
    // A line spacing too large for the page moves the lines off it and is
    // held there; on a page as large as the int range the lines' places
    // still go beyond it, so they are added up in 64 bits.
    const int q = sat_int(vx_held_spacing(s, 0.25 * h * sp));
    const int step = sat_int(vx_held_spacing(s, h * sp));
    long long y = static_cast<long long>(sat_int(by)) + t + q;
    const WholeTexts whole(s);
    for (const std::string &line : seg.lines) {
        const int tw = text_measure(s, line.c_str());
        double x;
        if (align == LEFT)
            x = bx + t + q;
        else if (align == RIGHT)
            x = bx + w - t - q - tw;
        else
            x = bx + (w - tw) / 2.0;
        qqmess(s, line.c_str(), sat_int(x), vx_sat_sum(y));
        y += step;
    }
}

// The radius of the largest circle in the segment, touching both edges
// and the tangent at the middle of its arc.
double inscribed(const PieShape &pie, const PieSegment &seg, double deg)
{
    const double half = seg.span / 2;
    if (seg.whole) return pie.R;
    if (half >= 90.0) return pie.R * 0.5;
    const double a = std::fabs(pie.R / std::cos(half * deg));
    const double b = std::fabs(2 * std::sin(half * deg) * a);
    const double p = (2 * a + b) / 2;
    return std::sqrt((p - b) * (p - a) * (p - a) / p);
}

// Gap between the anchor of an external label and its box: smaller near
// the horizontal, where the line runs flat.
double anchor_gap(double m, double dy)
{
    const double d = std::min({m, std::fabs(m - 180.0), std::fabs(m - 360.0)});
    if (d <= 10.0) return dy / 2;
    if (d <= 30.0) return 2 * dy / 3;
    return dy;
}

} // namespace

void pie_label_lines(PlotState *s, const char *buf, int nlin, PieSegment *seg)
{
    seg->lines.clear();
    if (buf != nullptr && nlin > 0 && s->legend_initialised == 1) {
        const int nmax = std::clamp(s->legend_line_chars, 0, kMaxChars);
        const long long first = static_cast<long long>(seg->iseg - 1) * nlin + 1;
        for (long long k = first; k < first + nlin && k <= s->legend_line_count; ++k) {
            const char *p = buf + (k - 1) * nmax;
            int len = 0;
            while (len < nmax && p[len] != '\0') ++len;
            std::string line = trimmed(std::string(p, static_cast<size_t>(len)));
            if (!line.empty()) seg->lines.push_back(line);
        }
    }
    const std::string left = s->pie_label_left[0] != '\0' ? std::string(s->pie_label_left) + " " : "";
    const std::string right = s->pie_label_right;
    const std::string percent = number(seg->percent, s->pie_percent_digits);
    switch (s->pie_label_kind) {
    case KIND_PERC: seg->lines.push_back(trimmed(left + percent + " % " + right)); break;
    case KIND_DATA: seg->lines.push_back(trimmed(left + number(seg->value, s->pie_data_digits) + " " + right)); break;
    case KIND_BOTH:
        seg->lines.push_back(trimmed(left + number(seg->value, s->pie_data_digits) + " " + right));
        seg->lines.push_back(percent + " %");
        break;
    default: break;
    }
    seg->box_w = seg->box_h = 0;
    if (seg->lines.empty()) return;
    int widest = 0;
    const WholeTexts whole(s);
    for (const std::string &line : seg->lines) widest = std::max(widest, text_measure(s, line.c_str()));
    const double h = s->text_height, sp = s->text_line_spacing;
    const int t = s->axis_frame_width;
    const double count = static_cast<double>(seg->lines.size());
    // The box holds its lines and margins as draw_texts spaces them.
    seg->box_h = nintqq(vx_held_spacing(s, (count - 0.5) * h * sp) + h + 2 * t);
    seg->box_w = nintqq(vx_held_spacing(s, h * 0.5 * sp) + widest + 2 * t);
}

bool pie_label_draw(PlotState *s, const PieShape &pie, const PieSegment &seg, const PieSegmentState &st, int widest)
{
    if (seg.lines.empty()) return false;
    const double deg = s->coord_deg_to_rad;
    const double m = reduced(seg.mid);
    const double c = std::cos(seg.mid * deg), sn = std::sin(seg.mid * deg);
    const int t = s->axis_frame_width;
    const double rm = pie.radius_at(seg.mid);
    const double cx = pie.cx + st.ox, cy = pie.cy + st.oy;
    const int align = text_align(s, m);
    const int saved = s->colour_current;
    if (s->pie_label_colour != -1) qqsclr(s, s->pie_label_colour);

    int w = seg.box_w;
    const int hb = seg.box_h;
    if (s->pie_label_pos == INTE) {
        const double tin = inscribed(pie, seg, deg);
        if (std::hypot(static_cast<double>(w), static_cast<double>(hb)) <= 2 * tin) {
            const int bx = sat_int(cx) + sat_int(c * (rm - tin)) - w / 2;
            const int by = sat_int(cy) - sat_int(sn * (rm - tin)) - hb / 2;
            if (st.noff != 0) dbox(s, bx + t, by + t, bx + w - t, by + hb - t, s->colour_background);
            draw_texts(s, seg, align, bx, by, w);
            // The box stays free of the segment's lines while it is drawn;
            // the region's frame is the box's frame.
            shlrec(bx + t, by + t, w - 2 * t, hb - 2 * t);
            if (s->colour_current != saved) qqsclr(s, saved);
            return true;
        }
    }

    const double *dist = s->pie_label_distance;
    const int dx = nintqq(80 * dist[0]), dy = nintqq(80 * dist[1]);
    const double re = s->pie_label_gap * dist[0] + rm;
    double ex = cx + c * re, ey = cy - sn * re;
    const double ax = cx + c * (dx + re);
    double ay = cy - sn * (dx + re);
    if (pie.three_d && m >= 180.0 && m <= 360.0) {
        const bool edge = std::fabs(m - 180.0) <= 5.0 || std::fabs(m - 360.0) <= 5.0;
        const double drop = edge ? pie.th / 2 : pie.th;
        ey += drop;
        ay += drop;
    }
    const bool right = right_half(m);
    double bx;
    if (s->pie_label_pos == ALIG) {
        w = widest;
        bx = right ? cx + pie.R + dy / 2 + dx : cx - pie.R - dy / 2 - dx - w;
    } else {
        bx = right ? ax + anchor_gap(m, dy) : ax - w - anchor_gap(m, dy);
    }
    bx += st.nvx;
    const double by = ay - hb / 2 + st.nvy;
    draw_texts(s, seg, align, bx, by, w);
    // On a page as large as the int range the box may be as large: its
    // frame's place and size are taken in 64 bits.
    if (t != 0)
        dframe(s, vx_sat_sum(static_cast<long long>(sat_int(bx)) + t), vx_sat_sum(static_cast<long long>(sat_int(by)) + t),
               vx_sat_sum(w - 2LL * t), vx_sat_sum(hb - 2LL * t), t, 0.0);
    const double sx = right ? bx : bx + w, sy = ay + st.nvy;
    switch (s->pie_label_line_style) {
    case BROK:
        strtqq(s, sx, sy);
        connqq(s, ax, ay);
        qqvec(s, ax, ay, ex, ey, s->pie_label_arrow, 0);
        break;
    case STRA: qqvec(s, sx, sy, ex, ey, s->pie_label_arrow, 0); break;
    default: break;
    }
    if (s->colour_current != saved) qqsclr(s, saved);
    return false;
}
