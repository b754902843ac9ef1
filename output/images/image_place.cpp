// Pictures from image files in a plot: ldimg (into the caller's array),
// mapimg (onto an axis system), grfimg (onto the 3D plane of grfini) and
// qqincfil (into a box of the page, for incfil).
#include "output/images/image_place.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/clipping.h"
#include "kernel/colours.h"
#include "kernel/coordinates.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/files.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/raster_target.h"
#include "kernel/scaling_checks.h"
#include "kernel/state.h"
#include "output/codecs/image_codec.h"
#include "output/images/image_map_part.h"
#include "output/images/image_mode.h"
#include "output/images/image_readers.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_files.h"
#include "output/codecs/tiff.h"

namespace {

using vx::images::cells_per_unit;
using vx::images::MapSight;
using vx::images::PixelMap;
using vx::images::PixelWindow;
using vx::images::shown_pixels;

const uint8_t *pixel_at(const LoadedImage *img, int x, int y)
{
    return img->rgb + (static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width) + static_cast<std::size_t>(x)) * 3;
}

int32_t colour_of(const uint8_t *rgb) { return explicit_colour(rgb[0], rgb[1], rgb[2]); }

// Elements of ldimg's array for n pixels in layout nc (0: three planes,
// -1: bytes packed two to an element, 1..3: one component); -1 when that
// is beyond an int.
int64_t ldimg_size(int64_t n, int nc)
{
    const int64_t size = nc == 0 ? 3 * n : nc == -1 ? (3 * n + 1) / 2 : n;
    return size > INT32_MAX ? -1 : size;
}

void store_pixels(const LoadedImage *img, short *array, int nc)
{
    const std::size_t n = static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height);
    if (nc == -1) {
        std::memcpy(array, img->rgb, 3 * n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t *p = img->rgb + 3 * k;
        if (nc == 0) {
            array[k] = p[0];
            array[n + k] = p[1];
            array[2 * n + k] = p[2];
        } else {
            array[k] = p[nc - 1];
        }
    }
}

// A pixel, or a cell of pixels, spans the pixel points (p0, q0) to (p1, q1).
struct PixelSpan {
    double p0, q0, p1, q1;
};

// A user value on axis (0 x, 1 y) made one that has a place: on a
// logarithmic axis a value that is not positive lies beyond the axis's low
// end, as far as the smallest positive value (unless such values take a
// replacement's place). False when the value is not positive there.
bool placed_value(const PlotState *s, int axis, double *v)
{
    const int type = s->axis_system_type;
    if (type == AXIS_POLAR || type == AXIS_SMITH || (type != AXIS_CARTESIAN && s->proj_type != 0)) return true;
    if (s->axis_scale_log[axis] != 1 || s->axis_log_replace_on == 1 || *v > 0.0) return true;
    *v = DBL_MIN;
    return false;
}

// The plot points (x[k], y[k]) of the user corners (ux[k], uy[k]) of a
// cell. A cell that reaches 0 or below on a logarithmic axis shows the
// part of it above 0; one that lies wholly there shows nothing. An
// infinite coordinate is held to the page's reach (what lies beyond shows
// no more), and a cell with a corner that has no place at all (not a
// number) is left out: no output gets such a coordinate. False when
// nothing of the cell shows.
bool cell_on_page(PlotState *s, const double ux[2], const double uy[2], double x[2], double y[2])
{
    double px[2] = {ux[0], ux[1]}, py[2] = {uy[0], uy[1]};
    const bool x_placed[2] = {placed_value(s, 0, &px[0]), placed_value(s, 0, &px[1])};
    const bool y_placed[2] = {placed_value(s, 1, &py[0]), placed_value(s, 1, &py[1])};
    if ((!x_placed[0] && !x_placed[1]) || (!y_placed[0] && !y_placed[1])) return false;
    const double reach = static_cast<double>(s->page_width) + s->page_height;
    for (int k = 0; k < 2; ++k) {
        qqpos2(s, px[k], py[k], &x[k], &y[k]);
        if (std::isnan(x[k]) || std::isnan(y[k])) return false;
        if (std::isinf(x[k])) x[k] = x[k] < 0.0 ? -reach : 2.0 * reach;
        if (std::isinf(y[k])) y[k] = y[k] < 0.0 ? -reach : 2.0 * reach;
    }
    return true;
}

