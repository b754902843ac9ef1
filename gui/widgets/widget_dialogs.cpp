// The life of a dialog: opening one (wgini) with its main widget and menu
// bar, sizing and showing it, the dialog loop of wgfin on the thread's own
// event queue, reawgt, doevnt, sendok, and what ends a dialog
// (gui/widgets/widget_dialog.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_dialog.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"

namespace {

// The screen, read once per process by the first qqInitApp of any thread.
// Every reader runs after its own thread's qqInitApp, whose call_once
// orders the reading after the writing.
struct ProcessValues {
    int32_t screen_width, screen_height, caption, frame_x, frame_y;
};
ProcessValues g_process{};
std::once_flag g_process_once;

int32_t default_width(const WidgetContext *ctx) { return vx_build::default_width(ctx); }

VxWindow *events_window(WidgetContext *ctx, int main_index)
{
    return ctx->widget_ws_windows[main_index];
}

[[noreturn]] void end_process()
{
    std::fflush(nullptr);
    _exit(0);
}

// Entry i's control is gone. A picture held by the control (value2 names
// the control) goes with it; any other value2 (a scale's value label
// keeps its maximum there) stays.
void forget_window(WidgetContext *ctx, int i)
{
    WidgetEntry &e = ctx->widget_entries[i];
    if (vx_widget_has(ctx, i, kTraitPicture) && ctx->widget_windows[i] != nullptr && e.value2.p == ctx->widget_windows[i])
        e.value2.p = nullptr;
    ctx->widget_windows[i] = nullptr;
}

// The closed dialogs' widgets, from index s on, lose their own colours.
void forget_own_colours(WidgetContext *ctx, int s)
{
    for (int i = s < 0 ? 0 : s; i < ctx->widget_count; ++i) ctx->widget_entries[i].colour_flags = 0;
}

VxWidget *make_menu_item(VxWidget *parent, const char *text, int32_t id)
{
    VxWidgetSpec spec{};
    spec.type = VxWidgetType::MenuItem;
    spec.parent = parent;
    spec.text = text;
    spec.id = id;
    return vx_tk()->create(&spec);
}

// The menu bar of a new dialog: "&Exit" with "&OK" and "&Quit", and "&Help".
void make_menus(WidgetContext *ctx, VxWidget *dialog)
{
    if (ctx->widget_menu_ok != 0 || ctx->widget_menu_quit != 0) {
        VxWidgetSpec spec{};
        spec.type = VxWidgetType::Menu;
        spec.parent = dialog;
        spec.text = "&Exit";
        VxWidget *popup = vx_tk()->create(&spec);
        if (ctx->widget_menu_ok != 0) make_menu_item(popup, "&OK", kMenuOk);
        if (ctx->widget_menu_quit != 0) make_menu_item(popup, "&Quit", kMenuQuit);
    }
    VxWidget *help = ctx->widget_menu_help != 0 ? make_menu_item(dialog, "&Help", kMenuHelp) : nullptr;
    if (ctx->widget_level >= 1 && ctx->widget_level <= kWidgetLevels) ctx->widget_help_items[ctx->widget_level - 1] = help;
}

// Sizing and showing the dialog of the current level.
void size_and_show(WidgetContext *ctx)
{
    const int m = vx_widget_main_of_level(ctx, ctx->widget_level);
    if (m < 0) return;
    WidgetEntry &main = ctx->widget_entries[m];
    LayoutFrame *f = vx_widget_frame(ctx, m);
    VxWidget *dialog = ctx->widget_windows[m];
    if (main.justify == 0 && ctx->widget_dialog_shown == 0 && f != nullptr) {
        ctx->widget_extent_x += ctx->widget_left_offset;
        ctx->widget_extent_y += ctx->widget_top_offset;
        const int l = ctx->widget_level;
        if (l >= 1 && l <= kWidgetLevels && ctx->widget_level_scroll[l - 1] != 0) {
            // A scrolling dialog keeps its size and scrolls over its content.
            vx_tk()->set_content_size(dialog, ctx->widget_extent_x, ctx->widget_extent_y);
            if (ctx->widget_dialog_shown == 0) vx_tk()->set_visible(dialog, true);
            ctx->widget_dialog_shown = 1;
            return;
        }
        // The client area is the dialog's extent; the window adds its frame.
        const int32_t width = ctx->widget_extent_x, height = ctx->widget_extent_y;
        const int32_t outer_w = width + 2 * g_process.frame_x;
        const int32_t outer_h = height + 2 * (g_process.frame_y + g_process.caption);
        if (ctx->widget_centre_active != 0) {
            f->x = (g_process.screen_width - outer_w) / 2;
            f->y = (g_process.screen_height - outer_h) / 2;
        }
        ctx->widget_extent_x = outer_w;
        ctx->widget_extent_y = outer_h;
        // The toolkit is given the client area; it adds its own frame.
        vx_tk()->set_rect(dialog, f->x, f->y, width, height);
    }
    if (ctx->widget_dialog_shown == 0) vx_tk()->set_visible(dialog, true);
    ctx->widget_dialog_shown = 1;
}

// Whether the loop of level's dialog has begun: wgfin keeps the number of
// widgets at that moment (at least the main widget) until a new dialog of
// that depth is opened.
bool loop_runs(const WidgetContext *ctx, int level)
{
    return level >= 1 && level <= kWidgetLevels && ctx->widget_level_base[level - 1] > 0;
}

// Closes the dialog of the current level (whatever already ended it, its
// windows go exactly once) and makes the enclosing one current again.
void end_level(WidgetContext *ctx)
{
    const int level = ctx->widget_level;
    const int m = vx_widget_main_of_level(ctx, level);
    if (m >= 0 && m < ctx->widget_count) {
        if (ctx->widget_windows[m] != nullptr) {
            vx_tk()->destroy(ctx->widget_windows[m]);
            for (int i = m; i < ctx->widget_count; ++i)
                if (i == m || ctx->widget_entries[i].level == level) forget_window(ctx, i);
        }
        vx_ws_close_window(events_window(ctx, m));
        ctx->widget_ws_windows[m] = nullptr;
        // The draw widgets' canvases go with the dialog, their kept
        // pictures with them.
        vx_widget_release_canvases(ctx, m, level);
    }
    ctx->widget_exit_on_close = 1;
    ctx->widget_level = level - 1 > 0 ? level - 1 : 0;
    ctx->widget_size_set = ctx->widget_position_set = 0;
    ctx->widget_focus = 0;
    const int nl = ctx->widget_level;
    forget_own_colours(ctx, nl > 0 && ctx->widget_level_base[nl - 1] > 0 ? ctx->widget_level_base[nl - 1] : 0);
    if (ctx->widget_level == 0) {
        ctx->widget_dialog_closed = 1;
        ctx->widget_dialog_window = nullptr;
        ctx->widget_dialog_frame = nullptr;
        vx_widget_end_fonts(ctx);
        return;
    }
    const int om = vx_widget_main_of_level(ctx, ctx->widget_level);
    if (om >= 0) ctx->widget_dialog_window = ctx->widget_windows[om];
    // The enclosing dialog's frame, when it scrolls; its scrolling was kept
    // with its level, so the setting of the next dialog stays as it is.
    const bool scrolls = ctx->widget_level_scroll[ctx->widget_level - 1] != 0;
    ctx->widget_dialog_frame = om >= 0 && scrolls ? ctx->widget_windows[om] : nullptr;
}

} // namespace

