// The ready-made dialogs: message boxes (msgbox, dwgmsg), a yes/no
// question (dwgbut), the file dialog (dwgfil), a text (dwgtxt) and a choice
// from a list (dwglis), and whether the last input dialog was cancelled
// (dwgerr). None needs wgini; each runs modally on the calling thread and
// may be called from a widget callback while a dialog runs.
//
// dwgtxt and dwglis build a small window of their own from the toolkit's
// controls: three entries appended to the widget table for the time of
// their loop (the text field or list, OK and Cancel), whose events reach
// the window's own handler on the thread's queue.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_events.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"

namespace {

constexpr int kBufferUnits = 256;

std::string utf8_of(const char16_t *text)
{
    char *u = vx_widget_utf8(text != nullptr ? text : u"");
    std::string out = u != nullptr ? u : "";
    std::free(u);
    return out;
}

// The caption of every ready-made dialog: the title of swgtit, or none.
std::string caption_of(WidgetContext *ctx)
{
    if (ctx->widget_title_set == 0) ctx->widget_title[0] = 0;
    return utf8_of(ctx->widget_title);
}

// The lines of a text split at the item separator.
std::vector<std::u16string> lines_of(const WidgetContext *ctx, const char16_t *text)
{
    std::vector<std::u16string> lines(1);
    for (const char16_t *p = text; p != nullptr && *p != 0; ++p) {
        if (*p == static_cast<char16_t>(ctx->widget_separator)) lines.emplace_back();
        else lines.back().push_back(*p);
    }
    return lines;
}

int32_t ask(const std::string &text, const std::string &caption, int32_t buttons, int32_t flags)
{
    return vx_tk_message_box(text.c_str(), caption.c_str(), buttons | flags);
}

// A message box of a converted text whose separators break lines.
int32_t show_box(WidgetContext *ctx, const char *text, int32_t buttons, int32_t flags)
{
    char16_t *wide = qqGetUnicode(ctx, text != nullptr ? text : "", ctx->widget_coding);
    if (wide == nullptr) return -1;
    for (char16_t *p = wide; *p != 0; ++p)
        if (*p == static_cast<char16_t>(ctx->widget_separator)) *p = u'\n';
    const std::string t = utf8_of(wide);
    std::free(wide);
    if (ctx->widget_dialog_topmost != 0) flags |= VX_BOX_TOPMOST;
    return ask(t, caption_of(ctx), buttons, flags);
}

void message(const char *name, const char *text)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr) return;
    qqInitApp(ctx);
    show_box(ctx, text, VX_BOX_OK, 0);
}

// ---- The window of dwgtxt and dwglis ------------------------------------------

struct Ready {
    WidgetContext *ctx;
    int base;           // the first of the three entries
    VxWidget *dialog;
    bool done;
    // The text field, kept here: a running dialog that ends meanwhile
    // forgets the controls of its level, these among them.
    VxWidget *field;
};

void finish(Ready &r, bool ok)
{
    WidgetContext *ctx = r.ctx;
    if (ok) {
        // The text typed so far is the answer.
        WidgetEntry &field = ctx->widget_entries[r.base];
        if (field.kind == kWidgetDialogText && field.value.p != nullptr) {
            auto *buf = static_cast<char16_t *>(field.value.p);
            const int32_t len = vx_tk()->get_text(r.field, nullptr, 0);
            std::string text(static_cast<std::size_t>(std::max(len, 0)) + 1, '\0');
            vx_tk()->get_text(r.field, text.data(), len + 1);
            if (char16_t *wide = vx_widget_from_utf8(text.c_str()); wide != nullptr) {
                buf[0] = 0;
                qqCopyUnicode(buf, wide, kBufferUnits);
                std::free(wide);
            }
        }
        ctx->widget_dialog_result = 1;
    }
    ctx->widget_exit_on_close = 0;
    r.done = true;
}

