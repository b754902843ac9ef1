// The loaded image as the image inclusion uses it: scaled into the
// picture, cut down to a window, fetched row by row.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"
#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"
#include "output/raster/raster_files.h"

namespace {

// Everything one scaling allocates; released on every path.
struct ScaleBuffers {
    uint8_t *rgb = nullptr;
    uint8_t *alpha = nullptr;
    uint8_t *work = nullptr;
    ~ScaleBuffers()
    {
        std::free(rgb);
        std::free(alpha);
        std::free(work);
    }
};

// Source position of target index i of n over a side of m pixels: the
// first of the two neighbours and the weight of the second. A target of
// one pixel takes the first row or column; a source of one pixel its only
// one.
void source_position(int i, int n, int m, int *first, double *weight)
{
    // Also keeps n - 1 below from being a zero divisor.
    if (m <= 1 || n <= 1) {
        *first = 0;
        *weight = 0.0;
        return;
    }
    // The end pixels of both sides coincide: with m = 3 and n = 5, index 1 gives p = 0.5, so first
    // 0 and weight 0.5.
    const double p = static_cast<double>(m - 1) * i / (n - 1);
    int l = static_cast<int>(p);
    double f = p - l;
    // The last index lands on pixel m - 1, which has no right neighbour. Stepping back with weight
    // 1 picks the same pixel and keeps first + 1 inside the source: index 4 of that example gives
    // first 1, weight 1.
    if (l >= m - 1) {
        l = m - 2;
        f = 1.0;
    }
    *first = l;
    *weight = f;
}

// Bilinear mean of one channel: a and b lie on the upper row, c and d on the lower; fx weighs
// across, fy down. The result is truncated, so 10 and 15 at fx 0.5, fy 0 give 12.
uint8_t mix(const uint8_t *a, const uint8_t *b, const uint8_t *c, const uint8_t *d, double fx, double fy)
{
    const double top = *a * (1.0 - fx) + *b * fx;
    const double bottom = *c * (1.0 - fx) + *d * fx;
    const double v = top * (1.0 - fy) + bottom * fy;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

int plot_unchanged(PlotState *s, const LoadedImage &img, int code, int x, int y, bool with_alpha)
{
    ScaleBuffers b;
    b.work = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(img.width) * 3));
    if (b.work == nullptr) return CODEC_NO_MEMORY;
    for (int i = 0; i < img.height; ++i) {
        // Widened before multiplying, so the pixel index of a large image does not overflow int.
        const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(img.width);
        qqRowPlot(s, img.rgb + 3 * at, with_alpha ? img.alpha + at : nullptr, b.work, x, y + i, img.width,
                  img.target_width, img.target_height, code);
    }
    return CODEC_OK;
}

// Builds and plots one target row at a time, so the buffers grow with nw but not with nh.
int plot_resampled(PlotState *s, const LoadedImage &img, int code, int nw, int nh, int x, int y, bool with_alpha)
{
    // A refused size returns the same status as a failed allocation.
    if (!vx_image_size_allowed(nw, nh)) return CODEC_NO_MEMORY;
    ScaleBuffers b;
    const std::size_t n = static_cast<std::size_t>(nw);
    b.rgb = static_cast<uint8_t *>(std::malloc(n * 3));
    b.work = static_cast<uint8_t *>(std::malloc(n * 3));
    if (with_alpha) b.alpha = static_cast<uint8_t *>(std::malloc(n));
    if (b.rgb == nullptr || b.work == nullptr || (with_alpha && b.alpha == nullptr)) return CODEC_NO_MEMORY;
    const std::size_t w = static_cast<std::size_t>(img.width);
    for (int i = 0; i < nh; ++i) {
        int l = 0;
        double fy = 0.0;
        source_position(i, nh, img.height, &l, &fy);
        // A source one pixel high has no second row, so both neighbours are row 0; k2 does the
        // same for columns.
        const int l2 = img.height > 1 ? l + 1 : l;
        for (int j = 0; j < nw; ++j) {
            int k = 0;
            double fx = 0.0;
            source_position(j, nw, img.width, &k, &fx);
            const int k2 = img.width > 1 ? k + 1 : k;
            // Pixel indexes, named by row and then column neighbour; colour multiplies them by 3,
            // alpha uses them as they are.
            const std::size_t p00 = static_cast<std::size_t>(l) * w + k, p01 = static_cast<std::size_t>(l) * w + k2;
            const std::size_t p10 = static_cast<std::size_t>(l2) * w + k, p11 = static_cast<std::size_t>(l2) * w + k2;
            for (int c = 0; c < 3; ++c)
                b.rgb[3 * j + c] = mix(img.rgb + 3 * p00 + c, img.rgb + 3 * p01 + c, img.rgb + 3 * p10 + c,
                                       img.rgb + 3 * p11 + c, fx, fy);
            if (with_alpha)
                b.alpha[j] = mix(img.alpha + p00, img.alpha + p01, img.alpha + p10, img.alpha + p11, fx, fy);
        }
        qqRowPlot(s, b.rgb, b.alpha, b.work, x, y + i, nw, img.target_width, img.target_height, code);
    }
    return CODEC_OK;
}

} // namespace