// A destruction while widget_exit_on_close is set ends the process, as
// closing the window in any way but an OK action does.
void vx_dialog_destroy(WidgetContext *ctx, int m)
{
    VxWidget *dialog = ctx->widget_windows[m];
    if (dialog == nullptr) return;
    vx_tk()->destroy(dialog);
    for (int i = m; i < ctx->widget_count; ++i)
        if (i == m || ctx->widget_entries[i].level == ctx->widget_entries[m].level) forget_window(ctx, i);
    // The loop of wgfin ends when it finds the window gone; no quit is
    // posted, so none is left over for a later wait of the thread.
    if (ctx->widget_exit_on_close != 0) end_process();
}

void vx_dialog_close(WidgetContext *ctx, int m)
{
    if (ctx->widget_entries[m].value2.i == 1) {
        qqSaveValues(ctx);
        ctx->widget_exit_on_close = 0;
    }
    vx_dialog_destroy(ctx, m);
}

void vx_dialog_ok(WidgetContext *ctx, int m)
{
    qqSaveValues(ctx);
    ctx->widget_exit_on_close = 0;
    vx_dialog_destroy(ctx, m);
}

void vx_dialog_quit(WidgetContext *ctx, int m)
{
    vx_dialog_close(ctx, m);
    end_process();
}