long ReadyProc(VxWindow *, const VxEvent &e, void *param)
{
    auto &r = *static_cast<Ready *>(param);
    WidgetContext *ctx = r.ctx;
    if (r.done) return 0;
    if (e.kind == VxEventKind::Close) {
        // The close box: cancelled, and the end of the process while a
        // dialog's close box ends it.
        r.done = true;
        if (ctx->widget_exit_on_close != 0) {
            std::fflush(nullptr);
            _Exit(0);
        }
        return 0;
    }
    if (e.kind != VxEventKind::Widget) return 0;
    const int i = e.a - 1;
    if (i < r.base || i > r.base + 2) return 0;
    const int what = e.b & VX_NOTE_MASK;
    const bool by_user = (e.b & VX_NOTE_BY_PROGRAM) == 0;
    const uint8_t kind = ctx->widget_entries[i].kind;
    if (what == VX_NOTE_KEY && e.c == '\t') {
        const int to = r.base + ((i - r.base + ((e.b & VX_NOTE_SHIFT) != 0 ? 2 : 1)) % 3);
        vx_tk()->focus(ctx->widget_windows[to]);
        return 0;
    }
    // Escape anywhere in the window cancels.
    if (by_user && what == VX_NOTE_KEY && e.c == VX_KEY_ESCAPE) {
        finish(r, false);
        return 0;
    }
    // Return on a button presses it.
    const bool pressed = what == VX_NOTE_CLICK || what == VX_NOTE_RETURN || (what == VX_NOTE_KEY && e.c == VX_KEY_RETURN);
    if (by_user && pressed) {
        if (kind == kWidgetDialogOk || (what == VX_NOTE_RETURN && (kind == kWidgetDialogText || kind == kWidgetList))) {
            finish(r, true);
            return 0;
        }
        if (kind == kWidgetDialogCancel) {
            finish(r, false);
            return 0;
        }
    }
    if (by_user && what == VX_NOTE_SELECT && kind == kWidgetList) ctx->widget_entries[i].value.i = e.c + 1;
    return 0;
}

VxWidget *control(VxWidget *dialog, VxWidgetType type, int32_t id, int x, int y, int w, int h, const char *text,
                  uint32_t style)
{
    VxWidgetSpec spec{};
    spec.type = type;
    spec.parent = dialog;
    spec.x = x;
    spec.y = y;
    spec.width = w;
    spec.height = h;
    spec.text = text;
    spec.style = style;
    spec.id = id;
    return vx_tk()->create(&spec);
}

// What a ready-made input dialog is made of.
struct Input {
    const char *name;
    std::vector<std::u16string> label;
    int body_lines;                  // the field's or list's lines
    const char16_t *text = nullptr;  // dwgtxt: the default
    const vx_build::ItemList *items = nullptr;
    int sel = 0;                     // dwglis: the preselected item
};

// Where an input dialog's window and controls go: the window centred on
// the screen, the controls in its client area of width x height.
struct ReadyLayout {
    int x, y, width, height;
    int W, left, top, vspace, lh, cw;
};

ReadyLayout ready_layout(const WidgetContext *ctx, const Input &in)
{
    const VxScreenInfo screen = vx_ws_screen_info();
    ReadyLayout g{};
    g.lh = ctx->widget_char_height;
    g.cw = ctx->widget_char_width;
    g.W = vx_build::default_width(ctx);
    const int k = static_cast<int>(in.label.size()) - 1;
    g.left = ctx->widget_left_offset;
    g.top = ctx->widget_top_offset;
    g.vspace = ctx->widget_vspace_px;
    g.width = g.W + 2 * g.left;
    g.height = g.lh * (k + in.body_lines + (in.items != nullptr ? 2 : 5)) + 2 * g.top + g.vspace;
    const int outer_w = g.width + 2 * screen.frame_x, outer_h = g.height + 2 * (screen.frame_y + screen.caption);
    g.x = std::max(0, (screen.width - outer_w) / 2);
    g.y = std::max(0, (screen.height - outer_h) / 2);
    return g;
}