// One cell as a rectangle between the plot points of two opposite corners
// (user points ux[k], uy[k]).
void map_box(PlotState *s, const double ux[2], const double uy[2], int32_t colour)
{
    double x[2], y[2];
    if (!cell_on_page(s, ux, uy, x, y)) return;
    dbox(s, std::min(x[0], x[1]), std::min(y[0], y[1]), std::max(x[0], x[1]), std::max(y[0], y[1]), colour);
}

// One cell as two triangles, unless the map hides it.
void map_triangles(PlotState *s, const double ux[2], const double uy[2], int32_t colour)
{
    const int proj = s->proj_type;
    if (is_azimuthal_projection(proj) && s->map_round_outline == 1 && qqchkazi(s, ux, uy, 2) == 1) return;
    if (is_elliptical_projection(proj)) {
        const double cx[4] = {ux[0], ux[0], ux[1], ux[1]}, cy[4] = {uy[0], uy[1], uy[1], uy[0]};
        if (qqchkmap(cx, cy, 4, s->axis_scaling[0][0], s->axis_scaling[0][1], s->axis_scaling[1][0], s->axis_scaling[1][1]) == 1)
            return;
    }
    double x[2], y[2];
    if (!cell_on_page(s, ux, uy, x, y)) return;
    const double ax[3] = {x[0], x[1], x[1]}, ay[3] = {y[0], y[0], y[1]};
    const double bx[3] = {x[0], x[0], x[1]}, by[3] = {y[0], y[1], y[1]};
    qqftri(s, ax, ay, 0, colour);
    qqftri(s, bx, by, 0, colour);
}

// The pixel of plot point (x, y) on a picture of the device.
void plot_to_pixel(const PlotState *s, double x, double y, int *u, int *v)
{
    const double r = s->dev_resolution;
    const double pu = s->page_orientation == 1 ? y * r + 0.5 : x * r + 0.5;
    const double pv = s->page_orientation == 1 ? (s->page_width - x) * r + 0.5 : y * r + 0.5;
    *u = sat_int(pu);
    *v = sat_int(pv);
}

struct SavedImageSettings {
    int32_t rgb_pixels, box_on, box[4], size_on, size[2];
    explicit SavedImageSettings(const PlotState *s)
        : rgb_pixels(s->image_rgb_pixels), box_on(s->image_box_on), box{s->image_box[0], s->image_box[1],
                                                                          s->image_box[2], s->image_box[3]},
          size_on(s->image_size_on), size{s->image_size[0], s->image_size[1]}
    {
    }
    void restore(PlotState *s) const
    {
        s->image_rgb_pixels = rgb_pixels;
        s->image_box_on = box_on;
        std::copy(box, box + 4, s->image_box);
        s->image_size_on = size_on;
        std::copy(size, size + 2, s->image_size);
    }
};

// ldimg of a five-sample 16-bit TIFF: the raw samples, sized by the strips.
int ldimg_raw5(PlotState *s, const char *file, short *array, int nmax, int nc)
{
    const int size = qqpltif(s, file, nullptr, 0, nc);
    if (size < 0) {
        vx_report_image_status(s, size);
        return 0;
    }
    if (nmax == 0) return size;
    if (nmax < size) {
        qqerror(s, Warning::ArrayTooSmall, "Not enough space in array");
        return 0;
    }
    if (array == nullptr) return 0;
    const int status = qqpltif(s, file, array, nmax, nc);
    if (status < 0) {
        vx_report_image_status(s, status);
        return 0;
    }
    return status;
}

