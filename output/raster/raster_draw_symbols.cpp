// The 24 native plot symbols of the memory raster, built from a few parts:
// outlines are device polylines drawn with the pen, filled shapes are
// outlined and then filled, circles use the circle routines.
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_core.h"
#include "output/raster/raster_draw.h"

namespace {

// Two kinds of part: kPlus and kCross are open strokes that outline draws itself as two lines, the
// others are closed point lists from part_points. Only the closed ones suit filled, since
// part_points returns 0 for the first two and an empty polygon fills nothing.
enum Part { kPlus, kCross, kSquare, kOctagon, kTriangleUp, kTriangleDown, kDiamond };

// Outline points of a part at (x, y) with half size h; returns the count.
// Closed shapes end at their first point.
int part_points(Part part, int x, int y, int h, int *px, int *py)
{
    // Integer half of h, where the octagon's corners are cut: h = 5 gives q = 2, so its top edge
    // runs from x - 2 to x + 2.
    const int q = h / 2;
    // Both lists must have the same length, because the count returned is that of the y list. The
    // octagon's 9 points are the longest outline and set the size of the callers' arrays.
    auto set = [&](std::initializer_list<int> xs, std::initializer_list<int> ys) {
        int n = 0;
        for (int v : xs) px[n++] = v;
        n = 0;
        for (int v : ys) py[n++] = v;
        return n;
    };
    switch (part) {
    case kSquare:
        return set({x - h, x + h, x + h, x - h, x - h}, {y - h, y - h, y + h, y + h, y - h});
    case kOctagon:
        return set({x - q, x + q, x + h, x + h, x + q, x - q, x - h, x - h, x - q},
                   {y - h, y - h, y - q, y + q, y + h, y + h, y + q, y - q, y - h});
    case kTriangleUp:
        return set({x, x + h, x - h, x}, {y - h, y + h, y + h, y - h});
    case kTriangleDown:
        return set({x, x - h, x + h, x}, {y + h, y - h, y - h, y + h});
    case kDiamond:
        return set({x, x + h, x, x - h, x}, {y - h, y, y + h, y, y - h});
    default:
        return 0;
    }
}

void line(WindowRecord *r, int x1, int y1, int x2, int y2)
{
    const int x[2] = {x1, x2}, y[2] = {y1, y2};
    qqvdraw(r, x, y, 2);
}

void outline(WindowRecord *r, Part part, int x, int y, int h)
{
    if (part == kPlus) {
        line(r, x - h, y, x + h, y);
        line(r, x, y - h, x, y + h);
        return;
    }
    if (part == kCross) {
        line(r, x - h, y - h, x + h, y + h);
        line(r, x - h, y + h, x + h, y - h);
        return;
    }
    int px[9], py[9];
    const int n = part_points(part, x, y, h, px, py);
    qqvdraw(r, px, py, n);
}

// The repeated closing point does no harm to the fill: the extra edge has equal y at both ends, so
// the half-open crossing rule skips it.
void filled(WindowRecord *r, Part part, int x, int y, int h)
{
    outline(r, part, x, y, h);
    int px[9], py[9];
    const int n = part_points(part, x, y, h, px, py);
    double fx[9], fy[9];
    for (int i = 0; i < n; ++i) {
        fx[i] = px[i];
        fy[i] = py[i];
    }
    // Not checked afterwards: at most 9 edges can never reach the limit of 99 crossings in a row.
    int overflow = 0;
    qqvpolfll(r, fx, fy, n, &overflow);
}

void draw_symbol(WindowRecord *r, int symbol, int x, int y, int h)
{
    auto both = [&](Part a, Part b) {
        outline(r, a, x, y, h);
        outline(r, b, x, y, h);
    };
    switch (symbol) {
    case 0: outline(r, kSquare, x, y, h); break;
    case 1: outline(r, kOctagon, x, y, h); break;
    case 2: outline(r, kTriangleUp, x, y, h); break;
    case 3: outline(r, kPlus, x, y, h); break;
    case 4: outline(r, kCross, x, y, h); break;
    case 5: outline(r, kDiamond, x, y, h); break;
    case 6: outline(r, kTriangleDown, x, y, h); break;
    case 7: both(kCross, kSquare); break;
    case 8: both(kPlus, kCross); break;
    case 9: both(kPlus, kDiamond); break;
    case 10: both(kPlus, kOctagon); break;
    case 11: both(kTriangleUp, kTriangleDown); break;
    case 12: both(kPlus, kSquare); break;
    case 13: both(kCross, kOctagon); break;
    case 14: both(kSquare, kTriangleUp); break;
    case 15: qqvcirc(r, x, y, h, 0); break;
    case 16: filled(r, kSquare, x, y, h); break;
    case 17: filled(r, kOctagon, x, y, h); break;
    case 18: filled(r, kTriangleUp, x, y, h); break;
    case 19: filled(r, kDiamond, x, y, h); break;
    case 20: filled(r, kTriangleDown, x, y, h); break;
    case 21: qqvcircf(r, x, y, h, 0); break;
    // The upper half outline is open at the bottom, so a line along the centre row closes it.
    case 22:
        qqvcirc(r, x, y, h, 1);
        line(r, x - h, y, x + h, y);
        break;
    case 23: qqvcircf(r, x, y, h, 1); break;
    default: break;
    }
}

// Symbol coordinates far outside any raster are held where x +- size
// stays an int; such a symbol cannot reach the raster anyway.
int hold(int v) { return std::clamp(v, -(1 << 29), 1 << 29); }

} // namespace

void qqvsym(PlotState *s, int symbol, int x, int y, int size)
{
    WindowRecord *r = s->win_record;
    if (!raster_ready(r)) return;
    // Buffered points go out before the clip switch changes, so that they are drawn under the
    // caller's setting.
    qqFlushBuffer(r, 0);
    // Sizes 8 and 9 both give h = 4, a square from x - 4 to x + 4, 9 pixels wide.
    const int h = hold(size) / 2;
    const uint8_t clipping = r->dev_clip_active;
    // With clipping off, thin lines are limited only by the raster while fills still stop at the
    // clip rectangle; switching it on cuts both alike.
    r->dev_clip_active = 1;
    draw_symbol(r, symbol, hold(x), hold(y), h);
    r->dev_clip_active = clipping;
}
