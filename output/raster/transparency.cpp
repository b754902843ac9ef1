// Raster transparency: the public opacity settings and blocks, the
// transparency groups, and the layer of the memory raster with its blend.
#include "output/raster/transparency.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "output/raster/memory_raster.h"
#include "output/raster/raster_core.h"

namespace {

// Opacity and blocks need a screen or the memory raster, in true colour.
bool can_blend(PlotState *s)
{
    if (!vx_ops(s)->own_pixels) {
        qqerror(s, Warning::TransparencyNeedsRaster, "Output format must be a raster format");
        return false;
    }
    if (s->dev_bits_per_pixel < 24) {
        qqerror(s, Warning::TransparencyNeedsRgb, "Output format must be in RGB mode");
        return false;
    }
    return true;
}

// Image mode draws straight into its own raster; only the z-buffer blends
// there.
bool in_image_mode(PlotState *s)
{
    if (s->image_mode_on == 0 || s->zbuf_active != 0) return false;
    qqerror(s, Warning::BetweenImginiImgfin, "Routine cannot be used between IMGINI and IMGFIN");
    return true;
}

// The memory raster with the drawing flushed; null for screens and
// without a true-colour raster.
WindowRecord *layer_raster(PlotState *s)
{
    // Flushing here matters for order: callers switch dev_pixels right after, so lines still
    // pending from before the switch must land in the buffer they were drawn for.
    WindowRecord *r = s->win_record;
    if (r == nullptr || r->win_screen_mode != 0 || !raster_ready(r) || r->dev_true_colour == 0) return nullptr;
    qqFlushBuffer(r, 0);
    return r;
}

void open_layer(PlotState *s, int *failure)
{
    WindowRecord *r = layer_raster(s);
    // State 2 means the layer is already open. Opening it again would save 2 as the state to
    // return to, and close_layer could then never restore the real one.
    if (r == nullptr || r->dev_buffer_state == 2 || r->dev_image == nullptr) return;
    const std::size_t n = raster_buffer_size(r);
    // A layer kept from an earlier group is reused without clearing, because the blend sets the
    // opacity of each pixel it takes back to 0.
    if (r->dev_alpha_layer == nullptr) {
        auto *layer = static_cast<uint8_t *>(std::malloc(n));
        if (layer == nullptr) {
            *failure = 1;
            return;
        }
        raster_clear(layer, n, true, r->dev_white_background != 0);
        r->dev_alpha_layer = layer;
    }
    r->dev_pixels = r->dev_alpha_layer;
    // The old state has to be saved before 2 overwrites it; close_layer puts it back.
    r->dev_saved_buffer_state = r->dev_buffer_state;
    r->dev_buffer_state = 2;
}

void close_layer(PlotState *s, int *failure)
{
    WindowRecord *r = layer_raster(s);
    if (r == nullptr || r->dev_buffer_state != 2) return;
    *failure = qqBlendImage(r);
    // Only the drawing pointer goes back to the picture; the layer stays allocated for the next
    // group.
    r->dev_pixels = r->dev_image;
    r->dev_buffer_state = r->dev_saved_buffer_state;
}

} // namespace

// Works in place on both buffers. Strides count bytes, and each row must hold at least 4 * width
// of them.
void vx_blend_rows(uint8_t *picture, int64_t picture_stride, uint8_t *layer, int64_t layer_stride, int width,
                   int height, int background, bool opaque_background)
{
    for (int y = 0; y < height; ++y) {
        uint8_t *m = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_stride);
        uint8_t *l = layer + static_cast<std::size_t>(y) * static_cast<std::size_t>(layer_stride);
        for (int x = 0; x < width; ++x, m += 4, l += 4) {
            const int a = l[3];
            // Opacity 0 marks a pixel the group never drew, so the picture keeps its colour and
            // its own fourth byte.
            if (a == 0) continue;
            // Decided before the channel loop, which overwrites the very bytes compared here. The
            // test goes by colour alone, so a pixel drawn in the background colour also counts as
            // untouched.
            const bool untouched = m[0] == background && m[1] == background && m[2] == background;
            for (int c = 0; c < 3; ++c) {
                // Example for the mixed case: A = 127, M = 255, L = 0 gives (128 * -255) >> 8 =
                // -128, so M becomes 127. The shift rounds down, yet the result stays between M
                // and L, so the cast cannot wrap.
                if (a == 255 || (!opaque_background && untouched))
                    m[c] = l[c];
                else
                    m[c] = static_cast<uint8_t>(m[c] + (((a + 1) * (l[c] - m[c])) >> 8));
            }
            m[3] = static_cast<uint8_t>(a);
            l[3] = 0;
        }
    }
}

int qqBlendImage(WindowRecord *r)
{
    // A raster without a picture or layer has nothing to blend, which counts as success.
    if (r == nullptr || r->win_screen_mode != 0 || r->dev_true_colour == 0 || r->dev_image == nullptr ||
        r->dev_alpha_layer == nullptr || r->dev_bytes_per_row <= 0)
        return 0;
    const int bg = r->dev_white_background != 0 ? 255 : 0;
    vx_blend_rows(r->dev_image, r->dev_bytes_per_row, r->dev_alpha_layer, r->dev_bytes_per_row,
                  r->dev_bytes_per_row / 4, r->dev_pixel_height, bg, r->dev_alpha_opaque_background != 0);
    return 0;
}