// An image on a screen or raster that is windowed or scaled: loaded,
// cut down to the include window, then drawn by qqpiscl at the window's
// own size (into the box), over the whole picture (VIEW) or at the box's
// size in pixels (PAGE).
int include_scaled(PlotState *s, const ImageReader &reader, const char *name, int bw, int bh, int x, int y,
                   bool *outside)
{
    int status = reader.read(s, name, nullptr, s->win_width, s->win_height, 0, 0);
    if (status >= 0 && s->image_loaded == nullptr) status = CODEC_MALFORMED;
    if (status >= 0 && s->file_include_window_set == 1) {
        const int32_t *w = s->file_include_window;
        status = qqpiwin(s, w[0], w[1], w[2], w[3]);
        *outside = status == CODEC_MALFORMED;
    }
    if (status < 0) {
        vx_loaded_image_release(s);
        return status;
    }
    const LoadedImage *img = s->image_loaded;
    int nw = img->width, nh = img->height;
    if (s->file_include_scaling == 2) {
        nw = s->win_width;
        nh = s->win_height;
        x = 0;
        y = 0;
    } else if (s->file_include_scaling == 1) {
        const double r = s->dev_resolution;
        const bool portrait = s->page_orientation == 1;
        nw = sat_int((portrait ? bh : bw) * r + 0.5);
        nh = sat_int((portrait ? bw : bh) * r + 0.5);
    }
    return qqpiscl(s, s->dev_code, nw, nh, x, y);
}

// The first image column (row) of src that falls into column (row) j of a
// thinned picture of dst.
int64_t first_src(int64_t j, int src, int dst) { return (j * src + dst - 1) / dst; }

// Image rows of src_w x src_h pixels into a raster of dst_w x dst_h (not
// larger), through the picture's port. The src_w x src_h pixels may be a
// window of the image, from column src_x0 and row src_y0 on: the rest of
// each row is left out.
struct Thinning {
    RasterPort to;
    int src_w, src_h, dst_w, dst_h;
    std::vector<uint8_t> pixels;
    int src_x0 = 0, src_y0 = 0;

    int dst_x(int64_t x) const { return static_cast<int>(x * dst_w / src_w); }

    static void write(void *ctx, const uint8_t *rgb, int x, int y, int count)
    {
        auto *t = static_cast<Thinning *>(ctx);
        y -= t->src_y0;
        int64_t from = static_cast<int64_t>(x) - t->src_x0;
        const int64_t to = std::min(from + count, static_cast<int64_t>(t->src_w));
        if (y < 0 || y >= t->src_h || to <= 0) return;
        if (from < 0) {
            rgb += 3 * -from;
            from = 0;
        }
        if (from >= to) return;
        x = static_cast<int>(from);
        count = static_cast<int>(to - from);
        const int64_t dy = static_cast<int64_t>(y) * t->dst_h / t->src_h;
        if (first_src(dy, t->src_h, t->dst_h) != y) return;
        const int64_t end = static_cast<int64_t>(x) + count;
        int64_t j = t->dst_x(x);
        if (first_src(j, t->src_w, t->dst_w) < x) ++j;
        const int64_t j0 = j;
        t->pixels.clear();
        for (; j < t->dst_w; ++j) {
            const int64_t sx = first_src(j, t->src_w, t->dst_w);
            if (sx >= end) break;
            const uint8_t *p = rgb + 3 * (sx - x);
            t->pixels.insert(t->pixels.end(), p, p + 3);
        }
        const int n = static_cast<int>(t->pixels.size() / 3);
        if (n > 0) t->to.write_rgb(t->to.ctx, t->pixels.data(), static_cast<int>(j0), static_cast<int>(dy), n);
    }

    // The raster pixels under count image pixels of row y (rows is 1 and
    // rgb 1 for the blending of alpha rows, the only reader).
    static void read(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb)
    {
        auto *t = static_cast<Thinning *>(ctx);
        const std::size_t bytes = rgb == 1 ? 3 : 1;
        x -= t->src_x0;
        y -= t->src_y0;
        if (count <= 0 || rows != 1) return;
        const int j0 = t->dst_x(x), j1 = t->dst_x(static_cast<int64_t>(x) + count - 1);
        std::vector<uint8_t> span(static_cast<std::size_t>(j1 - j0 + 1) * bytes);
        t->to.read(t->to.ctx, span.data(), j0, static_cast<int>(static_cast<int64_t>(y) * t->dst_h / t->src_h),
                   j1 - j0 + 1, 1, rgb);
        for (int i = 0; i < count; ++i)
            std::memcpy(buf + bytes * i, span.data() + bytes * (t->dst_x(static_cast<int64_t>(x) + i) - j0), bytes);
    }
};

