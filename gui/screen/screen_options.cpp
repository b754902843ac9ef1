// The screen windows' options: where the next window goes and how large it
// is (window, winsiz, winjus), its kind (wintyp), its buffering (x11mod),
// the background of screen plots (scrmod) and smoothed lines (linmod).
// They are stored in the thread's state; vxlini and the screen driver read
// them.
#include <algorithm>
#include <cstdio>
#include <cctype>
#include <climits>
#include <string_view>

#include "gui/screen/screen.h"
#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "platform/window_system.h"

namespace {

// Whether the first four characters of keyword name want, in any case.
bool vx_option_key_quiet(const char *keyword, const char *want)
{
    char key[5] = {};
    for (int i = 0; i < 4 && keyword[i] != '\0'; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(keyword[i])));
    return std::string_view(key) == want;
}

// A routine of the screen's outside windows on a file device: warning 56.
// Before a device is chosen the setting waits for a screen plot.
bool screen_or_none(PlotState *s)
{
    if (s->dev_code == DEV_NONE || vx_ops(s)->screen) return true;
    warnin(s, Warning::BadFileFormat);
    return false;
}

// Whether handle names a window (kind 1) or pixmap (kind 2) of the window
// system: a handle that names nothing is never drawn into.
bool outside_handle_valid(int kind, int handle)
{
    // The handle is the display's: setxid comes before vxlini, and is the
    // first use of the display then.
    vx_ws_choose();
    if (kind == 1) {
        VxWindow *w = vx_ws_adopt_window(handle);
        if (w == nullptr) return false;
        vx_ws_release_window(w);
        return true;
    }
    int32_t width = 0, height = 0;
    return vx_ws_pixmap_size(handle, &width, &height);
}

VxDrawWidgetLookup g_draw_widget_lookup = nullptr;

// setxid "WIDG": the plot goes to the canvas of draw widget id. An id that
// names no draw widget leaves the outside window as it was.
void set_draw_widget(PlotState *s, int id)
{
    int handle = -1, scrolled = 0;
    const VxDrawWidgetTarget target = g_draw_widget_lookup != nullptr
                                          ? g_draw_widget_lookup(s, id, &handle, &scrolled)
                                          : VxDrawWidgetTarget::NotDrawWidget;
    if (target == VxDrawWidgetTarget::NotDrawWidget) {
        warni1(s, Warning::BadParameter, id);
        return;
    }
    if (target == VxDrawWidgetTarget::NoCanvas) return;
    s->win_external_kind = 3;
    s->win_external_id = id;
    qqwext(s, WIN_ATTR_EXTERNAL_WINDOW, handle);
    qqwext(s, WIN_ATTR_EXTERNAL_SCROLLED, scrolled);
    if (s->win_x11_mode != 3) s->win_x11_mode = 0;
}

} // namespace

bool vx_register_draw_widget_lookup(VxDrawWidgetLookup lookup)
{
    g_draw_widget_lookup = lookup;
    return true;
}

void qqswincb(PlotState *s, WindowCallback fn) { vx_store_window_callback(vx_window_record(s), fn); }

extern "C" {

VXL_API void window(int x, int y, int width, int height)
{
    PlotState *s = jqqlev(0, 3, "window");
    if (s == nullptr) return;
    if (x < 0 || y < 0) {
        warni1(s, Warning::BadParameter, std::min(x, y));
        return;
    }
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, std::min(width, height));
        return;
    }
    s->win_place_mode = 1;
    s->win_justification = 0;
    s->win_user_pos_x = x;
    s->win_user_pos_y = y;
    s->win_user_width = width;
    s->win_user_height = height;
}

VXL_API void winsiz(int width, int height)
{
    PlotState *s = jqqlev(0, 3, "winsiz");
    if (s == nullptr) return;
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, std::min(width, height));
        return;
    }
    s->win_place_mode = 2;
    s->win_user_width = width;
    s->win_user_height = height;
}

VXL_API void winjus(const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "winjus");
    if (s == nullptr) return;
    const int i = jqqind(s, "RBOT+RTOP+LTOP+LBOT+CENT", 5, keyword);
    if (i == 0) return;
    s->win_justification = static_cast<uint8_t>(i);
    // A position given by window gives way to the justification.
    if (s->win_place_mode == 1) s->win_place_mode = 0;
}

VXL_API void wintyp(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "wintyp");
    if (s == nullptr) return;
    const int i = jqqind(s, "STAN+POPU", 2, keyword);
    if (i > 0) s->win_type = static_cast<uint8_t>(i - 1);
}

VXL_API void x11mod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "x11mod");
    if (s == nullptr) return;
    const int i = jqqind(s, "STOR+NOST+AUTO+PIXM", 4, keyword);
    if (i > 0) s->win_x11_mode = i - 1;
}

VXL_API void scrmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "scrmod");
    if (s == nullptr) return;
    // NORE is ERAS again.
    static constexpr uint8_t kModes[5] = {0, 1, 2, 0, 4};
    const int i = jqqind(s, "ERAS+NOER+REVE+NORE+AUTO", 5, keyword);
    if (i > 0) s->screen_mode_request = kModes[i - 1];
}

