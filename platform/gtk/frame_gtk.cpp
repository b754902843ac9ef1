// The frames of the GTK toolkit's dialogs: the buttons a dialog's frame
// offers (its window menu with the close box, minimise and maximise), told
// to the window manager through the window's decoration and function
// hints, and the icon of every dialog window, those open and those made
// later. Everything runs on the toolkit thread.
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>

#include "platform/gtk/gtk_toolkit.h"

namespace {

constexpr const char *kFrameKey = "vexlar-frame-buttons";
constexpr int32_t kAllButtons = VX_FRAME_MENU | VX_FRAME_MINIMIZE | VX_FRAME_MAXIMIZE;

GdkPixbuf *g_icon = nullptr;  // the dialogs' icon, or none

int32_t buttons_of(GtkWidget *window)
{
    gpointer p = g_object_get_data(G_OBJECT(window), kFrameKey);
    return p != nullptr ? GPOINTER_TO_INT(p) - 1 : kAllButtons;
}

// The hints of a window that shows these buttons. Without the window menu
// the frame has no buttons at all, and the window cannot be closed from it.
void apply(GtkWidget *window, int32_t buttons)
{
    gtk_widget_realize(window);
    GdkWindow *gdk = gtk_widget_get_window(window);
    if (gdk == nullptr) return;
    if (buttons == kAllButtons) {
        gdk_window_set_decorations(gdk, GDK_DECOR_ALL);
        gdk_window_set_functions(gdk, GDK_FUNC_ALL);
        return;
    }
    const bool menu = (buttons & VX_FRAME_MENU) != 0;
    const bool resizable = gtk_window_get_resizable(GTK_WINDOW(window)) != 0;
    int decor = GDK_DECOR_BORDER | GDK_DECOR_TITLE | (resizable ? GDK_DECOR_RESIZEH : 0);
    int func = GDK_FUNC_MOVE | (resizable ? GDK_FUNC_RESIZE : 0);
    if (menu) {
        decor |= GDK_DECOR_MENU;
        func |= GDK_FUNC_CLOSE;
    }
    if ((buttons & VX_FRAME_MINIMIZE) != 0) {
        func |= GDK_FUNC_MINIMIZE;
        if (menu) decor |= GDK_DECOR_MINIMIZE;
    }
    if ((buttons & VX_FRAME_MAXIMIZE) != 0) {
        func |= GDK_FUNC_MAXIMIZE;
        if (menu) decor |= GDK_DECOR_MAXIMIZE;
    }
    gdk_window_set_decorations(gdk, static_cast<GdkWMDecoration>(decor));
    gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(func));
}

} // namespace

void vx_gtk_set_frame_button(VxWidget *dialog, int32_t button, bool shown)
{
    if (!vx_gtk_alive(dialog)) return;
    vx_gtk_thread_call([dialog, button, shown] {
        GtkWidget *window = dialog->widget;
        if (window == nullptr || !GTK_IS_WINDOW(window)) return;
        int32_t buttons = buttons_of(window);
        buttons = shown ? buttons | button : buttons & ~button;
        g_object_set_data(G_OBJECT(window), kFrameKey, GINT_TO_POINTER(buttons + 1));
        apply(window, buttons);
    });
}

namespace {

// R, G, B, A rows as a picture of GDK's own (copied).
GdkPixbuf *pixbuf_of(const uint8_t *rgba, int32_t width, int32_t height)
{
    GdkPixbuf *p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (p == nullptr) return nullptr;
    guchar *pixels = gdk_pixbuf_get_pixels(p);
    const int stride = gdk_pixbuf_get_rowstride(p);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * stride, rgba + static_cast<std::size_t>(y) * width * 4,
                    static_cast<std::size_t>(width) * 4);
    return p;
}

bool is_dialog_window(GtkWidget *w)
{
    return GTK_IS_WINDOW(w) && gtk_style_context_has_class(gtk_widget_get_style_context(w), "vexlar");
}

} // namespace

void vx_gtk_set_dialog_icon(const uint8_t *rgba, int32_t width, int32_t height)
{
    const bool some = rgba != nullptr && width > 0 && height > 0;
    vx_gtk_thread_call([=] {
        if (g_icon != nullptr) g_object_unref(g_icon);
        g_icon = some ? pixbuf_of(rgba, width, height) : nullptr;
        GList *all = gtk_window_list_toplevels();
        for (GList *l = all; l != nullptr; l = l->next)
            if (is_dialog_window(GTK_WIDGET(l->data))) gtk_window_set_icon(GTK_WINDOW(l->data), g_icon);
        g_list_free(all);
    });
}

void vx_gtk_show_dialog_icon(GtkWidget *window)
{
    if (g_icon != nullptr && window != nullptr && GTK_IS_WINDOW(window))
        gtk_window_set_icon(GTK_WINDOW(window), g_icon);
}