// A picture that a header may promise far beyond what its file holds is
// made only when the decoder asks for it (RasterPort::make): once its rows
// come to a good part of it, or when the decode ends well. A file that
// fails early costs no picture. The rows reach the picture through `to`,
// thinned when it is smaller than the image (aim).
struct OnDemandPicture {
    int src_w, src_h;
    Thinning thin;
    RasterPort to;
    bool thinned = false;
    bool made = false;

    // picture: the port to the picture that aim aims at (set by the maker
    // of the picture when it has none yet).
    OnDemandPicture(int w, int h, RasterPort picture) : src_w(w), src_h(h), thin{picture, w, h, 0, 0, {}} {}
    OnDemandPicture(const OnDemandPicture &) = delete;
    OnDemandPicture &operator=(const OnDemandPicture &) = delete;

    // The rows of the image (of the window of thin) into a picture of
    // dst_w x dst_h.
    void aim(int dst_w, int dst_h, bool may_thin)
    {
        made = true;
        thinned = may_thin && src_w > 0 && src_h > 0 &&
                  (dst_w < src_w || dst_h < src_h || thin.src_w < src_w || thin.src_h < src_h);
        thin.dst_w = dst_w;
        thin.dst_h = dst_h;
        to = thinned ? RasterPort{&thin, Thinning::read, Thinning::write} : thin.to;
    }

    // The decoder's port; make makes the picture and aims at it.
    RasterPort deferred_port(bool (*make)(void *), int64_t bytes)
    {
        RasterPort p{this, read, write};
        p.make = make;
        p.make_bytes = bytes;
        return p;
    }

    static void read(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb)
    {
        const RasterPort &to = static_cast<OnDemandPicture *>(ctx)->to;
        to.read(to.ctx, buf, x, y, count, rows, rgb);
    }
    static void write(void *ctx, const uint8_t *rgb, int x, int y, int count)
    {
        const RasterPort &to = static_cast<OnDemandPicture *>(ctx)->to;
        to.write_rgb(to.ctx, rgb, x, y, count);
    }
};

// Where the rows of include_direct go: the device's picture, or on a
// PostScript or PDF page the image raster (thinned to its size when it is
// smaller than the image). Unless image mode was on already, that raster
// is made on demand: imgini makes it at its whole size.
struct PageRaster : OnDemandPicture {
    PlotState *s;
    DevicePicture picture;
    bool refused = false;  // image mode could not start (and said so)

    PageRaster(PlotState *state, int w, int h)
        : OnDemandPicture(w, h, RasterPort{}), s(state), picture{state, state->dev_code}
    {
        thin.to = picture.port();
    }

    // The port to the picture, once image mode is on.
    void aim() { OnDemandPicture::aim(s->win_width, s->win_height, vx_ops(s)->image != nullptr); }

    RasterPort deferred_port()
    {
        return OnDemandPicture::deferred_port(make, static_cast<int64_t>(s->image_size[0]) * s->image_size[1] * 4);
    }

    static bool make(void *ctx)
    {
        auto *p = static_cast<PageRaster *>(static_cast<OnDemandPicture *>(ctx));
        if (!vx_image_mode_begin(p->s)) {
            p->made = true;
            p->refused = true;
            return false;
        }
        p->aim();
        return true;
    }
};

