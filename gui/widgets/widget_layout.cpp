// The layout of a dialog's widgets: base widgets (wgbas), the placement of
// every child in its parent (vertical, horizontal or form layouts, with the
// margins and spacings in force), and each child's toolkit widget.
#include <cstdint>
#include <cstdlib>

#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_dialog.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"

namespace {

// Kept as a local name so that both placement paths below, for plain children and for base
// widgets, take the same default.
int32_t default_width(const WidgetContext *ctx) { return vx_build::default_width(ctx); }

} // namespace

// Works out the rectangle of the newest child of entry p, in dialog coordinates, and moves the
// parent's frame on for the next one. The child must already be counted in widget_count. Unless
// the layout is a form, h is read as well as written, so the caller sets the wanted height first.
void qqGetWidgetFrame(WidgetContext *ctx, int p, int *x, int *y, int *w, int *h)
{
    WidgetEntry &parent = ctx->widget_entries[p];
    LayoutFrame *f = vx_widget_frame(ctx, p);
    const int32_t *mg = ctx->widget_margins;  // left, top, right, bottom
    if (parent.layout == 2) {
        *x = ctx->widget_x;
        *y = ctx->widget_y;
        // Form positions are relative to the parent, so a base widget's corner is added.
        if (parent.kind == kWidgetBase) {
            *x += f->x;
            *y += f->y;
        }
        *w = ctx->widget_size_x;
        *h = ctx->widget_size_y;
    } else {
        // Only the nearest earlier sibling matters. A plain one moved the cursor when it was
        // placed; a base widget grows with its children, so its size is added here, once the next
        // sibling arrives.
        for (int i = ctx->widget_count - 2; i >= 1; --i) {
            const WidgetEntry &s = ctx->widget_entries[i];
            if (s.parent != p) continue;
            if (vx_widget_has(ctx, i, kTraitParent)) {
                const LayoutFrame *sf = vx_widget_frame(ctx, i);
                if (parent.layout == 1) f->next_y += sf->height;
                else f->next_x += sf->width;
            }
            break;
        }
        *x = f->next_x;
        *y = f->next_y;
        if (parent.layout == 1) {
            // Both margins are reserved here, before the top one shifts y. With next_y 100,
            // spacing 5, height 20 and margins 2 and 3, the child lands at 102 and next_y becomes
            // 130.
            f->next_y += ctx->widget_vspace_px + *h + mg[1] + mg[3];
            *w = f->width;
        } else {
            *w = default_width(ctx);
            f->next_x += ctx->widget_hspace_px + *w + mg[0] + mg[2];
            if (p != 0) {
                // A horizontal parent's frame grows only in width, so its row pushes the vertical
                // grandparent's cursor down directly. The maximum is kept because the children
                // share a row: from y 100 with spacing 5 and no margins, heights 20 and 30 give
                // 125, then 135.
                const int g = static_cast<int>(parent.parent);
                if (g >= 0 && g < ctx->widget_count && ctx->widget_entries[g].layout == 1) {
                    LayoutFrame *gf = vx_widget_frame(ctx, g);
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
    // wgbas sets justify to 1 on a base widget whose size was given by a form; such a frame must
    // not grow.
    if (parent.justify != 0) return;
    if (parent.layout == 1) {
        f->height += ctx->widget_vspace_px + *h;
    } else if (parent.layout == 0) {
        f->width += ctx->widget_hspace_px + *w;
    } else {
        // Form children may overlap or come in any order, so the frame keeps the farthest reach
        // instead of a sum.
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
    // Every control hangs directly on the dialog window, whatever its logical parent, which is why
    // frames hold dialog coordinates.
    spec.parent = ctx->widget_dialog_window;
    spec.x = x;
    spec.y = y;
    spec.width = w;
    spec.height = h;
    spec.text = utf8;
    spec.style = style;
    spec.id = index + 1;
    VxWidget *made = vx_tk()->create(&spec);
    // Stored even when null; the caller must check the result and give the entry back.
    ctx->widget_windows[index] = made;
    WidgetEntry &e = ctx->widget_entries[index];
    e.width = w;
    e.height = h;
    if (made != nullptr && e.colour_flags != 0)
        vx_tk()->set_colours(made, ctx->widget_bg_colours[index], ctx->widget_fg_colours[index], e.colour_flags);
    return made;
}

// Adds a base widget, which gets a layout frame but no control here. Returns its number, counted
// from 1, or -1.
int wgbas(int ip, const char *layout)
{
    WidgetContext *ctx = qqInitWidgets("wgbas");
    if (ctx == nullptr) return -1;
    const int p = vx_widget_index(ip);
    if (qqCheckParent(ctx, p) != 0 || qqCheckSpace(ctx, 1) != 0) return -1;
    const int k = qqGetOptionIndex("VERT+HORI+FORM", 3, layout, "wgbas");
    if (k == 0) return -1;
    // Allocated before the entry is taken, so a failure leaves the widget store unchanged.
    auto *f = static_cast<LayoutFrame *>(std::calloc(1, sizeof(LayoutFrame)));
    if (f == nullptr) {
        qqShowError("Not enough memory", "wgbas");
        return -1;
    }
    const int n = ctx->widget_count;
    qqSetWidget(ctx, p, kWidgetBase);
    WidgetEntry &e = ctx->widget_entries[n];
    e.colour_flags = 0;
    // The option order is not the stored code: VERT becomes 1, HORI 0 and FORM 2.
    e.layout = static_cast<uint8_t>(k == 1 ? 1 : k == 2 ? 0 : 2);
    e.value.p = f;
    WidgetEntry &parent = ctx->widget_entries[p];
    LayoutFrame *pf = vx_widget_frame(ctx, p);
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
        // The new entry is not counted yet, so the walk starts at n - 1, the last existing one.
        for (int i = n - 1; i >= 1; --i) {
            const WidgetEntry &s = ctx->widget_entries[i];
            if (s.parent != p) continue;
            if (vx_widget_has(ctx, i, kTraitParent)) {
                const LayoutFrame *sf = vx_widget_frame(ctx, i);
                if (parent.layout == 1) pf->next_y += ctx->widget_vspace_px + sf->height;
                else pf->next_x += ctx->widget_hspace_px + sf->width;
            }
            break;
        }
        f->x = pf->next_x;
        f->y = pf->next_y;
        f->width = default_width(ctx);
        // The height starts at 0 and grows as children are placed; justify 0 permits that.
        f->height = 0;
        e.justify = 0;
    }
    // The first child starts at the base widget's own corner.
    f->next_x = f->x;
    f->next_y = f->y;
    ctx->widget_count = n + 1;
    return ctx->widget_count;
}
