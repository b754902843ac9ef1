// Dialogs: opening one (wgini) with its main widget, base widgets (wgbas),
// the placement of every child in its parent, sizing and showing, the
// dialog loop of wgfin on the thread's own event queue, reawgt, doevnt,
// and the handler of a dialog's events (VxlWidget).
//
// A dialog is a toolkit widget of type Dialog. Its close box, its size
// changes and what the user does in its widgets arrive as events on a
// hidden window of the window system opened on the dialog's thread (the
// "events window"), whose handler is VxlWidget. The slot of a main widget
// in widget_saved_procs (main widgets are never subclassed) holds that
// window.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"

namespace {

// Menu commands of the dialog's menu bar. They are kept apart from widget
// indices (negative ids), so no widget can ever act as a menu entry.
constexpr int32_t kMenuQuit = -900, kMenuOk = -901, kMenuHelp = -999;

// The screen, read once per process by the first qqInitApp of any thread.
// Every reader runs after its own thread's qqInitApp, whose call_once
// orders the reading after the writing.
struct ProcessValues {
    int32_t screen_width, screen_height, caption, frame_x, frame_y;
};
ProcessValues g_process{};
std::once_flag g_process_once;

// The resize state of a dialog's main window: the size type of its last
// size change (-1 before any and after a finished resize), and whether a
// resize by the user is still to be reported. One per dialog: the dialogs
// of a thread by their level, each thread its own.
struct ResizeState {
    int size_old = -1;
    int resized = 0;
};
thread_local ResizeState t_resize[kWidgetLevels];

LayoutFrame *frame_of(WidgetContext *ctx, int index)
{
    return static_cast<LayoutFrame *>(ctx->widget_entries[index].value.p);
}

int32_t default_width(const WidgetContext *ctx) { return vx_build::default_width(ctx); }

VxWindow *events_window(WidgetContext *ctx, int main_index)
{
    return static_cast<VxWindow *>(ctx->widget_saved_procs[main_index]);
}

// The main widget that a widget belongs to: its level's.
int main_of_level(const WidgetContext *ctx, int level)
{
    if (level < 1 || level > kWidgetLevels) return -1;
    return ctx->widget_level_main[level - 1] - 1;
}

[[noreturn]] void end_process()
{
    std::fflush(nullptr);
    _exit(0);
}

long VxlWidget(VxWindow *w, const VxEvent &e, void *param);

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

// The closed dialogs' own background brushes, from index s on.
void release_brushes(WidgetContext *ctx, int s)
{
    for (int i = s < 0 ? 0 : s; i < ctx->widget_count; ++i) {
        if ((ctx->widget_entries[i].colour_flags & 1) != 0) ctx->widget_brushes[i] = 0;
        ctx->widget_entries[i].colour_flags = 0;
    }
}

// Closes the dialog of main widget m: its toolkit window goes (the
// widgets with it) and the loop of wgfin is told to end. A destruction
// while widget_exit_on_close is set ends the process, as closing the
// window in any way but an OK action does.
void destroy_dialog(WidgetContext *ctx, int m)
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

// The close box, or an OK or Quit action, on main widget m.
void close_main(WidgetContext *ctx, int m)
{
    if (ctx->widget_entries[m].value2.i == 1) {
        qqSaveValues(ctx);
        ctx->widget_exit_on_close = 0;
    }
    destroy_dialog(ctx, m);
}

void ok_action(WidgetContext *ctx, int m)
{
    qqSaveValues(ctx);
    ctx->widget_exit_on_close = 0;
    destroy_dialog(ctx, m);
}

void quit_action(WidgetContext *ctx, int m)
{
    close_main(ctx, m);
    end_process();
}

void show_help(WidgetContext *ctx, int m)
{
    const int l = ctx->widget_entries[m].level;
    if (l < 1 || l > kWidgetLevels || ctx->widget_level_help[l - 1] == nullptr) return;
    char *text = vx_widget_utf8(ctx->widget_level_help[l - 1]);
    char *title = vx_widget_utf8(ctx->widget_level_title[l - 1] != nullptr ? ctx->widget_level_title[l - 1] : u"");
    vx_tk()->message_box(text != nullptr ? text : "", title != nullptr ? title : "", VX_BOX_OK);
    std::free(text);
    std::free(title);
}

// What the user did in widget i: the kind's own handling of the dialog's
// events, else Tab, the mask check of typed text, what a press does to the
// dialog, and the kind's note.
void widget_event(WidgetContext *ctx, int m, int i, int note, int value)
{
    const WidgetKindOps &row = vx_widget_kind_of(ctx, i);
    if (row.event != nullptr) {
        row.event(ctx, i, note, value);
        return;
    }
    const int what = note & VX_NOTE_MASK;
    if (what == VX_NOTE_KEY && value == '\t') {
        ctx->widget_focus = i;
        vx_widget_tab(ctx, i, (note & VX_NOTE_SHIFT) != 0, kTraitTabStop);
        return;
    }
    const bool by_user = (note & VX_NOTE_BY_PROGRAM) == 0;
    if (by_user && what == VX_NOTE_UPDATE) {
        if ((row.traits & kTraitMasked) != 0) vx_widget_text_update(ctx, i);
        return;
    }
    if (by_user && (what == VX_NOTE_CLICK || what == VX_NOTE_RETURN)) {
        switch (row.press) {
        case WidgetPress::Ok:
            ctx->widget_dialog_result = 1;
            ok_action(ctx, m);
            return;
        case WidgetPress::Cancel:
            ctx->widget_exit_on_close = 0;
            destroy_dialog(ctx, m);
            return;
        case WidgetPress::Quit:
            quit_action(ctx, m);
            return;
        case WidgetPress::ReturnClicks:
            if (what == VX_NOTE_RETURN) note = VX_NOTE_CLICK;
            break;
        case WidgetPress::Note:
            break;
        }
    }
    vx_widget_note(ctx, i, note, value);
}

void size_event(WidgetContext *ctx, int m, const VxEvent &e)
{
    // The slot of the window's own level: a nested dialog may be current.
    const int l = ctx->widget_entries[m].level;
    if (l < 1 || l > kWidgetLevels) return;
    ResizeState &r = t_resize[l - 1];
    if (e.c == 1) {
        r.size_old = 1;
        return;
    }
    int32_t &sw = ctx->widget_level_width[l - 1], &sh = ctx->widget_level_height[l - 1];
    // Size kind: c 2 maximised, else restored.
    const int type = e.c == 2 ? 2 : 0;
    if (sw == 0 && sh == 0) {
        // The first size of this dialog: nothing of an earlier one counts.
        r = ResizeState{};
        sw = e.a;
        sh = e.b;
    } else if (sw != e.a || sh != e.b) {
        if (ctx->widget_entries[m].cb_table != nullptr) {
            if (type == 2 || r.size_old == 2) {
                vx_widget_call_resize(ctx, m, e.a, e.b);
                r.resized = 0;
            } else {
                r.resized = 1;
            }
        }
        sw = e.a;
        sh = e.b;
    }
    r.size_old = type;
}

// What a user does to a dialog (its window's creation, painting and end
// are the window system's own).
bool held_kind(VxEventKind k)
{
    return k == VxEventKind::Close || k == VxEventKind::Size || k == VxEventKind::ExitSizeMove ||
           k == VxEventKind::Widget;
}

long VxlWidget(VxWindow *, const VxEvent &e, void *param)
{
    WidgetContext *ctx = qqInitWidgets("wgini");
    if (ctx == nullptr) return 0;
    // The main widget's index travels as the handler's parameter.
    const int m = static_cast<int>(reinterpret_cast<intptr_t>(param));
    if (m < 0 || m >= ctx->widget_count || ctx->widget_entries[m].kind != kWidgetMain) return 0;
    // A ready-made dialog waits: the dialog's input waits with it.
    if (ctx->widget_held_input != nullptr && held_kind(e.kind)) {
        ctx->widget_held_input->push_back(e);
        return 0;
    }
    switch (e.kind) {
    case VxEventKind::Close:
        // A lost display ends the dialog as a close box would with CLOS
        // OK: the values last shown are kept and the process goes on.
        if (ctx->widget_windows[m] != nullptr && vx_tk_display_lost(true)) ctx->widget_entries[m].value2.i = 1;
        if (ctx->widget_windows[m] != nullptr) close_main(ctx, m);
        return 0;
    case VxEventKind::Size:
        size_event(ctx, m, e);
        return 0;
    case VxEventKind::ExitSizeMove: {
        const int l = ctx->widget_entries[m].level;
        if (l < 1 || l > kWidgetLevels) return 0;
        ResizeState &r = t_resize[l - 1];
        if (r.resized == 1 && ctx->widget_entries[m].cb_table != nullptr)
            vx_widget_call_resize(ctx, m, ctx->widget_level_width[l - 1], ctx->widget_level_height[l - 1]);
        r = ResizeState{};
        return 0;
    }
    case VxEventKind::Widget:
        if (ctx->widget_windows[m] == nullptr) return 0;
        switch (e.a) {
        case kMenuQuit: quit_action(ctx, m); return 0;
        case kMenuOk: ok_action(ctx, m); return 0;
        case kMenuHelp: show_help(ctx, m); return 0;
        default: break;
        }
        if (e.a >= 1 && e.a <= ctx->widget_count) widget_event(ctx, m, e.a - 1, e.b, e.c);
        ctx->widget_dlist_busy = 0;
        return 0;
    default:
        return 0;
    }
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
    const int m = main_of_level(ctx, ctx->widget_level);
    if (m < 0) return;
    WidgetEntry &main = ctx->widget_entries[m];
    LayoutFrame *f = frame_of(ctx, m);
    VxWidget *dialog = ctx->widget_windows[m];
    if (main.justify == 0 && ctx->widget_dialog_shown == 0 && f != nullptr) {
        ctx->widget_extent_x += ctx->widget_left_offset;
        ctx->widget_extent_y += ctx->widget_top_offset;
        const int l = ctx->widget_level;
        if (l >= 1 && l <= kWidgetLevels && ctx->widget_level_scroll[l - 1] != 0) {
            // A scrolling dialog keeps its size and scrolls over its content.
            if (vx_tk()->set_content_size != nullptr)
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
    const int m = main_of_level(ctx, level);
    if (m >= 0 && m < ctx->widget_count) {
        if (ctx->widget_windows[m] != nullptr) {
            vx_tk()->destroy(ctx->widget_windows[m]);
            for (int i = m; i < ctx->widget_count; ++i)
                if (i == m || ctx->widget_entries[i].level == level) forget_window(ctx, i);
        }
        vx_ws_close_window(events_window(ctx, m));
        ctx->widget_saved_procs[m] = nullptr;
        // The draw widgets' canvases go with the dialog, their kept
        // pictures with them.
        vx_widget_release_canvases(ctx, m, level);
    }
    ctx->widget_exit_on_close = 1;
    ctx->widget_level = level - 1 > 0 ? level - 1 : 0;
    ctx->widget_size_set = ctx->widget_position_set = 0;
    ctx->widget_focus = 0;
    const int nl = ctx->widget_level;
    release_brushes(ctx, nl > 0 && ctx->widget_level_base[nl - 1] > 0 ? ctx->widget_level_base[nl - 1] : 0);
    if (ctx->widget_level == 0) {
        ctx->widget_dialog_closed = 1;
        ctx->widget_dialog_window = nullptr;
        ctx->widget_dialog_frame = nullptr;
        vx_widget_end_fonts(ctx);
        return;
    }
    const int om = main_of_level(ctx, ctx->widget_level);
    if (om >= 0) ctx->widget_dialog_window = ctx->widget_windows[om];
    // The enclosing dialog's frame, when it scrolls; its scrolling was kept
    // with its level, so the setting of the next dialog stays as it is.
    const bool scrolls = ctx->widget_level_scroll[ctx->widget_level - 1] != 0;
    ctx->widget_dialog_frame = om >= 0 && scrolls ? ctx->widget_windows[om] : nullptr;
}

} // namespace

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
    if (ctx->widget_font_state == 0) vx_tk()->metrics(&ctx->widget_char_width, &ctx->widget_char_height);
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

void qqGetWidgetFrame(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h)
{
    WidgetEntry &parent = ctx->widget_entries[p];
    LayoutFrame *f = frame_of(ctx, p);
    const int32_t *mg = ctx->widget_margins;  // left, top, right, bottom
    if (parent.layout == 2) {
        *x = ctx->widget_x;
        *y = ctx->widget_y;
        if (parent.kind == kWidgetBase) {
            *x += f->x;
            *y += f->y;
        }
        *w = ctx->widget_size_x;
        *h = ctx->widget_size_y;
    } else {
        for (int i = ctx->widget_count - 2; i >= 1; --i) {
            const WidgetEntry &s = ctx->widget_entries[i];
            if (s.parent != p) continue;
            if (vx_widget_has(ctx, i, kTraitParent)) {
                const LayoutFrame *sf = frame_of(ctx, i);
                if (parent.layout == 1) f->next_y += sf->height;
                else f->next_x += sf->width;
            }
            break;
        }
        *x = f->next_x;
        *y = f->next_y;
        if (parent.layout == 1) {
            f->next_y += ctx->widget_vspace_px + *h + mg[1] + mg[3];
            *w = f->width;
        } else {
            *w = default_width(ctx);
            f->next_x += ctx->widget_hspace_px + *w + mg[0] + mg[2];
            if (p != 0) {
                const int g = static_cast<int>(parent.parent);
                if (g >= 0 && g < ctx->widget_count && ctx->widget_entries[g].layout == 1) {
                    LayoutFrame *gf = frame_of(ctx, g);
                    const int32_t below = *y + *h + ctx->widget_vspace_px + mg[1] + mg[3];
                    if (gf != nullptr && gf->next_y < below) gf->next_y = below;
                }
            }
        }
    }
    *x += mg[0];
    *y += mg[1];
    if (ctx->widget_extent_x < *x + *w + mg[2]) ctx->widget_extent_x = *x + *w + mg[2];
    if (ctx->widget_extent_y < *y + *h + mg[3]) ctx->widget_extent_y = *y + *h + mg[3];
    if (parent.justify != 0) return;
    if (parent.layout == 1) {
        f->height += ctx->widget_vspace_px + *h;
    } else if (parent.layout == 0) {
        f->width += ctx->widget_hspace_px + *w;
    } else {
        const int32_t hh = ctx->widget_y + ctx->widget_size_y + ctx->widget_vspace_px;
        const int32_t ww = ctx->widget_x + ctx->widget_size_x + ctx->widget_hspace_px;
        if (f->height < hh) f->height = hh;
        if (f->width < ww) f->width = ww;
    }
}

VxWidget *vx_widget_create(WidgetContext *ctx, VxWidgetType type, int index, int x, int y, int w, int h,
                           const char *utf8, uint32_t style)
{
    VxWidgetSpec spec{};
    spec.type = type;
    spec.parent = ctx->widget_dialog_window;
    spec.x = x;
    spec.y = y;
    spec.width = w;
    spec.height = h;
    spec.text = utf8;
    spec.style = style;
    spec.id = index + 1;
    VxWidget *made = vx_tk()->create(&spec);
    ctx->widget_windows[index] = made;
    WidgetEntry &e = ctx->widget_entries[index];
    e.width = w;
    e.height = h;
    if (made != nullptr && e.colour_flags != 0)
        vx_tk()->set_colours(made, ctx->widget_bg_colours[index], ctx->widget_fg_colours[index], e.colour_flags);
    return made;
}

bool vx_widget_close_dialogs(WidgetContext *ctx)
{
    for (int l = 1; l <= ctx->widget_level && l <= kWidgetLevels; ++l)
        if (loop_runs(ctx, l)) return false;
    while (ctx->widget_level > 0) end_level(ctx);
    return true;
}

std::vector<VxEvent> *vx_widget_hold_input(WidgetContext *ctx, std::vector<VxEvent> *store)
{
    std::vector<VxEvent> *outer = ctx->widget_held_input;
    ctx->widget_held_input = store;
    return outer;
}

void vx_widget_release_input(WidgetContext *ctx, std::vector<VxEvent> *outer)
{
    std::vector<VxEvent> *held = ctx->widget_held_input;
    ctx->widget_held_input = outer;
    if (held == nullptr) return;
    for (const VxEvent &e : *held) {
        // Only to a dialog's window that is still open.
        bool open = false;
        for (int i = 0; i < ctx->widget_count && !open; ++i)
            open = ctx->widget_entries[i].kind == kWidgetMain && ctx->widget_saved_procs[i] == e.window;
        if (open) vx_ws_post(e);
    }
    held->clear();
}

int wgini(const char *layout)
{
    WidgetContext *ctx = qqInitWidgets("wgini");
    if (ctx == nullptr || qqCheckSpace(ctx, 1) != 0) return -1;
    // The toolkit of a display is opened by the first dialog.
    vx_tk_choose();
    const int k = qqGetOptionIndex("VERT+HORI+FORM", 3, layout, "wgini");
    if (k == 0) return -1;
    int level;
    if (ctx->widget_dialog_open == 0) {
        level = 1;
    } else if (ctx->widget_dialog_closed != 0 || ctx->widget_level == 0) {
        qqFreeWidgets(ctx, 0);
        ctx->widget_count = 0;
        level = 1;
        ctx->widget_dialog_closed = 0;
    } else {
        const int l = ctx->widget_level;
        if (l > kWidgetLevels - 1) {
            qqShowError("Too many nested widgets", "wgini");
            return -1;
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
                    ctx->widget_saved_procs[i] = nullptr;
                }
                forget_window(ctx, i);
            }
            qqFreeWidgets(ctx, base);
            ctx->widget_count = base;
        }
        level = l + 1;
    }
    auto *f = static_cast<LayoutFrame *>(std::calloc(1, sizeof(LayoutFrame)));
    if (f == nullptr) {
        qqShowError("Not enough memory", "wgini");
        return -1;
    }
    // The enclosing frame's position, read before the level changes.
    int32_t outer_x = 0, outer_y = 0;
    if (level > 1) {
        const int om = main_of_level(ctx, level - 1);
        if (om >= 0 && frame_of(ctx, om) != nullptr) {
            outer_x = frame_of(ctx, om)->x;
            outer_y = frame_of(ctx, om)->y;
        }
    }
    ctx->widget_level = level;
    const int n = ctx->widget_count;
    const int ls = level - 1;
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
    e.value.p = f;
    if (ctx->widget_position_set != 0) {
        f->x = ctx->widget_x;
        f->y = ctx->widget_y;
    } else if (level > 1) {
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
    int32_t win_w = f->width, win_h = f->height;
    if (ctx->widget_main_scroll != 0) {
        win_w = ctx->widget_size_set != 0 ? ctx->widget_size_x : 2 * g_process.screen_width / 3;
        win_h = ctx->widget_size_set != 0 ? ctx->widget_size_y : 2 * g_process.screen_height / 3;
    }
    ctx->widget_centre_active = ctx->widget_centre;
    if (ctx->widget_centre != 0) {
        f->x = (g_process.screen_width - win_w) / 2;
        f->y = (g_process.screen_height - win_h) / 2;
    }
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
        // No window: the dialog is given up and the level stays as it was.
        vx_ws_close_window(events);
        qqShowError("Window cannot be created", "wgini");
        std::free(f);
        e.value.p = nullptr;
        ctx->widget_count = n;
        ctx->widget_level = level - 1;
        if (level == 1) ctx->widget_dialog_closed = 1;
        return -1;
    }
    ctx->widget_saved_procs[n] = events;
    ctx->widget_windows[n] = dialog;
    if ((e.colour_flags & 1) != 0) vx_tk()->set_colours(dialog, ctx->widget_colours[0], 0, 1);
    ctx->widget_dialog_window = dialog;
    // A scrolling dialog is its own frame: the toolkit scrolls it.
    ctx->widget_dialog_frame = ctx->widget_level_scroll[ls] != 0 ? dialog : nullptr;
    vx_widget_show_background(ctx, dialog);
    make_menus(ctx, dialog);
    if (ctx->widget_size_set != 0)
        f->width = ctx->widget_size_x - 2 * (ctx->widget_left_offset + g_process.frame_x);
    return ctx->widget_count;
}