// Every other case: the rows go straight into the picture at the box
// position; an include window then cuts the picture (the image raster of
// a PostScript or PDF page, which is the image's own, or the image thinned
// to its box) down to itself. src_w x src_h is the image's size. deferred:
// image mode is not on yet, and starts when the raster is made; *page
// tells whether it was and whether it could be.
int include_direct(PlotState *s, const ImageReader &reader, const char *name, int x, int y, PageRaster &page,
                   bool deferred, bool *outside)
{
    const int src_w = page.src_w, src_h = page.src_h;
    RasterPort port;
    int tw = src_w, th = src_h;
    if (deferred) {
        port = page.deferred_port();
    } else {
        page.aim();
        port = page.to;
        if (!page.thinned) {
            tw = s->win_width;
            th = s->win_height;
        }
    }
    int status = reader.read(s, name, &port, tw, th, x, y);
    // A decode that ends well without a row still has its picture.
    if (status >= 0 && !page.made && !PageRaster::make(static_cast<OnDemandPicture *>(&page)))
        status = CODEC_NO_MEMORY;
    if (status >= 0 && s->file_include_window_set == 1 && !vx_ops(s)->screen) {
        int32_t w[4] = {s->file_include_window[0], s->file_include_window[1], s->file_include_window[2],
                        s->file_include_window[3]};
        int st = 0;
        if (page.thinned) {
            // The window in image pixels, checked there, then in raster pixels.
            const Thinning &thin = page.thin;
            const bool inside = w[0] >= 0 && w[1] >= 0 && w[2] > 0 && w[3] > 0 &&
                                static_cast<int64_t>(w[0]) + w[2] <= src_w && static_cast<int64_t>(w[1]) + w[3] <= src_h;
            const int x0 = thin.dst_x(w[0]), x1 = thin.dst_x(static_cast<int64_t>(w[0]) + w[2] - 1);
            const int64_t y0 = static_cast<int64_t>(w[1]) * thin.dst_h / src_h;
            const int64_t y1 = (static_cast<int64_t>(w[1]) + w[3] - 1) * thin.dst_h / src_h;
            w[0] = x0;
            w[1] = static_cast<int32_t>(y0);
            w[2] = x1 - x0 + 1;
            w[3] = static_cast<int32_t>(y1 - y0 + 1);
            if (!inside) w[2] = s->win_width + 1;  // reported as outside by qqvwin
        }
        qqvwin(s, w[0], w[1], w[2], w[3], &st);
        if (st == 0) {
            s->win_width = w[2];
            s->win_height = w[3];
        }
        *outside = st == -3;
        status = st;
    }
    return status;
}

// The part shown of mapimg's picture of w x h pixels thinned to its cells
// (fewer than the image's pixels), made on demand; the rows go in opaque,
// as into a loaded image.
struct CellPicture : OnDemandPicture {
    int cells_w, cells_h;
    LoadedImage *cells = nullptr;

    CellPicture(int w, int h, const PixelWindow &part, int cw, int ch)
        : OnDemandPicture(w, h, RasterPort{}), cells_w(cw), cells_h(ch)
    {
        thin.src_x0 = part.x;
        thin.src_y0 = part.y;
        thin.src_w = part.w;
        thin.src_h = part.h;
    }
    ~CellPicture() { vx_loaded_image_free(cells); }

    bool empty() const { return cells_w <= 0 || cells_h <= 0; }

    RasterPort deferred_port()
    {
        RasterPort p = OnDemandPicture::deferred_port(make, static_cast<int64_t>(cells_w) * cells_h * 3);
        p.opaque = true;
        return p;
    }

    static bool make(void *ctx)
    {
        auto *p = static_cast<CellPicture *>(static_cast<OnDemandPicture *>(ctx));
        p->made = true;
        // Of a picture that nothing shows of, the rows are only read.
        if (p->empty()) {
            p->aim(0, 0, true);
            return true;
        }
        p->cells = vx_loaded_image_new(p->cells_w, p->cells_h, false);
        if (p->cells == nullptr) return false;
        p->thin.to = RasterPort{p->cells, read_cells, write_cells};
        p->aim(p->cells_w, p->cells_h, true);
        return true;
    }
    static void write_cells(void *ctx, const uint8_t *rgb, int x, int y, int count)
    {
        vx_loaded_image_store_row(static_cast<LoadedImage *>(ctx), rgb, nullptr, x, y, count);
    }
    // Only the blending of an alpha row reads (one row of RGB), and opaque
    // rows are not blended; the port answers it all the same.
    static void read_cells(void *ctx, uint8_t *buf, int x, int y, int count, int rows, int rgb)
    {
        if (rows != 1 || rgb != 1 || count <= 0) return;
        std::memcpy(buf, pixel_at(static_cast<const LoadedImage *>(ctx), x, y), static_cast<std::size_t>(count) * 3);
    }
};

