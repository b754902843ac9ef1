// The GTK toolkit's dialog windows, scrolling dialogs, background pictures
// and the beep.
//
// A dialog is a GtkWindow holding its menu bar over its client area, a
// GtkFixed at whose pixel positions its widgets stand. A scrolling
// dialog's GtkFixed is inside a GtkScrolledWindow; its content size is the
// size the GtkFixed asks for, so the window keeps its own size and shows
// scroll bars where the content is larger. A background picture is painted
// repeated under the GtkFixed's children, so in a scrolling dialog it
// moves with the content.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gtk/gtk_toolkit.h"

namespace {

// ---- Making a dialog (toolkit thread) ---------------------------------------------

gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data)
{
    // Closing is decided by the dialog's handler, never by GTK.
    vx_gtk_post(static_cast<VxWidget *>(data), VxEventKind::Close, 0, 0, 0);
    return TRUE;
}

gboolean on_map(GtkWidget *, GdkEvent *, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    d->mapped = true;
    // The size the dialog is shown with is its first: the dialog takes it
    // as the start, and the user's first resize is then a change.
    GtkAllocation a;
    gtk_widget_get_allocation(d->scrolled != nullptr ? d->scrolled : d->fixed, &a);
    d->reported_w = a.width;
    d->reported_h = a.height;
    vx_gtk_post(d, VxEventKind::Size, a.width, a.height, d->window_state);
    vx_gtk_trace_dialog(d);
    return FALSE;
}

gboolean on_window_state(GtkWidget *, GdkEventWindowState *e, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    const auto s = e->new_window_state;
    d->window_state = (s & GDK_WINDOW_STATE_ICONIFIED) != 0 ? 1 : (s & GDK_WINDOW_STATE_MAXIMIZED) != 0 ? 2 : 0;
    return FALSE;
}

gboolean settle_done(gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    d->settle = 0;
    vx_gtk_post(d, VxEventKind::ExitSizeMove, 0, 0, 0);
    return G_SOURCE_REMOVE;
}

// The client area got a new size: Size at once, ExitSizeMove once the
// size has been quiet for a while.
void on_client_allocate(GtkWidget *, GdkRectangle *a, gpointer data)
{
    auto *d = static_cast<VxWidget *>(data);
    vx_gtk_trace(d);
    if (!d->mapped || (a->width == d->reported_w && a->height == d->reported_h)) return;
    d->reported_w = a->width;
    d->reported_h = a->height;
    vx_gtk_post(d, VxEventKind::Size, a->width, a->height, d->window_state);
    if (d->settle != 0) g_source_remove(d->settle);
    d->settle = g_timeout_add(150, settle_done, d);
}

// Controls take the size the layout gives them, not the theme's larger
// minimum; a button's text keeps a narrow margin to its sides.
void install_css()
{
    static bool done = false;
    if (done) return;
    done = true;
    GtkCssProvider *css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "window.vexlar entry, window.vexlar button { min-height: 0; min-width: 0;"
                                    " padding-top: 0; padding-bottom: 0; }"
                                    " window.vexlar button { padding-left: 2px; padding-right: 2px; }"
                                    " window.vexlar checkbutton { min-height: 0; padding-top: 0; padding-bottom: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

} // namespace

void vx_gtk_make_dialog(VxWidget *d, const VxWidgetSpec *spec)
{
    install_css();
    GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    d->widget = win;
    gtk_style_context_add_class(gtk_widget_get_style_context(win), "vexlar");
    gtk_window_set_title(GTK_WINDOW(win), vx_gtk_utf8(spec->text).c_str());
    gtk_window_move(GTK_WINDOW(win), spec->x, spec->y);
    gtk_window_set_resizable(GTK_WINDOW(win), (spec->style & VX_STYLE_FIXED_SIZE) == 0);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(win), box);
    // The menu bar is cut off where the window is narrower, and never
    // widens it: the client area alone decides the window's width.
    GtkWidget *bar = vx_gtk_place_new();
    gtk_widget_set_size_request(bar, 1, -1);
    d->menubar = gtk_menu_bar_new();
    gtk_fixed_put(GTK_FIXED(bar), d->menubar, 0, 0);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_widget_show(bar);
    d->fixed = vx_gtk_place_new();
    GtkWidget *client = d->fixed;
    if ((spec->style & VX_STYLE_SCROLL) != 0) {
        d->scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_container_add(GTK_CONTAINER(d->scrolled), d->fixed);
        client = d->scrolled;
    }
    gtk_widget_set_size_request(client, std::max(1, spec->width), std::max(1, spec->height));
    gtk_box_pack_start(GTK_BOX(box), client, TRUE, TRUE, 0);
    gtk_widget_show(box);
    gtk_widget_show(d->fixed);
    if (d->scrolled != nullptr) gtk_widget_show(d->scrolled);
    g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), d);
    g_signal_connect(win, "map-event", G_CALLBACK(on_map), d);
    g_signal_connect(win, "window-state-event", G_CALLBACK(on_window_state), d);
    g_signal_connect(client, "size-allocate", G_CALLBACK(on_client_allocate), d);
    // Dialogs made after the icon was set show it too.
    vx_gtk_show_dialog_icon(win);
}

// ---- Scrolling dialogs, backdrops and the beep --------------------------------------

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

// The GTK parts of a live widget: its control (a dialog's window) and, for
// a dialog, the box of its widgets and its scrolled window (null when it
// does not scroll). False when w is no live widget.
struct Parts {
    GtkWidget *widget, *fixed, *scrolled;
};

bool parts_of(VxWidget *w, Parts *out)
{
    const std::lock_guard<std::mutex> hold(vx_gtk_lock());
    if (!vx_gtk_alive_locked(w)) return false;
    *out = Parts{w->widget, w->fixed, w->scrolled};
    return true;
}

} // namespace

void vx_gtk_set_content_size(VxWidget *dialog, int32_t width, int32_t height)
{
    Parts p{};
    if (!parts_of(dialog, &p) || p.scrolled == nullptr || p.fixed == nullptr) return;
    vx_gtk_thread_call([p, width, height] {
        gtk_widget_set_size_request(p.fixed, std::max(1, width), std::max(1, height));
        GtkScrolledWindow *sw = GTK_SCROLLED_WINDOW(p.scrolled);
        for (GtkAdjustment *a : {gtk_scrolled_window_get_hadjustment(sw), gtk_scrolled_window_get_vadjustment(sw)})
            gtk_adjustment_set_value(a, gtk_adjustment_get_lower(a));
    });
}

void vx_gtk_set_backdrop(VxWidget *dialog, const uint8_t *rgba, int32_t width, int32_t height)
{
    Parts p{};
    if (!parts_of(dialog, &p) || p.fixed == nullptr) return;
    vx_gtk_thread_call([p, rgba, width, height] {
        GObject *o = G_OBJECT(p.fixed);
        const bool some = rgba != nullptr && width > 0 && height > 0;
        cairo_surface_t *picture = some ? vx_gtk_surface_of(rgba, width, height, true) : nullptr;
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
    Parts p{};
    const bool live = parts_of(w, &p);
    vx_gtk_thread_call([live, p] {
        if (live && p.widget != nullptr) gtk_widget_error_bell(p.widget);
        else if (GdkDisplay *d = gdk_display_get_default()) gdk_display_beep(d);
    });
}
