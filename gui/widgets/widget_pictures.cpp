// The creators of icon and image widgets: labels (wgicon, wgimg) and push
// buttons (wgpicon, wgpimg) that show a picture instead of a caption, with
// the picture read from an icon or bitmap file, taken from the system
// icons or given as pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_events.h"
#include "gui/widgets/widget_paint.h"
#include "gui/widgets/widgets.h"
#include "output/codecs/bmp.h"
#include "output/codecs/ico_read.h"
#include "output/codecs/image_codec.h"
#include "platform/toolkit.h"

namespace {

using namespace vx_build;

void show_picture(VxWidget *w, const std::vector<uint8_t> &rgba, int width, int height)
{
    if (!rgba.empty()) vx_tk()->set_picture(w, rgba.data(), width, height);
}

// An icon file read to w x h pixels (0 x 0: its own size): an icon file,
// or a bitmap file. False when it cannot be read as either.
bool load_icon_file(const char *path, int nw, int nh, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    if (path == nullptr || *path == '\0') return false;
    std::vector<uint8_t> own;
    int32_t ow = 0, oh = 0;
    VxIcon *icons = nullptr;
    int count = 0;
    if (vx_ico_read_file(path, &icons, &count) == CODEC_OK) {
        const int k = nw > 0 ? vx_ico_nearest(icons, count, nw) : 0;
        if (k >= 0) {
            ow = icons[k].width;
            oh = icons[k].height;
            own.resize(static_cast<std::size_t>(ow) * oh * 4);
            for (std::size_t p = 0; p < static_cast<std::size_t>(ow) * oh; ++p) {
                const uint32_t c = icons[k].argb[p];
                own[4 * p] = static_cast<uint8_t>(c >> 16);
                own[4 * p + 1] = static_cast<uint8_t>(c >> 8);
                own[4 * p + 2] = static_cast<uint8_t>(c);
                own[4 * p + 3] = static_cast<uint8_t>(c >> 24);
            }
        }
        vx_ico_free(icons, count);
    } else {
        ImageSource src;
        if (!vx_open_source(&src, path)) return false;
        LoadedImage *img = nullptr;
        const int status = vx_bmp_decode(src, nullptr, 0, 0, 0, 0, &img);
        vx_close_source(&src);
        if (status != CODEC_OK || img == nullptr || img->rgb == nullptr || img->width < 1 || img->height < 1 ||
            img->width > 4096 || img->height > 4096) {
            vx_loaded_image_free(img);
            return false;
        }
        ow = img->width;
        oh = img->height;
        own.resize(static_cast<std::size_t>(ow) * oh * 4);
        for (std::size_t p = 0; p < static_cast<std::size_t>(ow) * oh; ++p) {
            own[4 * p] = img->rgb[3 * p];
            own[4 * p + 1] = img->rgb[3 * p + 1];
            own[4 * p + 2] = img->rgb[3 * p + 2];
            own[4 * p + 3] = img->alpha != nullptr ? img->alpha[p] : 255;
        }
        vx_loaded_image_free(img);
    }
    if (own.empty()) return false;
    if (nw < 1 || nh < 1 || (nw == ow && nh == oh) || nw > 4096 || nh > 4096) {
        *rgba = std::move(own);
        *width = ow;
        *height = oh;
        return true;
    }
    // Another size: the nearest pixel of the icon for each.
    rgba->resize(static_cast<std::size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * oh / nh * ow + static_cast<std::size_t>(x) * ow / nw) * 4;
            std::memcpy(&(*rgba)[(static_cast<std::size_t>(y) * nw + x) * 4], &own[from], 4);
        }
    *width = nw;
    *height = nh;
    return true;
}

// The icon of an icon creator: a system icon when swgiop chose an id, else
// the file. False after "Icon could not be loaded".
bool icon_picture(WidgetContext *ctx, int nw, int nh, const char *file, std::vector<uint8_t> *rgba, int32_t *w,
                  int32_t *h)
{
    const bool ok = ctx->widget_icon != -1 ? vx_system_icon(ctx->widget_icon, rgba, w, h)
                                           : load_icon_file(file, nw, nh, rgba, w, h);
    if (!ok) qqShowError("Icon could not be loaded", ctx->widget_routine);
    return ok;
}

void tooltip(VxWidget *w, const std::string &tip)
{
    if (tip.empty()) return;
    char16_t *wide = vx_widget_from_utf8(tip.c_str());
    if (wide != nullptr) qqQuickInfo(w, wide);
    std::free(wide);
}

// An icon or image label (kind 3) or button (kind 5) showing rgba.
int picture_widget(WidgetContext *ctx, int ip, bool button, const std::string &tip, const std::vector<uint8_t> &rgba,
                   int32_t pw, int32_t ph, int requested_height)
{
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), button ? kWidgetPush : kWidgetLabel);
    int x = 0, y = 0, w = 0, h = requested_height;
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    const int justify = button ? ctx->widget_button_justify : ctx->widget_label_justify;
    VxWidget *made = make(ctx, button ? VxWidgetType::PushButton : VxWidgetType::Label, i, x, y, w, h, tip.c_str(),
                          justify_style(justify));
    if (made == nullptr) return give_back(ctx, before);
    show_picture(made, rgba, pw, ph);
    tooltip(made, tip);
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = 0;
    // The picture is the toolkit's now: the entry names the control that
    // shows it (and so is no owner-drawn button).
    e.value2.p = made;
    if (button) qqSetFocus(ctx);
    return i + 1;
}

int icon_creator(const char *name, bool button, int ip, const char *tip, int nw, int nh, const char *file)
{
    WidgetContext *ctx = begin(name, ip, 1);
    if (ctx == nullptr) return -1;
    std::string t;
    if (!utf8_text(ctx, tip, &t)) return -1;
    std::vector<uint8_t> rgba;
    int32_t pw = 0, ph = 0;
    if (!icon_picture(ctx, nw, nh, file, &rgba, &pw, &ph)) return -1;
    const int height = ctx->widget_icon == -1 && (nw != 0 || nh != 0) ? nh : ph;
    return picture_widget(ctx, ip, button, t, rgba, pw, ph, height);
}

int image_creator(const char *name, bool button, int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    WidgetContext *ctx = begin(name, ip, 1);
    if (ctx == nullptr) return -1;
    if (nw <= 0 || nh <= 0) {
        qqShowError("Non positive paramter", name);
        return -1;
    }
    std::string t;
    if (!utf8_text(ctx, tip, &t)) return -1;
    std::vector<uint8_t> rgba;
    if (!image(ctx, rgb, nw, nh, &rgba)) return -1;
    return picture_widget(ctx, ip, button, t, rgba, nw, nh, nh);
}

} // namespace

int wgicon(int ip, const char *tip, int nw, int nh, const char *file)
{
    return icon_creator("wgicon", false, ip, tip, nw, nh, file);
}

int wgpicon(int ip, const char *tip, int nw, int nh, const char *file)
{
    return icon_creator("wgpicon", true, ip, tip, nw, nh, file);
}

int wgimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    return image_creator("wgimg", false, ip, tip, rgb, nw, nh);
}

int wgpimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh)
{
    return image_creator("wgpimg", true, ip, tip, rgb, nw, nh);
}