void qqwabl(PlotState *s, int op, int *failure)
{
    *failure = 0;
    switch (op) {
    case 1: open_layer(s, failure); break;
    case 2: close_layer(s, failure); break;
    case 3:
    case 4:
        if (s->win_record != nullptr) s->win_record->dev_alpha_active = op == 3 ? 1 : 0;
        break;
    default: break;
    }
}

void qqalpha(PlotState *s, int kind)
{
    int &depth = s->colour_alpha_depth;
    // Inner groups only move the counter: begin, begin, end, end runs 1, 2, 1, 0, and the layer is
    // touched at the first and last step.
    if (kind == 1 && depth > 0) {
        ++depth;
        return;
    }
    // An end at depth 0 has no group to close and is ignored.
    if (kind == 2 && depth != 1) {
        if (depth > 1) --depth;
        return;
    }
    if (kind != 1 && kind != 2) return;
    // Pending lines belong to the state before the switch, so they are drawn first. Below, kind +
    // 2 turns begin and end into ops 3 and 4 of qqwabl.
    qqstrk(s);
    // Under the z-buffer no layer is opened: its spans blend each pixel.
    const int op = s->zbuf_active != 0 ? kind + 2 : kind;
    // The picture of the device that opened the group closes it, whichever
    // table draws in between. A device without a picture has no layer.
    const RasterTarget *picture = vx_ops_for(kind == 1 ? s->dev_code : s->colour_alpha_saved_device)->raster_target;
    int failure = 0;
    // Without a picture table failure stays 0, so the group is still counted and its end finds a
    // matching depth.
    if (picture != nullptr) picture->alpha_layer(s, op, &failure);
    // After a failed opening the depth is still 0, so drawing goes on without a group and qqalpha
    // ignores the matching end.
    if (failure != 0) {
        warnin(s, Warning::NoMemory);
        return;
    }
    if (kind == 1) {
        depth = 1;
        s->colour_alpha_saved_device = s->dev_code;
        // A layer with a table of its own (a memory raster's buffer in
        // front of another picture) is drawn with that table while it is
        // open.
        const WindowRecord *r = s->win_record;
        // The alpha_layer call can succeed without opening anything, for example on a palette
        // raster, so the buffer state is checked before the layer's table is installed.
        if (picture != nullptr && op == 1 && r != nullptr && r->dev_buffer_state == 2)
            s->colour_alpha_layer_ops = picture->layer_ops;
    } else {
        depth = 0;
        s->colour_alpha_layer_ops = nullptr;
    }
}

namespace {

// The constant exists for its initialiser, which hands qqalpha to the kernel during static
// initialisation.
const bool g_alpha_registered = vx_register_alpha_group(qqalpha);

} // namespace

extern "C" {

VXL_API void tprval(double x)
{
    PlotState *s = chkini("tprval");
    if (!can_blend(s)) return;
    // Rounds to the nearest step: 0.5 gives 128.0 and so 128. The cast truncates towards zero, so
    // a slightly negative x such as -0.005 still becomes 0.
    const double v = x * 255.0 + 0.5;
    // Converting a double outside the int range is undefined, so the test precedes the cast.
    // Written as a negation, it also rejects NaN, which fails both comparisons.
    if (!(v > -2147483648.0 && v < 2147483648.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const int alpha = static_cast<int>(v);
    if (jqqval(s, alpha, 0, 255) != 0) return;
    s->colour_alpha = alpha;
    qqwext(s, WIN_ATTR_ALPHA, alpha);
}

VXL_API void tprmod(const char *mode, const char *key)
{
    PlotState *s = chkini("tprmod");
    const int k = jqqind(s, "FIGU+BACK", 2, key);
    if (k == 1) {
        const int m = jqqind(s, "NOAU+AUTO", 2, mode);
        // The keyword index counts from 1 and 0 means no match, so NOAU stores 0, AUTO stores 1,
        // and an unknown word keeps the old setting.
        if (m != 0) s->colour_alpha_auto = m - 1;
    } else if (k == 2) {
        const int m = jqqind(s, "OPAQ+NOOP", 2, mode);
        if (m != 0) s->colour_alpha_background = m - 1;
        qqwext(s, WIN_ATTR_ALPHA_BACKGROUND, s->colour_alpha_background);
    }
}

VXL_API void tprini(void)
{
    PlotState *s = chkini("tprini");
    if (!can_blend(s)) return;
    // Unlike qqalpha, the public routine does not nest: an open group of either origin, explicit
    // or automatic, is refused here.
    if (s->colour_alpha_depth != 0) {
        qqerror(s, Warning::TransparencyInUse, "Transparency is already in use");
        return;
    }
    if (in_image_mode(s)) return;
    qqalpha(s, 1);
}

VXL_API void tprfin(void)
{
    PlotState *s = chkini("tprfin");
    // The depth is tested here because qqalpha would drop an unmatched end silently.
    if (s->colour_alpha_depth == 0) {
        qqerror(s, Warning::TransparencyNotInUse, "Transparency is not in use");
        return;
    }
    if (in_image_mode(s)) return;
    qqalpha(s, 2);
}

} // extern "C"
