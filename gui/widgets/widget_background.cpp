// The dialogs' background picture (swgopt BACK): a BMP file read whole when
// it is set, kept as R, G, B, A rows, and given to every dialog opened
// while it is in force, which repeats it behind its widgets.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/widgets/widgets.h"
#include "output/codecs/bmp.h"
#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"
#include "platform/toolkit.h"

namespace {

// widget_background points to this header, followed by the pixels.
struct Background {
    int32_t width, height;
};

const uint8_t *pixels_of(const Background *b) { return reinterpret_cast<const uint8_t *>(b + 1); }

LoadedImage *read_bmp(const char *path)
{
    ImageSource src;
    if (!vx_open_source(&src, path)) return nullptr;
    int32_t w = 0, h = 0;
    LoadedImage *img = nullptr;
    if (vx_bmp_size(src, &w, &h) == CODEC_OK && src.seek(0) &&
        vx_bmp_decode(src, nullptr, w, h, 0, 0, &img) != CODEC_OK) {
        vx_loaded_image_free(img);
        img = nullptr;
    }
    vx_close_source(&src);
    return img;
}

} // namespace

void vx_widget_drop_background(WidgetContext *ctx)
{
    std::free(ctx->widget_background);
    ctx->widget_background = nullptr;
    ctx->widget_background_set = 0;
}

bool vx_widget_load_background(WidgetContext *ctx, const char *path)
{
    vx_widget_drop_background(ctx);
    LoadedImage *img = path != nullptr ? read_bmp(path) : nullptr;
    if (img == nullptr || img->rgb == nullptr || img->width < 1 || img->height < 1) {
        vx_loaded_image_free(img);
        return false;
    }
    // The reader caps the sides and the count of pixels, so the size fits.
    const std::size_t n = static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height);
    auto *b = static_cast<Background *>(std::malloc(sizeof(Background) + 4 * n));
    if (b == nullptr) {
        vx_loaded_image_free(img);
        return false;
    }
    b->width = img->width;
    b->height = img->height;
    auto *out = reinterpret_cast<uint8_t *>(b + 1);
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(out + 4 * i, img->rgb + 3 * i, 3);
        out[4 * i + 3] = img->alpha != nullptr ? img->alpha[i] : 255;
    }
    vx_loaded_image_free(img);
    ctx->widget_background = b;
    ctx->widget_background_set = 1;
    return true;
}

void vx_widget_show_background(WidgetContext *ctx, VxWidget *dialog)
{
    if (ctx->widget_background_set == 0 || ctx->widget_background == nullptr) return;
    const auto *b = static_cast<const Background *>(ctx->widget_background);
    vx_tk()->set_backdrop(dialog, pixels_of(b), b->width, b->height);
}
