// The creators of lists (wglis) and drop-down lists (wgdlis), and the
// slots of their kinds.
#include <algorithm>
#include <cstdint>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

using namespace vx_build;

// The start of a list creator name: the context with room for the list
// under parent ip, its items, and the selection sel checked against them
// (1 after the box when it names no item). Null after a box.
WidgetContext *begin_list(const char *name, int ip, const char *list, ItemList *items, int *sel)
{
    WidgetContext *ctx = begin(name, ip, 1);
    if (ctx == nullptr || !vx_build::items(ctx, list, items)) return nullptr;
    if (*sel < 0 || *sel > items->size()) {
        qqShowError("Selected list element out of range", name);
        *sel = 1;
    }
    return ctx;
}

} // namespace

int wglis(int ip, const char *list, int sel)
{
    ItemList items;
    WidgetContext *ctx = begin_list("wglis", ip, list, &items, &sel);
    if (ctx == nullptr) return -1;
    const int n = items.size();
    // Scroll bars: AUTO when the items do not fit the list rows, SCRO and
    // VSCR always, NOSC never.
    const int option = ctx->widget_list_option;  // 0 AUTO, 1 SCRO, 2 NOSC, 3 VSCR
    const bool scroll = option == 0 ? n > ctx->widget_list_rows : option == 1 || option == 3;
    const int lh = ctx->widget_char_height;
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetList);
    int x = 0, y = 0, w = 0;
    int h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(scroll ? ctx->widget_list_rows : n) + 1) * lh,
                                                1 << 24));
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    uint32_t style = VX_STYLE_FRAME;
    if (scroll) {
        style |= VX_STYLE_SCROLL;
        if (option == 0 || option == 1) style |= VX_STYLE_HSCROLL;
        if (option == 1 || option == 3) style |= VX_STYLE_KEEP_BARS;
    }
    VxWidget *made = make(ctx, VxWidgetType::List, i, x, y, w, h, nullptr, style);
    if (made == nullptr) return give_back(ctx, before);
    vx_tk()->set_items(made, items.items.data(), n);
    if (sel > 0) vx_tk()->set_selection(made, sel - 1);
    ctx->widget_entries[i].value.i = sel;
    qqSetFont(ctx);
    return i + 1;
}

int wgdlis(int ip, const char *list, int sel)
{
    ItemList items;
    WidgetContext *ctx = begin_list("wgdlis", ip, list, &items, &sel);
    if (ctx == nullptr) return -1;
    const int n = items.size();
    const int lh = ctx->widget_char_height;
    const int before = ctx->widget_count;
    const int i = take(ctx, vx_widget_index(ip), kWidgetDropList);
    int x = 0, y = 0, w = 0, h = lh * 3 / 2;
    place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    // The control is as high as its opened list, which shows every item.
    const int open_h = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(n) + 3) * lh, 1 << 24));
    VxWidget *made = make(ctx, VxWidgetType::DropList, i, x, y, w, open_h, nullptr, VX_STYLE_FRAME);
    if (made == nullptr) return give_back(ctx, before);
    vx_tk()->set_items(made, items.items.data(), n);
    if (sel > 0) vx_tk()->set_selection(made, sel - 1);
    // The opened list's width: characters above 0, pixels below.
    if (ctx->widget_dlist_width != 0) {
        const int64_t dw = ctx->widget_dlist_width;
        const int64_t px = dw > 0 ? dw * ctx->widget_char_width : -dw;
        vx_tk()->set_drop_width(made, static_cast<int32_t>(std::min<int64_t>(px, 1 << 24)));
    }
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.i = sel;
    e.value2.i = w;
    qqSetFont(ctx);
    return i + 1;
}

// ---- The slots of lists ---------------------------------------------------------

// A list's value is the chosen item, from 1.
bool vx_widget_note_list(WidgetContext *ctx, int index, int what, int value)
{
    if (what != VX_NOTE_SELECT) return false;
    ctx->widget_entries[index].value.i = value + 1;
    return true;
}

// A drop-down list calls its callbacks while it is still open: sendok
// inside them waits until the list's own handling is over.
bool vx_widget_note_drop_list(WidgetContext *ctx, int index, int what, int value)
{
    if (!vx_widget_note_list(ctx, index, what, value)) return false;
    ctx->widget_dlist_busy = 1;
    qqExecCB(ctx, index);
    ctx->widget_dlist_busy = 0;
    return false;
}