// Uses up the loaded image: it is released on success and failure alike, so another call needs a
// new load.
int qqpiscl(PlotState *s, int code, int new_width, int new_height, int x, int y)
{
    const LoadedImage *img = s->image_loaded;
    // Stays the result when no image is loaded or the new size is not positive.
    int status = CODEC_MALFORMED;
    if (img != nullptr && new_width > 0 && new_height > 0) {
        const bool with_alpha = img->alpha != nullptr && img->alpha_ignored == 0;
        if (new_width == img->width && new_height == img->height)
            status = plot_unchanged(s, *img, code, x, y, with_alpha);
        else
            status = plot_resampled(s, *img, code, new_width, new_height, x, y, with_alpha);
    }
    vx_loaded_image_release(s);
    return status;
}

// Replaces the loaded image by a copy of the window. On failure the old image stays loaded, unlike
// in qqpiscl.
int qqpiwin(PlotState *s, int x, int y, int width, int height)
{
    const LoadedImage *img = s->image_loaded;
    // The extents are compared by subtraction, so x + width cannot overflow. In an image 100 wide,
    // x = 90 allows a width of 10 but not 11.
    if (img == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x >= img->width || y >= img->height ||
        width > img->width - x || height > img->height - y)
        return CODEC_MALFORMED;
    const bool with_alpha = img->alpha != nullptr && img->alpha_ignored == 0;
    LoadedImage *win = vx_loaded_image_new(width, height, with_alpha);
    if (win == nullptr) return CODEC_NO_MEMORY;
    // The limits for plotting carry over, although the picture itself is now smaller.
    win->target_width = img->target_width;
    win->target_height = img->target_height;
    for (int i = 0; i < height; ++i) {
        const std::size_t at = static_cast<std::size_t>(y + i) * static_cast<std::size_t>(img->width) +
                               static_cast<std::size_t>(x);
        vx_loaded_image_store_row(win, img->rgb + 3 * at, with_alpha ? img->alpha + at : nullptr, 0, i, width);
    }
    // Released only after the last row is copied, since img still points to the old image, and
    // before win is installed in its place.
    vx_loaded_image_release(s);
    s->image_loaded = win;
    return CODEC_OK;
}

// Copies count RGB pixels of row y from column x; destination must hold 3 * count bytes. A count
// of -1 instead ends the fetching and releases the image.
void qqpgrow(PlotState *s, uint8_t *destination, int x, int y, int count)
{
    if (count == -1) {
        vx_loaded_image_release(s);
        return;
    }
    const LoadedImage *img = s->image_loaded;
    // A request outside the image leaves destination untouched, and the caller gets no status.
    if (img == nullptr || destination == nullptr || count <= 0 || x < 0 || y < 0 || y >= img->height ||
        x >= img->width || count > img->width - x)
        return;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width) +
                           static_cast<std::size_t>(x);
    std::memcpy(destination, img->rgb + 3 * at, static_cast<std::size_t>(count) * 3);
}
