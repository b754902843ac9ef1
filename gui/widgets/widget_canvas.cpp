// Draw widgets (wgdraw) and their canvases: the windows that plots draw
// into through setxid "WIDG". A canvas is a window of the library's own (no back end
// shows it), as large as its draw widget; the screen driver draws into it
// as into any outside window, and every time the driver shows it, its
// picture goes to the toolkit as the draw widget's picture. A draw widget
// with scroll bars keeps them in its canvas: the plot's picture is then
// larger than the canvas, which shows it at the scroll offset.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/screen/screen.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

namespace {

bool is_draw(const WidgetContext *ctx, int i)
{
    return i >= 0 && i < ctx->widget_count && ctx->widget_entries[i].kind == kWidgetDraw;
}

// The canvas's picture as the draw widget's: opaque, whatever the alpha
// bytes of the surface hold.
void show_canvas(VxWindow *w)
{
    PlotState *s = qqgglb();
    WidgetContext *ctx = s != nullptr ? s->widget_context : nullptr;
    if (ctx == nullptr || w->surface.pixels == nullptr) return;
    for (int i = 0; i < ctx->widget_count; ++i) {
        if (ctx->widget_entries[i].kind != kWidgetDraw || ctx->widget_ws_windows[i] != w) continue;
        VxWidget *widget = ctx->widget_windows[i];
        if (widget == nullptr) return;
        const VxSurface &sf = w->surface;
        const int bpp = sf.bytes_per_pixel == 1 ? 1 : 4;
        std::vector<uint8_t> rgba(static_cast<std::size_t>(sf.width) * sf.height * 4);
        for (int32_t y = 0; y < sf.height; ++y) {
            const uint8_t *from = sf.pixels + static_cast<std::size_t>(y) * sf.bytes_per_row;
            uint8_t *to = rgba.data() + static_cast<std::size_t>(y) * sf.width * 4;
            for (int32_t x = 0; x < sf.width; ++x, from += bpp, to += 4) {
                to[0] = from[0];
                to[1] = bpp == 4 ? from[1] : from[0];
                to[2] = bpp == 4 ? from[2] : from[0];
                to[3] = 255;
            }
        }
        vx_tk()->set_picture(widget, rgba.data(), sf.width, sf.height);
        return;
    }
}

} // namespace

VxWindow *vx_widget_canvas(WidgetContext *ctx, int index)
{
    if (!is_draw(ctx, index)) return nullptr;
    if (ctx->widget_ws_windows[index] != nullptr) return ctx->widget_ws_windows[index];
    const WidgetEntry &e = ctx->widget_entries[index];
    // The bars take their room from the picture's.
    const int32_t bars = e.value.i == 1 ? VX_DRAW_BAR_WIDTH : 0;
    VxWindow *canvas =
        vx_ws_open_canvas(std::max(e.width - bars, 1), std::max(e.height - bars, 1), VxlProc, show_canvas);
    if (canvas == nullptr) return nullptr;
    // The scroll bars of a draw widget run from 0 to 100.
    if (e.value.i == 1) canvas->scroll_h = canvas->scroll_v = VxScrollBar{0, 100, 0};
    ctx->widget_ws_windows[index] = canvas;
    return canvas;
}

VxWindow *vx_widget_canvas_of(const WidgetContext *ctx, int index)
{
    return is_draw(ctx, index) ? ctx->widget_ws_windows[index] : nullptr;
}

int vx_widget_canvas_widget(const WidgetContext *ctx, int32_t handle)
{
    if (ctx == nullptr) return -1;
    for (int i = 0; i < ctx->widget_count; ++i) {
        VxWindow *canvas = is_draw(ctx, i) ? ctx->widget_ws_windows[i] : nullptr;
        if (canvas != nullptr && static_cast<int32_t>(static_cast<uint32_t>(vx_ws_window_handle(canvas))) == handle)
            return i;
    }
    return -1;
}

void vx_widget_release_canvases(WidgetContext *ctx, int from, int level)
{
    if (ctx == nullptr) return;
    PlotState *s = qqgglb();
    for (int i = std::max(from, 0); i < ctx->widget_count; ++i) {
        VxWindow *canvas = is_draw(ctx, i) ? ctx->widget_ws_windows[i] : nullptr;
        if (canvas == nullptr || (level != 0 && ctx->widget_entries[i].level != level)) continue;
        // Nothing of the screen driver may reach the canvas afterwards: a
        // plot into it loses its picture, a kept picture goes with it.
        if (s != nullptr && s->widget_context == ctx && s->win_record != nullptr)
            vx_screen_forget_window(s->win_record, canvas);
        vx_ws_close_canvas(canvas);
        ctx->widget_ws_windows[i] = nullptr;
    }
}

void vx_widget_canvas_bars(const WidgetContext *ctx, int index)
{
    const VxWindow *canvas = vx_widget_canvas_of(ctx, index);
    if (canvas == nullptr || ctx->widget_entries[index].value.i != 1) return;
    vx_tk()->set_bars(ctx->widget_windows[index], canvas->scroll_h.position, canvas->scroll_v.position);
}

