// The box that holds a dialog's controls at the rectangles the library's
// layout computes, and its menu bar: a GtkFixed that asks for the size it
// was given (not for what its children would like), gives each child its
// own rectangle, and shows of a child only that rectangle.
//
// A control whose text does not fit its rectangle would otherwise widen
// its dialog: GTK sizes a window to what its controls would like. A child
// that cannot be made as small as its rectangle (GTK's least size of a
// drop-down list, say) is made as small as it can be and cut off at the
// rectangle's edges.
#include "platform/gtk/gtk_toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace {

struct VxPlace {
    GtkFixed parent;
};
struct VxPlaceClass {
    GtkFixedClass parent_class;
};

G_DEFINE_TYPE(VxPlace, vx_place, GTK_TYPE_FIXED)

void vx_place_init(VxPlace *) {}

// What the box asks for: its own size request, where it has one.
void preferred_width(GtkWidget *w, int *minimum, int *natural)
{
    int width = -1;
    gtk_widget_get_size_request(w, &width, nullptr);
    if (width < 0) {
        GTK_WIDGET_CLASS(vx_place_parent_class)->get_preferred_width(w, minimum, natural);
        return;
    }
    *minimum = *natural = width;
}

void preferred_height(GtkWidget *w, int *minimum, int *natural)
{
    int height = -1;
    gtk_widget_get_size_request(w, nullptr, &height);
    if (height < 0) {
        GTK_WIDGET_CLASS(vx_place_parent_class)->get_preferred_height(w, minimum, natural);
        return;
    }
    *minimum = *natural = height;
}

// A child's rectangle inside the box: its place and its size request; a
// child without one in a direction reaches to the box's edge.
GdkRectangle rectangle_of(GtkWidget *box, GtkWidget *child)
{
    GtkAllocation a;
    gtk_widget_get_allocation(box, &a);
    int x = 0, y = 0, width = -1, height = -1;
    gtk_container_child_get(GTK_CONTAINER(box), child, "x", &x, "y", &y, nullptr);
    gtk_widget_get_size_request(child, &width, &height);
    if (width < 0) width = std::max(1, a.width - x);
    if (height < 0) height = std::max(1, a.height - y);
    return GdkRectangle{x, y, width, height};
}

void allocate_child(GtkWidget *child, gpointer data)
{
    auto *box = static_cast<GtkWidget *>(data);
    if (!gtk_widget_get_visible(child)) return;
    const GdkRectangle r = rectangle_of(box, child);
    // GTK wants a child measured before it is placed; one that cannot be as
    // small as its rectangle gets its least size, and draw cuts it off.
    int min_width = 0, natural = 0, min_height = 0;
    gtk_widget_get_preferred_width(child, &min_width, &natural);
    const int width = std::max(r.width, min_width);
    gtk_widget_get_preferred_height_for_width(child, width, &min_height, &natural);
    GtkAllocation a;
    gtk_widget_get_allocation(box, &a);
    GtkAllocation c{r.x, r.y, width, std::max(r.height, min_height)};
    if (!gtk_widget_get_has_window(box)) {
        c.x += a.x;
        c.y += a.y;
    }
    gtk_widget_size_allocate(child, &c);
}

void size_allocate(GtkWidget *w, GtkAllocation *a)
{
    gtk_widget_set_allocation(w, a);
    if (gtk_widget_get_has_window(w) && gtk_widget_get_realized(w))
        gdk_window_move_resize(gtk_widget_get_window(w), a->x, a->y, a->width, a->height);
    gtk_container_forall(GTK_CONTAINER(w), allocate_child, w);
    // Nothing of a child shows outside the box.
    gtk_widget_set_clip(w, a);
}

struct DrawChild {
    GtkWidget *box;
    cairo_t *cr;
};

void draw_child(GtkWidget *child, gpointer data)
{
    auto *d = static_cast<DrawChild *>(data);
    if (!gtk_widget_get_visible(child)) return;
    const GdkRectangle r = rectangle_of(d->box, child);
    cairo_save(d->cr);
    cairo_rectangle(d->cr, r.x, r.y, r.width, r.height);
    cairo_clip(d->cr);
    gtk_container_propagate_draw(GTK_CONTAINER(d->box), child, d->cr);
    cairo_restore(d->cr);
}

gboolean draw(GtkWidget *w, cairo_t *cr)
{
    DrawChild d{w, cr};
    gtk_container_forall(GTK_CONTAINER(w), draw_child, &d);
    return FALSE;
}

void vx_place_class_init(VxPlaceClass *k)
{
    GtkWidgetClass *wc = GTK_WIDGET_CLASS(k);
    wc->get_preferred_width = preferred_width;
    wc->get_preferred_height = preferred_height;
    wc->size_allocate = size_allocate;
    wc->draw = draw;
}

} // namespace

GtkWidget *vx_gtk_place_new() { return GTK_WIDGET(g_object_new(vx_place_get_type(), nullptr)); }

bool vx_gtk_place_shown(GtkWidget *child, int *width, int *height)
{
    GtkWidget *box = child != nullptr ? gtk_widget_get_parent(child) : nullptr;
    if (box == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(box, vx_place_get_type())) return false;
    const GdkRectangle r = rectangle_of(box, child);
    GtkAllocation a;
    gtk_widget_get_allocation(child, &a);
    *width = std::min(a.width, r.width);
    *height = std::min(a.height, r.height);
    return true;
}

namespace {

void ellipsize_label(GtkWidget *w, gpointer)
{
    if (GTK_IS_LABEL(w)) gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
    else if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), ellipsize_label, nullptr);
}

} // namespace

void vx_gtk_ellipsize(GtkWidget *control)
{
    if (control == nullptr) return;
    if (GTK_IS_COMBO_BOX(control)) {
        GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(control));
        for (GList *c = cells; c != nullptr; c = c->next)
            if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        g_list_free(cells);
        return;
    }
    // A button's label is its child, or inside the box of an image button.
    if (GTK_IS_BUTTON(control)) gtk_container_forall(GTK_CONTAINER(control), ellipsize_label, nullptr);
}
