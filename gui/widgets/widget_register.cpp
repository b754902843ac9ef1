// Registering a script's callbacks on widgets: swgcbk, swgcb, swgcb2 and
// swgcb3 check the dialog, the id and the widget's kind, then store the
// function (each in the argument form in force now).
#include "gui/widgets/widgets.h"

namespace {

// The dialog is open and the id names a widget: its index, else -1.
int target(const char *name, int id, WidgetContext **out)
{
    WidgetContext *ctx = qqInitWidgets(name);
    if (ctx == nullptr || qqCheckLevel(ctx) != 0 || qqCheckID(ctx, vx_widget_index(id)) != 0) return -1;
    *out = ctx;
    return id - 1;
}

// swgcbk and swgcb: not on parents and labels.
bool plain_kind(WidgetContext *ctx, int i, const char *name)
{
    const uint8_t kind = ctx->widget_entries[i].kind;
    if (kind == kWidgetMain || kind == kWidgetBase) {
        qqShowError("Callbacks cannot be defined for parent widgets", name);
        return false;
    }
    if (kind == kWidgetLabel) {
        qqShowError("Callbacks cannot be defined for label widgets", name);
        return false;
    }
    return true;
}

// The buttons of the box whose first button is i (the one after it
// points back at i); none when i is no box's first button.
template <class F> void each_box_button(WidgetContext *ctx, int i, F f)
{
    const WidgetEntry *e = ctx->widget_entries;
    if (i + 1 >= ctx->widget_count || e[i + 1].kind != kWidgetBoxButton || e[i + 1].value2.i != i) return;
    for (int j = i + 1; j < ctx->widget_count; ++j)
        if (e[j].kind == kWidgetBoxButton && e[j].value2.i == i) f(j);
}

} // namespace

void swgcbk(int id, WidgetCallback fn)
{
    WidgetContext *ctx = nullptr;
    const int i = target("swgcbk", id, &ctx);
    if (i < 0 || !plain_kind(ctx, i, "swgcbk")) return;
    vx_widget_set_plain(ctx, i, fn);
    each_box_button(ctx, i, [&](int j) { vx_widget_set_plain(ctx, j, fn); });
}

void swgcb(int id, WidgetDataCallback fn, void *data)
{
    WidgetContext *ctx = nullptr;
    const int i = target("swgcb", id, &ctx);
    if (i < 0 || !plain_kind(ctx, i, "swgcb")) return;
    vx_widget_set_data(ctx, i, fn, data);
    each_box_button(ctx, i, [&](int j) { vx_widget_set_data(ctx, j, fn, data); });
}

void swgcb2(int id, WidgetTableCallback fn)
{
    WidgetContext *ctx = nullptr;
    const int i = target("swgcb2", id, &ctx);
    if (i < 0) return;
    const uint8_t kind = ctx->widget_entries[i].kind;
    if (kind != kWidgetMain && kind != kWidgetTable) {
        qqShowError("Widget is not a Table or Parent widget", "swgcb2");
        return;
    }
    vx_widget_set_table(ctx, i, fn);
}

void swgcb3(int id, WidgetValueCallback fn)
{
    WidgetContext *ctx = nullptr;
    const int i = target("swgcb3", id, &ctx);
    if (i < 0) return;
    if (ctx->widget_entries[i].kind != kWidgetDraw) {
        qqShowError("Widget is not a DRAW widget", "swgcb3");
        return;
    }
    vx_widget_set_value(ctx, i, fn);
}