void qqInitApp(WidgetContext *ctx)
{
    // The ready-made dialogs need no wgini: the toolkit of a display is
    // opened here for them too.
    vx_tk_choose();
    std::call_once(g_process_once, [] {
        const VxScreenInfo info = vx_ws_screen_info();
        g_process = ProcessValues{info.width, info.height, info.caption, info.frame_x, info.frame_y};
    });
    if (ctx->widget_file_request_ready != 0) return;
    if (ctx->widget_title_set == 0) ctx->widget_title[0] = 0;
    if (ctx->widget_font_choice == kFontNone) vx_tk()->metrics(&ctx->widget_char_width, &ctx->widget_char_height);
    if (ctx->widget_size_set == 0) {
        ctx->widget_size_x = 20 * ctx->widget_char_width;
        ctx->widget_size_y = ctx->widget_char_height;
    }
    if (ctx->widget_position_set == 0) ctx->widget_x = ctx->widget_y = 0;
    // Clamped to the 16-bit fields: a spacing of thousands of characters
    // would not fit.
    const auto spacing = [](float space, int32_t unit) -> int16_t {
        const float px = space < -0.001f ? static_cast<float>(g_process.screen_width) * -space / 100.0f
                                         : space * static_cast<float>(unit);
        return static_cast<int16_t>(std::clamp(px, -32768.0f, 32767.0f));
    };
    ctx->widget_hspace_px = spacing(ctx->widget_hspace, ctx->widget_char_width);
    ctx->widget_vspace_px = spacing(ctx->widget_vspace, ctx->widget_char_height);
    ctx->widget_top_offset = ctx->widget_vspace_px;
    ctx->widget_left_offset = static_cast<int16_t>(ctx->widget_hspace_px / 2);
    // The file dialog's request is made by the file dialog itself; only its
    // readiness (which marks this context's first set-up) is kept.
    ctx->widget_file_request_ready = 1;
}