// Draw the cells of the part of a picture, cells_w x cells_h of them in
// rgb: cell (i, j) covers the part's columns from the first that falls
// into it to the first of the next, and rows likewise (pixel for pixel when
// there are as many cells as pixels). A cell that the sight tells cannot
// show is left out.
void draw_map_cells(PlotState *s, const PixelMap &m, const uint8_t *rgb, int cells_w, int cells_h,
                    const PixelWindow &part, const MapSight &sight)
{
    const int proj = s->proj_type;
    const bool clip = !is_elliptical_projection(proj);
    const bool boxes = std::fabs(m.b) <= s->coord_epsilon && std::fabs(m.c) <= s->coord_epsilon && proj <= 9;
    // Lines keep to the clipping window however the axis system clips, and
    // so do boxes (dbox holds them to it; on a 3D plane it cuts them to
    // it, and the triangles are filled through the line pipeline). The
    // triangles that a device fills itself keep to the device's own clip,
    // which sclpax sets only when it clips to the axis system: otherwise
    // (clipping switched off, clpbor("AXIS"), an elliptical map) it is set
    // to the window for the picture, or they would paint past it (a raster
    // is larger than its page).
    const bool device_clip = !boxes && s->plot3d_plane_state == 0 && !(clip && vx_clips_to_axis_system(s));
    if (clip) sclpax(s, 0);
    if (device_clip) vx_device_clip_window(s, true);
    // Triangles fill through the area seam, which follows the current
    // pattern: a picture is solid whatever pattern the plot has chosen.
    const int64_t pattern = s->pattern_current;
    if (pattern != 16) qqshdpat(s, 16);
    const auto edge = [](int64_t k, int from, int n, int cells) {
        return static_cast<double>(from + first_src(k, n, cells)) - 0.5;
    };
    for (int i = 0; i < cells_h; ++i) {
        for (int j = 0; j < cells_w; ++j) {
            const PixelSpan span{edge(j, part.x, part.w, cells_w), edge(i, part.y, part.h, cells_h),
                                 edge(j + 1, part.x, part.w, cells_w), edge(i + 1, part.y, part.h, cells_h)};
            double ux[2], uy[2];
            m.user(span.p0, span.q0, &ux[0], &uy[0]);
            m.user(span.p1, span.q1, &ux[1], &uy[1]);
            if (!sight.may_show(ux[0], uy[0], ux[1], uy[1])) continue;
            const int32_t colour =
                colour_of(rgb + 3 * (static_cast<std::size_t>(i) * static_cast<std::size_t>(cells_w) + j));
            if (boxes)
                map_box(s, ux, uy, colour);
            else
                map_triangles(s, ux, uy, colour);
        }
    }
    if (pattern != 16) qqshdpat(s, pattern);
    if (device_clip) vx_device_clip_window(s, false);
    if (clip) sclpax(s, 1);
}

} // namespace

