// The part of mapimg's picture that the axis system shows, and the cells
// that part is drawn as: what a picture costs follows the page, not the
// pixels its file claims.
#ifndef VEXLAR_OUTPUT_IMAGE_MAP_PART_H
#define VEXLAR_OUTPUT_IMAGE_MAP_PART_H

struct PlotState;

namespace vx::images {

// The user point of pixel position (p, q) of mapimg's transformation.
struct PixelMap {
    double a, b, c, d, e, f;
    void user(double p, double q, double *x, double *y) const
    {
        *x = a * p + c * q + e;
        *y = b * p + d * q + f;
    }
};

// Columns x .. x + w - 1 and rows y .. y + h - 1 of mapimg's picture:
// the part of it that can show (none when w or h is 0).
struct PixelWindow {
    int x, y, w, h;
};

// The pixels of an image side of `image` pixels kept on a span of that
// many plot units at resolution (pixels a plot unit): all of them, or as
// many as the span holds (at least one a plot unit, and one at least).
int shown_pixels(int image, double span, double resolution);

// The part of mapimg's picture of w x h pixels that can show on the
// current axis system.
PixelWindow shown_part(PlotState *s, const PixelMap &m, int w, int h);

// The cells that part is drawn as, across and down: its pixels, or fewer
// where its sides on the page hold fewer.
void map_cells(PlotState *s, const PixelMap &m, const PixelWindow &part, int *cells_w, int *cells_h);

} // namespace vx::images

#endif