// The window of r (its events window, then the toolkit's dialog); null
// after the box, with neither left.
VxWindow *open_ready(WidgetContext *ctx, const Input &in, const ReadyLayout &g, Ready &r)
{
    const std::string title = caption_of(ctx);
    VxWindowSpec ws{};
    ws.x = g.x;
    ws.y = g.y;
    // Its events only: never shown nor drawn into (see wgini).
    ws.width = 1;
    ws.height = 1;
    ws.title = title.c_str();
    ws.shown = false;
    ws.handler = ReadyProc;
    ws.handler_param = &r;
    VxWindow *events = vx_ws_open(ws, 4);
    VxWidgetSpec ds{};
    ds.type = VxWidgetType::Dialog;
    ds.x = g.x;
    ds.y = g.y;
    ds.width = g.width;
    ds.height = g.height;
    ds.text = title.c_str();
    ds.events = events;
    r.dialog = events != nullptr ? vx_tk()->create(&ds) : nullptr;
    if (r.dialog == nullptr) {
        vx_ws_close_window(events);
        qqShowError("Window cannot be created", in.name);
        return nullptr;
    }
    return events;
}

// The label's lines, then the three entries (on the level now running, if
// any) with their controls: the text field or list, OK and Cancel. False
// when the field's buffer cannot be had.
bool make_ready_entries(WidgetContext *ctx, const Input &in, const ReadyLayout &g, Ready &r)
{
    int ly = g.top;
    for (const std::u16string &line : in.label) {
        control(r.dialog, VxWidgetType::Label, 0, g.left, ly, g.W, g.lh, utf8_of(line.c_str()).c_str(), 0);
        ly += g.lh;
    }
    const int base = r.base;
    VxWidget *body;
    int oky;
    if (in.items == nullptr) {
        auto *buf = static_cast<char16_t *>(std::calloc(kBufferUnits + 1, sizeof(char16_t)));
        if (buf == nullptr) return false;
        qqCopyUnicode(buf, in.text, kBufferUnits);
        qqSetWidget(ctx, 0, kWidgetDialogText);
        ctx->widget_entries[base].value.p = buf;
        ctx->widget_entries[base].value2.i = 0;
        body = control(r.dialog, VxWidgetType::TextField, base + 1, g.left, ly + g.vspace, g.W, g.lh * 3 / 2,
                       utf8_of(buf).c_str(), VX_STYLE_FRAME);
        oky = ly + g.vspace + static_cast<int>(2.5 * g.lh);
    } else {
        qqSetWidget(ctx, 0, kWidgetList);
        ctx->widget_entries[base].value.i = in.sel;
        const int rows = in.body_lines;
        body = control(r.dialog, VxWidgetType::List, base + 1, g.left, ly + g.vspace, g.W, rows * g.lh, nullptr,
                       VX_STYLE_FRAME | (in.items->size() >= rows ? VX_STYLE_SCROLL : 0u));
        oky = ly + g.vspace + rows * g.lh;
    }
    ctx->widget_windows[base] = body;
    if (in.items == nullptr) r.field = body;
    ctx->widget_entries[base].width = g.W;
    ctx->widget_count = base + 1;
    qqSetWidget(ctx, 0, kWidgetDialogOk);
    ctx->widget_entries[base + 1].value.i = 0;
    ctx->widget_windows[base + 1] = control(r.dialog, VxWidgetType::PushButton, base + 2, g.cw + g.left, oky,
                                            8 * g.cw, static_cast<int>(1.5 * g.lh), "OK", 0);
    ctx->widget_count = base + 2;
    qqSetWidget(ctx, 0, kWidgetDialogCancel);
    ctx->widget_entries[base + 2].value.i = 0;
    ctx->widget_windows[base + 2] = control(r.dialog, VxWidgetType::PushButton, base + 3, g.left + g.W - 9 * g.cw,
                                            oky, 8 * g.cw, static_cast<int>(1.5 * g.lh), "Cancel", 0);
    ctx->widget_count = base + 3;
    if (in.items != nullptr) {
        vx_tk()->set_items(body, in.items->items.data(), in.items->size());
        vx_tk()->set_selection(body, in.sel - 1);
    }
    return true;
}

