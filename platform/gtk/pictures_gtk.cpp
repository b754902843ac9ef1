// The pictures of the GTK toolkit's widgets: an image label becomes a
// GtkImage, a push button shows an image or the face the library paints
// over GTK's own, a menu entry an image before its caption, and the painted
// widgets (draw widgets, progress bars, separators) their picture.
#include <gtk/gtk.h>

#include <cstdint>

#include "platform/gtk/gtk_toolkit.h"

namespace {

// A menu entry with its image before its caption.
void menu_image(GtkWidget *item, cairo_surface_t *s)
{
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(item));
    GtkWidget *box = nullptr, *image = nullptr;
    if (child != nullptr && GTK_IS_BOX(child)) {
        box = child;
        GList *parts = gtk_container_get_children(GTK_CONTAINER(box));
        if (parts != nullptr && GTK_IS_IMAGE(parts->data)) image = GTK_WIDGET(parts->data);
        g_list_free(parts);
    } else {
        box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        if (child != nullptr) {
            g_object_ref(child);
            gtk_container_remove(GTK_CONTAINER(item), child);
            gtk_box_pack_end(GTK_BOX(box), child, TRUE, TRUE, 0);
            g_object_unref(child);
        }
        gtk_container_add(GTK_CONTAINER(item), box);
        gtk_widget_show(box);
    }
    if (image == nullptr) {
        image = gtk_image_new();
        gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
        gtk_widget_show(image);
    }
    gtk_image_set_from_surface(GTK_IMAGE(image), s);
}

// The label becomes its picture, at the top, on the side it is justified
// to, with the label's tooltip, colours and state; the image control.
GtkWidget *label_as_image(VxWidget *w, GtkWidget *label)
{
    GtkWidget *image = gtk_image_new();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_misc_set_alignment(GTK_MISC(image), vx_gtk_justification(w->style), 0.0f);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const char *tip = gtk_widget_get_tooltip_text(label);
    if (tip != nullptr) gtk_widget_set_tooltip_text(image, tip);
    g_free(const_cast<char *>(tip));
    // The label's own colours (platform/gtk/colours_gtk.cpp keeps them as a
    // provider on the widget) go with it.
    if (auto *css = static_cast<GtkStyleProvider *>(g_object_get_data(G_OBJECT(label), "vexlar-colours"))) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(image), css,
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        g_object_set_data_full(G_OBJECT(image), "vexlar-colours", g_object_ref(css), g_object_unref);
    }
    const bool sensitive = gtk_widget_get_sensitive(label), visible = gtk_widget_get_visible(label);
    vx_gtk_attach(w, image, true);
    gtk_widget_set_sensitive(image, sensitive);
    gtk_widget_set_visible(image, visible);
    w->image = true;
    return image;
}

// Shows picture s on w's control and takes it (toolkit thread).
void show_picture(VxWidget *w, cairo_surface_t *s)
{
    GtkWidget *control = w->widget;
    if (control == nullptr) {
        cairo_surface_destroy(s);
        return;
    }
    const int pw = cairo_image_surface_get_width(s), ph = cairo_image_surface_get_height(s);
    switch (w->type) {
    case VxWidgetType::Label:
        if (!w->image) control = label_as_image(w, control);
        gtk_image_set_from_surface(GTK_IMAGE(control), s);
        cairo_surface_destroy(s);
        return;
    case VxWidgetType::PushButton:
        if (pw == w->width && ph == w->height) {
            // The library's face of the button, over GTK's own.
            if (!w->face) {
                g_signal_connect_after(control, "draw", G_CALLBACK(vx_gtk_draw_picture), w);
                w->face = true;
            }
            break;
        }
        // An icon or image on the button.
        gtk_button_set_label(GTK_BUTTON(control), "");
        gtk_button_set_image(GTK_BUTTON(control), gtk_image_new_from_surface(s));
        gtk_button_set_always_show_image(GTK_BUTTON(control), TRUE);
        cairo_surface_destroy(s);
        return;
    case VxWidgetType::Menu:
    case VxWidgetType::MenuItem:
        menu_image(control, s);
        cairo_surface_destroy(s);
        return;
    case VxWidgetType::Draw:
    case VxWidgetType::ProgressBar:
    case VxWidgetType::Separator: break;
    default: cairo_surface_destroy(s); return;
    }
    if (w->picture != nullptr) cairo_surface_destroy(w->picture);
    w->picture = s;
    gtk_widget_queue_draw(control);
}

} // namespace

cairo_surface_t *vx_gtk_surface_of(const uint8_t *rgba, int32_t width, int32_t height, bool rounded)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint32_t half = rounded ? 127 : 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t *from = rgba + static_cast<std::size_t>(y) * width * 4;
        auto *to = reinterpret_cast<uint32_t *>(data + static_cast<std::size_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x, from += 4) {
            // Premultiplied, as cairo keeps it.
            const uint32_t a = from[3];
            const auto pre = [a, half](uint32_t c) { return (c * a + half) / 255; };
            to[x] = a << 24 | pre(from[0]) << 16 | pre(from[1]) << 8 | pre(from[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

void vx_gtk_set_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    if (!vx_gtk_alive(w) || rgba == nullptr || width < 1 || height < 1 || width > 32767 || height > 32767) return;
    cairo_surface_t *s = vx_gtk_surface_of(rgba, width, height, false);
    if (s == nullptr) return;
    if (!vx_gtk_thread_call([w, s] { show_picture(w, s); })) cairo_surface_destroy(s);
}

gboolean vx_gtk_draw_picture(GtkWidget *, cairo_t *cr, gpointer widget)
{
    auto *w = static_cast<VxWidget *>(widget);
    if (w->picture == nullptr) return FALSE;
    // Clear pixels leave the dialog's background.
    cairo_save(cr);
    cairo_set_source_surface(cr, w->picture, 0, 0);
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(w->picture), cairo_image_surface_get_height(w->picture));
    cairo_fill(cr);
    cairo_restore(cr);
    return FALSE;
}