int qqincfil(PlotState *s, const char *name, int kind, int bx, int by, int bw, int bh, int iw, int ih)
{
    const ImageReader *reader = vx_image_reader(kind);
    if (reader == nullptr) return -3;
    const SavedImageSettings saved(s);
    s->image_rgb_pixels = 1;
    s->image_box_on = 1;
    s->image_box[0] = bx;
    s->image_box[1] = by;
    s->image_box[2] = bw;
    s->image_box[3] = bh;
    s->image_size_on = 1;
    s->image_size[0] = iw;
    s->image_size[1] = ih;
    int x = 0, y = 0;
    if (vx_ops(s)->image == nullptr) {
        plot_to_pixel(s, bx, by, &x, &y);
    } else {
        s->image_size[0] = shown_pixels(iw, bw, cells_per_unit(s));
        s->image_size[1] = shown_pixels(ih, bh, cells_per_unit(s));
    }
    // A picture beyond the readers' limits is refused before any raster
    // for it is made.
    if (iw > 0 && ih > 0 && !vx_image_size_allowed(iw, ih)) {
        vx_report_image_status(s, CODEC_NO_MEMORY);
        saved.restore(s);
        return CODEC_NO_MEMORY;
    }
    // A PostScript or PDF page makes its image raster only once the file
    // shows rows for it (PageRaster); everywhere else image mode starts now.
    // A header cut before its size is thus the reader's to report, as on
    // every other page.
    const bool deferred = vx_ops(s)->image != nullptr && s->image_mode_on == 0;
    if (!deferred && !vx_image_mode_begin(s)) {
        saved.restore(s);
        return -2;
    }
    const bool window = s->file_include_window_set == 1;
    const bool picture_of_its_own = vx_ops(s)->own_pixels;
    // A window that does not lie inside the image has a message of its
    // own; a damaged file is reported as the reader's status.
    bool outside = false;
    PageRaster page(s, iw, ih);
    const int status = picture_of_its_own && (s->file_include_scaling != 0 || window)
                           ? include_scaled(s, *reader, name, bw, bh, x, y, &outside)
                           : include_direct(s, *reader, name, x, y, page, deferred, &outside);
    if (page.refused) {
        // imgini has said that there is no memory for the raster.
        saved.restore(s);
        return -2;
    }
    if (outside)
        qqerror(s, Warning::ClipOutsideImage, "clipping window is outside of image");
    else
        vx_report_image_status(s, status);
    // A picture that failed (a damaged file, a window outside it) leaves
    // the page as it was: a PostScript or PDF page gets no image at all,
    // not the blank raster it was to fill.
    const bool began = !deferred || page.made;
    if (began && status < 0)
        vx_drop_image_mode(s);
    else if (began)
        vx_end_image_mode(s);
    saved.restore(s);
    return status;
}

