/*
 * Text is drawn through the text metafile and handed back as polylines, which can then be measured
 * or compared. text_lines goes through draw_text_plot, and its fixed text position of (500, 700)
 * is what reach_of measures from, so the two must change together.
 */
#include "support/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/meta_plot.h"
#include "vexlar.h"

namespace {

// One step of the last decimal is about 2969 * 1e-7 = 0.0003 plot units, so this allows about
// three steps.
constexpr double kQuantum = 1e-3;  // VXMETA keeps 7 decimals of 1/2969

} // namespace

Drawn draw_text_plot(const std::function<void()> &body)
{
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        complx();
        body();
    });
    EXPECT_TRUE(d.ok) << d.error;
    return {d.polylines, d.colours, d.out};
}

Lines text_lines(const char *text, const std::function<void()> &setup)
{
    return draw_text_plot([&] {
        setup();
        messag(text, 500, 700);
    }).lines;
}

Reach reach_of(const Lines &lines, size_t first, size_t last)
{
    Reach r;
    // An empty range leaves lo at 1e9 and hi at -1e9, so lo > hi tells that nothing was found.
    for (size_t i = first; i < last && i < lines.size(); ++i)
        for (const MetaPoint &p : lines[i].points) {
            r.lo_u = std::min(r.lo_u, p.x - 500);
            r.hi_u = std::max(r.hi_u, p.x - 500);
            // Plot y grows downwards: a point at y = 699 lies 735 - 699 = 36 above the base line.
            r.lo_v = std::min(r.lo_v, 735 - p.y);
            r.hi_v = std::max(r.hi_v, 735 - p.y);
        }
    return r;
}

bool same_lines(const Lines &a, const Lines &b, std::string *why)
{
    if (a.size() != b.size()) {
        *why = std::to_string(a.size()) + " polylines against " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].points.size() != b[i].points.size()) {
            *why = "polyline " + std::to_string(i) + " has another number of points";
            return false;
        }
        // Points are compared in drawing order, so the same stroke drawn backwards counts as
        // different; colours are not looked at.
        for (size_t k = 0; k < a[i].points.size(); ++k)
            if (std::fabs(a[i].points[k].x - b[i].points[k].x) > kQuantum ||
                std::fabs(a[i].points[k].y - b[i].points[k].y) > kQuantum) {
                *why = "polyline " + std::to_string(i) + " point " + std::to_string(k) + " differs";
                return false;
            }
    }
    return true;
}
