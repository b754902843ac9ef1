// The creators of single-control widgets, on one creation frame: check the
// parent and room, convert the text, take the entry, place the widget in
// its parent, make its toolkit widget, show its text, then focus and font.
// Also the slots of labels and buttons: what a click stores, and captions
// given by swgtxt.
#include <cstdint>
#include <cstdlib>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

using vx_build::justify_style;

struct Creation {
    WidgetContext *ctx = nullptr;
    char16_t *text = nullptr;  // the converted text, freed at the end
    int index = -1;
};

// Steps 1 to 3: the context, the parent, room for one entry, the text in
// the current coding. False with the box shown.
bool begin(Creation &c, const char *name, int ip, const char *text)
{
    c.ctx = qqInitWidgets(name);
    if (c.ctx == nullptr) return false;
    if (qqCheckParent(c.ctx, vx_widget_index(ip)) != 0 || qqCheckSpace(c.ctx, 1) != 0) return false;
    if (text != nullptr) {
        c.text = qqGetUnicode(c.ctx, text, c.ctx->widget_coding);
        if (c.text == nullptr) return false;
    }
    return true;
}

// Steps 4, 6 to 8: the entry, its place, the toolkit widget and its text.
// -1 (the entry given back) when the toolkit cannot make it.
int place(Creation &c, int ip, int kind, VxWidgetType type, int height, uint32_t style, const char16_t *shown)
{
    WidgetContext *ctx = c.ctx;
    const int before = ctx->widget_count;
    qqSetWidget(ctx, vx_widget_index(ip), kind);
    c.index = ctx->widget_count;
    ctx->widget_count = c.index + 1;
    int x = 0, y = 0, w = 0, h = height;
    qqGetWidgetFrame(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    char *utf8 = shown != nullptr ? vx_widget_utf8(shown) : nullptr;
    ctx->widget_text_guard = 1;
    VxWidget *made = vx_widget_create(ctx, type, c.index, x, y, w, h, utf8, style);
    ctx->widget_text_guard = 0;
    std::free(utf8);
    if (made == nullptr) {
        ctx->widget_count = before;
        qqShowError("Widget cannot be created", ctx->widget_routine);
        return -1;
    }
    return c.index;
}

int finish(Creation &c, bool focus)
{
    std::free(c.text);
    if (c.index < 0) return -1;
    if (focus) qqSetFocus(c.ctx);
    qqSetFont(c.ctx);
    return c.index + 1;
}

int fail(Creation &c)
{
    std::free(c.text);
    return -1;
}

// Owner-drawn buttons: push, OK and Quit.
int button(const char *name, int ip, int kind, const char *text)
{
    Creation c;
    if (!begin(c, name, ip, text)) return fail(c);
    const int justify = kind == kWidgetPush ? c.ctx->widget_button_justify : 1;
    const int lh = c.ctx->widget_char_height;
    if (place(c, ip, kind, VxWidgetType::PushButton, lh * 3 / 2, justify_style(justify), c.text) < 0) return fail(c);
    WidgetEntry &e = c.ctx->widget_entries[c.index];
    e.value.i = 0;
    e.value2.i = 0;
    e.justify = static_cast<uint8_t>(justify);
    vx_widget_paint_button(c.ctx, c.index);
    return finish(c, true);
}

} // namespace

int wglab(int ip, const char *text)
{
    Creation c;
    if (!begin(c, "wglab", ip, text)) return fail(c);
    const int lh = c.ctx->widget_char_height;
    if (place(c, ip, kWidgetLabel, VxWidgetType::Label, lh, justify_style(c.ctx->widget_label_justify), c.text) < 0)
        return fail(c);
    c.ctx->widget_entries[c.index].value2.p = nullptr;
    return finish(c, false);
}

int wgbut(int ip, const char *text, int state)
{
    Creation c;
    if (!begin(c, "wgbut", ip, text)) return fail(c);
    const int lh = c.ctx->widget_char_height;
    if (place(c, ip, kWidgetCheck, VxWidgetType::CheckButton, lh, justify_style(c.ctx->widget_button_justify),
              c.text) < 0)
        return fail(c);
    c.ctx->widget_entries[c.index].value.i = state == 1 ? 1 : 0;
    vx_tk()->set_value(c.ctx->widget_windows[c.index], state == 1 ? 1 : 0);
    return finish(c, false);
}

int wgpbut(int ip, const char *text) { return button("wgpbut", ip, kWidgetPush, text); }

int wgok(int ip) { return button("wgok", ip, kWidgetOk, "OK"); }

int wgquit(int ip) { return button("wgquit", ip, kWidgetQuit, "Quit"); }

int wgtxt(int ip, const char *text)
{
    Creation c;
    if (!begin(c, "wgtxt", ip, text)) return fail(c);
    auto *buf = static_cast<char16_t *>(std::calloc(257, sizeof(char16_t)));
    if (buf == nullptr) {
        qqShowError("Not enough memory", "wgtxt");
        return fail(c);
    }
    WidgetContext *ctx = c.ctx;
    const int mask = ctx->widget_verify_mask;
    if (qqVerifyText(c.text, mask) == 0) qqCopyUnicode(buf, c.text, 256);
    else qqShowError("String does not match verify mask", "wgtxt");
    uint32_t style = VX_STYLE_FRAME;
    if (ctx->widget_text_option == 1) style |= VX_STYLE_READ_ONLY;
    if (ctx->widget_text_option == 2) style |= VX_STYLE_PASSWORD;
    style |= (static_cast<uint32_t>(mask) << VX_STYLE_MASK_SHIFT) & VX_STYLE_MASK_BITS;
    if (place(c, ip, kWidgetText, VxWidgetType::TextField, ctx->widget_char_height * 3 / 2, style, buf) < 0) {
        std::free(buf);
        return fail(c);
    }
    WidgetEntry &e = ctx->widget_entries[c.index];
    e.value.p = buf;
    e.value2.i = mask;
    return finish(c, true);
}

// ---- The slots of labels and buttons ------------------------------------------

// A check button's value is its control's state after the click.
bool vx_widget_note_check(WidgetContext *ctx, int index, int what, int)
{
    if (what != VX_NOTE_CLICK) return false;
    ctx->widget_entries[index].value.i = vx_tk()->get_value(ctx->widget_windows[index]) != 0 ? 1 : 0;
    return true;
}

// A push button's value tells that it was pressed.
bool vx_widget_note_push(WidgetContext *ctx, int index, int what, int)
{
    if (what != VX_NOTE_CLICK) return false;
    ctx->widget_entries[index].value.i = 1;
    return true;
}

// A caption of a button or label; an owner-drawn button paints it.
void vx_widget_set_caption(WidgetContext *ctx, int index, const char *text)
{
    char16_t *wide = vx_widget_wide(ctx, index, text);
    if (wide == nullptr) return;
    vx_widget_show_text(ctx, index, wide);
    vx_widget_repaint(ctx, index);
    std::free(wide);
}

// Labels and buttons that show a picture keep it.
void vx_widget_set_picture_caption(WidgetContext *ctx, int index, const char *text)
{
    const void *picture = ctx->widget_entries[index].value2.p;
    if (picture != nullptr && picture == ctx->widget_windows[index]) return;
    vx_widget_set_caption(ctx, index, text);
}