extern "C" {

VXL_API int ldimg(const char *file, short *array, int nmax, int nc)
{
    PlotState *s = jqqlev(0, 3, "ldimg");
    if (s == nullptr) return 0;
    if (nmax < 0) {
        warni1(s, Warning::BadParameter, nmax);
        return 0;
    }
    int pw = 0, ph = 0;
    const int kind = qqchkfil(s, file, &pw, &ph);
    if (kind == PROBE_CANNOT_OPEN) {
        vx_file_warning(s, Warning::FileError, file, vx_read_refused(file));
        return 0;
    }
    if (nc < -1 || nc > (kind == PROBE_TIFF_RAW5 ? 5 : 3)) {
        warni1(s, Warning::BadParameter, nc);
        return 0;
    }
    if (kind == PROBE_TIFF_RAW5) return ldimg_raw5(s, file, array, nmax, nc);
    const ImageReader *reader = vx_image_reader(kind);
    if (reader == nullptr) {
        warnin(s, Warning::BadFileFormat);
        return 0;
    }
    // The size comes from the decoder's own reading of the header: the
    // probe's sizes are only what it needs to tell the kind.
    int32_t w = 0, h = 0;
    if (const int st = reader->size(file, &w, &h); st < 0) {
        vx_report_image_status(s, st);
        return 0;
    }
    const int64_t size = ldimg_size(static_cast<int64_t>(w) * h, nc);
    if (size < 0) {
        warnin(s, Warning::NoMemory);
        return 0;
    }
    if (nmax == 0) return static_cast<int>(size);
    if (nmax < size) {
        qqerror(s, Warning::ArrayTooSmall, "Not enough space in array");
        return 0;
    }
    if (array == nullptr) return 0;
    const LoadedImage *img = vx_load_image(s, *reader, file, w, h);
    if (img == nullptr) return 0;
    // Only a picture of the size returned fills the array.
    const bool same = img->width == w && img->height == h;
    if (same) store_pixels(img, array, nc);
    vx_loaded_image_release(s);
    if (!same) {
        vx_report_image_status(s, -3);
        return 0;
    }
    return static_cast<int>(size);
}

VXL_API void mapimg(const char *file, double a, double b, double c, double d, double e, double f)
{
    PlotState *s = jqqlev(2, 3, "mapimg");
    if (s == nullptr) return;
    int kind = 0, w = 0, h = 0;
    const ImageReader *reader = vx_probe_image(s, file, &kind, &w, &h);
    if (reader == nullptr) return;
    // A value that is not a finite number places no pixel anywhere: the
    // mapping is refused by naming it rather than drawing nothing.
    const double values[6] = {a, b, c, d, e, f};
    for (int k = 0; k < 6; ++k)
        if (!std::isfinite(values[k])) {
            char text[32];
            std::snprintf(text, sizeof text, "%c = %g", "abcdef"[k], values[k]);
            warnc1(s, Warning::BadParameter, text);
            return;
        }
    const PixelMap m{a, b, c, d, e, f};
    MapSight sight;
    sight.part = PixelWindow{0, 0, w, h};
    const PixelWindow &part = sight.part;
    int cells_w = w, cells_h = h;
    if (w > 0 && h > 0) {
        sight = vx::images::shown_part(s, m, w, h);
        vx::images::map_cells(s, m, sight, &cells_w, &cells_h);
    }
    if (part.w == w && part.h == h && cells_w == w && cells_h == h) {
        // Every pixel shows: the picture as the file holds it.
        const LoadedImage *img = vx_load_image(s, *reader, file, s->win_width, s->win_height);
        if (img == nullptr) return;
        draw_map_cells(s, m, img->rgb, img->width, img->height, PixelWindow{0, 0, img->width, img->height}, sight);
        vx_loaded_image_release(s);
        return;
    }
    CellPicture picture(w, h, part, cells_w, cells_h);
    const RasterPort port = picture.deferred_port();
    int status = reader->read(s, file, &port, w, h, 0, 0);
    if (status >= 0 && !picture.made && !CellPicture::make(static_cast<OnDemandPicture *>(&picture)))
        status = CODEC_NO_MEMORY;
    if (status >= 0 && picture.cells == nullptr && !picture.empty()) status = CODEC_NO_MEMORY;
    if (status < 0) {
        vx_report_image_status(s, status);
        return;
    }
    if (!picture.empty()) draw_map_cells(s, m, picture.cells->rgb, cells_w, cells_h, part, sight);
}

VXL_API void grfimg(const char *file)
{
    PlotState *s = jqqlev(1, 3, "grfimg");
    if (s == nullptr) return;
    if (s->plot3d_plane_state != 1) {
        warnin(s, Warning::NoGrfini);
        return;
    }
    // Only a picture of the device's own pixels (screens, rasters).
    if (!vx_ops(s)->own_pixels) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    int kind = 0;
    const ImageReader *reader = vx_probe_image(s, file, &kind);
    if (reader == nullptr) return;
    const LoadedImage *img = vx_load_image(s, *reader, file, s->win_width, s->win_height);
    if (img == nullptr) return;
    if (!vx_image_mode_begin(s)) {
        vx_loaded_image_release(s);
        return;
    }
    // A picture one pixel wide or high has that side at the plane's first
    // point rather than a division by zero.
    const double du = img->width > 1 ? 1.0 / (img->width - 1) : 0.0;
    const double dv = img->height > 1 ? 1.0 / (img->height - 1) : 0.0;
    void (*write_pixel)(PlotState *, int, int, int) = vx_ops(s)->raster_target->write_pixel;
    for (int i = 0; i < img->height; ++i) {
        for (int j = 0; j < img->width; ++j) {
            double x, y;
            vx_plane_point(s, j * du, i * dv, &x, &y);
            int u, v;
            plot_to_pixel(s, x, y, &u, &v);
            write_pixel(s, u, v, colour_of(pixel_at(img, j, i)));
        }
    }
    vx_end_image_mode(s);
    vx_loaded_image_release(s);
}

} // extern "C"
