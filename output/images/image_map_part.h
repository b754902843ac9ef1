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

// What can show of mapimg's picture: the part of it, and where the axes
// tell, the user values that a pixel must reach to show at all.
struct MapSight {
    PixelWindow part;
    // A cell shows only where its user rectangle meets x0..x1 by y0..y1.
    bool bounded = false;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    // Its cells are counted by what the page shows of the part's lines: on
    // a 3D plane, under the plot transformation, and where the mapping
    // lays all pixels along one line (they overlap, however many of them
    // a line of the page spans).
    bool by_what_shows = false;

    // Whether the cell between the user corners (x0, y0) and (x1, y1), in
    // either order, may show.
    bool may_show(double ux0, double uy0, double ux1, double uy1) const;
};

// Cells a plot unit that a picture is drawn as at most: the device's own
// resolution, and at least one a plot unit on a page of the default size
// (PDF counts its resolution in points); a larger page, which the devices
// fit into a picture of the same size, holds as many across its diagonal.
double cells_per_unit(const PlotState *s);

// The pixels of an image side of `image` pixels kept on a span of that
// many plot units at per_unit cells a plot unit (cells_per_unit): all of
// them, or as many as the span holds (one at least).
int shown_pixels(int image, double span, double per_unit);

// What can show of mapimg's picture of w x h pixels on the current axis
// system.
MapSight shown_part(PlotState *s, const PixelMap &m, int w, int h);

// The cells the part shown is drawn as, across and down: its pixels, or
// fewer where the page shows fewer.
void map_cells(PlotState *s, const PixelMap &m, const MapSight &sight, int *cells_w, int *cells_h);

} // namespace vx::images

#endif