void vx_widget_draw_scroll(WidgetContext *ctx, int index, int value)
{
    if (!is_draw(ctx, index) || ctx->widget_entries[index].value.i != 1) return;
    VxWindow *canvas = vx_widget_canvas(ctx, index);
    if (canvas == nullptr) return;
    const int code = value & (VX_SCROLL_VERTICAL_BAR - 1);
    const int thumb = static_cast<int>(static_cast<uint32_t>(value) >> VX_SCROLL_THUMB_SHIFT);
    const VxEventKind kind = (value & VX_SCROLL_VERTICAL_BAR) != 0 ? VxEventKind::VScroll : VxEventKind::HScroll;
    // The draw widget's own window procedure moves the bar and shows the
    // picture at its new offset.
    if (canvas->handler != nullptr) canvas->handler(canvas, VxEvent{canvas, kind, code, thumb, 0}, canvas->handler_param);
    vx_widget_canvas_bars(ctx, index);
}

// A draw widget: as wide as its parent (or the default width) and swgdrw's
// ratio times as high, with scroll bars after swgtyp("SCRO", "DRAW").
int wgdraw(int ip)
{
    WidgetContext *ctx = vx_build::begin("wgdraw", ip, 1);
    if (ctx == nullptr) return -1;
    const int p = vx_widget_index(ip);
    const WidgetEntry &parent = ctx->widget_entries[p];
    int width = parent.layout == 1 && parent.value.p != nullptr ? static_cast<const LayoutFrame *>(parent.value.p)->width
                                                                : vx_build::default_width(ctx);
    const int before = ctx->widget_count;
    const int i = vx_build::take(ctx, p, kWidgetDraw);
    int x = 0, y = 0, w = 0;
    const double ratio = static_cast<double>(width) * ctx->widget_draw_ratio;
    int h = static_cast<int>(std::clamp(ratio, 0.0, static_cast<double>(1 << 24)));
    vx_build::place(ctx, p, &x, &y, &w, &h);
    ctx->widget_draw_present = 1;
    uint32_t style = VX_STYLE_PAINTED;
    if (ctx->widget_draw_option == 1) style |= VX_STYLE_SCROLL | VX_STYLE_HSCROLL;
    if (ctx->widget_frame_option != 0) style |= VX_STYLE_FRAME;
    VxWidget *made = vx_build::make(ctx, VxWidgetType::Draw, i, x, y, w, h, nullptr, style);
    if (made == nullptr) return vx_build::give_back(ctx, before);
    if (ctx->widget_draw_option == 1) vx_tk()->set_range(made, 0, 100);
    ctx->widget_entries[i].value.i = ctx->widget_draw_option;
    return i + 1;
}

// A draw widget's wheel goes to its value callback as one step up or
// down, its scroll bars move its canvas; a click calls its callbacks.
bool vx_widget_note_draw(WidgetContext *ctx, int index, int what, int value)
{
    if (what == VX_NOTE_WHEEL) {
        vx_widget_call_wheel(ctx, index, value > 0 ? 1 : -1);
        return false;
    }
    if (what == VX_NOTE_SCROLL) {
        vx_widget_draw_scroll(ctx, index, value);
        return false;
    }
    return what == VX_NOTE_CLICK;
}

void qqdcxid(PlotState *s, const int *xid, int *out)
{
    if (out == nullptr) return;
    *out = 0;
    const WidgetContext *ctx = s != nullptr ? s->widget_context : nullptr;
    if (ctx == nullptr || xid == nullptr) return;
    const int i = vx_widget_canvas_widget(ctx, *xid);
    if (i >= 0) *out = ctx->widget_entries[i].value.i == 1 ? 1 : 0;
}

namespace {

// setxid "WIDG"'s question to the widgets: the canvas of draw widget id.
VxDrawWidgetTarget draw_widget_target(PlotState *s, int id, int *handle, int *scrolled)
{
    const WidgetContext *ctx = s->widget_context;
    const int i = vx_widget_index(id);
    if (ctx == nullptr || i < 0 || i >= ctx->widget_count || ctx->widget_entries[i].kind != kWidgetDraw)
        return VxDrawWidgetTarget::NotDrawWidget;
    *handle = gwgxid(id);
    if (*handle == -1 || vx_ws_canvas_of(*handle) == nullptr) return VxDrawWidgetTarget::NoCanvas;
    qqdcxid(s, handle, scrolled);
    return VxDrawWidgetTarget::Canvas;
}

const bool g_draw_widget_registered = vx_register_draw_widget_lookup(draw_widget_target);

// The store's releasing step: the canvases of the entries that go.
void release_canvases_from(WidgetContext *ctx, int from) { vx_widget_release_canvases(ctx, from, 0); }

const bool g_releasing_registered = vx_widget_register_releasing(release_canvases_from);

} // namespace