namespace {

// The store's closing step: the dialogs still open when none of their
// loops runs (opened and never run, or shown by reawgt only) end,
// innermost first; false, with nothing changed, while a dialog loop runs.
bool close_dialogs(WidgetContext *ctx)
{
    for (int l = 1; l <= ctx->widget_level && l <= kWidgetLevels; ++l)
        if (loop_runs(ctx, l)) return false;
    while (ctx->widget_level > 0) end_level(ctx);
    return true;
}

const bool g_closing_registered = vx_widget_register_closing(close_dialogs);

// The depth of a new dialog: 1 for the first one, and for one opened after
// every dialog has ended (the ended ones' widgets go then); one deeper for
// a dialog opened while one runs. 0 after the box.
int new_level(WidgetContext *ctx)
{
    if (ctx->widget_dialog_open == 0) return 1;
    if (ctx->widget_dialog_closed != 0 || ctx->widget_level == 0) {
        qqFreeWidgets(ctx, 0);
        ctx->widget_count = 0;
        ctx->widget_dialog_closed = 0;
        return 1;
    }
    const int l = ctx->widget_level;
    if (l > kWidgetLevels - 1) {
        qqShowError("Too many nested widgets", "wgini");
        return 0;
    }
    // Level l's loop has not begun (wgini again after reawgt): its
    // widgets stay, the new dialog starts after them.
    const int base = ctx->widget_level_base[l - 1] > 0 ? ctx->widget_level_base[l - 1] : ctx->widget_count;
    if (base < ctx->widget_count) {
        // An earlier dialog of this depth: its windows and data go.
        for (int i = base; i < ctx->widget_count; ++i) {
            if (ctx->widget_entries[i].kind == kWidgetMain) {
                vx_tk()->destroy(ctx->widget_windows[i]);
                vx_ws_close_window(events_window(ctx, i));
                ctx->widget_ws_windows[i] = nullptr;
            }
            forget_window(ctx, i);
        }
        qqFreeWidgets(ctx, base);
        ctx->widget_count = base;
    }
    return l + 1;
}

// The main widget of the new dialog of the current level in entry n, with
// layout k (1 VERT, 2 HORI, 3 FORM): the level's records start afresh,
// with the help text and title in force.
void take_main(WidgetContext *ctx, int n, int k)
{
    const int ls = ctx->widget_level - 1;
    qqSetWidget(ctx, 0, kWidgetMain);
    WidgetEntry &e = ctx->widget_entries[n];
    e.parent = 0;
    e.value2.i = ctx->widget_close_option;
    e.colour_flags = 0;
    if (ctx->widget_colour_set[0] != 0) e.colour_flags = 1;
    e.layout = static_cast<uint8_t>(k == 1 ? 1 : k == 2 ? 0 : 2);
    ctx->widget_level_main[ls] = n + 1;
    ctx->widget_level_base[ls] = 0;
    ctx->widget_level_width[ls] = ctx->widget_level_height[ls] = 0;
    ctx->widget_file_menu_made[ls] = 0;
    ctx->widget_level_scroll[ls] = ctx->widget_main_scroll != 0 ? 1 : 0;
    qqInitApp(ctx);
    ctx->widget_count = n + 1;
    ctx->widget_dialog_open = 1;
    ctx->widget_draw_present = 0;
    if (ctx->widget_help != nullptr) {
        std::free(ctx->widget_level_help[ls]);
        const int len = qqLengthUnicode(ctx->widget_help);
        ctx->widget_level_help[ls] = static_cast<char16_t *>(std::calloc(len + 1, sizeof(char16_t)));
        if (ctx->widget_level_help[ls] != nullptr) qqCopyUnicode(ctx->widget_level_help[ls], ctx->widget_help, len);
    }
    std::free(ctx->widget_level_title[ls]);
    ctx->widget_level_title[ls] = static_cast<char16_t *>(std::calloc(kWidgetTitle, sizeof(char16_t)));
    if (ctx->widget_level_title[ls] != nullptr)
        qqCopyUnicode(ctx->widget_level_title[ls], ctx->widget_title, kWidgetTitle - 1);
}

// The frame f of main widget e: its place (swgpos; a nested dialog below
// and right of the enclosing one's corner outer_x, outer_y), its size and
// where its first child goes. The window's size comes back in win_w, win_h.
void place_main(WidgetContext *ctx, WidgetEntry &e, LayoutFrame *f, int32_t outer_x, int32_t outer_y,
                int32_t *win_w, int32_t *win_h)
{
    if (ctx->widget_position_set != 0) {
        f->x = ctx->widget_x;
        f->y = ctx->widget_y;
    } else if (ctx->widget_level > 1) {
        f->x = outer_x + 3 * ctx->widget_extent_x / 4;
        f->y = outer_y + 2 * ctx->widget_extent_y / 3;
    }
    if (ctx->widget_size_set != 0 && ctx->widget_main_scroll == 0) {
        f->width = ctx->widget_size_x;
        f->height = ctx->widget_size_y;
        e.justify = 1;
    } else {
        f->width = default_width(ctx);
        f->height = ctx->widget_char_height;
        e.justify = 0;
    }
    if (e.layout != 2) {
        f->next_x = ctx->widget_left_offset;
        f->next_y = ctx->widget_top_offset;
    }
    ctx->widget_extent_x = ctx->widget_extent_y = 0;
    ctx->widget_dialog_shown = 0;
    *win_w = f->width;
    *win_h = f->height;
    if (ctx->widget_main_scroll != 0) {
        *win_w = ctx->widget_size_set != 0 ? ctx->widget_size_x : 2 * g_process.screen_width / 3;
        *win_h = ctx->widget_size_set != 0 ? ctx->widget_size_y : 2 * g_process.screen_height / 3;
    }
    ctx->widget_centre_active = ctx->widget_centre;
    if (ctx->widget_centre != 0) {
        f->x = (g_process.screen_width - *win_w) / 2;
        f->y = (g_process.screen_height - *win_h) / 2;
    }
}

// The windows of main widget n placed at f with a window of win_w x win_h:
// the events window, then the toolkit's dialog with its menu bar. False,
// with neither left, when the dialog cannot be had.
bool open_windows(WidgetContext *ctx, int n, const LayoutFrame *f, int32_t win_w, int32_t win_h)
{
    char *title = vx_widget_utf8(ctx->widget_title);
    VxWindowSpec ws{};
    ws.x = f->x;
    ws.y = f->y;
    // Never shown nor drawn into: a picture of the dialog's size (which a
    // huge font or swgsiz makes gigabytes) would serve nothing.
    ws.width = 1;
    ws.height = 1;
    ws.title = title != nullptr ? title : "";
    ws.shown = false;
    ws.handler = VxlWidget;
    ws.handler_param = reinterpret_cast<void *>(static_cast<intptr_t>(n));
    VxWindow *events = vx_ws_open(ws, 4);
    VxWidgetSpec spec{};
    spec.type = VxWidgetType::Dialog;
    spec.x = f->x;
    spec.y = f->y;
    spec.width = win_w;
    spec.height = win_h;
    spec.text = title != nullptr ? title : "";
    spec.style = ctx->widget_main_fixed != 0 ? VX_STYLE_FIXED_SIZE : 0u;
    if (ctx->widget_main_scroll != 0) spec.style |= VX_STYLE_SCROLL;
    spec.id = n + 1;
    spec.events = events;
    // After the display was lost the dialog lives on without input.
    const bool without_input = events == nullptr && vx_tk_display_lost();
    VxWidget *dialog = events != nullptr || without_input ? vx_tk()->create(&spec) : nullptr;
    std::free(title);
    if (dialog == nullptr) {
        vx_ws_close_window(events);
        return false;
    }
    ctx->widget_ws_windows[n] = events;
    ctx->widget_windows[n] = dialog;
    if ((ctx->widget_entries[n].colour_flags & 1) != 0) vx_tk()->set_colours(dialog, ctx->widget_colours[0], 0, 1);
    ctx->widget_dialog_window = dialog;
    // A scrolling dialog is its own frame: the toolkit scrolls it.
    ctx->widget_dialog_frame = ctx->widget_level_scroll[ctx->widget_level - 1] != 0 ? dialog : nullptr;
    vx_widget_show_background(ctx, dialog);
    make_menus(ctx, dialog);
    return true;
}

} // namespace

