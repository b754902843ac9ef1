// Scrolling dialogs, background pictures and the beep of the GTK toolkit.
//
// A scrolling dialog's widgets stand in a GtkFixed inside a
// GtkScrolledWindow (made with the dialog); its content size is the size
// the GtkFixed asks for, so the window keeps its own size and shows scroll
// bars where the content is larger. A background picture is painted
// repeated under the GtkFixed's children, so in a scrolling dialog it
// moves with the content.
#include "platform/gtk/dialog_gtk.h"

#include <algorithm>
#include <cstring>

#include "platform/gtk/gtk_toolkit.h"

namespace {

constexpr const char *kBackdrop = "vexlar-backdrop";

gboolean draw_backdrop(GtkWidget *fixed, cairo_t *cr, gpointer)
{
    auto *picture = static_cast<cairo_surface_t *>(g_object_get_data(G_OBJECT(fixed), kBackdrop));
    if (picture == nullptr) return FALSE;
    cairo_save(cr);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr);
    cairo_restore(cr);
    // The children are drawn after this.
    return FALSE;
}

// R, G, B, A rows as a cairo picture (premultiplied B, G, R, A words).
cairo_surface_t *surface_of(const uint8_t *rgba, int32_t width, int32_t height)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(data + static_cast<std::size_t>(y) * stride);
        const uint8_t *in = rgba + static_cast<std::size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, in += 4) {
            const uint32_t a = in[3];
            const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

void vx_gtk_set_content_size(VxWidget *dialog, int32_t width, int32_t height)
{
    VxGtkParts p{};
    if (!vx_gtk_parts(dialog, &p) || p.scrolled == nullptr || p.fixed == nullptr) return;
    gtk_thread_call([p, width, height] {
        gtk_widget_set_size_request(p.fixed, std::max(1, width), std::max(1, height));
        GtkScrolledWindow *sw = GTK_SCROLLED_WINDOW(p.scrolled);
        for (GtkAdjustment *a : {gtk_scrolled_window_get_hadjustment(sw), gtk_scrolled_window_get_vadjustment(sw)})
            gtk_adjustment_set_value(a, gtk_adjustment_get_lower(a));
    });
}

void vx_gtk_set_backdrop(VxWidget *dialog, const uint8_t *rgba, int32_t width, int32_t height)
{
    VxGtkParts p{};
    if (!vx_gtk_parts(dialog, &p) || p.fixed == nullptr) return;
    gtk_thread_call([p, rgba, width, height] {
        GObject *o = G_OBJECT(p.fixed);
        cairo_surface_t *picture = rgba != nullptr && width > 0 && height > 0 ? surface_of(rgba, width, height) : nullptr;
        g_object_set_data_full(o, kBackdrop, picture, reinterpret_cast<GDestroyNotify>(cairo_surface_destroy));
        if (picture != nullptr && g_object_get_data(o, "vexlar-backdrop-drawn") == nullptr) {
            g_signal_connect(p.fixed, "draw", G_CALLBACK(draw_backdrop), nullptr);
            g_object_set_data(o, "vexlar-backdrop-drawn", GINT_TO_POINTER(1));
        }
        gtk_widget_queue_draw(p.fixed);
    });
}

void vx_gtk_beep(VxWidget *w)
{
    VxGtkParts p{};
    const bool live = vx_gtk_parts(w, &p);
    gtk_thread_call([live, p] {
        if (live && p.widget != nullptr) gtk_widget_error_bell(p.widget);
        else if (GdkDisplay *d = gdk_display_get_default()) gdk_display_beep(d);
    });
}
