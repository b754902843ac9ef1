// The handler of a dialog's events (VxlWidget): the close box, size
// changes, the menu bar's commands and what the user does in the dialog's
// widgets; and the input held while a ready-made dialog waits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/widgets/widget_dialog.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"

namespace {

// The resize state of a dialog's main window: the size type of its last
// size change (-1 before any and after a finished resize), and whether a
// resize by the user is still to be reported. One per dialog: the dialogs
// of a thread by their level, each thread its own.
struct ResizeState {
    int size_old = -1;
    int resized = 0;
};
thread_local ResizeState t_resize[kWidgetLevels];

void show_help(WidgetContext *ctx, int m)
{
    const int l = ctx->widget_entries[m].level;
    if (l < 1 || l > kWidgetLevels || ctx->widget_level_help[l - 1] == nullptr) return;
    char *text = vx_widget_utf8(ctx->widget_level_help[l - 1]);
    char *title = vx_widget_utf8(ctx->widget_level_title[l - 1] != nullptr ? ctx->widget_level_title[l - 1] : u"");
    vx_tk_message_box(text, title, VX_BOX_OK);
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
            vx_dialog_ok(ctx, m);
            return;
        case WidgetPress::Cancel:
            ctx->widget_exit_on_close = 0;
            vx_dialog_destroy(ctx, m);
            return;
        case WidgetPress::Quit:
            vx_dialog_quit(ctx, m);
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

} // namespace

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
        if (ctx->widget_windows[m] != nullptr) vx_dialog_close(ctx, m);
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
        case kMenuQuit: vx_dialog_quit(ctx, m); return 0;
        case kMenuOk: vx_dialog_ok(ctx, m); return 0;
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
            open = ctx->widget_entries[i].kind == kWidgetMain && ctx->widget_ws_windows[i] == e.window;
        if (open) vx_ws_post(e);
    }
    held->clear();
}