int wgini(const char *layout)
{
    WidgetContext *ctx = qqInitWidgets("wgini");
    if (ctx == nullptr || qqCheckSpace(ctx, 1) != 0) return -1;
    // The toolkit of a display is opened by the first dialog.
    vx_tk_choose();
    const int k = qqGetOptionIndex("VERT+HORI+FORM", 3, layout, "wgini");
    if (k == 0) return -1;
    const int level = new_level(ctx);
    if (level == 0) return -1;
    auto *f = static_cast<LayoutFrame *>(std::calloc(1, sizeof(LayoutFrame)));
    if (f == nullptr) {
        qqShowError("Not enough memory", "wgini");
        return -1;
    }
    // The enclosing frame's position, read before the level changes.
    int32_t outer_x = 0, outer_y = 0;
    if (level > 1) {
        const int om = vx_widget_main_of_level(ctx, level - 1);
        if (om >= 0 && vx_widget_frame(ctx, om) != nullptr) {
            outer_x = vx_widget_frame(ctx, om)->x;
            outer_y = vx_widget_frame(ctx, om)->y;
        }
    }
    ctx->widget_level = level;
    const int n = ctx->widget_count;
    take_main(ctx, n, k);
    WidgetEntry &e = ctx->widget_entries[n];
    e.value.p = f;
    int32_t win_w = 0, win_h = 0;
    place_main(ctx, e, f, outer_x, outer_y, &win_w, &win_h);
    if (!open_windows(ctx, n, f, win_w, win_h)) {
        // No window: the dialog is given up and the level stays as it was.
        qqShowError("Window cannot be created", "wgini");
        std::free(f);
        e.value.p = nullptr;
        ctx->widget_count = n;
        ctx->widget_level = level - 1;
        if (level == 1) ctx->widget_dialog_closed = 1;
        return -1;
    }
    if (ctx->widget_size_set != 0)
        f->width = ctx->widget_size_x - 2 * (ctx->widget_left_offset + g_process.frame_x);
    return ctx->widget_count;
}

