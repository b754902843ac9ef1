/*
 * Holds decoded pictures in memory and carries image rows either into such a picture or through a
 * RasterPort. Both row paths clip first, so what lies outside is dropped silently; only the port
 * path blends alpha. The thread's picture hangs on PlotState::image_loaded, which a release hook
 * registered at start-up frees.
 */
#include "output/codecs/loaded_image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/release_hooks.h"
#include "kernel/state.h"

LoadedImage *vx_loaded_image_new(int32_t width, int32_t height, bool with_alpha)
{
    if (width <= 0 || height <= 0) return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Keeps the byte offsets of three per pixel within size_t.
    if (pixels > SIZE_MAX / 3) return nullptr;
    auto *img = new (std::nothrow) LoadedImage;
    if (img == nullptr) return nullptr;
    img->width = width;
    img->height = height;
    img->rgb = static_cast<uint8_t *>(std::calloc(pixels, 3));
    if (with_alpha) img->alpha = static_cast<uint8_t *>(std::calloc(pixels, 1));
    // Either allocation may have failed; the free routine accepts the null pointer left behind.
    if (img->rgb == nullptr || (with_alpha && img->alpha == nullptr)) {
        vx_loaded_image_free(img);
        return nullptr;
    }
    return img;
}

void vx_loaded_image_free(LoadedImage *img)
{
    if (img == nullptr) return;
    std::free(img->rgb);
    std::free(img->alpha);
    delete img;
}

void vx_loaded_image_store_row(LoadedImage *img, const uint8_t *rgb, const uint8_t *alpha, int x, int y,
                               int count)
{
    if (img == nullptr || y < 0 || y >= img->height || x < 0 || x >= img->width || count <= 0) return;
    // Subtracting avoids overflow in x + count: width 10, x 7 and count 5 leave 3.
    if (count > img->width - x) count = img->width - x;
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(img->width) +
                           static_cast<std::size_t>(x);
    std::memcpy(img->rgb + at * 3, rgb, static_cast<std::size_t>(count) * 3);
    // A row without alpha leaves the picture's alpha bytes as they were, zero in a new image.
    if (alpha != nullptr && img->alpha != nullptr) std::memcpy(img->alpha + at, alpha, static_cast<std::size_t>(count));
}

void qqRowStore(PlotState *s, const uint8_t *rgb, const uint8_t *alpha, int x, int y, int count)
{
    vx_loaded_image_store_row(s->image_loaded, rgb, alpha, x, y, count);
}

void vx_loaded_image_release(PlotState *s)
{
    vx_loaded_image_free(s->image_loaded);
    // Without this a second release would free the same picture twice.
    s->image_loaded = nullptr;
}

void vx_row_plot(const RasterPort &port, const uint8_t *rgb, const uint8_t *alpha, uint8_t *work, int x, int y,
                 int count, int target_width, int target_height)
{
    if (y < 0 || y >= target_height || x >= target_width) return;
    if (x < 0) {
        // With x -3 and count 10, three pixels are skipped and seven drawn from column 0.
        if (count <= -x) return;
        rgb += static_cast<std::size_t>(-x) * 3;
        if (alpha != nullptr) alpha += -x;
        count += x;
        x = 0;
    }
    if (count > target_width - x) count = target_width - x;
    if (count <= 0) return;
    if (alpha == nullptr) {
        port.write_rgb(port.ctx, rgb, x, y, count);
        return;
    }
    // Read only after clipping, so the block stays inside the target and work needs 3 x the
    // remaining count.
    port.read(port.ctx, work, x, y, count, 1, 1);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            uint8_t &old = work[3 * i + c];
            // Old 100, new 200 and alpha 128 give 150.
            old = vx_blend_component(old, rgb[3 * i + c], alpha[i]);
        }
    }
    port.write_rgb(port.ctx, work, x, y, count);
}

namespace {

// The constant exists for its initialiser, which does the registering.
const bool g_release_registered = vx_register_release_hook(vx_loaded_image_release);

} // namespace