int wgbas(int ip, const char *layout)
{
    WidgetContext *ctx = qqInitWidgets("wgbas");
    if (ctx == nullptr) return -1;
    const int p = vx_widget_index(ip);
    if (qqCheckParent(ctx, p) != 0 || qqCheckSpace(ctx, 1) != 0) return -1;
    const int k = qqGetOptionIndex("VERT+HORI+FORM", 3, layout, "wgbas");
    if (k == 0) return -1;
    auto *f = static_cast<LayoutFrame *>(std::calloc(1, sizeof(LayoutFrame)));
    if (f == nullptr) {
        qqShowError("Not enough memory", "wgbas");
        return -1;
    }
    const int n = ctx->widget_count;
    qqSetWidget(ctx, p, kWidgetBase);
    WidgetEntry &e = ctx->widget_entries[n];
    e.colour_flags = 0;
    e.layout = static_cast<uint8_t>(k == 1 ? 1 : k == 2 ? 0 : 2);
    e.value.p = f;
    WidgetEntry &parent = ctx->widget_entries[p];
    LayoutFrame *pf = frame_of(ctx, p);
    if (parent.layout == 2) {
        f->x = ctx->widget_x;
        f->y = ctx->widget_y;
        if (parent.kind == kWidgetBase) {
            f->x += pf->x;
            f->y += pf->y;
        }
        f->width = ctx->widget_size_x;
        f->height = ctx->widget_size_y;
        e.justify = 1;
    } else {
        for (int i = n - 1; i >= 1; --i) {
            const WidgetEntry &s = ctx->widget_entries[i];
            if (s.parent != p) continue;
            if (vx_widget_has(ctx, i, kTraitParent)) {
                const LayoutFrame *sf = frame_of(ctx, i);
                if (parent.layout == 1) pf->next_y += ctx->widget_vspace_px + sf->height;
                else pf->next_x += ctx->widget_hspace_px + sf->width;
            }
            break;
        }
        f->x = pf->next_x;
        f->y = pf->next_y;
        f->width = default_width(ctx);
        f->height = 0;
        e.justify = 0;
    }
    f->next_x = f->x;
    f->next_y = f->y;
    ctx->widget_count = n + 1;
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
    const int m = main_of_level(ctx, level);
    ctx->widget_level_base[level - 1] = ctx->widget_count;
    size_and_show(ctx);
    ctx->widget_size_set = ctx->widget_position_set = 0;
    // The loop: until the dialog's window is gone. With no input left (a
    // headless run without a script) the dialog ends as OK ends it.
    // The headless toolkit on a display (no toolkit plug-in, or the display
    // lost) gets no input: its dialog ends as an unscripted headless one.
    if (m >= 0 && vx_tk() == vx_tk_headless() && vx_ws_backend() != VxBackend::Headless) ok_action(ctx, m);
    while (m >= 0 && ctx->widget_windows[m] != nullptr && ctx->widget_quit_posted == 0) {
        VxEvent e;
        const int got = vx_ws_get_event(&e, "wgfin");
        if (got == 1) {
            vx_ws_dispatch(e);
            continue;
        }
        if (got == 0) break;
        ok_action(ctx, m);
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
    const bool screen = s->plot_level > 0 && s->dev_code <= 100;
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
    const int m = main_of_level(ctx, ctx->widget_level);
    if (m >= 0) destroy_dialog(ctx, m);
}