void reawgt()
{
    WidgetContext *ctx = qqInitWidgets("reawgt");
    if (ctx == nullptr || qqCheckLevel(ctx) != 0) return;
    size_and_show(ctx);
}

void wgfin()
{
    WidgetContext *ctx = qqInitWidgets("wgfin");
    if (ctx == nullptr) return;
    // The level indexes the per-level arrays: anything outside 1..8 is no
    // open dialog. A level whose loop runs already (this is one of its
    // callbacks, or a wgfin after a refused wgini) has no wgini left for
    // this wgfin: its loop ends it, once.
    if (ctx->widget_dialog_open == 0 || ctx->widget_dialog_closed != 0 || ctx->widget_level < 1 ||
        ctx->widget_level > kWidgetLevels || loop_runs(ctx, ctx->widget_level)) {
        qqShowError("No call to wgini before", "wgfin");
        return;
    }
    const int level = ctx->widget_level;
    const int m = vx_widget_main_of_level(ctx, level);
    ctx->widget_level_base[level - 1] = ctx->widget_count;
    size_and_show(ctx);
    ctx->widget_size_set = ctx->widget_position_set = 0;
    // The loop: until the dialog's window is gone. With no input left (a
    // headless run without a script) the dialog ends as OK ends it.
    // The headless toolkit on a display (no toolkit plug-in, or the display
    // lost) gets no input: its dialog ends as an unscripted headless one.
    if (m >= 0 && vx_tk() == vx_tk_headless() && vx_ws_backend() != VxBackend::Headless) vx_dialog_ok(ctx, m);
    while (m >= 0 && ctx->widget_windows[m] != nullptr && ctx->widget_quit_posted == 0) {
        VxEvent e;
        const int got = vx_ws_get_event(&e, "wgfin");
        if (got == 1) {
            vx_ws_dispatch(e);
            continue;
        }
        if (got == 0) break;
        vx_dialog_ok(ctx, m);
    }
    ctx->widget_quit_posted = 0;
    // Dialogs that callbacks opened and never ran end with this one.
    while (ctx->widget_level > level) end_level(ctx);
    end_level(ctx);
}

void doevnt()
{
    PlotState *s = jqqlev(0, 3, "doevnt");
    if (s == nullptr) return;
    const WidgetContext *ctx = s->widget_context;
    const bool dialog = ctx != nullptr && ctx->widget_level > 0;
    const bool screen = s->plot_level > 0 && vx_ops(s)->screen;
    if (!dialog && !screen) return;
    if (vx_ws_has_input()) vx_ws_dispatch_pending();
}

void sendok()
{
    WidgetContext *ctx = qqInitWidgets("sendok");
    if (ctx == nullptr || ctx->widget_level < 1 || ctx->widget_dialog_closed != 0) return;
    qqSaveValues(ctx);
    ctx->widget_exit_on_close = 0;
    // Inside a drop-down list's selection the list stays until its own
    // handling is over: the loop of wgfin ends and closes the window then.
    if (ctx->widget_dlist_busy != 0) {
        ctx->widget_quit_posted = 1;
        return;
    }
    const int m = vx_widget_main_of_level(ctx, ctx->widget_level);
    if (m >= 0) vx_dialog_destroy(ctx, m);
}