// The loop of r's window until OK, Cancel or its close box; whether it
// ended with OK.
bool wait_ready(WidgetContext *ctx, const Input &in, Ready &r)
{
    // OK and Cancel clear widget_exit_on_close as a dialog's OK does; the
    // flag is the running dialogs' (or the next one's), so it comes back.
    const uint8_t exit_on_close = ctx->widget_exit_on_close;
    ctx->widget_dialog_result = 0;
    const bool on_display = vx_tk() != vx_tk_headless() || vx_ws_backend() == VxBackend::Headless;
    if (!on_display) finish(r, true);
    while (!r.done) {
        VxEvent e;
        const int got = vx_ws_get_event(&e, in.name);
        if (got == 1) {
            vx_ws_dispatch(e);
            continue;
        }
        // No input left (an unscripted headless run): the dialog ends as
        // OK ends it, with what it shows.
        if (got == -1) finish(r, true);
        else break;
    }
    ctx->widget_exit_on_close = exit_on_close;
    return ctx->widget_dialog_result == 1;
}

// Runs the window of an input dialog; the result (1 OK, 0 cancelled) and
// the field's text or the list's choice in *text or *choice. False when the
// window cannot be made (after the box).
bool run_input(WidgetContext *ctx, const Input &in, char16_t *text, int *choice)
{
    qqInitApp(ctx);
    if (qqCheckSpace(ctx, 3) != 0) return false;
    const ReadyLayout g = ready_layout(ctx, in);
    Ready r{ctx, ctx->widget_count, nullptr, false, nullptr};
    VxWindow *events = open_ready(ctx, in, g, r);
    if (events == nullptr) return false;
    const int base = r.base;
    const int saved_focus = ctx->widget_focus;
    if (!make_ready_entries(ctx, in, g, r)) {
        vx_tk()->destroy(r.dialog);
        vx_ws_close_window(events);
        qqShowError("Not enough memory", in.name);
        return false;
    }
    vx_tk()->focus(ctx->widget_windows[in.items == nullptr ? base : base + 1]);
    vx_tk()->set_rect(r.dialog, g.x, g.y, g.width, g.height);
    vx_tk()->set_visible(r.dialog, true);
    // The running dialogs wait for the answer: a callback of theirs could
    // end them or open one that reuses these entries.
    std::vector<VxEvent> held;
    std::vector<VxEvent> *outer_held = vx_widget_hold_input(ctx, &held);
    const bool ok = wait_ready(ctx, in, r);
    if (ok && in.items == nullptr) qqCopyUnicode(text, static_cast<char16_t *>(ctx->widget_entries[base].value.p), kBufferUnits);
    if (ok && choice != nullptr) *choice = ctx->widget_entries[base].value.i;
    vx_tk()->destroy(r.dialog);
    vx_ws_close_window(events);
    if (in.items == nullptr) std::free(ctx->widget_entries[base].value.p);
    for (int i = base; i < base + 3; ++i) {
        ctx->widget_entries[i].value.p = nullptr;
        ctx->widget_windows[i] = nullptr;
    }
    ctx->widget_count = base;
    ctx->widget_focus = saved_focus;
    ctx->widget_dialog_cancelled = ok ? 0 : 1;
    vx_widget_release_input(ctx, outer_held);
    return true;
}

} // namespace