VXL_API void linmod(const char *keyword, const char *option)
{
    PlotState *s = jqqlev(1, 3, "linmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "OFF +ON  ", 2, keyword);
    if (i == 0) return;
    if (!vx_option_key(s, option, "SMOO")) return;
    qqwext(s, WIN_ATTR_LINE_SMOOTH, i);
}

// How the end of a screen plot ends: by winmod's mode, with winkey's key
// and winopt's delay. vxlini resets all three.
VXL_API void winmod(const char *keyword)
{
    PlotState *s = chkini("winmod");
    const int i = jqqind(s, "FULL+NOER+NONE+NOHO+DELA+NOMB", 6, keyword);
    if (i > 0) s->win_end_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void winkey(const char *keyword)
{
    PlotState *s = chkini("winkey");
    const int i = jqqind(s, "NONE+RETU+ESCA", 3, keyword);
    if (i > 0) s->win_close_key = static_cast<uint8_t>(i - 1);
}

VXL_API void winopt(int n, const char *unit)
{
    PlotState *s = chkini("winopt");
    if (n < 0) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    const char *u = unit != nullptr ? unit : "";
    int scale;
    if (vx_option_key_quiet(u, "DELA"))
        scale = 1000;
    else if (vx_option_key_quiet(u, "MDEL"))
        scale = 1;
    else {
        warnc1(s, Warning::BadParameter, u);
        return;
    }
    // The delay is kept in milliseconds in an int.
    if (n > INT_MAX / scale) {
        warni1(s, Warning::BadParameter, n);
        return;
    }
    s->win_delay = n * scale;
}

VXL_API void bufmod(const char *keyword, const char *option)
{
    PlotState *s = chkini("bufmod");
    const int i = jqqind(s, "OFF +ON  ", 2, keyword);
    if (i == 0) return;
    if (!vx_option_key(s, option, "SEND")) return;
    s->win_send_at_axis_end = i - 1;
}

VXL_API void winapp(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "winapp");
    if (s == nullptr) return;
    const int i = jqqind(s, "CONS+WIND", 2, keyword);
    if (i > 0) s->msg_windows_app = static_cast<uint8_t>(i - 1);
}

VXL_API void setxid(int id, const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "setxid");
    if (s == nullptr || !screen_or_none(s)) return;
    const int kind = jqqind(s, "NONE+WIND+PIXM+WIDG", 4, keyword) - 1;
    if (kind < 0) return;
    if (kind == 3) {
        set_draw_widget(s, id);
        return;
    }
    if (kind != 0 && !outside_handle_valid(kind, id)) {
        warni1(s, Warning::BadParameter, id);
        return;
    }
    s->win_external_kind = static_cast<uint8_t>(kind);
    s->win_external_id = id;
    qqwext(s, kind, id);
    // Only draw widgets scroll.
    qqwext(s, WIN_ATTR_EXTERNAL_SCROLLED, 0);
    // Outside windows are drawn double-buffered.
    if (s->win_x11_mode != 3) s->win_x11_mode = 0;
}

VXL_API int getxid(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "getxid");
    if (s == nullptr) return -1;
    if (!vx_ops(s)->screen) {
        warnin(s, Warning::BadFileFormat);
        return -1;
    }
    const int i = jqqind(s, "WIND+SCRE+PIXM", 3, keyword);
    if (i == 0) return -1;
    int value = -1;
    qqwxid(s, i - 1, &value);
    return value;
}

VXL_API char *getdsp(void)
{
    // One text per thread, so that a caller's copy is never overwritten
    // by another thread.
    thread_local char text[5];
    int kind = 0;
    qqwchk(&kind);
    std::snprintf(text, sizeof text, "%s", kind == 1 ? "XWIN" : "NONE");
    return text;
}

VXL_API void getscr(int *width, int *height)
{
    PlotState *s = jqqlev(0, 3, "getscr");
    if (s == nullptr) return;
    int w = 0, h = 0, bits = 0;
    qqwscr(s, &w, &h, &bits, 0);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

VXL_API void getwin(int *x, int *y, int *width, int *height)
{
    int v[4] = {0, 0, 0, 0};
    PlotState *s = jqqlev(1, 3, "getwin");
    if (s != nullptr && vx_ops(s)->screen) {
        int bits = 0;
        qqwscr(s, &v[0], &v[1], &bits, 2);
        qqwscr(s, &v[2], &v[3], &bits, 1);
    }
    int *out[4] = {x, y, width, height};
    for (int i = 0; i < 4; ++i)
        if (out[i] != nullptr) *out[i] = v[i];
}

VXL_API void wincbk(WindowCallback fn, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "wincbk");
    if (s == nullptr) return;
    const int i = jqqind(s, "SIZE+NOSI", 2, keyword);
    if (i == 0) return;
    qqswincb(s, i == 1 ? fn : nullptr);
}

} // extern "C"