extern "C" {

VXL_API void msgbox(const char *text) { message("msgbox", text); }

VXL_API void dwgmsg(const char *text) { message("dwgmsg", text); }

VXL_API int dwgbut(const char *text, int def)
{
    WidgetContext *ctx = qqInitWidgets("dwgbut");
    if (ctx == nullptr || text == nullptr) return -1;
    qqInitApp(ctx);
    const int32_t answer = show_box(ctx, text, VX_BOX_YES_NO, def == 1 ? 0 : VX_BOX_DEFAULT_SECOND);
    if (answer < 0) return -1;
    return answer == VX_ANSWER_YES ? 1 : 0;
}

VXL_API char *dwgfil(const char *label, const char *file, const char *mask)
{
    WidgetContext *ctx = qqInitWidgets("dwgfil");
    if (ctx == nullptr) return nullptr;
    auto *name = static_cast<char16_t *>(std::calloc(kBufferUnits + 1, sizeof(char16_t)));
    if (name == nullptr) {
        qqShowError("Not enough memory", "dwgfil");
        return nullptr;
    }
    char16_t *wfile = qqGetUnicode(ctx, file != nullptr ? file : "", ctx->widget_coding);
    char16_t *wmask = wfile != nullptr ? qqGetUnicode(ctx, mask != nullptr ? mask : "", ctx->widget_coding) : nullptr;
    char16_t *wlabel = wmask != nullptr ? qqGetUnicode(ctx, label != nullptr ? label : "", ctx->widget_coding) : nullptr;
    char *result = nullptr;
    if (wlabel != nullptr) {
        qqCopyUnicode(name, wfile, kBufferUnits);
        qqInitApp(ctx);
        const std::vector<char> filters = vx_widget_file_filter(wmask, ctx->widget_mask_option);
        // A running dialog owns the file dialog; outside one it has none.
        VxWidget *owner = ctx->widget_level > 0 && ctx->widget_dialog_closed == 0 ? ctx->widget_dialog_window : nullptr;
        // The label is the file dialog's title.
        const int chosen = qqGetFile(ctx, owner, name, filters.data(), utf8_of(wlabel).c_str());
        ctx->widget_dialog_cancelled = chosen != 0 ? 0 : 1;
        result = qqGetString(ctx, name, ctx->widget_coding);
    }
    std::free(wfile);
    std::free(wmask);
    std::free(wlabel);
    std::free(name);
    return result;
}

VXL_API char *dwgtxt(const char *label, const char *def)
{
    WidgetContext *ctx = qqInitWidgets("dwgtxt");
    if (ctx == nullptr) return nullptr;
    char16_t *wdef = qqGetUnicode(ctx, def != nullptr ? def : "", ctx->widget_coding);
    char16_t *wlabel = wdef != nullptr ? qqGetUnicode(ctx, label != nullptr ? label : "", ctx->widget_coding) : nullptr;
    char *result = nullptr;
    if (wlabel != nullptr) {
        char16_t text[kBufferUnits + 1] = {0};
        qqCopyUnicode(text, wdef, kBufferUnits);
        Input in{"dwgtxt", lines_of(ctx, wlabel), 0};
        in.text = text;
        if (run_input(ctx, in, text, nullptr)) result = qqGetString(ctx, text, ctx->widget_coding);
    }
    std::free(wdef);
    std::free(wlabel);
    return result;
}

VXL_API int dwglis(const char *label, const char *list, int sel)
{
    WidgetContext *ctx = qqInitWidgets("dwglis");
    if (ctx == nullptr) return -1;
    vx_build::ItemList items;
    if (!vx_build::items(ctx, list, &items)) return -1;
    char16_t *wlabel = qqGetUnicode(ctx, label != nullptr ? label : "", ctx->widget_coding);
    if (wlabel == nullptr) return -1;
    const int n = items.size();
    if (sel < 1 || sel > n) {
        qqShowError("Selected list element out of range", "dwglis");
        sel = 1;
    }
    Input in{"dwglis", lines_of(ctx, wlabel), std::min(n + 1, 12)};
    std::free(wlabel);
    in.items = &items;
    in.sel = sel;
    int choice = sel;
    if (!run_input(ctx, in, nullptr, &choice)) return -1;
    return ctx->widget_dialog_cancelled != 0 ? sel : choice;
}

VXL_API int dwgerr(void)
{
    WidgetContext *ctx = qqInitWidgets("dwgerr");
    return ctx == nullptr ? -1 : ctx->widget_dialog_cancelled;
}

} // extern "C"
